// The logic of the setup's pages ("frames"): each page is a component that
// the wizard's page state drives through the page's published
// data-exchange methods, and that shows itself through the view a
// front-end gives it. This file holds the common base and the two pages
// without controls of their own: welcome and finish.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/object_list.h"
#include "engine/notification.h"
#include "engine/observable.h"
#include "wizard/page_state.h"
#include "wizard/views.h"

namespace vx {

class TXInstallWizardEngine;

class TXCustomInstallFrame : public TXComponent, public IXControl<TComponent> {
  VX_CLASS(TXCustomInstallFrame, TXComponent)
 public:
  // The view must outlive the frame; the frame must not outlive the engine.
  TXCustomInstallFrame(TXInstallWizardEngine& engine, IXPageView& view);
  ~TXCustomInstallFrame() override;

  // Hooks the page to the language: its texts are set now and after every
  // language switch.
  void AfterConstruction() override;

  void SetVisible(bool value) override;
  IXObservable& GetObservable() override { return *observable_; }
  void DockInto(TComponent* parent, int align) override;
  void Hide() override { SetVisible(false); }

  // The data exchange of the page, published for its page state: the page
  // fills itself when it is shown and writes the user's choices back when it
  // is left. Both do nothing here.
  virtual void ProcessInitPageDataNotification(AXNotification& n);
  virtual void ProcessUpdatePageDataNotification(AXNotification& n);

  // True once per setup cycle: whether the page's lists are still to be
  // filled. Marks them filled.
  bool TakeFirstLoad();

  TXInstallWizardEngine* const Engine;
  bool Loaded = false;

  static void Describe(ClassBuilder<TXCustomInstallFrame>& c);

 protected:
  // Sets the page's texts from the language in use.
  virtual void UpdateLanguage() {}
  // The page's view has just been shown.
  virtual void Shown() {}
  // Runs `fill` on the first load of a setup cycle. A fill that raises is
  // tried again the next time the page is shown.
  void LoadOnce(const std::function<void()>& fill);
  IXPageView& PageView() const { return view_; }

 private:
  void EngineReset(AXNotification& n);
  static void LanguageChanged(TObject* frame);

  IXPageView& view_;
  std::unique_ptr<TXContainedObservable> observable_;
};

// The first page: the product's name over the background. Showing it starts
// a new setup cycle; after a restart it moves on to the download page by
// itself, once.
class TXInstallWelcomeFrm : public TXCustomInstallFrame {
  VX_CLASS(TXInstallWelcomeFrm, TXCustomInstallFrame)
 public:
  void ProcessInitPageDataNotification(AXNotification& n) override;

 protected:
  void UpdateLanguage() override;
};

// The last page: the server's subtitle below the product's name. Reaching
// it asks for the installed program to start when the wizard closes.
class TXInstallFinishFrm : public TXCustomInstallFrame {
  VX_CLASS(TXInstallFinishFrm, TXCustomInstallFrame)
 public:
  void ProcessInitPageDataNotification(AXNotification& n) override;

 protected:
  void UpdateLanguage() override;
};

}  // namespace vx
