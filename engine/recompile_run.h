#pragma once

#include "engine/ide_store.h"
#include "engine/recompile_request.h"
#include "engine/run_events.h"
#include "engine/shared_run_work.h"

#include <string>

// The engine's one call: a whole recompile. Its plan (MakeRunPlan), the
// checks before it (CheckBeforeRun, then the folder boxes that the choice
// needs, before anything is written), include switches, run log header, the
// resource compiler runs, the chosen packages' steps and, when installing and
// every package compiled, the IDE's library path. The IDE's state changes
// through one TIdeChanges: kept when the run completes, rolled back otherwise.
// What the run tells goes to `events` as it happens, its end last
// (RunEnded); it shows nothing itself. Returns how the run ended and the
// IDE's state; an error that ends the run is returned in it, after the
// roll-back. A second run while one is under way is refused
// (TRunRefused), since runs share their working files and the current
// folder: another run that holds the installation's lock file ("Another
// recompile is running in <folder> (process <number>)"), in this program or
// another, and another installation's run for the same IDE and platform,
// which holds the IDE's lock file ("Another recompile is changing <IDE>
// (process <number>)").
TRunOutcome RunRecompile(const RecompileRequest& request, TRunEvents& events);
// The same run, changing the IDE's state through the store (tests make its writes fail).
TRunOutcome RunRecompileOn(const RecompileRequest& request, TRunEvents& events, TIdeStore& store);

// The same run as one target of a run over several (run_targets.h): its log
// lines form its section of the one run log, the installation's lock stays
// with the shared work, and the language's resources are compiled only by
// the first target of that language.
TRunOutcome RunRecompileTarget(const RecompileRequest& request, TRunEvents& events,
                               TSharedRunWork& shared);
