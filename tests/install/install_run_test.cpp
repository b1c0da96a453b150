#include "install/install_run.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/error.h"
#include "core/words.h"
#include "host/host_log.h"
#include "host/message_loop.h"
#include "host/registry.h"
#include "install/run_log.h"
#include "tests/install/install_run_support.h"

namespace vx::test {
namespace {

TEST_F(InstallRunTest, AnEmptyScriptCompletesAndWritesNoUndoLog) {
  EXPECT_TRUE(InstallRun(*script_, {}));
  EXPECT_EQ(RunContext().UndoFolder, UndoFolder().string() + "/");
  EXPECT_FALSE(fs::exists(UndoFolder()));
  EXPECT_TRUE(questions_.Messages.empty());
}

TEST_F(InstallRunTest, AdministratorScriptsKeepTheirLogsUnderProgramFiles) {
  script_->optAdminRequired = true;
  EXPECT_TRUE(InstallRun(*script_, {}));
  EXPECT_EQ(
      RunContext().UndoFolder,
      WithTrailingDelim(ToHostPath(host_->ProgramFiles() + "Uninstall Information/Corvessa")));
}

TEST_F(InstallRunTest, FreshOnlyItemsRunOnACleanMachineAndNotOverAnInstallation) {
  for (const bool installed : {false, true}) {
    SCOPED_TRACE(installed ? "installed" : "clean");
    RunContext().Reset();
    RunContext().InstallFolder = WithTrailingDelim(sandbox_.Root() / "opt/Corvessa");
    fs::remove_all(Installed(""));
    script_ = New<TXInstall>();
    // The search finds corvessa.bin of any version in the installation folder.
    auto search = New<TXUIFolderSearchVersionItem>();
    search->FileName = "<install>corvessa.bin";
    search->FromVersion = "0.0.0.0";
    search->ToVersion = "99.0.0.0";
    search->Find = optfReinstall;
    script_->Items.Add(std::move(search));
    Folder("<install>fresh").Condition = TXUIConditions{cdNotReinstall, cdNotOld};
    if (installed) {
      fs::create_directories(Installed(""));
      WriteScript(Installed("corvessa.bin"), "#!/bin/sh\n");
    }
    EXPECT_TRUE(InstallRun(*script_, {}));
    EXPECT_EQ(RunContext().InstallState.Contains(cdReinstall), installed);
    EXPECT_EQ(fs::is_directory(Installed("fresh")), !installed);
  }
}

TEST_F(InstallRunTest, AnAbortStopsTheRunWritesNoLogAndStillRunsTheTemporaryInverses) {
  App("Corvessa", 0);
  fs::create_directories(UndoFolder());
  File("<install>setup.tmp", eoIgnore, 0, isTemp);
  File("<install>unpack.tmp", eoIgnore, 0, isTemp);
  const TXUIFileItem& failing = File("<install>corvessa.bin", eoAbort);
  Folder("<install>plugins");
  Folder("<install>docs");
  InUse("corvessa.bin");

  // The run goes on a worker; this thread runs the loop that shows the
  // dialogs, as the front-end's user-interface thread does.
  TXMessageLoop loop;
  TXMessageLoopScope installed(loop);
  std::atomic<int> shownOnUIThread = 0;
  SetDialogThreadRunner([&](const std::function<void()>& call) {
    loop.Synchronize([&] {
      if (loop.IsUIThread()) ++shownOnUIThread;
      call();
    });
  });
  QuestionsSeen workerQuestions;
  bool completed = true;
  TXErrorData handedOver;
  std::thread worker([&] {
    TXDialogObserverScope observed(workerQuestions);
    completed = InstallRun(*script_, {});
    handedOver = LastErrorData();
    loop.PostQuit(0);
  });
  loop.Run();
  worker.join();

  EXPECT_FALSE(completed);
  EXPECT_FALSE(fs::exists(Installed("plugins")));
  EXPECT_FALSE(fs::exists(Installed("docs")));
  EXPECT_FALSE(fs::exists(Installed("setup.tmp")));  // the temporary inverses ran
  EXPECT_FALSE(fs::exists(Installed("unpack.tmp")));
  EXPECT_FALSE(fs::exists(UndoFolder() / "Corvessa.log"));
  ASSERT_EQ(workerQuestions.Messages.size(), 1u);
  const TXMessageRequest& message = workerQuestions.Messages[0].Request;
  EXPECT_EQ(message.Word, WordFileError);
  EXPECT_EQ(message.Text, "The file " + failing.FileName +
                              " could not be written. It may be in use by another program.\r\n"
                              "Setup cannot continue. The installation has been stopped.");
  EXPECT_EQ(message.Caption, "Installation Error");
  EXPECT_EQ(message.Icon.Id, kIconError);
  EXPECT_EQ(message.Buttons, &TXCmdOK);
  EXPECT_EQ(shownOnUIThread, 1);
  // The failure that stopped the run is handed to the record of the thread
  // that ran it.
  EXPECT_EQ(handedOver.Code, kErrWriteFile);
  EXPECT_EQ(handedOver.Text, failing.FileName);
}

TEST_F(InstallRunTest, InversesGoToTheirLogsOnlyWhenTheItemSucceeded) {
  App("Corvessa", 0);
  App("Viewer", 1);
  Folder("<ui>");
  File("<install>corvessa.bin");
  File("<install>locked.bin", eoIgnore);  // fails silently: no message, no inverse
  File("<install>viewer.bin", eoIgnore, 1);
  File("<install>orphan.bin", eoIgnore, 3);  // no third log: runs without an inverse
  InUse("locked.bin");
  const fs::path logFile = sandbox_.Root() / "run.log";
  std::optional<TXRunLog> log(std::in_place, logFile, false);
  TXRunOptions options;
  options.Log = &*log;

  EXPECT_TRUE(InstallRun(*script_, {}, options));
  log.reset();

  EXPECT_TRUE(questions_.Messages.empty());
  EXPECT_TRUE(fs::exists(Installed("orphan.bin")));
  EXPECT_FALSE(fs::exists(Installed("locked.bin")));
  const auto corvessa = LoadLog("Corvessa");
  const auto viewer = LoadLog("Viewer");
  const std::string ui = RunContext().UndoFolder;
  // Each log ends with the deletion of its own file.
  EXPECT_EQ(
      Targets<TXUIDelFileItem>(*corvessa),
      (std::vector<std::string>{script_->Items.Items(1).GetTargetName(), ui + "Corvessa.log"}));
  EXPECT_EQ(Targets<TXUIDelFolderItem>(*corvessa), std::vector<std::string>{ui});
  EXPECT_EQ(Targets<TXUIDelFileItem>(*viewer),
            (std::vector<std::string>{script_->Items.Items(3).GetTargetName(), ui + "Viewer.log"}));
  EXPECT_EQ(corvessa->AppItems.Items(0).Title, "Corvessa");
  EXPECT_EQ(corvessa->AppItems.Items(0).UILog, ui + "Corvessa.log");
  EXPECT_EQ(corvessa->LgID, 9u);

  // The run's log names every item with its outcome.
  const std::string text = ReadFileBytes(logFile);
  for (int i = 0; i < script_->Items.Count(); ++i) {
    const TXUICustomItem& item = script_->Items.Items(i);
    EXPECT_NE(text.find(fmt::format("item {} {}", i + 1, item.ClassName())), std::string::npos)
        << "item " << i + 1 << " is not in the log:\n"
        << text;
  }
  EXPECT_NE(text.find("'" + script_->Items.Items(2).GetTargetName() + "': failed, code 30"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("inverse TXUIDelFileItem '" + script_->Items.Items(4).GetTargetName() +
                      "' to nothing: no undo log 3"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("undo log saved: " + ui + "Viewer.log"), std::string::npos) << text;
}

TEST_F(InstallRunTest, ProgressIsTheItemsShareRoundedHalfToEvenAndAtLeastOne) {
  for (int i = 0; i < 200; ++i) {
    auto text = New<TXUITextItem>();
    text->TextName = std::to_string(i);
    script_->Items.Add(std::move(text));
  }
  std::vector<int32_t> percents;
  EXPECT_TRUE(InstallRun(*script_, [&](TXUISection section, int32_t percent, const std::string&) {
    EXPECT_EQ(section, isText);
    percents.push_back(percent);
  }));
  ASSERT_EQ(percents.size(), 200u);
  EXPECT_EQ(percents[0], 1);
  EXPECT_EQ(percents[1], 1);  // 0.5 rounds to 0, then to the minimum
  EXPECT_EQ(percents[3], 2);  // 1.5 rounds to 2
  EXPECT_EQ(percents[5], 2);  // 2.5 rounds to 2
  EXPECT_EQ(percents[7], 4);
  for (int i = 2; i < 200; i += 2) EXPECT_EQ(percents[i], i / 2);
}

// The front-end shows the host's log lines on the user-interface thread,
// which records codes of its own meanwhile (here while an item fails, after
// it cleared the record and before it records its code): every message
// still names what its own item recorded.
TEST_F(InstallRunTest, MessagesShowTheRunsOwnCodesWhateverOtherThreadsRecord) {
  const std::vector<std::string> folders = {"<install>data\\a", "<install>data\\b"};
  for (const std::string& folder : folders) Folder(folder).ErrorOptions = eoShow;
  faults_.AddReadOnlyFolder(Installed("data").string());
  SetFileLayer(&faults_);
  const TXHostLogSink previous = SetHostLogSink([](std::string_view) {
    std::thread([] { RecordError(kErrRead, 0, "recorded by the user-interface thread"); }).join();
  });
  const bool completed = InstallRun(*script_, {});
  SetHostLogSink(previous);
  EXPECT_TRUE(completed);  // eoShow failures do not stop the run
  ASSERT_EQ(questions_.Messages.size(), folders.size());
  for (size_t i = 0; i < folders.size(); ++i) {
    const std::string folder = script_->Items.Items(static_cast<int>(i)).GetTargetName();
    EXPECT_EQ(questions_.Messages[i].Request.Word, WordFolderError);
    EXPECT_EQ(questions_.Messages[i].Request.Text,
              "The folder " + folder + " could not be created.");
  }
}

// Paths that leave the folder their macro names, or name a drive or a
// share, are refused by every item family on the way to the disk: the run
// goes on (each item shows its error), nothing outside is written, read or
// deleted, and an undo log whose path climbs out is not written either.
TEST_F(InstallRunTest, HostileScriptPathsAreRefusedThroughTheRun) {
  sandbox_.Put("victim.txt", "keep");
  sandbox_.Put("home/victim.txt", "keep");
  fs::create_directories(Installed(""));
  host_->SpecialFolder(2);  // the programs menu, where shortcuts go
  TXUIAppItem& app = App("Corvessa", 0);
  app.UILog = "<ui>..\\..\\..\\escaped.log";
  const std::vector<std::string> writes = {"<install>..\\escaped.txt",
                                           "<install>bin\\..\\..\\escaped.txt",
                                           "<tmp>..\\home\\escaped.txt",
                                           "C:\\Windows\\escaped.dll",
                                           "C:escaped.dll",
                                           "\\\\server\\share\\escaped.dll",
                                           "<install>..\\..\\victim.txt",
                                           "escaped.txt"};
  for (const std::string& path : writes) File(path, eoShow);
  Folder("<home>..\\escaped").ErrorOptions = eoShow;
  auto copy = New<TXUICopyFileItem>();
  copy->SourceName = "<home>..\\victim.txt";
  copy->FileName = "<install>copied.txt";
  Add(std::move(copy), eoShow);
  auto remove = New<TXUIDelFileItem>();
  remove->FileName = "<home>..\\victim.txt";
  Add(std::move(remove), eoShow);
  auto removeAll = New<TXUIDelFilesItem>();
  removeAll->FolderName = "<home>..\\";
  removeAll->Filter = "*.*";
  Add(std::move(removeAll), eoShow);
  auto link = New<TXUIIconItem>();
  link->LinkName = "..\\..\\..\\escaped.lnk";
  link->FileName = "<install>corvessa";
  Add(std::move(link), eoShow);
  // Every entry of the sandbox but the registry store, which the
  // Uninstall entry's items write to.
  const auto entries = [&] {
    std::vector<std::string> names;
    const std::string store = DefaultRegistryPath().filename().string();
    for (const auto& e : fs::recursive_directory_iterator(sandbox_.Root())) {
      if (!e.path().filename().string().starts_with(store)) names.push_back(e.path().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = entries();

  EXPECT_TRUE(InstallRun(*script_, {}));

  EXPECT_EQ(entries(), before);
  EXPECT_EQ(ReadFileBytes(sandbox_.Root() / "victim.txt"), "keep");
  EXPECT_EQ(ReadFileBytes(sandbox_.Root() / "home/victim.txt"), "keep");
  EXPECT_FALSE(fs::exists(Installed("copied.txt")));
  // One message per refused write, the folder and the shortcut, and the
  // warning that the undo log could not be written. (A copy that fails, as
  // a deletion of nothing, records no code and shows nothing.)
  ASSERT_EQ(questions_.Messages.size(), writes.size() + 3);
  for (size_t i = 0; i < writes.size(); ++i)
    EXPECT_EQ(questions_.Messages[i].Request.Word, WordFileError) << writes[i];
  EXPECT_EQ(questions_.Messages.back().Request.Word, WordUndoLogError);
}

TEST(ItemApplicable, TestsConditionLanguageAndComponentInOrder) {
  struct Case {
    TXUIConditions Condition;
    uint32_t LgID;
    uint8_t Component;
    TXUIConditions State;
    bool Applies;
    const char* Reason;
  } cases[] = {
      {{}, 0, 0, {}, false, "empty condition"},
      {{cdAlways}, 7, 0, {}, false, "language 7 is not the current language 9"},
      {{cdAlways}, 9, 0, {}, true, ""},
      {{cdAlways}, 0, 3, {}, false, "component 3 is not selected"},
      {{cdAlways, cdCardMode}, 0, 0, {}, true, ""},  // cdAlways wins over the rest
      {{cdDemo}, 0, 0, {}, false, "demo only"},
      {{cdDemo, cdNotOld}, 0, 0, {}, true, ""},
      {{cdReinstall}, 0, 0, {}, false, "cdReinstall is not a fact of this run"},
      {{cdReinstall}, 0, 0, {cdReinstall}, true, ""},
      {{cdNotReinstall},
       0,
       0,
       {cdReinstall},
       false,
       "cdNotReinstall does not hold: cdReinstall is a fact of this run"},
      {{cdReinstall, cdNotReinstall}, 0, 0, {cdReinstall}, true, ""},  // the positive member wins
      {{cdNotReinstall, cdNotOld}, 0, 0, {}, true, ""},
      {{cdNotReinstall, cdNotOld},
       0,
       0,
       {cdOld},
       false,
       "cdNotOld does not hold: cdOld is a fact of this run"},
      {{cdOld, cdNotOld}, 0, 0, {}, false, "cdOld is not a fact of this run"},
      {{cdCardMode}, 0, 0, {}, false, "cdCardMode is never met"},
      {{cdNotCardMode, cdSingleUser}, 0, 0, {}, true, ""},
      {{cdAllUsers}, 0, 0, {}, false, "cdAllUsers is never met"},
  };
  RunContext().Reset();
  RunContext().CurrentLgID = 9;
  for (const Case& c : cases) {
    RunContext().InstallState = c.State;
    auto item = New<TXUIFolderItem>();
    item->Condition = c.Condition;
    item->LgID = c.LgID;
    item->Component = c.Component;
    SCOPED_TRACE(c.Condition.ToText());
    EXPECT_EQ(IsItemApplicable(*item), c.Applies);
    EXPECT_EQ(ItemSkipReason(*item), c.Reason);
  }
  auto item = New<TXUIFolderItem>();
  item->LgID = 9;
  RunContext().CurrentLgID = -1;  // no language: only items for every language run
  EXPECT_FALSE(IsItemApplicable(*item));
  RunContext().Reset();
}

}  // namespace
}  // namespace vx::test
