/*
 * Keeps the installed implementation and the UI-thread runner as process-wide values under one
 * mutex, and a per-thread chain of observer scopes. Each entry point builds its request and copies
 * both values under the lock. It then runs the call through the runner, or directly when there is
 * none, and rethrows on the caller any exception captured during the call. Afterwards it notifies
 * the calling thread's observers, innermost first.
 */
#include "host/dialogs.h"

#include <exception>
#include <mutex>

#include "core/error.h"

namespace vx {

namespace {

// Guards gDialogs and gRunner; observers need no lock because they are per thread.
std::mutex gLock;
IXDialogs* gDialogs = nullptr;
TXRunOnUIThread gRunner;
// The innermost observer scope of the calling thread.
thread_local const TXDialogObserverScope* tObservers = nullptr;

template <class Notify>
void NotifyObservers(Notify&& notify) {
  // Follows Outer() from the newest scope, so inner observers are called before outer ones.
  for (const TXDialogObserverScope* s = tObservers; s != nullptr; s = s->Outer())
    notify(s->Observer());
}

// Runs `call` with the installed implementation on the user-interface
// thread, carrying an exception back to the caller.
template <class Call>
void OnUIThread(Call&& call) {
  IXDialogs* dialogs;
  TXRunOnUIThread runner;
  {
    std::lock_guard lock(gLock);
    dialogs = gDialogs;
    runner = gRunner;
  }
  if (dialogs == nullptr) throw EInvalidOperation("no message dialog is installed");
  std::exception_ptr failure;
  // The exception is caught inside the closure so it does not cross the runner, which may run on
  // another thread, and it is rethrown on the caller below. The runner must return only after the
  // closure has run, since the closure captures locals by reference.
  const std::function<void()> body = [&] {
    try {
      call(*dialogs);
    } catch (...) {
      failure = std::current_exception();
    }
  };
  if (runner) {
    runner(body);
  } else {
    body();
  }
  if (failure) std::rethrow_exception(failure);
}

TXMessageAnswer Show(const TXMessageRequest& request) {
  TXMessageAnswer answer;
  OnUIThread([&](IXDialogs& d) { answer = d.ShowMessage(request); });
  // A negative result counts as none.
  if (answer.Result < 0) answer.Result = mrNone;
  // Reached only after the call succeeded; if the implementation throws, observers are not told.
  NotifyObservers([&](IXDialogObserver& o) { o.MessageAnswered(request, answer); });
  return answer;
}

}  // namespace

TXDialogObserverScope::TXDialogObserverScope(IXDialogObserver& observer)
    : observer_(observer), outer_(tObservers) {
  // Scopes must end in reverse order of creation on the same thread, as automatic objects do, or
  // the destructor restores the wrong outer scope.
  tObservers = this;
}

TXDialogObserverScope::~TXDialogObserverScope() {
  tObservers = outer_;
}

IXDialogs* InstallDialogs(IXDialogs* dialogs) {
  std::lock_guard lock(gLock);
  // The swap leaves the previous implementation in the argument, which is then returned.
  std::swap(gDialogs, dialogs);
  return dialogs;
}

TXRunOnUIThread SetDialogThreadRunner(TXRunOnUIThread runner) {
  std::lock_guard lock(gLock);
  std::swap(gRunner, runner);
  return runner;
}

int MessageDialog(std::string_view text, std::string_view caption, const TXDialogIcon& icon,
                  const TXCommandSet& buttons, int defaultResult, uint32_t word) {
  TXMessageRequest request;
  request.Word = word;
  request.Text = text;
  request.Caption = caption;
  request.Icon = icon;
  request.Buttons = &buttons;
  request.DefaultResult = defaultResult;
  return Show(request).Result;
}

int MessageDialogWithCheck(std::string_view text, std::string_view caption,
                           std::string_view checkText, bool& checked, const TXCommandSet& buttons,
                           int linkedResult, int defaultResult, const TXDialogIcon& icon,
                           uint32_t word) {
  TXMessageRequest request;
  request.Word = word;
  request.Text = text;
  request.Caption = caption;
  request.Icon = icon;
  request.Buttons = &buttons;
  request.DefaultResult = defaultResult;
  request.WithCheck = true;
  request.CheckText = checkText;
  request.Checked = checked;
  request.LinkedResult = linkedResult;
  const TXMessageAnswer answer = Show(request);
  // The caller's flag takes the check box's final state, even when the result is Cancel.
  checked = answer.Checked;
  return answer.Result;
}

std::optional<std::string> InputBox(std::string_view caption, std::string_view prompt,
                                    std::string_view initial, uint32_t word) {
  std::optional<std::string> text;
  OnUIThread([&](IXDialogs& d) {
    // The interface takes std::string, so each view is copied.
    text = d.ShowInputBoxFor(word, std::string(caption), std::string(prompt), std::string(initial));
  });
  // Observers see nullopt when the input box was cancelled.
  NotifyObservers(
      [&](IXDialogObserver& o) { o.InputAnswered(word, caption, prompt, initial, text); });
  return text;
}

}  // namespace vx
