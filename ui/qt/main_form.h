// The main window of the windowed front-end: the only top-level window of
// the setup. It hosts the pages in its page area, carries the command bar
// (Back, Next, Cancel, the mode box and the language box), paints the
// background picture behind the pages that want it, and turns clicks into
// the wizard's action notifications and the pages' control notifications
// into captions, visibility and enabled states. It is 624 × 410 design
// pixels, scaled to the screen, and can be neither resized nor maximized.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "core/object_list.h"
#include "lang/app_wizard.h"
#include "ui/qt/page_widgets.h"
#include "wizard/main_window.h"

class QComboBox;
class QPushButton;

namespace vx {

class TXInstallWizardEngine;
class TXMainFormWidget;

class TXInstallMainFrm : public TXComponent,
                         public IXInstallMainWindow,
                         public IXVCLWizardDock,
                         public IXLanguageControl {
  VX_CLASS(TXInstallMainFrm, TXComponent)
 public:
  // Builds the window and its pages, hidden. The language manager must
  // outlive the window.
  explicit TXInstallMainFrm(TXAppWizard& languages);
  ~TXInstallMainFrm() override;

  // Binds the window to the engine: the engine takes the window's
  // observable, the language box is registered with the language manager,
  // the window takes the engine's pictures and colours, the engine reads the
  // command line, and the mode and language boxes show the engine's.
  void Bind(TXInstallWizardEngine& engine);
  // Shows the window, centred on the screen.
  void Show();

  TXObservable& GetObservable() override { return *observable_; }
  // Hides the window and ends the message loop.
  void Close() override;
  TXInstallPageViews PageViews() override;

  void Attach(IXObservable& gear) override;
  TComponent* GetHost() override { return this; }

  void FillLanguages(const std::vector<TXLgHeader*>& languages, uint32_t currentLgID) override;
  void MarkLanguage(int index) override;

  // The window's widget and its controls (tests and screenshots use them).
  QWidget* Form() const;
  QPushButton* BackBtn() const { return back_; }
  QPushButton* NextBtn() const { return next_; }
  QPushButton* CancelBtn() const { return cancel_; }
  QComboBox* ModeBox() const { return mode_; }
  QComboBox* LocaleBox() const { return locale_; }
  bool ShowBackground() const { return showBackground_; }

  TXQtSimplePage Welcome;
  TXQtWorkingPage Download;
  TXQtComponentsPage Components;
  TXQtFolderPage Folder;
  TXQtIconsPage Icons;
  TXQtStartPage Start;
  TXQtWorkingPage Installing;
  TXQtSimplePage Finish;

 private:
  friend class TXMainFormWidget;

  void ControlChanged(AXNotification& n);
  void Nothing(AXNotification&) {}
  void UpdateLanguage();
  static void LanguageChanged(TObject* window);
  void ModeChanged(int index);
  void LocaleChosen(int index);
  // The window's close box: asks the wizard, which may refuse.
  bool RequestClose();
  // Wires the pages' user input to the pages' logic.
  void WirePages();

  TXAppWizard& languages_;
  std::unique_ptr<TXMainFormWidget> form_;
  std::unique_ptr<TXContainedObservable> observable_;
  TXInstallWizardEngine* engine_ = nullptr;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* cancel_;
  QComboBox* mode_;
  QComboBox* locale_;
  std::vector<uint32_t> localeIds_;
  bool showBackground_ = false;
  bool filling_ = false;
  bool closing_ = false;
};

}  // namespace vx
