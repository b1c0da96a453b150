/*
 * Builds the setup's main window from a private painting widget and a component that owns it. The
 * constructor lays out the page area and command bar in design pixels and turns button clicks and
 * keys into wizard notifications. Bind must then be called with the engine before the window is
 * useful, because the page callbacks, the mode box and the background all rely on the engine it
 * stores. Control notifications come back through ControlChanged. The filling_ flag keeps
 * programmatic changes of the two boxes from being taken as the user's choices.
 */
#include "ui/qt/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <future>

#include "core/words.h"
#include "engine/request.h"
#include "host/message_loop.h"
#include "lang/lg_language.h"
#include "ui/qt/artwork.h"
#include "ui/qt/qt_strings.h"
#include "ui/qt/screen_metrics.h"
#include "wizard/install_engine.h"
#include "wizard/option_frames.h"

namespace vx {

namespace {

// These are design sizes in unscaled pixels: the command bar starts at 378 and is 32 high, so the
// page area and the bar together fill the 410-pixel height exactly.
constexpr int kClientWidth = 624;
constexpr int kClientHeight = 410;
constexpr int kCommandTop = 378;

QRect R(int left, int top, int width, int height) {
  return TXScreenMetrics::Rect(left, top, width, height);
}

}  // namespace

// The window itself: paints the background and hands its close box to the
// wizard.
class TXMainFormWidget final : public QWidget {
 public:
  explicit TXMainFormWidget(TXInstallMainFrm& owner) : owner_(owner) {
    setObjectName("XInstallMainFrm");
    setWindowTitle("XInstallMainFrm");
    // Neither resizable nor maximizable: a fixed size and no maximize box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(TXScreenMetrics::S(kClientWidth), TXScreenMetrics::S(kClientHeight));
    setFont(TXScreenMetrics::ToolkitFont());
  }

  // The background comes from "bg", or from "bg_x2" (twice the size) on
  // screens that show the window larger than its design; decoded when first
  // painted.
  void SetBackground(const TXImagesBox* images) {
    // Decoded on a worker while the pages are built; the first paint takes
    // the result.
    const bool larger = width() > kClientWidth;
    // The images pointer is captured by the task, so the box must outlive the decoding on the
    // worker.
    picture_ = std::async(std::launch::async, [images, larger] {
      QImage picture;
      if (larger) picture = BoxImage(images, "bg_x2");
      // A missing or undecodable "bg_x2" falls back to "bg", so a screen that enlarges the window
      // still gets a background, scaled up.
      if (picture.isNull()) picture = BoxImage(images, "bg");
      return picture;
    });
    // Dropping the old scaled picture and asking for a repaint makes the next paint wait for the
    // new decoding and take it.
    scaled_ = {};
    update();
  }
  void SetColor(const QColor& color) {
    color_ = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // get() blocks until the worker is done and leaves the future invalid, so decoding and
    // resampling happen on the first such paint only and later paints reuse scaled_. While the
    // background is hidden, the future is left untaken.
    if (owner_.showBackground_ && picture_.valid()) {
      scaled_ = QPixmap::fromImage(Resampled(picture_.get(), width(), height()));
    }
    // With no picture, or one that resampled to null, the window is filled with the colour
    // instead; that colour defaults to the palette's window colour.
    if (owner_.showBackground_ && !scaled_.isNull()) {
      painter.drawPixmap(0, 0, scaled_);
    } else {
      painter.fillRect(rect(), color_);
    }
  }
  void closeEvent(QCloseEvent* event) override {
    // Close() sets closing_ before closing the widget, so its own close passes. Any other close,
    // such as the close box, is refused here and becomes a wizard request.
    if (owner_.closing_) {
      event->accept();
      return;
    }
    // The wizard decides; when it agrees it closes the window itself.
    event->ignore();
    owner_.RequestClose();
  }

 private:
  TXInstallMainFrm& owner_;
  std::future<QImage> picture_;
  QPixmap scaled_;
  QColor color_ = QApplication::palette().color(QPalette::Window);
};

TXInstallMainFrm::TXInstallMainFrm(TXAppWizard& languages)
    : Welcome(nullptr, "WelcomePage", false),
      Download(nullptr, "DownloadPage"),
      Components(nullptr),
      Folder(nullptr),
      Icons(nullptr),
      Start(nullptr),
      Installing(nullptr, "InstallingPage"),
      Finish(nullptr, "FinishPage", true),
      languages_(languages),
      form_(std::make_unique<TXMainFormWidget>(*this)),
      observable_(New<TXContainedObservable>(this)) {
  SetName("MainForm");
  QWidget* form = form_.get();
  auto* pageArea = new QWidget(form);
  pageArea->setObjectName("PageArea");
  pageArea->setGeometry(R(0, 0, kClientWidth, kCommandTop));
  for (TXQtPageFrame* page : std::initializer_list<TXQtPageFrame*>{
           &Welcome, &Download, &Components, &Folder, &Icons, &Start, &Installing, &Finish}) {
    // The page widgets are created without a parent and only adopted here. All of them start
    // hidden, leaving the wizard to show the current one.
    page->Widget()->setParent(pageArea);
    page->Widget()->hide();
  }

  auto* panel = new QWidget(form);
  panel->setObjectName("CommandPanel");
  // The bar spans x 0 to 624. The three 78-wide buttons sit at 369, 453 and 539, so Cancel ends at
  // 617, seven design pixels from the edge.
  panel->setGeometry(R(0, kCommandTop, kClientWidth, 32));
  mode_ = new QComboBox(panel);
  mode_->setObjectName("ModeBox");
  mode_->setGeometry(R(8, 6, 144, 21));
  locale_ = new QComboBox(panel);
  locale_->setObjectName("LocaleBox");
  locale_->setGeometry(R(158, 6, 100, 21));
  const auto button = [panel](const char* name, int left) {
    auto* b = new QPushButton(panel);
    b->setObjectName(name);
    b->setGeometry(R(left, 5, 78, 23));
    // Auto-default is off on every button, so only Next, made default below, answers as the
    // default button.
    b->setAutoDefault(false);
    return b;
  };
  back_ = button("BackBtn", 369);
  back_->setText("< Back");
  back_->hide();
  next_ = button("NextBtn", 453);
  next_->setText("Next >");
  next_->setDefault(true);
  cancel_ = button("CancelBtn", 539);
  cancel_->setText("Cancel");
  // The pages come first in the tab order, then the buttons and the boxes.
  QWidget::setTabOrder(back_, next_);
  QWidget::setTabOrder(next_, cancel_);
  QWidget::setTabOrder(cancel_, mode_);
  QWidget::setTabOrder(mode_, locale_);

  // Back and Next notify the observable with action aspects, while Cancel goes through
  // RequestCancel. Each button is its connection's context, so the connection ends with the
  // button.
  QObject::connect(back_, &QPushButton::clicked, back_,
                   [this] { observable_->Notify(*MakeNotification<TXActionPreviousAspect>()); });
  QObject::connect(next_, &QPushButton::clicked, next_,
                   [this] { observable_->Notify(*MakeNotification<TXActionNextAspect>()); });
  QObject::connect(cancel_, &QPushButton::clicked, cancel_,
                   [this] { RequestCancel(*observable_); });
  QObject::connect(mode_, &QComboBox::currentIndexChanged, mode_,
                   [this](int index) { ModeChanged(index); });
  QObject::connect(locale_, &QComboBox::currentIndexChanged, locale_,
                   [this](int index) { LocaleChosen(index); });
  // Enter presses Next and Escape Cancel, wherever the focus is, as long as
  // the page offers them.
  const auto press = [](QPushButton* b) {
    // Hidden or disabled buttons ignore the key, so a page that hides Next or Cancel also turns
    // off Enter or Escape.
    if (b->isVisible() && b->isEnabled()) b->click();
  };
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    QObject::connect(new QShortcut(QKeySequence(key), form), &QShortcut::activated, next_,
                     [this, press] { press(next_); });
  }
  QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), form), &QShortcut::activated,
                   cancel_, [this, press] { press(cancel_); });
  AddLanguageListener(&TXInstallMainFrm::LanguageChanged, this);
}

TXInstallMainFrm::~TXInstallMainFrm() {
  // Both registrations, listener and language control, are undone so the language manager no
  // longer reaches a destroyed window.
  RemoveLanguageListener(&TXInstallMainFrm::LanguageChanged, this);
  languages_.UnregisterLanguageControl(*this);
}

QWidget* TXInstallMainFrm::Form() const {
  return form_.get();
}

void TXInstallMainFrm::Bind(TXInstallWizardEngine& engine) {
  engine_ = &engine;
  engine.AttachMainWindow(*this);
  // The background is painted only from here on; before binding, paintEvent always fills with the
  // colour.
  showBackground_ = true;
  // filling_ stays raised around the fill, so the index changes caused by clear, addItems and
  // setCurrentIndex do not reach LocaleChosen and switch the language.
  filling_ = true;
  locale_->clear();
  // The identifiers are kept index for index in step with the box entries.
  localeIds_ = {9, 26};
  locale_->addItems({"English", "Hrvatski"});
  locale_->setCurrentIndex(0);
  filling_ = false;
  languages_.RegisterLanguageControl(*this);
  // The icon is optional: without an "icon" picture, the window and the application keep their
  // current icons.
  if (const QImage icon = BoxImage(engine.Images, "icon"); !icon.isNull()) {
    form_->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    QApplication::setWindowIcon(form_->windowIcon());
  }
  form_->SetBackground(engine.Images);
  form_->SetColor(ToQColor(engine.WindowColor));
  engine.ReadCommandLine();
  mode_->setCurrentIndex(engine.Typical ? 0 : 1);
  // Choosing the command line's language in the box switches to it.
  for (size_t i = 0; i < localeIds_.size(); ++i) {
    // With filling_ off, setting the index here does reach LocaleChosen and so the language
    // manager. The index is only set when it differs, because an equal index raises no change.
    const bool named = static_cast<int32_t>(localeIds_[i]) == engine.CurrentLgID();
    if (named && locale_->currentIndex() != static_cast<int>(i)) {
      locale_->setCurrentIndex(static_cast<int>(i));
    }
  }
  for (TXQtPageFrame* page : std::initializer_list<TXQtPageFrame*>{
           &Welcome, &Download, &Components, &Folder, &Icons, &Start, &Installing, &Finish}) {
    page->Configure(engine);
  }
  WirePages();
  UpdateLanguage();
}

void TXInstallMainFrm::WirePages() {
  // Each callback looks up the engine's current frame at the moment of the input, so it needs Bind
  // to have stored engine_. The components callback returns SetChecked's result to the page.
  Components.OnCheck = [this](int group, int child, bool checked) {
    return CurrentFrame<TXInstallComponentsFrm>(*engine_).SetChecked(group, child, checked);
  };
  Folder.OnFolderTyped = [this](const std::string& folder) {
    CurrentFrame<TXInstallFolderFrm>(*engine_).SetFolder(folder);
  };
  Folder.OnTreeFolder = [this](const std::string& path) {
    CurrentFrame<TXInstallFolderFrm>(*engine_).TreeFolderSelected(path);
  };
  Icons.OnGroupTyped = [this](const std::string& name) {
    CurrentFrame<TXInstallIconsFrm>(*engine_).SetGroupName(name);
  };
  Icons.OnExistingChosen = [this](const std::string& name) {
    CurrentFrame<TXInstallIconsFrm>(*engine_).ChooseExistingFolder(name);
  };
  Icons.OnShortcut = [this](bool checked) {
    CurrentFrame<TXInstallIconsFrm>(*engine_).SetCreateShortcut(checked);
  };
}

void TXInstallMainFrm::Show() {
  TXScreenMetrics::CentreOnScreen(*form_);
  form_->show();
}

void TXInstallMainFrm::Close() {
  // closing_ must be set before close() so that closeEvent accepts the close instead of handing it
  // back to the wizard. The message loop is then told to quit with code 0.
  closing_ = true;
  form_->close();
  MessageLoop().PostQuit(0);
}

TXInstallPageViews TXInstallMainFrm::PageViews() {
  return {Welcome, Download, Components, Folder, Icons, Start, Installing, Finish};
}

void TXInstallMainFrm::Attach(IXObservable& gear) {
  // The window has no header area: the header notifications change nothing.
  for (const TXClass* header :
       {&TXWizardHeaderShowAspect::StaticClass(), &TXWizardHeaderHideAspect::StaticClass(),
        &TXWizardHeaderChangedAspect::StaticClass()}) {
    // Subscribing them to an empty handler lets the wizard send them without effect.
    gear.Subscribe(*header, TXMethod(this, &TXInstallMainFrm::Nothing));
  }
  gear.Subscribe(TXWizardControlChangedAspect::StaticClass(),
                 TXMethod(this, &TXInstallMainFrm::ControlChanged));
}

void TXInstallMainFrm::ControlChanged(AXNotification& n) {
  const auto& control = n.AspectAs<TXWizardControlChangedAspect>();
  // Button aspects are told apart by their concrete class; any other control change falls through
  // to the name checks below.
  QPushButton* button = nullptr;
  if (n.GetAspect().Is<TXWizardPreviousButtonChangedAspect>()) {
    button = back_;
  } else if (n.GetAspect().Is<TXWizardNextButtonChangedAspect>()) {
    button = next_;
  } else if (n.GetAspect().Is<TXWizardCancelButtonChangedAspect>()) {
    button = cancel_;
  }
  if (button != nullptr) {
    button->setText(ToQt(control.Caption));
    button->setAccessibleName(ToQt(control.Caption));
    button->setVisible(control.Visible);
    button->setEnabled(control.Enabled);
    return;
  }
  // The mode and language boxes are shown and hidden together under the single name "mode".
  if (control.ControlName == "mode") {
    mode_->setVisible(control.Visible);
    locale_->setVisible(control.Visible);
  } else if (control.ControlName == "background" && control.Visible != showBackground_) {
    showBackground_ = control.Visible;
    form_->update();
  }
}

void TXInstallMainFrm::FillLanguages(const std::vector<TXLgHeader*>& languages,
                                     uint32_t currentLgID) {
  // The box and localeIds_ are rebuilt in step, so a box index maps to its language identifier.
  // When no header matches currentLgID, the box stays on its first entry, which QComboBox selects
  // when the first item is added.
  filling_ = true;
  locale_->clear();
  localeIds_.clear();
  for (const TXLgHeader* header : languages) {
    localeIds_.push_back(header->LgID);
    locale_->addItem(ToQt(header->GetName()));
    if (header->LgID == currentLgID) locale_->setCurrentIndex(locale_->count() - 1);
  }
  filling_ = false;
}

void TXInstallMainFrm::MarkLanguage(int index) {
  // The entry is marked without reaching LocaleChosen, so the language manager is not asked to
  // switch again.
  filling_ = true;
  locale_->setCurrentIndex(index);
  filling_ = false;
}

void TXInstallMainFrm::LocaleChosen(int index) {
  // clear() reports index -1, which is ignored even outside filling. The manager receives the box
  // index, not the language identifier.
  if (filling_ || index < 0) return;
  languages_.SelectLanguage(index);
}

void TXInstallMainFrm::ModeChanged(int index) {
  // Mode changes before Bind have no engine to go to and are dropped; index 0 is typical, any
  // other index advanced.
  if (filling_ || engine_ == nullptr) return;
  engine_->Typical = index == 0;
}

void TXInstallMainFrm::LanguageChanged(TObject* window) {
  // The listener is registered with this window as its argument, which is why the cast holds.
  static_cast<TXInstallMainFrm*>(window)->UpdateLanguage();
}

void TXInstallMainFrm::UpdateLanguage() {
  form_->setWindowTitle(ToQt(ApplicationTitle()));
  form_->setAccessibleName(ToQt(ApplicationTitle()));
  // The engine follows the manager's current language before the captions below are looked up.
  if (engine_ != nullptr) engine_->SetCurrentLgID(static_cast<int32_t>(languages_.CurrentLgID()));
  next_->setText(ToQt(LgText(WordWelcomeNext)));
  cancel_->setText(ToQt(LgText(WordWelcomeCancel)));
  filling_ = true;
  // The selected mode survives the refill in the new language: the index is saved, and -1 from a
  // still empty box becomes 0. filling_ keeps clear and addItems from changing the engine's mode.
  const int index = mode_->currentIndex();
  mode_->clear();
  mode_->addItems({ToQt(LgText(WordModeTypical)), ToQt(LgText(WordModeAdvanced))});
  mode_->setCurrentIndex(index < 0 ? 0 : index);
  filling_ = false;
  mode_->setAccessibleName("Installation mode");
  locale_->setAccessibleName("Language");
}

bool TXInstallMainFrm::RequestClose() {
  // Returns what RequestAction gives for the close action; closeEvent ignores this value because
  // the wizard closes the window itself when it agrees.
  return RequestAction(*observable_, kActionClose);
}

}  // namespace vx
