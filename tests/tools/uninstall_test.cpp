// The uninstaller end to end: a small script is installed into a sandbox by
// its items, the way the run executes them and records their inverses, and
// the Uninstall entry's own command line runs the velmora tool on the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "core/error.h"
#include "host/host_system.h"
#include "host/path_macros.h"
#include "host/paths.h"
#include "host/reg_file.h"
#include "host/registry.h"
#include "install/engine_macros.h"
#include "install/items.h"
#include "install/run_context.h"
#include "install/script.h"
#include "install/undo_log.h"
#include "install/uninstall_entry.h"
#include "install/uninstaller.h"
#include "persist/persist_classes.h"
#include "run_tool.h"
#include "test_support.h"

namespace vx::test {
namespace {

namespace fs = std::filesystem;

class UninstallCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    RegisterInstallClasses();
  }

  void SetUp() override {
    RunContext().Reset();
    host_ = std::make_unique<TXHostSystem>();
    macros_ = std::make_unique<TXEngineMacros>();
    // What the system has before the setup: its folders (the applications
    // menu, the folder of undo logs), a settings folder of the user's, the
    // Uninstall key and registry keys of other programs.
    host_->SpecialFolder(kCsidlPrograms);
    fs::create_directories(Host(ExpandPathMacros("<wpf>Uninstall Information")));
    fs::create_directories(Host(ExpandPathMacros("<appdata>Maker")));
    auto registry = OpenRegistry();
    registry->CreateKey(HKEY_CURRENT_USER, kUninstallKey);
    registry->CreateKey(HKEY_CURRENT_USER, "Software\\Maker\\Other");
    registry->WriteValue(HKEY_CURRENT_USER, "Software\\Maker\\Other", "Keep",
                         TXRegValue::String("yes"));
    RunContext().InstallFolder = ExpandPathMacros("<pf>Corvessa\\");
    RunContext().UndoFolder = ExpandPathMacros("<wpf>Uninstall Information\\");
    RunContext().GroupName = "Corvessa";
    before_ = Snapshot();
  }
  void TearDown() override {
    macros_.reset();
    host_.reset();
    RunContext().Reset();
  }

  static fs::path Host(const std::string& scriptPath) { return ToHostPath(scriptPath); }

  // The files and folders of the sandbox (the registry store's own files
  // aside) and the registry as a .reg text.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> state;
    const std::string store = DefaultRegistryPath().filename().string();
    for (const auto& entry : fs::recursive_directory_iterator(sandbox_.Root())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(store)) continue;
      state[fs::relative(entry.path(), sandbox_.Root()).string()] =
          entry.is_directory() ? "folder" : ReadFileBytes(entry.path());
    }
    state["registry"] = ExportRegFile(*OpenRegistry());
    return state;
  }

  template <class T>
  T& Add(TXUISection section) {
    T& item = script_->Items.Add(New<T>());
    item.Section = section;
    item.SaveUndo = true;
    return item;
  }
  void AddFile(const std::string& name, const std::string& content) {
    auto& file = Add<TXUIFileItem>(isFile);
    file.FileName = name;
    file.Data->DataStream.Assign(content);
  }

  // A script with a folder, files, a registry key and value, a program
  // group with a shortcut and a settings file in a folder of the user's
  // (an add-on: one more file), executed item by item as the run does, its
  // log saved; answers the log's path.
  std::string Install(const std::string& logName = "<ui>corvessa.log", bool addOn = false) {
    script_ = New<TXInstall>();
    TXUIAppItem& app = script_->AppItems.Add();
    app.optSaveLog = true;
    app.Title = "Corvessa";
    app.Version = "5.3";
    app.Folder = "<install>";
    app.UIExe = VELMORA_TOOL;
    app.UILog = logName;
    if (addOn) {
      AddFile("<install>plug-in.txt", "More.");
    } else {
      AddProduct();
    }
    return Run(app);
  }
  void AddProduct() {
    Add<TXUIFolderItem>(isFolder).FolderName = "<install>";
    AddFile("<install>corvessa", "#!/bin/sh\n");
    AddFile("<install>readme.txt", "Read me.");
    AddFile("<appdata>Maker\\corvessa.ini", "[Window]\n");
    Add<TXUIRegKeyItem>(isReg).KeyName = "Software\\Maker\\Corvessa";
    auto& value = Add<TXUIRegValItem>(isReg);
    value.KeyName = "Software\\Maker\\Corvessa";
    value.ValueName = "Folder";
    value.Value = "<install>";
    value.ValueType = optrString;
    Add<TXUIGroupItem>(isGroup).GroupName = "<group>";
    auto& icon = Add<TXUIIconItem>(isIcon);
    icon.LinkName = "<group>\\Corvessa.lnk";
    icon.FileName = "<install>corvessa";
  }
  std::string Run(const TXUIAppItem& app) {
    auto undo = New<TXUndo>();
    TXUIAppItem& logApp = undo->AppItems.Add();
    logApp.Assign(&app);
    logApp.Prepare();
    const TXRegRoot root = UninstallRoot();
    RegisterUninstall(*script_, app, *undo, ExistingUninstallEntries(root), root);
    for (int i = 0; i < script_->Items.Count(); ++i) {
      TXUICustomItem& item = script_->Items.Items(i);
      std::unique_ptr<TXUICustomItem> inverse;
      if (item.IsUndo) {
        inverse = item.Clone();
      } else {
        item.Prepare();
        EXPECT_TRUE(item.Execute(inverse)) << item.ClassName() << " " << item.GetTargetName();
      }
      if (inverse) undo->Items.Add(std::move(inverse));
    }
    EXPECT_TRUE(SaveUndoLog(*undo)) << LastErrorText();
    return logApp.UILog;
  }

  // The command the Uninstall entry holds.
  std::string UninstallString() {
    const auto value = OpenRegistry()->ReadValue(UninstallRoot(), UninstallEntryKey("Corvessa"),
                                                 "UninstallString");
    return value ? value->AsString().value_or("") : "";
  }

  Sandbox sandbox_;
  std::unique_ptr<TXHostSystem> host_;
  std::unique_ptr<TXEngineMacros> macros_;
  std::unique_ptr<TXInstall> script_ = New<TXInstall>();
  std::map<std::string, std::string> before_;
};

TEST_F(UninstallCommand, TheEntrysCommandLeavesTheSystemAsItWas) {
  const std::string log = Install();
  EXPECT_NE(Snapshot(), before_);
  EXPECT_TRUE(fs::exists(Host(log)));
  ASSERT_EQ(UninstallString(), "\"" + std::string(VELMORA_TOOL) + "\" /file:\"" + log + "\"");
  const ToolResult listed = RunTool("installed --json");
  EXPECT_NE(listed.out.find(R"("entry":"Corvessa","name":"Corvessa","version":"5.3")"),
            std::string::npos)
      << listed.out;

  const ToolResult removed = RunCommandLine(UninstallString() + " --yes", true);
  EXPECT_EQ(removed.status, 0) << removed.out;
  EXPECT_NE(removed.out.find("[100%]"), std::string::npos) << removed.out;
  EXPECT_EQ(Snapshot(), before_);
  EXPECT_EQ(RunTool("installed").out, "NAME  VERSION  PUBLISHER  UNINSTALL\n");
}

TEST_F(UninstallCommand, WhatCannotBeUndoneStaysInTheLogWithTheEntry) {
  const std::string log = Install();
  // A folder where the settings file was cannot be deleted as a file.
  const std::string settingsName = ExpandPathMacros("<appdata>Maker\\corvessa.ini");
  const fs::path settings = Host(settingsName);
  fs::remove(settings);
  fs::create_directories(settings / "inside");

  const ToolResult removed = RunTool("uninstall --file '" + log + "' --yes", true);
  EXPECT_NE(removed.status, 0) << removed.out;
  EXPECT_NE(removed.out.find("could not undo: " + settingsName), std::string::npos) << removed.out;
  auto rewritten = New<TXUndo>();
  ASSERT_TRUE(LoadUndoLog(*rewritten, Host(log)));
  ASSERT_EQ(rewritten->Items.Count(), 1);
  const auto* left = dynamic_cast<const TXUIDelFileItem*>(&rewritten->Items.Items(0));
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(Host(left->FileName), settings);
  EXPECT_FALSE(UninstallString().empty()) << "the entry stays for another attempt";
  EXPECT_FALSE(fs::exists(Host(RunContext().InstallFolder)));

  // Once the obstacle is gone, the entry's command finishes the job.
  fs::remove_all(settings);
  std::ofstream(settings) << "[Window]\n";
  const ToolResult again = RunCommandLine(UninstallString() + " --yes", true);
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(Snapshot(), before_);
}

TEST_F(UninstallCommand, InstallsIntoOnePlaceShareTheirEntryAndLog) {
  const std::string log = Install();
  auto first = New<TXUndo>();
  ASSERT_TRUE(LoadUndoLog(*first, Host(log)));
  Install();
  Install(log, true);
  EXPECT_EQ(ExistingUninstallEntries(UninstallRoot()), std::vector<std::string>{"Corvessa"});
  // The first run's items, then the add-on's; what both recorded (the
  // entry, the log's own deletion) once, at its latest place.
  auto merged = New<TXUndo>();
  ASSERT_TRUE(LoadUndoLog(*merged, Host(log)));
  const int entryItems = 1 + 10 + 1;
  ASSERT_EQ(merged->Items.Count(), first->Items.Count() + 1);
  for (int i = 0; i < first->Items.Count() - entryItems; ++i) {
    EXPECT_TRUE(ItemsEqual(merged->Items.Items(i), first->Items.Items(i))) << i;
  }
  const int added = first->Items.Count() - entryItems;
  EXPECT_EQ(merged->Items.Items(added).GetTargetName(), ExpandPathMacros("<install>plug-in.txt"));
  for (int i = 0; i < entryItems; ++i) {
    EXPECT_TRUE(ItemsEqual(merged->Items.Items(added + 1 + i), first->Items.Items(added + i))) << i;
  }

  // A second copy keeping another log gets an entry of its own.
  const std::string other = Install("<ui>second.log", true);
  EXPECT_EQ(ExistingUninstallEntries(UninstallRoot()),
            (std::vector<std::string>{"Corvessa", "Corvessa_i1"}));

  const ToolResult removed = RunCommandLine(UninstallString() + " --yes", true);
  EXPECT_EQ(removed.status, 0) << removed.out;
  EXPECT_EQ(ExistingUninstallEntries(UninstallRoot()), std::vector<std::string>{"Corvessa_i1"});
  EXPECT_TRUE(fs::exists(Host(other)));
}

TEST_F(UninstallCommand, AsksBeforeItRemovesAnything) {
  const std::string log = Install();
  const auto installed = Snapshot();
  const ToolResult declined = RunCommandLine("echo n | " + UninstallString(), true);
  EXPECT_EQ(declined.status, 1);
  EXPECT_NE(declined.out.find("Remove Corvessa"), std::string::npos) << declined.out;
  EXPECT_EQ(Snapshot(), installed);
  const ToolResult accepted = RunCommandLine("echo y | " + UninstallString(), true);
  EXPECT_EQ(accepted.status, 0) << accepted.out;
  EXPECT_EQ(Snapshot(), before_);
}

}  // namespace
}  // namespace vx::test
