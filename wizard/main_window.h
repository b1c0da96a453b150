// What the wizard needs from its main window, whatever the front-end: the
// dock its pages are shown in, the observable where the window's buttons
// dispatch their actions and requests, closing, and the views of the pages.
#pragma once

#include "core/object_list.h"
#include "engine/observable.h"
#include "wizard/page_state.h"
#include "wizard/views.h"

namespace vx {

// The dock of the setup's pages: page views are docked into the main window.
class IXVCLWizardDock : public IXWizardDock<TComponent> {};

// The views of the eight pages, in page order.
struct TXInstallPageViews {
  IXPageView& Welcome;
  IXWorkingView& Download;
  IXComponentsView& Components;
  IXFolderView& Folder;
  IXIconsView& Icons;
  IXStartView& Start;
  IXWorkingView& Installing;
  IXPageView& Finish;
};

// The window and its views must outlive the wizard engine.
class IXInstallMainWindow {
 public:
  virtual ~IXInstallMainWindow() = default;
  // The window's observable: Back and Next dispatch their actions here, the
  // Cancel button and the window's close its requests.
  virtual TXObservable& GetObservable() = 0;
  // Closes the window, which ends the wizard.
  virtual void Close() = 0;
  // The views of the pages.
  virtual TXInstallPageViews PageViews() = 0;
};

}  // namespace vx
