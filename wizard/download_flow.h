// The download page's run, where the setup turns into an installation: it
// asks the setup server what to do, then restarts onto a newer setup
// program, or shows the server's message and sends the user back to the
// start, or fetches the install data, loads it into the engine's script and,
// in Typical mode, installs it at once.
//
// Every network step and the install run go on a worker thread; their
// outcomes come back to the user-interface thread through synchronized
// futures, and progress reaches the page's progress manager there. A run's
// state lives in its steps' closures, never on the page, so a retried run
// starts afresh on the same page.
#pragma once

#include <cstdint>

namespace vx {

class TXInstallDownloadFrm;

// Progress shares of the phases, in percent of the run.
inline constexpr uint8_t kShareRequest = 10;
inline constexpr uint8_t kShareSetupProgram = 80;
inline constexpr uint8_t kShareFilesTypical = 40;
inline constexpr uint8_t kShareFilesAdvanced = 80;
inline constexpr uint8_t kShareLoading = 10;
inline constexpr uint8_t kShareInstall = 40;

// The text shown when a fetched file is not install data; the application
// then ends.
inline constexpr const char* kInstallationFailed = "Installation failed";

// Starts a run on the page: the engine's StartDownload. Returns at once.
void RunDownloadFlow(TXInstallDownloadFrm& page);

}  // namespace vx
