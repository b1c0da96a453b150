/*
 * Plays the user of the install wizard without a screen. Bind attaches the window to the engine
 * and the language manager, and Attach subscribes to header, button and page changes. Each page
 * change queues Act on the message loop, where the page is answered from choices_ through its
 * frame and then Press notifies the observable to move on. Fail keeps the first problem and
 * terminates the engine as failed. FinishWizard runs the engine's Finish once the loop has ended.
 * The visits_ counter makes sure that only the newest queued Act does anything.
 */
#include "ui/console/console_window.h"

#include <algorithm>

#include <fmt/core.h>

#include "core/error.h"
#include "core/strings.h"
#include "core/words.h"
#include "engine/request.h"
#include "host/message_loop.h"
#include "host/path_macros.h"
#include "lang/lg_language.h"
#include "wizard/install_engine.h"
#include "wizard/option_frames.h"

namespace vx {

namespace {

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

// Whether `token` names the check: by its title, or by its index in the
// selection (an application's AppIdx, a component's Idx).
bool Names(const std::string& token, const TXComponentCheck& check, bool application) {
  // A token names a check by its title, compared with SameText after trimming.
  if (SameText(Trim(token), check.Title)) return true;
  const std::optional<int64_t> index = ParseInt64(Trim(token));
  // A numeric token is compared with AppIdx for applications and with Idx for components, so "2"
  // may name both an application and a component.
  return index && *index == (application ? check.AppIdx : check.Idx);
}

}  // namespace

TXConsoleMainWindow::TXConsoleMainWindow(TXConsoleOutput& out, TXConsoleChoices choices)
    : Welcome(out, {kMainTitle}),
      Download(out),
      Components(out),
      Folder(out),
      Icons(out),
      Start(out),
      Installing(out),
      Finish(out, {kFinishTitle, kMainSubTitle}),
      out_(out),
      choices_(std::move(choices)),
      observable_(New<TXContainedObservable>(this)) {
  SetName("main");
}

TXConsoleMainWindow::~TXConsoleMainWindow() {
  // Only a window that was bound is unregistered, and the callback set in Bind is cleared so it
  // cannot reach this window after it is gone.
  if (languages_ == nullptr) return;
  languages_->UnregisterLanguageControl(*this);
  languages_->OnLanguageChanged = nullptr;
}

void TXConsoleMainWindow::Bind(TXInstallWizardEngine& engine, TXAppWizard& languages) {
  engine_ = &engine;
  languages_ = &languages;
  engine.AttachMainWindow(*this);
  languages.RegisterLanguageControl(*this);
  // The language chosen in the box is the one the wizard works in; the
  // buttons, which the language is chosen beside, take its words.
  languages.OnLanguageChanged = [this] {
    // Keeps the engine's language in step with the box and re-reads the Next and Cancel captions
    // in the new language.
    engine_->SetCurrentLgID(static_cast<int32_t>(languages_->CurrentLgID()));
    next_.Caption = LgText(WordWelcomeNext);
    cancel_.Caption = LgText(WordWelcomeCancel);
  };
  engine.ReadCommandLine();
  // Read after ReadCommandLine, which is what parses the command line being asked about.
  restarted_ = engine.WrittenByRestart();
  // A negative language ID from the engine means no language is selected here.
  if (engine.CurrentLgID() >= 0) SelectLanguage(static_cast<uint32_t>(engine.CurrentLgID()));
}

void TXConsoleMainWindow::Close() {
  MessageLoop().PostQuit(0);
}

TXInstallPageViews TXConsoleMainWindow::PageViews() {
  return {Welcome, Download, Components, Folder, Icons, Start, Installing, Finish};
}

void TXConsoleMainWindow::Attach(IXObservable& gear) {
  gear.Subscribe(TXWizardHeaderChangedAspect::StaticClass(),
                 TXMethod(this, &TXConsoleMainWindow::HeaderChanged));
  gear.Subscribe(TXWizardControlChangedAspect::StaticClass(),
                 TXMethod(this, &TXConsoleMainWindow::ControlChanged));
  gear.Subscribe(TXWizardPageChangedAspect::StaticClass(),
                 TXMethod(this, &TXConsoleMainWindow::PageChanged));
}

void TXConsoleMainWindow::FillLanguages(const std::vector<TXLgHeader*>& languages, uint32_t) {
  languageBox_.clear();
  // Box positions follow the order of the headers, and SelectLanguage passes such a position to
  // the manager. The current ID argument is ignored.
  for (const TXLgHeader* header : languages)
    languageBox_.emplace_back(header->LgID, header->GetName());
}

bool TXConsoleMainWindow::SelectLanguage(uint32_t lgID) {
  const auto at = std::find_if(languageBox_.begin(), languageBox_.end(),
                               [lgID](const auto& entry) { return entry.first == lgID; });
  if (at == languageBox_.end()) return false;
  const int index = static_cast<int>(at - languageBox_.begin());
  // Choosing the already marked position does not notify the manager again.
  if (index == language_) return true;
  language_ = index;
  languages_->SelectLanguage(index);
  return true;
}

void TXConsoleMainWindow::HeaderChanged(AXNotification& n) {
  const std::string& title = n.AspectAs<TXWizardHeaderChangedAspect>().Title;
  // A repeated title prints once. An empty title is stored, so the next non-empty title prints
  // even if it matches an earlier one.
  if (title == header_) return;
  header_ = title;
  if (!title.empty()) out_.Line("== " + title + " ==");
}

void TXConsoleMainWindow::ControlChanged(AXNotification& n) {
  const auto& control = n.AspectAs<TXWizardControlChangedAspect>();
  Button* button = nullptr;
  if (n.GetAspect().Is<TXWizardPreviousButtonChangedAspect>()) {
    button = &back_;
  } else if (n.GetAspect().Is<TXWizardNextButtonChangedAspect>()) {
    button = &next_;
  } else if (n.GetAspect().Is<TXWizardCancelButtonChangedAspect>()) {
    button = &cancel_;
  }
  if (button == nullptr) return;  // the mode boxes and the background: nothing to show
  // Worked out before the button is overwritten, so it is true only when a hidden button becomes
  // visible.
  const bool appears = control.Visible && !button->Visible;
  *button = {control.Caption, control.Visible, control.Enabled};
  if (button == &cancel_ && appears) {
    // Queued rather than called, so the check sees the page shown once the current notification
    // has finished.
    MessageLoop().Queue([this] { CheckInstallFailed(); });
  }
}

void TXConsoleMainWindow::CheckInstallFailed() {
  // An installing page that offers a way out again has a failed run behind
  // it: nothing more will happen on it. (Entering the finish page shows its
  // Cancel button before the page change is announced, and a run that fails
  // at once may show it before the installing page's is: so this looks at
  // the page shown by the time it runs.)
  if (page_ == spInstalling && cancel_.Visible && engine_->Cancellable) {
    // The installing view's subtitle becomes the problem the run reports.
    Fail(Installing.Caption(kMainSubTitle));
  }
}

void TXConsoleMainWindow::PageChanged(AXNotification& n) {
  page_ = n.AspectAs<TXSetupPageChangedAspect>().Page;
  // Every page entered is recorded in order. NoteUnusedChoices reads this list.
  shown_.push_back(page_);
  if (page_ == spWelcome) {
    // True on the second and later visits to the welcome page.
    returned_ = welcomeShown_;
    welcomeShown_ = true;
  }
  // Example: two page changes before the loop turns leave visits_ at 2, so the first queued task,
  // carrying 1, does nothing.
  const uint64_t visit = ++visits_;
  MessageLoop().Queue([this, visit] {
    if (visit == visits_) Act();
  });
}

void TXConsoleMainWindow::Act() {
  switch (page_) {
    case spWelcome:
      if (returned_) {
        // The download failed and its message has been shown: a headless
        // run does not start over by itself.
        Fail({});
      } else if (!restarted_) {
        // After a restart the welcome page goes on by itself.
        AnswerWelcome();
      }
      return;
    case spComponents:
      AnswerComponents();
      break;
    case spFolder:
      AnswerFolder();
      break;
    case spIcons:
      AnswerIcons();
      break;
    case spStart:
      NoteUnusedChoices();
      break;
    case spFinish:
      // The finish page is left through the button in Cancel's place, sent as a cancel request
      // rather than Next.
      Press(cancel_, false);
      return;
    case spInstalling:
      CheckInstallFailed();
      return;
    default:
      return;  // the download page goes on when its work is done
  }
  // Next is pressed only while the engine's exit is not Failed, so an answer that has called Fail
  // stops here.
  if (engine_->Exit() == TXSetupExit::Failed) return;
  Press(next_, true);
}

void TXConsoleMainWindow::AnswerWelcome() {
  // The mode is applied before the mode line below is printed.
  if (choices_.Typical) engine_->Typical = *choices_.Typical;
  // An unknown language is a usage problem and ends the run before Next.
  if (choices_.LgID && !SelectLanguage(*choices_.LgID)) {
    Fail(fmt::format("the setup has no language {}", *choices_.LgID), true);
    return;
  }
  out_.Line("Mode: " + LgText(engine_->Typical ? WordModeTypical : WordModeAdvanced));
  // The language line appears only once the box has a marked entry.
  if (language_ >= 0) {
    out_.Line("Language: " + languageBox_[static_cast<size_t>(language_)].second);
  }
  Press(next_, true);
}

void TXConsoleMainWindow::AnswerComponents() {
  auto& frame = CurrentFrame<TXInstallComponentsFrm>(*engine_);
  if (choices_.Components) {
    const std::vector<std::string>& tokens = *choices_.Components;
    // One flag per token; any token that matches nothing ends the run below.
    std::vector<bool> used(tokens.size(), false);
    const auto named = [&](const TXComponentCheck& check, bool application) {
      bool any = false;
      for (size_t i = 0; i < tokens.size(); ++i) {
        if (!Names(tokens[i], check, application)) continue;
        used[i] = true;
        any = true;
      }
      return any;
    };
    const std::vector<TXComponentGroup> groups = frame.Groups();
    std::vector<std::string> offered;
    for (size_t g = 0; g < groups.size(); ++g) {
      const TXComponentGroup& group = groups[g];
      offered.push_back(group.App.Title);
      // An application is ticked when it is named itself or when any of its components is named.
      bool tick = named(group.App, true);
      for (size_t c = 0; c < group.Children.size(); ++c) {
        offered.push_back(group.Children[c].Title);
        const bool child = named(group.Children[c], false);
        // Every component is set explicitly, so components that are not named are cleared.
        frame.SetChecked(static_cast<int>(g), static_cast<int>(c), child);
        tick = tick || child;
      }
      // Column -1 addresses the application row of group g.
      frame.SetChecked(static_cast<int>(g), -1, tick);
    }
    // Only the first unmatched token is reported, together with every title on offer.
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (used[i]) continue;
      Fail(fmt::format("the product has no application or component \"{}\" (it offers: {})",
                       tokens[i], Joined(offered)),
           true);
      return;
    }
  }
  std::vector<std::string> chosen;
  // Read back from the frame after the changes, so the line shows what the frame actually kept.
  for (const TXComponentGroup& group : frame.Groups()) {
    if (!group.App.Checked) continue;
    chosen.push_back(group.App.Title);
    for (const TXComponentCheck& child : group.Children) {
      if (child.Checked) chosen.push_back(child.Title);
    }
  }
  out_.Line("  -> " + Joined(chosen));
}

void TXConsoleMainWindow::AnswerFolder() {
  auto& frame = CurrentFrame<TXInstallFolderFrm>(*engine_);
  if (choices_.Folder) frame.SetFolder(*choices_.Folder);
  out_.Line("  -> " + frame.Folder());
}

void TXConsoleMainWindow::AnswerIcons() {
  auto& frame = CurrentFrame<TXInstallIconsFrm>(*engine_);
  if (choices_.Group) frame.SetGroupName(*choices_.Group);
  // Always set: without the option the shortcut box is cleared.
  frame.SetCreateShortcut(choices_.DesktopShortcut);
  out_.Line("  -> " + frame.GroupName());
  // The shortcut line is printed only when the icons view offers the choice.
  if (Icons.ShortcutChoice) {
    out_.Line(fmt::format("  -> [{}] {}", frame.CreateShortcut() ? 'x' : ' ',
                          Icons.Caption(kCreateShortcutCheck)));
  }
}

void TXConsoleMainWindow::NoteUnusedChoices() const {
  const auto shown = [this](TSetupPageID page) {
    return std::find(shown_.begin(), shown_.end(), page) != shown_.end();
  };
  // Runs on the start page, where any page not yet in shown_ has been skipped by the wizard.
  if (choices_.Components && !shown(spComponents)) {
    out_.Line("Note: the product offers no choice of components; the components given are unused");
  }
  if (choices_.Folder && !shown(spFolder)) {
    out_.Line("Note: the product offers no choice of folder; the folder given is unused");
  }
  if (choices_.Group && !shown(spIcons)) {
    out_.Line("Note: the product has no program group; the group given is unused");
  }
}

bool TXConsoleMainWindow::Press(Button& button, bool next) {
  if (!button.Visible || !button.Enabled) {
    // A button that is hidden or disabled ends the run, because the wizard would wait for ever.
    Fail(fmt::format("the page offers no way on (page {})", EnumName(page_)));
    return false;
  }
  out_.Line("[" + button.Caption + "]");
  if (next) {
    observable_->Notify(*MakeNotification<TXActionNextAspect>());
  } else {
    RequestCancel(*observable_);
  }
  return true;
}

void TXConsoleMainWindow::Fail(const std::string& problem, bool usage) {
  // Only the first non-empty problem is kept. Later calls, and calls with an empty problem, still
  // terminate the engine.
  if (!problem.empty() && problem_.empty()) {
    problem_ = problem;
    usageProblem_ = usage;
  }
  engine_->Terminate(TXSetupExit::Failed);
}

void TXConsoleMainWindow::FinishWizard() {
  // A window that was never bound has no engine to finish.
  if (engine_ == nullptr) return;
  if (engine_->Finished) {
    if (!engine_->ResultLink.empty()) out_.Line("Link: " + engine_->ResultLink);
    // Cleared once printed, so Finish finds no link.
    engine_->ResultLink.clear();
    // The program starts only when the engine would start it and the choices ask for it too.
    engine_->LaunchProgram = engine_->LaunchProgram && choices_.Launch;
    // The launch line is printed only for a first application with a non-empty Launch path, with
    // its path macros expanded.
    if (engine_->LaunchProgram && engine_->Script->AppItems.Count() > 0 &&
        !engine_->Script->AppItems.Items(0).Launch.empty()) {
      out_.Line("Starting " + ExpandPathMacros(engine_->Script->AppItems.Items(0).Launch));
    }
  }
  engine_->Finish();
}

}  // namespace vx
