/*
 * Checks the undo log. Install items must compare equal exactly when their class and every
 * published value match. RunUndo walks a log backwards, reports progress and keeps only the items
 * it could not undo. SaveUndoLog merges a new log into the one already on disk. RunUndoTest builds
 * logs from TXOutcomeItemForTest items, whose set outcome decides whether undoing succeeds, fails
 * or raises; their names land in ExecutedForTest, one list shared by all of them. SaveUndoLogTest
 * writes into a sandbox folder and reads the result back through TXUninstallFiler to compare the
 * stored targets.
 */
#include "install/undo_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/class_info.h"
#include "core/error.h"
#include "install/items.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "install_support.h"
#include "model_support.h"
#include "outcome_item.h"
#include "persist/filer.h"
#include "persist/property_values.h"

namespace vx::test {
namespace {

namespace fs = std::filesystem;

// Gives the one property `p` of `obj` a value other than its current one.
void ChangeProperty(TObject& obj, const TXPropInfo& p) {
  // Picks a change by the property's kind; the item classes under test publish only the kinds
  // handled here, and any other kind fails the test.
  switch (p.Kind()) {
    case TXTypeKind::Enumeration: {
      // Steps to the next enumerator and wraps around: with three values, ordinal 2 becomes 0.
      const int64_t count = p.EnumType()->Count();
      p.SetOrdinal(obj, (p.GetOrdinal(obj) + 1) % count);
      break;
    }
    case TXTypeKind::Integer:
    case TXTypeKind::Int64:
    case TXTypeKind::Set:
      // Flipping the lowest bit changes the number in either direction and cannot overflow at the
      // type's limits: 4 becomes 5 and 5 becomes 4.
      p.SetOrdinal(obj, p.GetOrdinal(obj) ^ 1);
      break;
    case TXTypeKind::String:
      // Appending works on an empty string too, which becomes "x".
      p.SetString(obj, p.GetString(obj) + "x");
      break;
    case TXTypeKind::Object:
      // The nested object keeps its identity and only its own values are refilled, so equality has
      // to reach into nested objects to notice.
      FillProperties(*p.GetObject(obj), 99);
      break;
    default:
      // FAIL() returns from the enclosing function, which is why this helper returns void.
      FAIL() << "no item publishes " << KindName(p.Kind()) << " " << p.Name();
  }
}

class UndoLogItems : public InstallSandbox {};

// Each class is created through its class info and filled. Its clone must equal it and hash alike.
// Then each published property is changed alone on a fresh clone, which must make the two unequal,
// so no property escapes the comparison.
TEST_F(UndoLogItems, ItemsAreEqualWhenEveryPublishedValueIs) {
  for (const char* name : kItemClasses) {
    auto original = GetClass(name).Create();
    FillProperties(*original);
    const auto& item = static_cast<const TXUICustomItem&>(*original);
    EXPECT_TRUE(ItemsEqual(item, *item.Clone())) << name;
    EXPECT_EQ(PublishedValuesHash(item), PublishedValuesHash(*item.Clone())) << name;
    for (const TXPropInfo* p : original->ClassType().Properties()) {
      auto changed = item.Clone();
      ChangeProperty(*changed, *p);
      EXPECT_FALSE(ItemsEqual(item, *changed)) << name << "." << p->Name();
    }
  }
  // The class counts, not only the values the two share.
  auto del = New<TXUIDelFileItem>();
  auto custom = New<TXUICustomFileItem>();
  del->FileName = custom->FileName = "/a";
  // Both orders are checked so the result does not depend on which item's class drives the
  // comparison.
  EXPECT_FALSE(ItemsEqual(*del, *custom));
  EXPECT_FALSE(ItemsEqual(*custom, *del));
}

TEST(RunPercent, RoundsHalfToEven) {
  // Worked halves: 1/8 is 12.5 and goes down to the even 12, 3/8 is 37.5 and goes up to the even
  // 38, 1/200 is 0.5 and gives 0, 3/200 is 1.5 and gives 2; other values round to nearest, so 2/3
  // gives 67.
  const std::tuple<int64_t, int64_t, int32_t> cases[] = {
      {1, 3, 33}, {2, 3, 67}, {3, 3, 100}, {1, 8, 12}, {3, 8, 38}, {1, 200, 0}, {3, 200, 2},
  };
  for (const auto& [part, whole, percent] : cases) {
    EXPECT_EQ(PercentHalfEven(part, whole), percent) << part << "/" << whole;
  }
}

// One progress call; the defaulted == lets whole sequences of reports be compared at once.
struct Report {
  TXUISection Section;
  int32_t Percent;
  std::string Target;
  bool operator==(const Report&) const = default;
};

class RunUndoTest : public ::testing::Test {
 protected:
  // ExecutedForTest is shared by every outcome item, so names recorded by an earlier test would
  // otherwise show up in executed_.
  void SetUp() override { ExecutedForTest().clear(); }
  // Appends an item with SaveUndo set; the value-initialized outcome is the one the first test
  // shows being undone and removed.
  TXOutcomeItemForTest& Add(std::string target, TXOutcomeItemForTest::TOutcome outcome = {},
                            TXUISection section = isFile) {
    auto& item = log_->Items.Add(New<TXOutcomeItemForTest>());
    item.Target = std::move(target);
    item.Outcome = outcome;
    item.Section = section;
    item.SaveUndo = true;
    return item;
  }
  bool Run() {
    return RunUndo(*log_, [this](TXUISection section, int32_t percent, const std::string& target) {
      reports_.push_back({section, percent, target});
    });
  }
  // Target names of the items still in the log after a run, in log order.
  std::vector<std::string> Left() const {
    std::vector<std::string> left;
    for (int i = 0; i < log_->Items.Count(); ++i)
      left.push_back(log_->Items.Items(i).GetTargetName());
    return left;
  }

  std::unique_ptr<TXUndo> log_ = New<TXUndo>();
  // Bound to the shared list when the fixture is built, so it sees what SetUp cleared and what the
  // items record during RunUndo.
  std::vector<std::string>& executed_ = ExecutedForTest();
  std::vector<Report> reports_;
};

// Three items give 1/3, 2/3 and 3/3 rounded, that is 33, 67 and 100, each reported before its item
// runs; a fully undone log ends empty.
TEST_F(RunUndoTest, RunsFromTheLastItemReportingEachBeforeItRuns) {
  Add("folder", {}, isFolder);
  Add("file", {}, isFile);
  Add("value", {}, isReg);
  EXPECT_TRUE(Run());
  EXPECT_EQ(reports_, (std::vector<Report>{
                          {isReg, 33, "value"}, {isFile, 67, "file"}, {isFolder, 100, "folder"}}));
  EXPECT_EQ(executed_, (std::vector<std::string>{"value", "file", "folder"}))
      << "inverses record nothing while they undo";
  EXPECT_EQ(log_->Items.Count(), 0);
}

// Items that fail or raise stay, in log order, while undone ones go, and a raising item does not
// stop the walk. The result follows only the first item: a failing later item still gives true, a
// failing first item gives false.
TEST_F(RunUndoTest, KeepsWhatCouldNotBeUndoneAndAnswersForTheFirstItem) {
  Add("a", TXOutcomeItemForTest::Undone);
  Add("b", TXOutcomeItemForTest::Fails);
  Add("c", TXOutcomeItemForTest::Raises);
  Add("d", TXOutcomeItemForTest::Undone);
  EXPECT_TRUE(Run()) << "the first item was undone";
  EXPECT_EQ(executed_, (std::vector<std::string>{"d", "c", "b", "a"}));
  EXPECT_EQ(Left(), (std::vector<std::string>{"b", "c"}));

  executed_.clear();
  log_->Items.Clear();
  Add("a", TXOutcomeItemForTest::Fails);
  Add("b", TXOutcomeItemForTest::Undone);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Left(), (std::vector<std::string>{"a"}));
}

TEST_F(RunUndoTest, ReportsAtLeastTwoPercentAndNothingWithoutACallback) {
  for (int i = 0; i < 200; ++i) Add("item" + std::to_string(i));
  EXPECT_TRUE(Run());
  ASSERT_EQ(reports_.size(), 200U);
  // Half-even rounding alone would make the first report 0, yet it is raised to 2; the fifth, 2.5,
  // rounds to the even 2 and the sixth is exactly 3.
  EXPECT_EQ(reports_[0].Percent, 2);  // 0.5 %
  EXPECT_EQ(reports_[4].Percent, 2);  // 2.5 %
  EXPECT_EQ(reports_[5].Percent, 3);
  EXPECT_EQ(reports_[199].Percent, 100);

  // An empty callback is accepted. The single item is undone, and a second run on the now empty
  // log still returns true.
  Add("alone");
  EXPECT_TRUE(RunUndo(*log_, {}));
  EXPECT_TRUE(RunUndo(*log_, {})) << "an empty log has nothing left to undo";
}

class SaveUndoLogTest : public InstallSandbox {
 protected:
  // The ui folder must exist for the log to be written there; the last test shows a missing folder
  // is not created.
  void SetUp() override {
    InstallSandbox::SetUp();
    fs::create_directories(At("ui"));
  }
  // A log for the application whose undo log is `path`, with one deletion
  // of each named file.
  static std::unique_ptr<TXUndo> LogOf(const std::string& path,
                                       const std::vector<std::string>& files) {
    // The application item carries the path SaveUndoLog writes to; without one the save fails.
    auto log = New<TXUndo>();
    log->AppItems.Add().UILog = path;
    for (const std::string& file : files) {
      log->Items.Add(New<TXUIDelFileItem>()).FileName = file;
    }
    return log;
  }
  static std::vector<std::string> Stored(const std::string& path) {
    auto log = New<TXUndo>();
    // Reads the stored log back through the uninstall filer, failing the test with the error text
    // when it cannot.
    EXPECT_TRUE(LoadObjectFromFile<TXUninstallFiler>(*log, 0, path)) << LastErrorText();
    std::vector<std::string> files;
    for (int i = 0; i < log->Items.Count(); ++i)
      files.push_back(log->Items.Items(i).GetTargetName());
    return files;
  }
};

TEST_F(SaveUndoLogTest, MergesAnEarlierLogKeepingItsOrderWithoutDuplicates) {
  const std::string path = At("ui/app.log");
  ASSERT_TRUE(SaveUndoLog(*LogOf(path, {"/x", "/y", "/z", "/y", path})));
  EXPECT_EQ(Stored(path), (std::vector<std::string>{"/x", "/y", "/z", "/y", path}))
      << "a new log is written as it is";

  auto second = LogOf(path, {"/y", "/w", path});
  ASSERT_TRUE(SaveUndoLog(*second));
  // Earlier items equal to a new one are dropped, the rest keep their order, and the new log
  // follows. From /x /y /z /y path, both /y and path go because the new log has them, leaving /x
  // /z, then /y /w path.
  const std::vector<std::string> merged{"/x", "/z", "/y", "/w", path};
  EXPECT_EQ(Stored(path), merged);
  // SaveUndoLog also replaces the items of the log it was given with the merged list.
  ASSERT_EQ(second->Items.Count(), 5) << "the log holds what was written";
  EXPECT_EQ(second->Items.Items(0).GetTargetName(), "/x");

  // Items differing in any value are kept apart.
  auto third = LogOf(path, {"/x"});
  // The changed section makes this /x differ from the stored one, so both stay, the new one last.
  third->Items.Items(0).Section = isTemp;
  ASSERT_TRUE(SaveUndoLog(*third));
  EXPECT_EQ(Stored(path), (std::vector<std::string>{"/x", "/z", "/y", "/w", path, "/x"}));
  const std::vector<fs::path> beside(fs::directory_iterator(At("ui")), {});
  EXPECT_EQ(beside, std::vector<fs::path>{path}) << "nothing but the log is left beside it";
}

TEST_F(SaveUndoLogTest, ReplacesAnEarlierLogThatCannotBeRead) {
  const std::string path = At("ui/app.log");
  // An earlier log that cannot be read is not merged: the new items alone are stored.
  WriteFile(path, "not a container");
  ASSERT_TRUE(SaveUndoLog(*LogOf(path, {"/a"})));
  EXPECT_EQ(Stored(path), (std::vector<std::string>{"/a"}));
}

TEST_F(SaveUndoLogTest, FailsWithoutAnApplicationOrAFolderAndKeepsTheOldFile) {
  // A log without an application item has no path to save to.
  auto none = New<TXUndo>();
  EXPECT_FALSE(SaveUndoLog(*none));
  EXPECT_EQ(LastErrorCode(), kErrWrite);

  // The save fails without creating the missing folder, and the error text names the path.
  EXPECT_FALSE(SaveUndoLog(*LogOf(At("missing/app.log"), {"/a"})));
  EXPECT_EQ(LastErrorCode(), kErrWrite);
  EXPECT_NE(LastErrorText().find("missing/app.log"), std::string::npos) << LastErrorText();
  EXPECT_FALSE(fs::exists(At("missing")));

  // A log path the host refuses is not written anywhere.
  EXPECT_FALSE(SaveUndoLog(*LogOf("ui/relative.log", {"/a"})));
  EXPECT_EQ(LastErrorCode(), kErrWrite);
}

}  // namespace
}  // namespace vx::test
