// velmora install run as a maker runs it: install data written by the
// install filer, installed into a sandbox, then removed with velmora
// uninstall.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "../host/test_support.h"
#include "host/host_system.h"
#include "host/registry.h"
#include "install/items.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "persist/persist_classes.h"
#include "run_tool.h"

namespace vx::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a sandbox for the tool's root and a data folder beside it for install data,
// answers and logs.
class InstallCommand : public ::testing::Test {
 protected:
  // The persist and install classes must be registered before the filer can save a script.
  void SetUp() override {
    RegisterPersistClasses();
    RegisterInstallClasses();
    // The host's own folders exist before anything is installed, as on a
    // desktop: the standard ones, the applications menu and the user's
    // programs folder.
    TXHostSystem host;
    host.SpecialFolder(2);
    fs::create_directories(host.WinProgramFiles());
    programFiles_ = host.ProgramFiles();
    // data_ is a sibling of the sandbox root, so setup data and logs never appear in Tree() and
    // the before/after comparison holds.
    data_ = sandbox_.Root().parent_path() / (sandbox_.Root().filename().string() + "-data");
    fs::create_directories(data_);
  }
  // data_ lies outside the sandbox, so it is removed here by hand.
  void TearDown() override { fs::remove_all(data_); }

  // Runs the tool in the sandbox, never waiting for a terminal.
  ToolResult Velmora(const std::string& arguments) const {
    // Standard input from /dev/null means any prompt reads end of input instead of waiting.
    return RunTool(arguments + " </dev/null", true,
                   "env VELMORA_ROOT=" + sandbox_.Root().string() + " ");
  }

  // Every entry of the sandbox but the registry store, folders with a
  // trailing "/", files with their size.
  std::vector<std::string> Tree() const {
    std::vector<std::string> names;
    // Files whose names start with the registry store's name are skipped, covering the store and
    // any file with a longer name.
    const std::string store = DefaultRegistryPath().filename().string();
    for (const auto& e : fs::recursive_directory_iterator(sandbox_.Root())) {
      const std::string name = e.path().lexically_relative(sandbox_.Root()).string();
      if (e.path().filename().string().starts_with(store)) continue;
      // Sizes let the snapshot notice a file whose contents changed length, not only one that
      // appeared or vanished.
      names.push_back(e.is_directory() ? name + "/" : fmt::format("{} {}", name, e.file_size()));
    }
    // Sorting makes the list independent of the iterator's order, so two snapshots compare equal
    // when the tree is the same.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The script builds eleven items, each with an undo entry: four folders, three files, a registry
  // key and value, a group and an icon.
  static std::unique_ptr<TXInstall> Script() {
    auto script = New<TXInstall>();
    script->Title = "Corvessa";
    script->DefaultFolderName = "<pf>Corvessa";
    script->DefaultGroupName = "Corvessa";
    script->UIExt = "Corvessa";
    TXUIAppItem& app = script->AppItems.Add();
    app.Title = "Corvessa";
    app.Version = "1.0.0.0";
    app.optSaveLog = true;
    app.Folder = "<install>";
    app.UIExe = "<install>uninstall";
    app.UILog = "<ui>Corvessa.log";
    // Returns a reference to the stored item, so a caller can still set fields such as Section
    // after adding it.
    auto add = [&](auto item) -> auto& {
      item->SaveUndo = true;
      item->ErrorOptions = eoShow;
      return script->Items.Add(std::move(item));
    };
    auto folder = [&](const std::string& name) {
      auto item = New<TXUIFolderItem>();
      item->FolderName = name;
      add(std::move(item));
    };
    auto file = [&](const std::string& name, std::string_view bytes,
                    TXUIFileOptions options = optfNone) -> TXUIFileItem& {
      auto item = New<TXUIFileItem>();
      item->FileName = name;
      item->Options = options;
      item->Data->DataStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
      return add(std::move(item));
    };
    folder("<wpf>Uninstall Information");
    folder("<ui>");
    folder("<install>");
    folder("<install>bin");
    // Written with a backslash; the test expects it at bin/corvessa in the installed folder.
    file("<install>bin\\corvessa", "#!/bin/sh\necho Corvessa\n");
    // Confirm-overwrite makes this file ask the overwrite question that the answers test answers
    // with No.
    file("<install>readme.txt", "Corvessa\r\n", optfConfirmOverwrite);
    // In the isTemp section, so the install test expects it gone from tmp/ after the run.
    file("<tmp>corvessa-setup.tmp", "scratch").Section = isTemp;
    auto key = New<TXUIRegKeyItem>();
    key->KeyName = "Software\\Maker\\Corvessa";
    add(std::move(key));
    auto value = New<TXUIRegValItem>();
    value->KeyName = "Software\\Maker\\Corvessa";
    value->ValueName = "InstallPath";
    value->Value = "<install>";
    value->ValueType = optrString;
    add(std::move(value));
    auto group = New<TXUIGroupItem>();
    group->GroupName = "<group>";
    add(std::move(group));
    auto icon = New<TXUIIconItem>();
    icon->LinkName = "<group>\\Corvessa.lnk";
    icon->FileName = "<install>bin\\corvessa";
    // The icon points at the installed program through the same <install> prefix as the file item.
    add(std::move(icon));
    return script;
  }

  std::string Save(TXInstall& script, const std::string& name) const {
    const std::string path = (data_ / name).string();
    // The script is written with TXInstallFiler into data_, outside the sandbox.
    EXPECT_TRUE(SaveObjectToFile<TXInstallFiler>(script, 0, path));
    return path;
  }

  Sandbox sandbox_;
  fs::path data_;
  std::string programFiles_;
};

TEST_F(InstallCommand, InstallThenUninstallLeavesTheSandboxAsItWas) {
  auto script = Script();
  const std::string data = Save(*script, "setup.dat");
  const std::vector<std::string> before = Tree();
  const fs::path log = data_ / "run.log";

  // --yes answers every question, and --log writes the run's log into data_.
  const ToolResult installed =
      Velmora(fmt::format("install {} --yes --log {}", data, log.string()));
  ASSERT_EQ(installed.status, 0) << installed.out;
  const fs::path folder = fs::path(programFiles_) / "Corvessa";
  EXPECT_EQ(ReadFileBytes(folder / "readme.txt"), "Corvessa\r\n");
  EXPECT_TRUE(fs::exists(folder / "bin/corvessa"));
  EXPECT_NE(installed.out.find("Corvessa was installed in " + folder.string() + "/"),
            std::string::npos)
      << installed.out;
  // The undo log lands under home/Programs/Uninstall Information, so uninstall must also remove
  // that folder tree.
  const fs::path undoLog =
      sandbox_.Root() / "home/Programs/Uninstall Information/Corvessa/Corvessa.log";
  ASSERT_TRUE(fs::exists(undoLog));
  EXPECT_FALSE(fs::exists(sandbox_.Root() / "tmp/corvessa-setup.tmp"));  // a temporary file
  const ToolResult listed = Velmora("installed --json");
  EXPECT_NE(listed.out.find("\"name\":\"Corvessa\""), std::string::npos) << listed.out;

  // The run's log names every item of the script and the Uninstall entry's.
  const std::string text = ReadFileBytes(log);
  // Eleven script items plus twelve for the Uninstall entry give items 1 to 23, each logged by
  // number with its TXUI class.
  for (int i = 1; i <= script->Items.Count() + 12; ++i)
    EXPECT_NE(text.find(fmt::format("item {} TXUI", i)), std::string::npos) << i << "\n" << text;
  EXPECT_NE(text.find("install run completed"), std::string::npos) << text;

  // The path holds spaces, so it is quoted for the shell.
  const ToolResult removed = Velmora(fmt::format("uninstall --file '{}' --yes", undoLog.string()));
  ASSERT_EQ(removed.status, 0) << removed.out;
  // After uninstall the sandbox must match the snapshot: files, folders and temporary file all
  // gone, host folders kept.
  EXPECT_EQ(Tree(), before);
  EXPECT_EQ(Velmora("installed --json").out, "[]\n");
  // Each doubled backslash reaches the tool as one after the shell, and the query must fail
  // because the key was removed.
  EXPECT_NE(Velmora("reg query HKCU\\\\Software\\\\Maker\\\\Corvessa").status, 0);
}

TEST_F(InstallCommand, QuestionsAreAnsweredFromTheAnswersFileAndLogged) {
  auto script = Script();
  const std::string data = Save(*script, "setup.dat");
  const fs::path folder = sandbox_.Root() / "opt-here/Corvessa";
  fs::create_directories(folder);
  // An existing readme in the target folder, which the answer No must keep.
  std::ofstream(folder / "readme.txt") << "keep me";
  // The answers file holds a comment line and the answer for the overwrite question by its name.
  std::ofstream(data_ / "answers.txt") << "# keep the user's readme\nWordOverwriteQuestion=No\n";

  const ToolResult r = Velmora(fmt::format("install {} --folder {} --answers {} --verbose", data,
                                           folder.string(), (data_ / "answers.txt").string()));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadFileBytes(folder / "readme.txt"), "keep me");
  EXPECT_NE(r.out.find("question WordOverwriteQuestion 'Confirm Overwrite'"), std::string::npos)
      << r.out;
  // --verbose prints each question with its caption and the answer taken from the file.
  EXPECT_NE(r.out.find("[Yes/No]: answered No"), std::string::npos) << r.out;
}

TEST_F(InstallCommand, AFailedRunEndsWithStatusOneAndFilesAreNamed) {
  auto script = Script();
  auto blocked = New<TXUIFolderItem>();
  // A folder below an existing file cannot be created, and eoAbort makes that stop the run.
  blocked->FolderName = "<install>readme.txt\\sub";  // below a file: cannot be made
  blocked->ErrorOptions = eoAbort;
  script->Items.Add(std::move(blocked));
  const std::string data = Save(*script, "setup.dat");
  const ToolResult failed = Velmora("install " + data + " --yes");
  EXPECT_EQ(failed.status, 1);
  // The failure names the data file and carries error 20 on one line.
  EXPECT_NE(failed.out.find("velmora install: " + data +
                            ": the installation did not complete (error 20: "),
            std::string::npos)
      << failed.out;

  std::ofstream(data_ / "not-data.dat") << "not install data";
  const ToolResult refused = Velmora("install " + (data_ / "not-data.dat").string() + " --yes");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find((data_ / "not-data.dat").string() + ": not readable install data"),
            std::string::npos)
      << refused.out;
  // A component list that is not all numbers, and install with no data file, are usage errors with
  // status 2.
  EXPECT_EQ(Velmora("install " + data + " --components 1,x").status, 2);
  EXPECT_EQ(Velmora("install").status, 2);
}

}  // namespace
}  // namespace vx::test
