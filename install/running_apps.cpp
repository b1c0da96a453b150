// The check for running copies of the applications a script replaces.
#include <chrono>
#include <exception>
#include <thread>

#include <fmt/core.h>

#include "core/words.h"
#include "host/dialogs.h"
#include "host/named_mutex.h"
#include "host/windows.h"
#include "install/app_item.h"
#include "install/install_run.h"
#include "install/run_log.h"
#include "install/run_texts.h"

namespace vx {

namespace {

constexpr std::chrono::milliseconds kPollInterval{50};

// Waits until none of the mutexes exists or the time is up. The application
// ends when it has closed, so there is no point in waiting longer.
void AwaitClosed(const std::string& mutexes, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  while (IsAnyMutexPresent(mutexes) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(kPollInterval);
}

}  // namespace

bool CheckRunningApplications(TXUIAppCollection& apps, const TXRunCallback& callback,
                              const TXRunOptions& options) {
  TXRunLog* log = options.Log;
  bool result = true;
  try {
    for (int i = 0; i < apps.Count(); ++i) {
      TXUIAppItem& app = apps.Items(i);
      app.Prepare();
      if (!IsAnyMutexPresent(app.Mutex)) continue;
      if (log) log->Write(fmt::format("application '{}' is running", app.MutexTitle));
      if (!app.WndTitle.empty()) {
        if (callback) callback(isTemp, 1, RunText(WordClosingApplication) + " " + app.MutexTitle);
        INxWindowSystem& windows = options.Windows != nullptr ? *options.Windows : WindowSystem();
        const bool asked = AskApplicationsToClose(windows, app.WndTitle);
        if (log) {
          log->Write(fmt::format("asked its windows to close: {}; waiting up to {} ms",
                                 asked ? "done" : "no window found", options.CloseWait.count()));
        }
        // The calling thread is a worker with no messages of its own to
        // process while it waits.
        AwaitClosed(app.Mutex, options.CloseWait);
      }
      while (IsAnyMutexPresent(app.Mutex)) {
        const int answer =
            MessageDialog(RunText(WordApplicationRunning, {app.MutexTitle, app.MutexTitle}),
                          RunText(WordApplicationRunningCaption), kIconWarning, TXCmdOKCancel, mrOK,
                          WordApplicationRunning);
        if (answer != mrOK) {
          result = false;
          break;
        }
      }
      if (log) {
        log->Write(fmt::format("application '{}' {}", app.MutexTitle,
                               IsAnyMutexPresent(app.Mutex) ? "still runs" : "has closed"));
      }
    }
  } catch (const std::exception& e) {
    if (log) log->Write(fmt::format("the check for running applications failed: {}", e.what()));
    return false;
  } catch (...) {
    if (log) log->Write("the check for running applications failed");
    return false;
  }
  return result;
}

}  // namespace vx
