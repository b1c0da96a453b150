// The setup wizard without a screen: recording views of the eight pages, a
// recording main window with its buttons, scripts written by the install
// filer, and the fixture that binds them to a wizard engine on the test's
// message loop with the English texts of app/lang/en.txt.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/request.h"
#include "host/dialogs.h"
#include "host/host_system.h"
#include "install/engine_macros.h"
#include "install/run_context.h"
#include "install/script_filer.h"
#include "lang/lg_language.h"
#include "lang/lg_source.h"
#include "net/worker_threads.h"
#include "persist/persist_classes.h"
#include "persist/stream_adapters.h"
#include "tests/engine/engine_test_support.h"
#include "tests/host/application_errors.h"
#include "tests/host/test_support.h"
#include "wizard/install_engine.h"
#include "wizard/main_window.h"
#include "wizard/option_frames.h"
#include "wizard/working_frames.h"

namespace vx {

// Pages by name in test output.
inline void PrintTo(TSetupPageID page, std::ostream* os) {
  *os << EnumName(page);
}

}  // namespace vx

namespace vx::test {

// What every recording view keeps: visibility, docking and the texts shown.
template <class TView>
class RecordingView : public TView {
 public:
  void SetVisible(bool visible) override { Visible = visible; }
  void DockInto(TComponent* host, int align) override {
    Host = host;
    Align = align;
    Visible = true;
  }
  void SetCaption(std::string_view control, const std::string& text) override {
    Captions[std::string(control)] = text;
  }
  std::string Caption(std::string_view control) const {
    auto it = Captions.find(std::string(control));
    return it == Captions.end() ? std::string() : it->second;
  }

  bool Visible = false;
  TComponent* Host = nullptr;
  int Align = 0;
  std::map<std::string, std::string> Captions;
};

using RecordingPageView = RecordingView<IXPageView>;

class RecordingComponentsView : public RecordingView<IXComponentsView> {
 public:
  void ShowComponents(const std::vector<TXComponentGroup>& groups) override {
    if (FailNextShow) {
      FailNextShow = false;
      throw std::runtime_error("the components list cannot be shown");
    }
    Groups = groups;
    ++Fills;
  }
  std::vector<TXComponentGroup> Groups;
  int Fills = 0;
  bool FailNextShow = false;
};

class RecordingFolderView : public RecordingView<IXFolderView> {
 public:
  void ShowFolder(const std::string& folder) override {
    if (FailNextShow) {
      FailNextShow = false;
      throw std::runtime_error("the folder cannot be shown");
    }
    Folder = folder;
  }
  bool SelectTreeFolder(const std::string& folder) override {
    TreeTries.push_back(folder);
    if (Refuse.count(folder) != 0) return false;
    TreeSelection = folder;
    return true;
  }
  std::string Folder;
  std::vector<std::string> TreeTries;
  std::string TreeSelection;
  std::set<std::string> Refuse;  // folders the tree cannot select
  bool FailNextShow = false;
};

class RecordingIconsView : public RecordingView<IXIconsView> {
 public:
  void ShowExistingFolders(const std::vector<std::string>& names) override { Existing = names; }
  void ShowShortcutChoice(bool visible) override { ShortcutChoice = visible; }
  void ShowGroupName(const std::string& name) override { GroupName = name; }
  std::vector<std::string> Existing;
  std::optional<bool> ShortcutChoice;
  std::string GroupName;
};

class RecordingStartView : public RecordingView<IXStartView> {
 public:
  void ShowSummary(const std::vector<TXSummaryParagraph>& paragraphs) override {
    Summary = paragraphs;
  }
  std::vector<TXSummaryParagraph> Summary;
};

class RecordingWorkingView : public RecordingView<IXWorkingView> {
 public:
  void SetProgressStyle(int32_t style) override { Style = style; }
  void SetProgress(uint32_t position) override { Positions.push_back(position); }
  int32_t Style = -1;
  std::vector<uint32_t> Positions;
};

// A button of the main window as the pages last set it.
struct ButtonState {
  std::string Caption;
  bool Visible = false;
  bool Enabled = false;
};

// The main window without widgets: it keeps what the pages asked its
// buttons, boxes and header to show, and its buttons can be pressed.
class RecordingMainWindow : public TXComponent, public IXInstallMainWindow, public IXVCLWizardDock {
  VX_CLASS(RecordingMainWindow, TXComponent)
 public:
  RecordingMainWindow() : observable_(New<TXContainedObservable>(this)) { SetName("main"); }

  void Attach(IXObservable& gear) override {
    gear.Subscribe(TXWizardControlChangedAspect::StaticClass(),
                   TXMethod(this, &RecordingMainWindow::ControlChanged));
    gear.Subscribe(TXWizardHeaderChangedAspect::StaticClass(),
                   TXMethod(this, &RecordingMainWindow::HeaderChanged));
  }
  TComponent* GetHost() override { return this; }
  TXObservable& GetObservable() override { return *observable_; }
  void Close() override { ++Closes; }
  TXInstallPageViews PageViews() override {
    return {Welcome, Download, Components, Folder, Icons, Start, Installing, Finish};
  }

  void ClickNext() { observable_->Notify(*MakeNotification<TXActionNextAspect>()); }
  void ClickBack() { observable_->Notify(*MakeNotification<TXActionPreviousAspect>()); }
  // Answers whether the cancel went ahead.
  bool ClickCancel() { return RequestCancel(*observable_); }
  // The window's close box; answers whether the window may close.
  bool RequestClose() { return RequestAction(*observable_, kActionClose); }

  const ButtonState& Button(const std::string& name) { return Buttons[name]; }

  RecordingPageView Welcome;
  RecordingWorkingView Download;
  RecordingComponentsView Components;
  RecordingFolderView Folder;
  RecordingIconsView Icons;
  RecordingStartView Start;
  RecordingWorkingView Installing;
  RecordingPageView Finish;

  std::map<std::string, ButtonState> Buttons;  // "Prev", "Next", "Cancel"
  std::optional<bool> ModeBoxes;
  std::optional<bool> Background;
  std::string Header;
  bool HeaderFlag = false;
  int Closes = 0;
  // Runs after every change the window applies.
  std::function<void()> OnChange;

 private:
  void ControlChanged(AXNotification& n) {
    const auto& c = n.AspectAs<TXWizardControlChangedAspect>();
    if (n.GetAspect().Is<TXWizardButtonChangedAspect>()) {
      Buttons[c.ControlName] = {c.Caption, c.Visible, c.Enabled};
    } else if (c.ControlName == "mode") {
      ModeBoxes = c.Visible;
    } else if (c.ControlName == "background") {
      Background = c.Visible;
    }
    if (OnChange) OnChange();
  }
  void HeaderChanged(AXNotification& n) {
    const auto& h = n.AspectAs<TXWizardHeaderChangedAspect>();
    Header = h.Title;
    HeaderFlag = h.Flag;
    if (OnChange) OnChange();
  }

  std::unique_ptr<TXContainedObservable> observable_;
};

// Stands in for the front-end's message dialog, which needs a screen and a
// user: answers from a queue and keeps what it was asked.
class AnswerDialogsForTest : public IXDialogs {
 public:
  AnswerDialogsForTest() { InstallDialogs(this); }
  ~AnswerDialogsForTest() override { InstallDialogs(nullptr); }
  TXMessageAnswer ShowMessage(const TXMessageRequest& request) override {
    Asked.push_back(request);
    if (Answers.empty()) throw std::logic_error("unexpected dialog: " + request.Text);
    const int result = Answers.front();
    Answers.pop_front();
    return {result, false};
  }
  std::optional<std::string> ShowInputBox(const std::string&, const std::string&,
                                          const std::string&) override {
    throw std::logic_error("unexpected input box");
  }
  std::deque<int> Answers;
  std::vector<TXMessageRequest> Asked;
};

// An application of a test script, with its components.
struct AppSpec {
  std::string Title;
  uint8_t AppIdx = 0;
  bool Required = false;
  std::vector<std::pair<uint32_t, std::string>> Extensions{};  // LgID, title extension
  std::string Launch{};
};

struct ComponentSpec {
  std::string Title;
  uint8_t AppIdx = 0;
  uint8_t Idx = 0;
  uint32_t LgID = 0;
  bool Required = false;
};

struct ScriptSpec {
  std::vector<AppSpec> Apps{{"Corvessa"}};
  std::vector<ComponentSpec> Components;
  std::vector<std::string> Folders;  // folders the script creates
  std::string DefaultFolderName;
  std::string DefaultGroupName;
  std::string DefaultFolderExt;
  std::string UpdateTitle;
  bool Update = false;
  bool AddOn = false;
  bool ShowShortcut = true;
};

// The script's bytes as the install filer writes them.
inline std::string SavedScript(TXInstall& script) {
  auto filer = New<TXInstallFiler>();
  filer->Register(&script, 0);
  std::string bytes = filer->SaveToRawString();
  EXPECT_FALSE(bytes.empty()) << "the script was not written: " << LastErrorCode();
  return bytes;
}

inline std::string ScriptBytes(const ScriptSpec& spec) {
  auto script = New<TXInstall>();
  script->DefaultFolderName = spec.DefaultFolderName;
  script->DefaultGroupName = spec.DefaultGroupName;
  script->DefaultFolderExt = spec.DefaultFolderExt;
  script->UpdateTitle = spec.UpdateTitle;
  script->optAppUpdate = spec.Update;
  script->optAppAddOn = spec.AddOn;
  script->optShowCreateDesktopShortcut = spec.ShowShortcut;
  for (const AppSpec& a : spec.Apps) {
    TXUIAppItem& app = script->AppItems.Add();
    app.Title = a.Title;
    app.AppIdx = a.AppIdx;
    app.optRequired = a.Required;
    app.Launch = a.Launch;
    for (const auto& [lgID, text] : a.Extensions) {
      TXStringCollectionItem& extension = app.TitleExtension.Add();
      extension.LgID = lgID;
      extension.Value = text;
    }
  }
  for (const std::string& folder : spec.Folders) {
    script->Items.Add(New<TXUIFolderItem>()).FolderName = folder;
  }
  for (const ComponentSpec& c : spec.Components) {
    auto& component = script->Items.Add(New<TXUIComponentItem>());
    component.Title = c.Title;
    component.AppIdx = c.AppIdx;
    component.Idx = c.Idx;
    component.LgID = c.LgID;
    component.Required = c.Required;
  }
  return SavedScript(*script);
}

// Search data as the server offers it at "base_search": its version search
// finds `program` installed (with optfReinstall); the script launches
// "<install>" + `launch`, the main program whose version is compared.
inline std::string VersionSearchScript(const std::filesystem::path& program,
                                       const std::string& launch) {
  auto script = New<TXInstall>();
  script->DefaultFolderName = "<pf>Corvessa\\";
  script->AppItems.Add().Launch = "<install>" + launch;
  auto& search = script->Items.Add(New<TXUIFolderSearchVersionItem>());
  search.FileName = program.string();
  search.FromVersion = "0.0.0.0";
  search.ToVersion = "99.99.99.99";
  search.Find = optfReinstall;
  return SavedScript(*script);
}

// Stands in for the download flow, which fetches from the setup server (a
// later part of the setup): loads the scripts it was given into the engine
// and reports as the flow does, through the engine's queue.
class DownloadFlowForTest {
 public:
  enum Outcome { Complete, Retry, Hold };

  void operator()(TXInstallDownloadFrm& page) {
    ++Starts;
    TXInstallWizardEngine& engine = *page.Engine;
    if (Result == Hold) return;
    if (Result == Retry) {
      engine.PostToView(MakeNotification<TXInstallRetryAspect>());
      return;
    }
    engine.ResultTitle = Title;
    engine.ResultSubtitle = Subtitle;
    // What the version search found before the script is loaded.
    RunContext().ReinstallFolder = ReinstallFolder;
    for (size_t i = 0; i < Scripts.size(); ++i) {
      TXRawStringStream stream(Scripts[i]);
      ASSERT_TRUE(i == 0 ? engine.LoadScript(stream) : engine.MergeScript(stream));
    }
    Report(engine);
  }
  // What the flow posts when its work is done: the install has run in
  // Typical mode; Advanced mode goes on to the option pages.
  static void Report(TXInstallWizardEngine& engine) {
    if (engine.Typical) {
      engine.PostToView(MakeNotification<TXInstallCompletedAspect>());
    } else {
      engine.PostToView(MakeNotification<TXDownloadCompletedAspect>());
    }
  }

  std::vector<std::string> Scripts;
  std::string Title = "Corvessa 5";
  std::string Subtitle;
  std::string ReinstallFolder;
  Outcome Result = Complete;
  int Starts = 0;
};

// The English texts of the setup, from the language source.
inline void LoadEnglishWords() {
  const std::string source = ReadFileBytes(std::string(VELMORA_SOURCE_DIR) + "/app/lang/en.txt");
  TXRawStringStream table(WordTableFromSource("en.txt", source, kDefaultLgID));
  ASSERT_TRUE(TXLg::Current()->LoadWords(table));
}

// A wizard engine bound to a recording main window, in a sandbox, on the
// test's message loop.
class WizardTest : public LoopFixture, public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    RegisterInstallClasses();
  }

  WizardTest() {
    StartLanguage();
    LoadEnglishWords();
    RunContext() = TXRunContext{};
    Engine = New<TXInstallWizardEngine>();
    Engine->ProductName = "Corvessa";
    Engine->Params = std::make_unique<TNxParams>("setup");
    Engine->StartDownload = std::ref(Download);
  }
  ~WizardTest() override {
    NxJoinWorkers();
    Engine.reset();
    ShutdownLanguage();
  }

  // What the program body and the main window's binding do.
  void Bind() {
    Engine->AttachMainWindow(Window);
    Engine->ReadCommandLine();
    Engine->ViewGear = New<TXInstallViewGear>(static_cast<IXEngine*>(Engine.get()));
    Engine->ViewGear->Bind(*Engine);
    Engine->ViewGear->PageGear->Subscribe(TXWizardPageChangedAspect::StaticClass(),
                                          TXMethod(this, &WizardTest::PageChanged));
    Visited.push_back(Page());
  }

  TSetupPageID Page() const { return Engine->ViewGear->PageGear->Current->PageId; }
  template <class TFrame>
  TFrame& Frame(TSetupPageID page) {
    auto& gear = *Engine->ViewGear->PageGear;
    auto& view = *gear.Pages[static_cast<size_t>(gear.IndexOfPage(page))]->View;
    return dynamic_cast<TFrame&>(view);
  }

  // Presses Next (or Back) as the message loop would, and lets the loop run
  // what that queued.
  void Next() {
    Loop.Queue([this] { Window.ClickNext(); });
    Loop.RunUntilIdle();
  }
  void Back() {
    Loop.Queue([this] { Window.ClickBack(); });
    Loop.RunUntilIdle();
  }
  // Runs the loop (work on worker threads reports through it) until the
  // main window shows what `done` waits for; gives up after a generous
  // while.
  void RunUntil(const std::function<bool()>& done) {
    if (done()) return;
    const int run = ++runs_;
    bool quitting = false;
    Window.OnChange = [&] {
      if (!quitting && done()) {
        quitting = true;
        Loop.PostQuit(0);
      }
    };
    Loop.StartTimer(std::chrono::seconds(30), [this, run] {
      if (run == runs_) Loop.PostQuit(1);
    });
    EXPECT_EQ(Loop.Run(), 0) << "the wizard did not get there";
    Window.OnChange = nullptr;
    ++runs_;
  }
  void RunUntilPage(TSetupPageID page) {
    RunUntil([this, page] { return Page() == page; });
  }

  // The pages shown since Bind, the first one included.
  std::vector<TSetupPageID> Visited;

  Sandbox Box;
  TXHostSystem Host;
  TXEngineMacros Macros;
  ApplicationErrorRecorder Errors;
  AnswerDialogsForTest Dialogs;
  RecordingMainWindow Window;
  DownloadFlowForTest Download;
  std::unique_ptr<TXInstallWizardEngine> Engine;

 private:
  void PageChanged(AXNotification& n) {
    Visited.push_back(n.AspectAs<TXSetupPageChangedAspect>().Page);
    // A page change without a change of the window's controls counts too.
    if (Window.OnChange) Window.OnChange();
  }
  int runs_ = 0;
};

}  // namespace vx::test
