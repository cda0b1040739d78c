// Each contract of the journal's headers that says what a function raises,
// held to it: the failing case raises exactly the type the header names.

#include "engine/ide_changes.h"
#include "engine/journal_format.h"
#include "engine/journal_recovery.h"
#include "engine/journal_restore.h"
#include "engine/run_journal.h"
#include "engine/run_locks.h"
#include "tests/engine/journal_test_ide.h"
#include "tests/engine/memory_ide_store.h"
#include "tests/support/temp_folder.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace {

// Each case gets its own folder and store, so a lock or journal left by one cannot affect the
// next. WorkDir is initialised from Dir and must stay declared after it.
struct TContractIde {
    TempFolder Dir;
    std::string WorkDir = Dir.WorkDir();
    TMemoryIdeStore Store = IdeBefore();

    // The journal that a run killed after all its changes left.
    void LeaveStoppedRun() {
        // The changes object leaves its scope with neither Commit nor RollBack called, which is
        // what leaves the journal for the next run to find.
        TIdeChanges changes(WorkDir, Store);
        DeliverPackages(changes);
    }
    // The scope is passed as a function, so RecoverStoppedRun decides when to ask for it.
    void Recover() {
        RecoverStoppedRun(
            WorkDir, [this] { return Scope(WorkDir); }, Store);
    }
};

// Raises is a type_index because a type_info object cannot be copied into a table row.
struct ContractCase {
    const char* Contract;
    std::type_index Raises;
    std::function<void(TContractIde& ide)> Break;
};

class JournalContractsTest : public testing::TestWithParam<ContractCase> {};

TEST_P(JournalContractsTest, RaisesTheTypeItsHeaderNames) {
    TContractIde ide;
    try {
        GetParam().Break(ide);
        // Reached only when the broken contract raised nothing, which is a failure too.
        FAIL() << "raised nothing";
    } catch (const std::exception& error) {
        // typeid on the caught reference gives the object's real type, so a derived class does not
        // satisfy a row that names its base. A row expecting Exception fails if EFileError
        // arrives.
        EXPECT_EQ(std::type_index(typeid(error)), GetParam().Raises) << error.what();
    }
}

// The old state is left at its defaults. Restoring such an entry means deleting the value, which
// the case for a failed deletion relies on.
TJournalEntry ValueEntry(const std::string& key, const std::string& name) {
    TJournalEntry entry;
    entry.Kind = TJournalEntry::TKind::Value;
    entry.Path = key;
    entry.Name = name;
    return entry;
}

const ContractCase Contracts[] = {
    {"ParseJournal: a text cut off", typeid(EJournalDamaged),
     [](TContractIde&) {
         // Dropping the last three characters leaves the final record incomplete, like a write
         // that stopped early.
         const std::string text = JournalText({FileRecord("C:\\a.bpl")});
         ParseJournal(text.substr(0, text.size() - 3), "journal");
     }},
    {"LockInstallation: held by another", typeid(EAnotherRun),
     [](TContractIde& ide) {
         // The result is kept in a variable so that the first lock is still held when the second
         // call asks for it.
         const auto held = LockInstallation(ide.WorkDir);
         LockInstallation(ide.WorkDir);
     }},
    {"LockIde: held by another", typeid(EAnotherRun),
     [](TContractIde& ide) {
         const auto held = LockIde(ide.WorkDir + "ide.lock", "Delphi 11 Alexandria");
         LockIde(ide.WorkDir + "ide.lock", "Delphi 11 Alexandria");
     }},
    {"Restore: a file changed and its backup gone", typeid(EFileError),
     [](TContractIde& ide) {
         // No backup of this name is put into the store, so there is nothing to restore the file
         // from.
         TJournalEntry entry = FileRecord(Bpl + "pvxd28.bpl");
         entry.Backup = ".4711-0.vrbak";
         entry.State = {true, 1, 2, 3, 4};
         Restore(entry, ide.Store);
     }},
    {"Restore: a value that cannot be deleted", typeid(ERegistryError),
     [](TContractIde& ide) {
         TFaultyIdeStore failing(ide.Store, 1, false);
         Restore(ValueEntry(Known, Bpl + "pvxd28.bpl"), failing);
     }},
    {"TRunJournal: a stopped run's journal there", typeid(Exception),
     [](TContractIde& ide) {
         ide.LeaveStoppedRun();
         TIdeChanges changes(ide.WorkDir, ide.Store);
     }},
    {"RecordFile: the journal cannot be written", typeid(EFileError),
     [](TContractIde& ide) {
         // The number fits the order of the store's operations: staging precedes the journal
         // write. If TIdeChanges reorders its work, another step may fail and the case may raise
         // another type.
         TFaultyIdeStore failing(ide.Store, 3, false); // the new package is staged first
         TIdeChanges changes(ide.WorkDir, failing);
         changes.CopyFile(Library + "pvx28.dcp", Dcp + "pvx28.dcp");
     }},
    {"RecordValue: an old value of another type", typeid(ERegistryError),
     [](TContractIde& ide) {
         // The value must exist before the change starts, because the error comes from recording
         // the old value, whose type is not a string.
         ide.Store.PutValue(TRootKey::CurrentUser, LibraryKey,
                            {"Browsing Path", TRegistryDataType::Other, ""});
         TIdeChanges changes(ide.WorkDir, ide.Store);
         changes.WriteString(LibraryKey, "Browsing Path", "C:\\Vantrel FMX");
     }},
    {"Commit: the journal cannot be removed", typeid(EFileError),
     [](TContractIde& ide) {
         TFaultyIdeStore failing(ide.Store, 5, false);
         TIdeChanges changes(ide.WorkDir, failing);
         // This write has to succeed, so that the failure falls in Commit and not here.
         changes.WriteString(LibraryKey, "Search Path", "C:\\Vantrel FMX");
         changes.Commit();
     }},
    {"RollBack: an item that cannot be restored", typeid(ENotRestored),
     [](TContractIde& ide) {
         TFaultyIdeStore failing(ide.Store, 5, false);
         TIdeChanges changes(ide.WorkDir, failing);
         changes.WriteString(LibraryKey, "Search Path", "C:\\Vantrel FMX");
         changes.RollBack();
     }},
    {"RecoverStoppedRun: a damaged journal", typeid(EFileError),
     [](TContractIde& ide) {
         ide.LeaveStoppedRun();
         const std::string journal = ide.WorkDir + JournalFileName;
         // The extra character damages a journal that was complete. Recovery reports this as
         // EFileError, whereas ParseJournal alone raises EJournalDamaged for damaged text.
         ide.Store.ReplaceOwnFile(journal, ide.Store.ReadFile(journal) + "x");
         ide.Recover();
     }},
    {"RecoverStoppedRun: the IDE held by another", typeid(EAnotherRun),
     [](TContractIde& ide) {
         ide.LeaveStoppedRun();
         // The lock is taken after the stopped run has left its journal, so recovery has work to
         // do and meets the held IDE.
         const auto held = LockIde(ide.WorkDir + "ide.lock", "Delphi 11 Alexandria");
         ide.Recover();
     }},
    {"DiscardJournal: the installation held by another", typeid(EAnotherRun),
     [](TContractIde& ide) {
         // No journal is left here: the held installation alone must stop the call.
         const auto held = LockInstallation(ide.WorkDir);
         DiscardJournal(
             ide.WorkDir, [&ide] { return Scope(ide.WorkDir); }, false, ide.Store);
     }},
    {"DiscardJournal: a journal the start would roll back", typeid(EJournalKept),
     [](TContractIde& ide) {
         ide.LeaveStoppedRun();
         DiscardJournal(
             ide.WorkDir, [&ide] { return Scope(ide.WorkDir); }, false, ide.Store);
     }},
};

INSTANTIATE_TEST_SUITE_P(Contracts, JournalContractsTest, testing::ValuesIn(Contracts),
                         [](const testing::TestParamInfo<ContractCase>& info) {
                             // Test names allow no blanks or colons, so only letters and digits
                             // are kept: "LockIde: held by another" becomes
                             // "LockIdeheldbyanother". Contract texts must still differ after
                             // this. The cast is needed because isalnum is undefined for negative
                             // char values.
                             std::string name;
                             for (const char c : std::string(info.param.Contract))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
