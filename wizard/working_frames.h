// The pages that run long operations on worker threads: the common working
// page with its progress and guardian, the download page (its flow is
// started through the engine) and the installing page, which runs the
// install script.
#pragma once

#include <string>

#include "core/ref.h"
#include "net/future.h"
#include "net/guardian.h"
#include "net/progress.h"
#include "wizard/install_frame.h"

namespace vx {

class TXInstallWorkingFrm : public TXCustomInstallFrame {
  VX_CLASS(TXInstallWorkingFrm, TXCustomInstallFrame)
 public:
  // The progress manager's caption, style and value go to the view's
  // working title and bar.
  TXInstallWorkingFrm(TXInstallWizardEngine& engine, IXWorkingView& view);
  // Stops what the page started: closures queued through the guardian and
  // results still to come then do nothing.
  ~TXInstallWorkingFrm() override;

  TNxProgressManager& ProgressManager() { return progress_; }
  // Queues work for the user-interface thread while the page lives.
  INxGuardian& Guardian() { return *guardian_; }
  IXWorkingView& WorkingView() const { return view_; }
  // Runs the engine's install script on a worker thread; the run's percent
  // moves the progress segment open when it reaches this thread. The
  // future is synchronized and settles with nothing when the run has ended
  // (its answer is not consulted: the run reports its item errors itself),
  // or with the error the run raised.
  XRef<INxFuture> StartInstallRun();
  // Starts a run: a normal bar at 0 and the run's caption.
  TNxProgress* StartProgress(const std::string& caption);

 protected:
  void UpdateLanguage() override;
  // Ends a run: the progress stops and the result text is shown.
  void ShowResult(const std::string& text);

 private:
  IXWorkingView& view_;
  XRef<TNxGuardian> guardian_;
  TNxProgressManager progress_;
};

// The page that asks the server and fetches the install data. Its flow is
// the engine's StartDownload, started when the page state announces the
// download (TXInstallActionDownload).
class TXInstallDownloadFrm : public TXInstallWorkingFrm {
  VX_CLASS(TXInstallDownloadFrm, TXInstallWorkingFrm)
 public:
  void ProcessInitPageDataNotification(AXNotification& n) override;
};

// The page that runs the install script in Advanced mode, when the page
// state announces the run (TXInstallAction). A run that completes leads to
// the finish page; one that raises stays here with "FAILED " and the message,
// and its Cancel button (captioned as on the finish page) closes the wizard.
class TXInstallInstallingFrm : public TXInstallWorkingFrm {
  VX_CLASS(TXInstallInstallingFrm, TXInstallWorkingFrm)
 public:
  void ProcessInitPageDataNotification(AXNotification& n) override;

 private:
  void StartInstall();
  void InstallDone();
  void InstallFailed(const std::string& message);
};

}  // namespace vx
