// The setup's page states: for each page, the header and buttons it sets
// when it is entered, what it starts once it is shown, which page Next
// leads to, and whether a cancel or a close may go ahead.
#pragma once

#include "core/object_list.h"
#include "wizard/page_gear.h"
#include "wizard/page_id.h"

namespace vx {

class TXInstallWizardEngine;

using TXSetupPageState = TXWizardPageState<TSetupPageID, TComponent>;

class TXInstallWizardPageState : public TXSetupPageState {
  VX_CLASS(TXInstallWizardPageState, TXSetupPageState)
 public:
  TXObject* Initialize() override;

  // The wizard engine, the state's owner.
  TXInstallWizardEngine* Engine = nullptr;

 protected:
  void SetPages(TSetupPageID page, TSetupPageID next);
  // The mode and language boxes of the main window.
  void ShowModeBoxes(bool visible);
  void ShowBackground(bool visible);
  // The first page after `page` among the option pages that apply to the
  // script (the start page always does).
  TSetupPageID OptionPageAfter(TSetupPageID page) const;
  // Closes the main window; the cancel goes ahead.
  bool CloseWizard();
};

class TXInstallWelcomeWizardPageState : public TXInstallWizardPageState {
  VX_CLASS(TXInstallWelcomeWizardPageState, TXInstallWizardPageState)
 public:
  TXObject* Initialize() override;
  void Enter(TSetupPageID fromPage) override;
  bool QueryCancel(TSetupPageID& nextPage) override;
  bool CanClose() override { return true; }
};

class TXInstallDownloadWizardPageState : public TXInstallWizardPageState {
  VX_CLASS(TXInstallDownloadWizardPageState, TXInstallWizardPageState)
 public:
  TXObject* Initialize() override;
  void Enter(TSetupPageID fromPage) override;
  // Starts the server request and the downloads.
  void AfterShow() override;
  // Typical mode: the finish page; Advanced: the first option page that
  // applies. Asked only when the download flow has completed, so the mode
  // chosen on the welcome page decides.
  TSetupPageID NextPage() override;
  // Asks whether to stop while the work may still be cancelled.
  bool QueryCancel(TSetupPageID& nextPage) override;
};

// The option pages: components, folder, icons and start.
class TXInstallOptionWizardPageState : public TXInstallWizardPageState {
  VX_CLASS(TXInstallOptionWizardPageState, TXInstallWizardPageState)
 public:
  // Records a lower page it is entered from as its previous page, so that
  // Back leads to where the user came from; Back is hidden when that was
  // the download page.
  void Enter(TSetupPageID fromPage) override;
  TSetupPageID NextPage() override { return OptionPageAfter(PageId); }
  // Asks whether to leave setup.
  bool QueryCancel(TSetupPageID& nextPage) override;
};

class TXInstallComponentsWizardPageState : public TXInstallOptionWizardPageState {
  VX_CLASS(TXInstallComponentsWizardPageState, TXInstallOptionWizardPageState)
 public:
  TXObject* Initialize() override;
};

class TXInstallFolderWizardPageState : public TXInstallOptionWizardPageState {
  VX_CLASS(TXInstallFolderWizardPageState, TXInstallOptionWizardPageState)
 public:
  TXObject* Initialize() override;
};

class TXInstallIconsWizardPageState : public TXInstallOptionWizardPageState {
  VX_CLASS(TXInstallIconsWizardPageState, TXInstallOptionWizardPageState)
 public:
  TXObject* Initialize() override;
};

class TXInstallStartWizardPageState : public TXInstallOptionWizardPageState {
  VX_CLASS(TXInstallStartWizardPageState, TXInstallOptionWizardPageState)
 public:
  TXObject* Initialize() override;
  // Next is the Install button.
  void Enter(TSetupPageID fromPage) override;
  TSetupPageID NextPage() override { return NextPageId; }
};

class TXInstallInstallingWizardPageState : public TXInstallWizardPageState {
  VX_CLASS(TXInstallInstallingWizardPageState, TXInstallWizardPageState)
 public:
  TXObject* Initialize() override;
  void Enter(TSetupPageID fromPage) override;
  // Starts the install run.
  void AfterShow() override;
  // Refused while the run may not be interrupted. A run that failed leaves
  // the page cancellable again: the cancel, or closing the window, then
  // closes the wizard.
  bool QueryCancel(TSetupPageID& nextPage) override;
  bool CanClose() override;
};

class TXInstallFinishWizardPageState : public TXInstallWizardPageState {
  VX_CLASS(TXInstallFinishWizardPageState, TXInstallWizardPageState)
 public:
  TXObject* Initialize() override;
  // The setup has finished: the installed program starts when the wizard
  // closes.
  void Enter(TSetupPageID fromPage) override;
  bool QueryCancel(TSetupPageID& nextPage) override;
  bool CanClose() override { return true; }
};

}  // namespace vx
