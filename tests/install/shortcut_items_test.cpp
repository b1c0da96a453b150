/*
 * Tests group, shortcut and deletion items against a sandboxed home, with the install folder and
 * group name set in RunContext. Run prepares and executes an item as the installer does and keeps
 * any inverse it returns. UndoLast runs those inverses newest first, and the tests rely on that
 * order to clean up. Shortcut names ending in .lnk are written as .desktop entries in the user's
 * applications menu or on the desktop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../host/test_support.h"
#include "../host/x_display.h"
#include "core/error.h"
#include "host/environment.h"
#include "install/engine_macros.h"
#include "install/items.h"
#include "install/run_context.h"

namespace vx::test {
namespace {

namespace fs = std::filesystem;

// Shortcuts that desktops refuse are no shortcuts: every entry written is
// checked by the desktop's own validator, where it is installed.
void ExpectValidEntry(const fs::path& entry) {
  // When the validator is not on PATH, the check is skipped rather than failed.
  const std::string validator = FindInPath("desktop-file-validate");
  if (validator.empty()) return;
  Child check = StartChild({validator, entry.string()});
  const std::string complaints = ReadToEnd(check.Out);
  EXPECT_EQ(FinishChild(check), 0) << complaints;
  EXPECT_EQ(complaints.find("error:"), std::string::npos) << complaints;
}

class ShortcutItems : public ::testing::Test {
 protected:
  void SetUp() override {
    // RunContext is shared state, so it is reset both before and after each test.
    RunContext().Reset();
    RunContext().GroupName = "Corvessa";
    // The trailing slash lets "<install>bin\\corvessa" expand to the folder followed directly by
    // "bin/corvessa", which the Exec line check expects.
    RunContext().InstallFolder = (sandbox_.Root() / "opt" / "corvessa").string() + "/";
    fs::create_directories(sandbox_.Root() / "opt" / "corvessa" / "bin");
    WriteScript(sandbox_.Root() / "opt" / "corvessa" / "bin" / "corvessa", "#!/bin/sh\n");
  }
  void TearDown() override { RunContext().Reset(); }

  // The user's applications menu and desktop in the sandbox.
  fs::path Menu() const { return sandbox_.Root() / "home" / ".local" / "share" / "applications"; }
  fs::path Desktop() const { return sandbox_.Root() / "home" / "Desktop"; }

  // "<group>" expands to the GroupName "Corvessa", and SaveUndo asks the item for an inverse.
  static std::unique_ptr<TXUIGroupItem> Group(const std::string& name = "<group>") {
    auto item = New<TXUIGroupItem>();
    item->Section = isGroup;
    item->GroupName = name;
    item->SaveUndo = true;
    return item;
  }
  static std::unique_ptr<TXUIIconItem> Icon(const std::string& link = "<group>\\Corvessa.lnk") {
    auto item = New<TXUIIconItem>();
    item->Section = isIcon;
    item->LinkName = link;
    item->Description = "Starts Corvessa";
    item->FileName = "<install>bin\\corvessa";
    item->Parameters = "--open \"last file\"";
    item->WorkingFolder = "<install>";
    item->SaveUndo = true;
    return item;
  }

  // Prepares and executes the item as the run does, keeping its inverse.
  bool Run(TXUICustomItem& item) {
    item.Prepare();
    std::unique_ptr<TXUICustomItem> inverse;
    // Execute hands back an inverse through its argument only when there is something to undo; a
    // null one is not recorded.
    const bool ok = item.Execute(inverse);
    if (inverse) inverses_.push_back(std::move(inverse));
    return ok;
  }
  // Executes the newest recorded inverse, as undoing does from the last.
  bool UndoLast() {
    // Needs at least one recorded inverse; the newest is taken off the list before it runs,
    // whether or not it succeeds.
    std::unique_ptr<TXUICustomItem> inverse = std::move(inverses_.back());
    inverses_.pop_back();
    std::unique_ptr<TXUICustomItem> none;
    // The inverse gets a throwaway argument, so undoing records nothing further.
    return inverse->Execute(none);
  }

  Sandbox sandbox_;
  TXEngineMacros macros_;
  std::vector<std::unique_ptr<TXUICustomItem>> inverses_;
};

TEST_F(ShortcutItems, GroupThenShortcutThenTheInversesInReverseLeaveNothing) {
  ASSERT_TRUE(Run(*Group()));
  ASSERT_TRUE(Run(*Icon()));
  const fs::path group = Menu() / "Corvessa";
  const fs::path entry = group / "Corvessa.desktop";
  EXPECT_TRUE(fs::is_directory(group));
  EXPECT_FALSE(fs::exists(group / "Corvessa.lnk"));
  ExpectValidEntry(entry);
  EXPECT_NE(ReadFileBytes(entry).find("Exec=" + RunContext().InstallFolder +
                                      "bin/corvessa --open \"last file\"\n"),
            std::string::npos)
      << ReadFileBytes(entry);

  // Inverses come in execution order: a folder deletion marked as undo for the group, then a
  // deletion of the .desktop file actually written.
  ASSERT_EQ(inverses_.size(), 2u);
  const auto* delFolder = dynamic_cast<const TXUIDelFolderItem*>(inverses_[0].get());
  ASSERT_NE(delFolder, nullptr);
  EXPECT_EQ(delFolder->FolderName, group.string());
  EXPECT_EQ(delFolder->Section, isGroup);
  EXPECT_TRUE(delFolder->IsUndo);
  const auto* delFile = dynamic_cast<const TXUIDelFileItem*>(inverses_[1].get());
  ASSERT_NE(delFile, nullptr);
  EXPECT_EQ(delFile->FileName, entry.string());  // the file actually written
  EXPECT_EQ(delFile->Section, isIcon);

  // Undoing newest first removes the entry and then the emptied group folder, which leaves the
  // menu folder empty.
  EXPECT_TRUE(UndoLast());
  EXPECT_TRUE(UndoLast());
  EXPECT_FALSE(fs::exists(group));
  EXPECT_TRUE(fs::is_empty(Menu()));
}

// A group made twice succeeds both times; an inverse removes the folder only
// once nothing is left in it.
TEST_F(ShortcutItems, AGroupFolderIsRemovedOnlyWhenEmpty) {
  ASSERT_TRUE(Run(*Group()));
  ASSERT_TRUE(Run(*Icon()));
  ASSERT_TRUE(Run(*Group()));
  const fs::path group = Menu() / "Corvessa";
  // The inverses are now folder, file, folder. The newest folder deletion fails because the entry
  // is still inside, the file deletion then succeeds, and the first folder deletion removes the
  // emptied folder.
  EXPECT_FALSE(UndoLast());  // the shortcut is still there
  EXPECT_TRUE(fs::is_directory(group));
  EXPECT_TRUE(UndoLast());
  EXPECT_TRUE(UndoLast());
  EXPECT_FALSE(fs::exists(group));

  // A group deleted by the script itself: the same rule.
  ASSERT_TRUE(Run(*Group()));
  WriteScript(group / "notes.desktop", "[Desktop Entry]\n");
  auto del = New<TXUIDelGroupItem>();
  del->GroupName = "<group>";
  // Refused while a file remains in the group folder, which is kept as it was.
  EXPECT_FALSE(Run(*del));
  EXPECT_TRUE(fs::exists(group / "notes.desktop"));
  fs::remove(group / "notes.desktop");
  EXPECT_TRUE(Run(*del));
  EXPECT_FALSE(fs::exists(group));
  EXPECT_TRUE(Run(*del));  // nothing left to remove
}

TEST_F(ShortcutItems, ADesktopShortcutOnlyWhenWanted) {
  auto item = Icon("Corvessa.lnk");
  item->IsDesktop = true;
  item->FolderID = 0;
  // With CreateDesktopShortcut unset, the desktop shortcut answers true without writing a file or
  // leaving an inverse.
  EXPECT_TRUE(Run(*item));
  EXPECT_TRUE(inverses_.empty());
  EXPECT_FALSE(fs::exists(Desktop() / "Corvessa.desktop"));

  RunContext().CreateDesktopShortcut = true;
  item = Icon("Corvessa.lnk");
  item->IsDesktop = true;
  item->FolderID = 0;
  EXPECT_TRUE(Run(*item));
  ASSERT_EQ(inverses_.size(), 1u);
  ExpectValidEntry(Desktop() / "Corvessa.desktop");
  EXPECT_TRUE(UndoLast());
  EXPECT_FALSE(fs::exists(Desktop() / "Corvessa.desktop"));
}

TEST_F(ShortcutItems, FailuresRecordTheirCodeAndPath) {
  fs::create_directories(Menu());
  WriteScript(Menu() / "Blocked", "a file where a folder belongs\n");
  auto unknownBase = Group("Corvessa");
  unknownBase->FolderID = 999;  // no such special folder: a relative path, refused
  // A plain file named Blocked sits where the group's parent folder belongs, so creating the
  // folder fails.
  auto blocked = Group("Blocked\\Corvessa");
  auto noFolder = Icon("Missing\\Corvessa.lnk");
  struct Case {
    TXUICustomItem* item;
    int32_t code;
    std::string text;
  };
  const Case cases[] = {
      {unknownBase.get(), kErrCreateFolder, "Corvessa"},
      {blocked.get(), kErrCreateFolder, (Menu() / "Blocked" / "Corvessa").string()},
      {noFolder.get(), kErrWriteFile, (Menu() / "Missing" / "Corvessa.lnk").string()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Run(*c.item)) << c.text;
    EXPECT_EQ(LastErrorCode(), c.code) << c.text;
    EXPECT_EQ(LastErrorText(), c.text);
  }
  EXPECT_TRUE(inverses_.empty());
}

TEST_F(ShortcutItems, DeletingAShortcut) {
  ASSERT_TRUE(Run(*Group()));
  ASSERT_TRUE(Run(*Icon()));
  auto del = New<TXUIDelIconItem>();
  del->LinkName = "<group>\\Corvessa.lnk";
  EXPECT_TRUE(Run(*del));
  EXPECT_FALSE(fs::exists(Menu() / "Corvessa" / "Corvessa.desktop"));
  EXPECT_TRUE(Run(*del));  // already gone
  // Both deletions succeeded without adding any inverse to the two left by the group and the
  // shortcut.
  EXPECT_EQ(inverses_.size(), 2u);
}

// The real xdg-desktop-menu changes nothing that can be seen for the user's
// menu; a recorder of the same name in PATH shows when it is called.
TEST_F(ShortcutItems, TheMenuIsToldOfChangesToItsFoldersOnly) {
  const std::optional<std::string> path = GetEnv("PATH");
  const fs::path recorder = sandbox_.Root() / "menu_update_recorder_for_test";
  fs::create_directories(recorder);
  // The recorder appends its arguments to menu-update in $HOME, and the report path places that
  // file in the sandbox's home folder.
  WriteScript(recorder / "xdg-desktop-menu", "#!/bin/sh\necho \"$@\" >> \"$HOME/menu-update\"\n");
  ::setenv("PATH", recorder.c_str(), 1);

  RunContext().CreateDesktopShortcut = true;
  auto desktop = Icon("Corvessa.lnk");
  desktop->IsDesktop = true;
  desktop->FolderID = 0;
  EXPECT_TRUE(Run(*desktop));
  const fs::path report = sandbox_.Root() / "home" / "menu-update";
  // The desktop shortcut is in no menu folder, so it requests no menu update.
  EXPECT_FALSE(fs::exists(report));
  EXPECT_TRUE(Run(*Group()));
  EXPECT_TRUE(Run(*Icon()));
  ::setenv("PATH", path.value_or("/usr/bin:/bin").c_str(), 1);
  // One forceupdate for each menu change: once for the group and once for the shortcut.
  EXPECT_EQ(ReadFileBytes(report), "forceupdate --mode user\nforceupdate --mode user\n");
}

}  // namespace
}  // namespace vx::test
