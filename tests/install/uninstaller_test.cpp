/*
 * Checks Uninstall, which undoes a loaded log. When everything is undone it removes the log and
 * the application's Uninstall entry; otherwise it rewrites the log with what is left and keeps the
 * entry. The fixture plants an entry whose UninstallString names the log and writes logs in the
 * order an install records them. It reloads each log with LoadUndoLog before a run and collects
 * the reported percents. TXOutcomeItemForTest items stand for files whose undoing succeeds or
 * fails, and their names land in the shared ExecutedForTest list.
 */
#include "install/uninstaller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"
#include "install/items.h"
#include "install/script.h"
#include "install/undo_log.h"
#include "install/uninstall_entry.h"
#include "install_support.h"
#include "outcome_item.h"

namespace vx::test {
namespace {

namespace fs = std::filesystem;

class UninstallerTest : public InstallSandbox {
 protected:
  // The test item class is registered once for the suite, so logs holding it can be written and
  // loaded back.
  static void SetUpTestSuite() {
    InstallSandbox::SetUpTestSuite();
    RegisterOutcomeItemForTest();
  }
  // Creates the two folders the log deletes and the entry it removes, whose command names the log
  // after /file:.
  void SetUp() override {
    InstallSandbox::SetUp();
    ExecutedForTest().clear();
    fs::create_directories(At("ui"));
    fs::create_directories(At("opt/App"));
    auto registry = Registry();
    ASSERT_TRUE(registry->CreateKey(HKEY_CURRENT_USER, entryKey_));
    ASSERT_TRUE(registry->WriteValue(HKEY_CURRENT_USER, entryKey_, "UninstallString",
                                     TXRegValue::String("\"/u\" /file:\"" + logPath_ + "\"")));
  }

  // Writes a log as a run records it: the log's folder, another folder, two
  // files, the entry and the log's own deletion last.
  void WriteLog(TXOutcomeItemForTest::TOutcome second) {
    auto log = New<TXUndo>();
    log->AppItems.Add().UILog = logPath_;
    log->Items.Add(New<TXUIDelFolderItem>()).FolderName = At("ui");
    log->Items.Add(New<TXUIDelFolderItem>()).FolderName = At("opt/App");
    AddOutcome(*log, "first file", TXOutcomeItemForTest::Undone);
    AddOutcome(*log, "second file", second);
    // The entry's key and its UninstallString value are logged as registry deletions after the
    // files.
    log->Items.Add(New<TXUIDelRegKeyItem>()).KeyName = entryKey_;
    auto& value = log->Items.Add(New<TXUIDelRegValItem>());
    value.KeyName = entryKey_;
    value.ValueName = "UninstallString";
    log->Items.Add(New<TXUIDelFileItem>()).FileName = logPath_;
    ASSERT_TRUE(WriteUndoLog(*log, logPath_));
  }
  static void AddOutcome(TXUndo& log, const char* target, TXOutcomeItemForTest::TOutcome outcome) {
    auto& item = log.Items.Add(New<TXOutcomeItemForTest>());
    item.Target = target;
    item.Outcome = outcome;
  }
  TXUninstallReport Run() {
    auto log = New<TXUndo>();
    EXPECT_TRUE(LoadUndoLog(*log, logPath_));
    // Only the percent of each report is kept; section and target are ignored.
    return Uninstall(*log, logPath_, [this](TXUISection, int32_t percent, const std::string&) {
      percents_.push_back(percent);
    });
  }
  // Class names of the items as stored, which show what a rewrite kept.
  std::vector<std::string> StoredClasses() {
    auto log = New<TXUndo>();
    EXPECT_TRUE(LoadUndoLog(*log, logPath_));
    std::vector<std::string> classes;
    for (int i = 0; i < log->Items.Count(); ++i) {
      classes.emplace_back(log->Items.Items(i).ClassName());
    }
    return classes;
  }
  bool EntryExists() { return Registry()->KeyExists(HKEY_CURRENT_USER, entryKey_); }

  const std::string logPath_ = At("ui/app.log");
  const std::string entryKey_ = UninstallEntryKey("Corvessa");
  std::vector<int32_t> percents_;
};

// Percents cover three of the seven items, per the message below: 1/3, 2/3 and 3/3 give 33, 67 and
// 100. The file items undo from the end, second before first.
TEST_F(UninstallerTest, UndoesEverythingThenRemovesTheLogAndTheEntry) {
  WriteLog(TXOutcomeItemForTest::Undone);
  const TXUninstallReport report = Run();
  EXPECT_TRUE(report.Complete);
  EXPECT_TRUE(report.NotUndone.empty());
  EXPECT_FALSE(report.LogRewritten);
  EXPECT_EQ(report.EntriesRemoved, std::vector<std::string>{"Corvessa"});
  EXPECT_EQ(ExecutedForTest(), (std::vector<std::string>{"second file", "first file"}));
  EXPECT_EQ(percents_, (std::vector<int32_t>{33, 67, 100})) << "the other folder and two files";
  EXPECT_FALSE(fs::exists(At("ui")));
  EXPECT_FALSE(fs::exists(At("opt/App")));
  EXPECT_FALSE(EntryExists());
}

// A file that cannot be undone keeps the log. The log is rewritten, the entry stays and the report
// names the file.
TEST_F(UninstallerTest, KeepsWhatIsLeftAndTheEntryUntilEverythingIsUndone) {
  WriteLog(TXOutcomeItemForTest::Fails);
  TXUninstallReport report = Run();
  EXPECT_FALSE(report.Complete);
  EXPECT_EQ(report.NotUndone, std::vector<std::string>{"second file"});
  EXPECT_TRUE(report.LogRewritten);
  EXPECT_TRUE(report.EntriesRemoved.empty());
  EXPECT_TRUE(EntryExists()) << "the user can try again";
  // The failed file, and the log's folder, which can only go after the log.
  EXPECT_EQ(StoredClasses(),
            (std::vector<std::string>{"TXUIDelFolderItem", "TXOutcomeItemForTest"}));

  // Once the file can go, the second attempt finishes: the entry is found
  // by its UninstallString, as the rewritten log no longer names it.
  auto log = New<TXUndo>();
  ASSERT_TRUE(LoadUndoLog(*log, logPath_));
  // Item 1 is the kept outcome item, after the log's folder; marking it Undone lets the second
  // attempt remove the file.
  static_cast<TXOutcomeItemForTest&>(log->Items.Items(1)).Outcome = TXOutcomeItemForTest::Undone;
  ExecutedForTest().clear();
  report = Uninstall(*log, logPath_, {});
  EXPECT_TRUE(report.Complete);
  EXPECT_EQ(ExecutedForTest(), std::vector<std::string>{"second file"});
  EXPECT_FALSE(fs::exists(At("ui")));
  EXPECT_FALSE(EntryExists());
}

// A file of the user's in the log's folder keeps that folder, so the log is rewritten holding only
// its deletion and the entry stays. The other folder is still removed.
TEST_F(UninstallerTest, TheLogsFolderStaysInTheLogWhileItHoldsOtherFiles) {
  WriteLog(TXOutcomeItemForTest::Undone);
  WriteFile(At("ui/notes.txt"), "the user's");
  const TXUninstallReport report = Run();
  EXPECT_FALSE(report.Complete);
  EXPECT_EQ(report.NotUndone, std::vector<std::string>{At("ui")});
  EXPECT_TRUE(report.LogRewritten);
  EXPECT_EQ(StoredClasses(), std::vector<std::string>{"TXUIDelFolderItem"});
  EXPECT_TRUE(EntryExists());
  EXPECT_FALSE(fs::exists(At("opt/App")));
}

// Folders shared with other products (a maker's folder, "Uninstall
// Information") still hold their files once this log is undone: they stay
// and the uninstall completes. A folder that another uninstaller removed
// first counts as removed.
TEST_F(UninstallerTest, SharedFoldersStayWithoutKeepingTheLog) {
  // The folder gone never exists and counts as removed. The folder opt still holds another
  // product's file and stays without failing the run. opt/App/ with a trailing slash is removed
  // like opt/App.
  WriteFile(At("opt/Other/other.bin"), "another product's");
  auto log = New<TXUndo>();
  log->AppItems.Add().UILog = logPath_;
  log->Items.Add(New<TXUIDelFolderItem>()).FolderName = At("gone");
  log->Items.Add(New<TXUIDelFolderItem>()).FolderName = At("opt");
  log->Items.Add(New<TXUIDelFolderItem>()).FolderName = At("ui");
  log->Items.Add(New<TXUIDelFolderItem>()).FolderName = At("opt/App/");
  AddOutcome(*log, "file", TXOutcomeItemForTest::Undone);
  ASSERT_TRUE(WriteUndoLog(*log, logPath_));
  const TXUninstallReport report = Run();
  EXPECT_TRUE(report.Complete);
  EXPECT_TRUE(report.NotUndone.empty());
  EXPECT_EQ(report.EntriesRemoved, std::vector<std::string>{"Corvessa"});
  EXPECT_FALSE(fs::exists(At("opt/App")));
  EXPECT_FALSE(fs::exists(At("ui")));
  EXPECT_EQ(ReadFileBytes(At("opt/Other/other.bin")), "another product's");
}

// A missing log and one that cannot be parsed give different error codes.
TEST_F(UninstallerTest, ALogThatCannotBeReadIsReported) {
  auto log = New<TXUndo>();
  EXPECT_FALSE(LoadUndoLog(*log, At("ui/none.log")));
  EXPECT_EQ(LastErrorCode(), kErrFileMissing);
  WriteFile(At("ui/bad.log"), "garbage");
  EXPECT_FALSE(LoadUndoLog(*log, At("ui/bad.log")));
  EXPECT_EQ(LastErrorCode(), kErrRead);
}

}  // namespace
}  // namespace vx::test
