#pragma once

#include "engine/recompile_request.h"
#include "engine/run_outcome.h"
#include "engine/shared_run_work.h"

#include <string>

// A whole recompile: its plan (MakeRunPlan), the checks before it
// (CheckBeforeRun, then the folder boxes that the choice needs, before
// anything is written), include switches, run log header, the resource
// compiler runs, the chosen packages' steps and, when installing and
// every package compiled, the IDE's library path; then the pane's ending
// (ShowRunEnding). The IDE's state changes through one TIdeChanges: kept when
// the run completes, rolled back otherwise. Returns what happened; an error
// that ends the run is returned in it, after the roll-back. A second run
// while one is under way is refused with an error, since runs share their
// working files and the current folder: within the program at once, and
// after the checks, from another program that holds the installation's lock
// file ("Another recompile is running in <folder> (process <number>)"), and
// from another installation for the same IDE and platform, which holds the
// IDE's lock file ("Another recompile is changing <IDE> (process <number>)").
TRunOutcome RunRecompile(const RecompileRequest& request, RecompileHost& host);

// The same run as one target of a run over several (run_targets.h): its log
// lines form its section of the one run log, the installation's lock stays
// with the shared work, and the language's resources are compiled only by
// the first target of that language.
TRunOutcome RunRecompileTarget(const RecompileRequest& request, RecompileHost& host,
                               TSharedRunWork& shared);
