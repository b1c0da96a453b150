// The fixture of the install run's tests: a sandbox with the host's folders
// and the engine's macros, the English texts, unattended dialogs whose
// questions the test sees, a file layer that can fail chosen files, and a
// script built item by item.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../host/test_support.h"
#include "host/console_dialogs.h"
#include "host/dialogs.h"
#include "host/fault_file_layer.h"
#include "host/file_layer.h"
#include "host/host_system.h"
#include "host/paths.h"
#include "install/engine_macros.h"
#include "install/items.h"
#include "install/run_context.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "lang/lg_language.h"
#include "lang/lg_source.h"
#include "persist/persist_classes.h"

namespace vx::test {

namespace fs = std::filesystem;

// Every question the thread asks, with its answer.
class QuestionsSeen : public IXDialogObserver {
 public:
  struct Seen {
    TXMessageRequest Request;
    int Result;
  };
  std::vector<Seen> Messages;

  void MessageAnswered(const TXMessageRequest& request, const TXMessageAnswer& answer) override {
    Messages.push_back({request, answer.Result});
  }
  void InputAnswered(uint32_t, std::string_view, std::string_view, std::string_view,
                     const std::optional<std::string>&) override {}
};

class InstallRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPersistClasses();
    RegisterInstallClasses();
    RunContext().Reset();
    RunContext().CurrentLgID = kDefaultLgID;
    StartLanguage();
    const std::string source = ReadFileBytes(fs::path(VELMORA_LANG_DIR) / "en.txt");
    TXLg::Current()->Words.LoadText(WordTableFromSource("en.txt", source, kDefaultLgID));
    host_.emplace();
    RunContext().InstallFolder = WithTrailingDelim(sandbox_.Root() / "opt/Corvessa");
    InstallDialogs(&dialogs_);
    script_ = New<TXInstall>();
    script_->UIExt = "Corvessa";
  }
  void TearDown() override {
    InstallDialogs(nullptr);
    SetDialogThreadRunner({});
    SetFileLayer(nullptr);
    host_.reset();
    ShutdownLanguage();
  }

  // The host path of a path below the installation folder.
  fs::path Installed(const std::string& relative) const {
    return ToHostPath(RunContext().InstallFolder + relative);
  }
  fs::path UndoFolder() const {
    return sandbox_.Root() / "home/Programs/Uninstall Information/Corvessa";
  }

  TXUIAppItem& App(const std::string& title, uint8_t logIdx) {
    TXUIAppItem& app = script_->AppItems.Add();
    app.Title = title;
    app.optSaveLog = true;
    app.LogIdx = logIdx;
    app.Folder = "<install>";
    app.UIExe = "<install>uninstall";
    app.UILog = "<ui>" + title + ".log";
    return app;
  }
  template <class T>
  T& Add(std::unique_ptr<T> item, TXUIErrorOptions errors = eoIgnore, uint8_t logIdx = 0) {
    item->SaveUndo = true;
    item->ErrorOptions = errors;
    item->LogIdx = logIdx;
    return script_->Items.Add(std::move(item));
  }
  TXUIFolderItem& Folder(const std::string& path, uint8_t logIdx = 0) {
    auto item = New<TXUIFolderItem>();
    item->FolderName = path;
    return Add(std::move(item), eoIgnore, logIdx);
  }
  TXUIFileItem& File(const std::string& path, TXUIErrorOptions errors = eoIgnore,
                     uint8_t logIdx = 0, TXUISection section = isFile) {
    auto item = New<TXUIFileItem>();
    item->FileName = path;
    item->Section = section;
    item->Data->DataStream.WriteBuffer("data", 4);
    return Add(std::move(item), errors, logIdx);
  }
  // Writing the file fails with code 30, as for a file another program
  // holds open.
  void InUse(const std::string& relative) {
    faults_.AddFileInUse(Installed(relative).string());
    SetFileLayer(&faults_);
  }

  std::unique_ptr<TXUndo> LoadLog(const std::string& title) const {
    auto log = New<TXUndo>();
    EXPECT_TRUE(
        LoadObjectFromFile<TXUninstallFiler>(*log, 0, (UndoFolder() / (title + ".log")).string()));
    return log;
  }
  // The targets of the log's items of class T, in order.
  template <class T>
  static std::vector<std::string> Targets(const TXUndo& log) {
    std::vector<std::string> targets;
    for (int i = 0; i < log.Items.Count(); ++i) {
      if (&log.Items.Items(i).ClassType() == &T::StaticClass())
        targets.push_back(log.Items.Items(i).GetTargetName());
    }
    return targets;
  }

  Sandbox sandbox_;
  std::optional<TXHostSystem> host_;
  TXEngineMacros macros_;
  TXScriptedDialogs dialogs_;
  QuestionsSeen questions_;
  TXDialogObserverScope observed_{questions_};
  TXFaultInjectingFileLayer faults_{HostFileLayer()};
  std::unique_ptr<TXInstall> script_;
};

}  // namespace vx::test
