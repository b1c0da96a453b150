// The main window of the headless front-end: the real counterpart of the
// windowed main window, without a screen. It applies what the pages ask of
// the window (header, buttons, the mode and language boxes) and prints it;
// its views print the pages. And it is the user: once a page is shown it
// answers the page from the run's choices through the page's own
// operations and presses the button a person would press: Next on the
// welcome and option pages, Install on the start page, Finish at the end.
// It presses only buttons the page shows and enables.
//
// A wizard that comes back to the welcome page after a failed download is
// not started again: the run ends as failed (the message that sent it back
// has been shown). An installing page whose run failed ends the run the
// same way.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/object_list.h"
#include "lang/app_wizard.h"
#include "ui/console/console_output.h"
#include "ui/console/console_views.h"
#include "wizard/main_window.h"
#include "wizard/page_id.h"

namespace vx {

class TXInstallWizardEngine;

// What a headless run answers the wizard. What is not given keeps what the
// wizard proposes.
struct TXConsoleChoices {
  std::optional<bool> Typical;   // the mode box
  std::optional<uint32_t> LgID;  // the language box
  std::optional<std::string> Folder;
  std::optional<std::string> Group;
  // The applications and components to tick, each by its title or by its
  // index in the selection (an application's AppIdx, a component's Idx);
  // every other one is cleared unless it is required. Naming a component
  // ticks its application too.
  std::optional<std::vector<std::string>> Components;
  bool DesktopShortcut = false;  // the desktop shortcut box
  bool Launch = false;           // start the installed program at the end
};

class TXConsoleMainWindow : public TXComponent,
                            public IXInstallMainWindow,
                            public IXVCLWizardDock,
                            public IXLanguageControl {
  VX_CLASS(TXConsoleMainWindow, TXComponent)
 public:
  TXConsoleMainWindow(TXConsoleOutput& out, TXConsoleChoices choices);
  ~TXConsoleMainWindow() override;

  // What binding a main window does: the engine takes the window's
  // observable, the language box is registered with the language manager,
  // the engine reads the command line, and the language it names is
  // selected. The engine and the manager must outlive the window's use.
  void Bind(TXInstallWizardEngine& engine, TXAppWizard& languages);

  TXObservable& GetObservable() override { return *observable_; }
  // Ends the message loop, which ends the wizard.
  void Close() override;
  TXInstallPageViews PageViews() override;

  void Attach(IXObservable& gear) override;
  TComponent* GetHost() override { return this; }

  void FillLanguages(const std::vector<TXLgHeader*>& languages, uint32_t currentLgID) override;
  void MarkLanguage(int index) override { language_ = index; }

  // What closing the window runs once the message loop has ended: the
  // engine's Finish, except that the server's link is printed rather than
  // opened and the installed program starts only when the choices ask.
  void FinishWizard();

  // Why the window ended the run, when it did: the installing page's
  // failure, or a choice the product cannot take (UsageProblem).
  const std::string& Problem() const { return problem_; }
  bool UsageProblem() const { return usageProblem_; }

  TXConsolePageView Welcome;
  TXConsoleWorkingView Download;
  TXConsoleComponentsView Components;
  TXConsoleFolderView Folder;
  TXConsoleIconsView Icons;
  TXConsoleStartView Start;
  TXConsoleWorkingView Installing;
  TXConsolePageView Finish;

 private:
  struct Button {
    std::string Caption;
    bool Visible = false;
    bool Enabled = false;
  };

  void HeaderChanged(AXNotification& n);
  void ControlChanged(AXNotification& n);
  void PageChanged(AXNotification& n);
  // What the user does on the page now shown; runs on the next turn of the
  // message loop, and only while that page is still shown.
  void Act();
  void AnswerWelcome();
  void AnswerComponents();
  void AnswerFolder();
  void AnswerIcons();
  // Ends the run when the installing page shows that its run failed.
  void CheckInstallFailed();
  // Says which choices the product gave no page for.
  void NoteUnusedChoices() const;
  // Prints the button's caption and clicks it; false when the page does
  // not offer it, which ends the run: the wizard could not go on.
  bool Press(Button& button, bool next);
  // Ends the run as failed with `problem`.
  void Fail(const std::string& problem, bool usage = false);
  // Selects the language `lgID` in the language box; false when the box
  // does not offer it.
  bool SelectLanguage(uint32_t lgID);

  TXConsoleOutput& out_;
  TXConsoleChoices choices_;
  std::unique_ptr<TXContainedObservable> observable_;
  TXInstallWizardEngine* engine_ = nullptr;
  TXAppWizard* languages_ = nullptr;
  std::vector<std::pair<uint32_t, std::string>> languageBox_;  // LgID, name
  int language_ = -1;
  Button back_, next_, cancel_;
  std::string header_;
  TSetupPageID page_ = spWelcome;
  uint64_t visits_ = 0;
  bool welcomeShown_ = false;
  bool returned_ = false;   // the wizard came back to the welcome page
  bool restarted_ = false;  // the command line was written by a restart
  std::vector<TSetupPageID> shown_;
  std::string problem_;
  bool usageProblem_ = false;
};

}  // namespace vx
