// The message dialog and input box entry points. The install items, the run
// and the wizard ask the user only through these; the front-end (console or
// Qt) installs its implementation at start-up, and tests install a scripted
// one. The command-button sets are data: which buttons, in which order,
// with which caption word and result, and which one Escape presses.
//
// Threads: the implementation runs on the user-interface thread. The entry
// points hand the call to the runner installed with SetDialogThreadRunner,
// which runs it there and returns once it has run (the message loop plugs
// in here); so a caller on a worker thread waits for the answer. Without a
// runner the call runs on the calling thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/words.h"

namespace vx {

// Results of the buttons.
enum TXModalResult : int {
  mrNone = 0,
  mrOK = 1,
  mrCancel = 2,
  mrOverwrite = 4,
  mrYes = 6,
  mrNo = 7,
};

// Icons: the system icons by identifier; any other value names an image.
inline constexpr int kIconApplication = 0x7F00;
inline constexpr int kIconError = 32513;
inline constexpr int kIconQuestion = 32514;
inline constexpr int kIconWarning = 32515;
inline constexpr int kIconInformation = 32516;

struct TXDialogIcon {
  int Id = 0;         // a system icon, or 0
  std::string Image;  // the name of an image of the image box, when Id is 0
  TXDialogIcon(int id = 0) : Id(id) {}
  explicit TXDialogIcon(std::string image) : Image(std::move(image)) {}
};

struct TXCommandButton {
  uint32_t Caption;  // a Word identifier
  int Result;
};

// A command-button set: one to three buttons, left to right.
struct TXCommandSet {
  std::string_view Name;
  std::array<TXCommandButton, 3> Slots;
  int Count;
  int Cancel;  // index of the button Escape presses, or -1

  std::span<const TXCommandButton> Buttons() const {
    return std::span(Slots).first(static_cast<size_t>(Count));
  }
  // The result Escape gives; nullopt when Escape does not end the dialog.
  std::optional<int> CancelResult() const {
    if (Cancel < 0) return std::nullopt;
    return Slots[static_cast<size_t>(Cancel)].Result;
  }
};

inline constexpr TXCommandSet TXCmdOK{"TXCmdOK", {{{WordOK, mrOK}}}, 1, -1};
inline constexpr TXCommandSet TXCmdClose{"TXCmdClose", {{{WordClose, mrOK}}}, 1, -1};
inline constexpr TXCommandSet TXCmdOKCancel{
    "TXCmdOKCancel", {{{WordOK, mrOK}, {WordCancel, mrCancel}}}, 2, 1};
inline constexpr TXCommandSet TXCmdYesNo{"TXCmdYesNo", {{{WordYes, mrYes}, {WordNo, mrNo}}}, 2, 1};
inline constexpr TXCommandSet TXCmdStopContinue{
    "TXCmdStopContinue", {{{WordStop, mrYes}, {WordContinue, mrNo}}}, 2, 1};
inline constexpr TXCommandSet TXCmdResumeExitSetup{
    "TXCmdResumeExitSetup", {{{WordResume, mrOK}, {WordExitSetup, mrCancel}}}, 2, -1};
inline constexpr TXCommandSet TXCmdRenameOverwriteCancel{
    "TXCmdRenameOverwriteCancel",
    {{{WordRename, mrOK}, {WordOverwrite, mrOverwrite}, {WordCancel, mrCancel}}},
    3,
    2};

// What a message dialog shows.
struct TXMessageRequest {
  // The language word of the question's text (0 when the caller names
  // none): which question is asked, for implementations that answer by
  // question, such as an answers file of an unattended run.
  uint32_t Word = 0;
  std::string Text;
  std::string Caption;  // empty: the application title
  TXDialogIcon Icon;
  const TXCommandSet* Buttons = &TXCmdOK;
  int DefaultResult = mrNone;  // the button with this result is the default
  // The check box of MessageDialogWithCheck: its text (empty: the word
  // WordDialogCheckDefault), its state, and the result of the button that is
  // enabled only while it is checked (-1: none).
  bool WithCheck = false;
  std::string CheckText;
  bool Checked = false;
  int LinkedResult = -1;
};

struct TXMessageAnswer {
  int Result = mrNone;   // the result of the button pressed
  bool Checked = false;  // the check box's final state
};

// What the front-end installs.
class IXDialogs {
 public:
  virtual ~IXDialogs() = default;
  virtual TXMessageAnswer ShowMessage(const TXMessageRequest& request) = 0;
  // The text entered, or nullopt when the user cancelled.
  virtual std::optional<std::string> ShowInputBox(const std::string& caption,
                                                  const std::string& prompt,
                                                  const std::string& initial) = 0;
  // The input box asking the question `word` (the language word of its
  // prompt, 0 when unknown). Implementations that answer by question
  // override it; by default it is the plain input box.
  virtual std::optional<std::string> ShowInputBoxFor(uint32_t word, const std::string& caption,
                                                     const std::string& prompt,
                                                     const std::string& initial) {
    (void)word;
    return ShowInputBox(caption, prompt, initial);
  }
};

// Sees the questions asked from one thread, with their answers: the install
// run's log. Called on the asking thread once the answer is there.
class IXDialogObserver {
 public:
  virtual ~IXDialogObserver() = default;
  virtual void MessageAnswered(const TXMessageRequest& request, const TXMessageAnswer& answer) = 0;
  virtual void InputAnswered(uint32_t word, std::string_view caption, std::string_view prompt,
                             std::string_view initial, const std::optional<std::string>& text) = 0;
};

// Makes `observer` see the questions the calling thread asks while the scope
// lives. Scopes nest, and every observer of the thread sees each question,
// the innermost first. Questions of other threads are not seen.
class TXDialogObserverScope {
 public:
  explicit TXDialogObserverScope(IXDialogObserver& observer);
  ~TXDialogObserverScope();
  TXDialogObserverScope(const TXDialogObserverScope&) = delete;
  TXDialogObserverScope& operator=(const TXDialogObserverScope&) = delete;

  IXDialogObserver& Observer() const { return observer_; }
  const TXDialogObserverScope* Outer() const { return outer_; }

 private:
  IXDialogObserver& observer_;
  const TXDialogObserverScope* outer_;
};

// Installs the implementation (nullptr removes it); answers the previous one.
// The implementation must outlive its installation.
IXDialogs* InstallDialogs(IXDialogs* dialogs);

// Runs the closure on the user-interface thread and returns once it has run.
using TXRunOnUIThread = std::function<void(const std::function<void()>& call)>;
// Installs the runner (an empty one: run on the calling thread); answers the
// previous one.
TXRunOnUIThread SetDialogThreadRunner(TXRunOnUIThread runner);

// The entry points. They raise EInvalidOperation when no implementation is
// installed; an exception of the implementation reaches the caller. `word`
// names the question: the language word of the text (of the prompt for the
// input box), 0 when there is none.
int MessageDialog(std::string_view text, std::string_view caption, const TXDialogIcon& icon,
                  const TXCommandSet& buttons, int defaultResult, uint32_t word = 0);
int MessageDialogWithCheck(std::string_view text, std::string_view caption,
                           std::string_view checkText, bool& checked, const TXCommandSet& buttons,
                           int linkedResult, int defaultResult, const TXDialogIcon& icon,
                           uint32_t word = 0);
std::optional<std::string> InputBox(std::string_view caption, std::string_view prompt,
                                    std::string_view initial, uint32_t word = 0);

}  // namespace vx
