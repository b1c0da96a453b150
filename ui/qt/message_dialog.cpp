/*
 * Shows the windowed front-end's message and input boxes as modal dialogs. TXMessageForm measures
 * its caption, button captions, text, icon and check box. It hands those sizes to
 * LayOutMessageDialog and places each control at the rectangle returned. Each button closes the
 * dialog with its own result. TXQtDialogs runs both dialogs with the program's other visible
 * windows disabled while they are open, and parents them on the window that was active.
 */
#include "ui/qt/message_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <vector>

#include "host/message_loop.h"
#include "lang/lg_language.h"
#include "ui/qt/artwork.h"
#include "ui/qt/message_layout.h"
#include "ui/qt/qt_strings.h"
#include "ui/qt/screen_metrics.h"

namespace vx {

namespace {

QPixmap IconPixmap(const TXDialogIcon& icon, const TXImagesBox* images, int side) {
  QStyle::StandardPixmap standard;
  switch (icon.Id) {
    // Icon id 0 names a picture of the images box instead of a standard icon; with an empty name
    // it means no icon.
    case 0:
      return icon.Image.empty() ? QPixmap() : BoxPixmap(images, icon.Image, side, side);
    case kIconApplication:
      return QApplication::windowIcon().pixmap(side, side);
    case kIconError:
      standard = QStyle::SP_MessageBoxCritical;
      break;
    case kIconQuestion:
      standard = QStyle::SP_MessageBoxQuestion;
      break;
    case kIconWarning:
      standard = QStyle::SP_MessageBoxWarning;
      break;
    case kIconInformation:
      standard = QStyle::SP_MessageBoxInformation;
      break;
    default:
      // Unknown ids give a null pixmap, so the layout gets no icon.
      return {};
  }
  return QApplication::style()->standardIcon(standard).pixmap(side, side);
}

QRect ToQt(const TXLayoutRect& r) {
  return {r.Left, r.Top, r.Width, r.Height};
}

// Disables every other window of the program while a dialog is open and
// restores them, and the active window, whatever happens.
class TXOtherWindowsDisabled {
 public:
  TXOtherWindowsDisabled() : active_(QApplication::activeWindow()) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      // Only windows that were visible and enabled are disabled and recorded, so only those are
      // re-enabled; windows already disabled stay that way.
      if (!window->isVisible() || !window->isEnabled()) continue;
      window->setEnabled(false);
      disabled_.emplace_back(window);
    }
  }
  ~TXOtherWindowsDisabled() {
    // A QPointer becomes null when its window is deleted, so windows destroyed while the dialog
    // was open are skipped.
    for (const QPointer<QWidget>& window : disabled_) {
      if (window) window->setEnabled(true);
    }
    if (active_) active_->activateWindow();
  }
  TXOtherWindowsDisabled(const TXOtherWindowsDisabled&) = delete;
  TXOtherWindowsDisabled& operator=(const TXOtherWindowsDisabled&) = delete;
  QWidget* Active() const { return active_; }

 private:
  QPointer<QWidget> active_;
  std::vector<QPointer<QWidget>> disabled_;
};

}  // namespace

TXMessageForm::TXMessageForm(const TXMessageRequest& request, const TXImagesBox* images,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      buttons_(*request.Buttons) {
  const auto s = [](int n) { return TXScreenMetrics::S(n); };
  setObjectName("MessageForm");
  setModal(true);
  const QFont font = TXScreenMetrics::ToolkitFont();
  setFont(font);
  const QString caption =
      request.Caption.empty() ? ToQt(ApplicationTitle()) : ToQt(request.Caption);
  setWindowTitle(caption);
  setAccessibleName(caption);

  TXMessageLayoutInput input;
  input.PixelsPerInch = TXScreenMetrics::PixelsPerInch();
  const QFontMetrics metrics(font);
  input.CaptionWidth =
      QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caption);
  input.CaptionButtonWidth = style()->pixelMetric(QStyle::PM_TitleBarButtonSize);
  // A style that reports no title-bar button size gets 16 pixels instead.
  if (input.CaptionButtonWidth <= 0) input.CaptionButtonWidth = 16;
  std::vector<QString> captions;
  // Captions are kept in button order, so index i names the same button here, in layout.Buttons
  // and in the creation loop below.
  for (const TXCommandButton& button : buttons_.Buttons()) {
    captions.push_back(ToQt(LgText(button.Caption)));
    input.ButtonCaptionWidths.push_back(metrics.horizontalAdvance(captions.back()));
  }
  // The text is measured by the label that shows it, wrapped into half the
  // screen's width, so the measurement and the drawing agree.
  const QString text = ToQt(request.Text);
  auto* label = new QLabel(text, this);
  label->setObjectName("MessageLabel");
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setAccessibleName(text);
  // The height 1 << 20 leaves the wrap rectangle effectively unbounded, so only the width limits
  // it. The label then gives its own height for that width.
  const QRect measured =
      metrics.boundingRect(QRect(0, 0, MessageTextWidth(TXScreenMetrics::ScreenWidth()), 1 << 20),
                           Qt::TextWordWrap | Qt::TextExpandTabs, text);
  input.Text = {measured.width(), label->heightForWidth(measured.width())};
  const QPixmap icon = IconPixmap(request.Icon, images, s(32));
  if (!icon.isNull()) input.Icon = TXLayoutSize{icon.width(), icon.height()};
  QString checkText;
  if (request.WithCheck) {
    checkText =
        request.CheckText.empty() ? ToQt(LgText(WordDialogCheckDefault)) : ToQt(request.CheckText);
    check_ = new QCheckBox(checkText, this);
    check_->setObjectName("CheckBox");
    check_->setChecked(request.Checked);
    // The layout receives only the check box's preferred height.
    input.CheckHeight = check_->sizeHint().height();
  }
  input.RightToLeft = layoutDirection() == Qt::RightToLeft;
  const TXMessageLayout layout = LayOutMessageDialog(input);
  setFixedSize(layout.ClientWidth, layout.ClientHeight);

  auto* panel = new QFrame(this);
  panel->setObjectName("CommandPanel");
  panel->setGeometry(ToQt(layout.Panel));
  auto* line = new QFrame(panel);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(0, 0, layout.ClientWidth, 2);

  if (layout.Icon) {
    auto* iconImage = new QLabel(this);
    iconImage->setObjectName("IconImage");
    iconImage->setPixmap(icon);
    iconImage->setGeometry(ToQt(*layout.Icon));
  }
  label->setGeometry(ToQt(layout.Label));

  const int defaultIndex = DefaultButtonIndex(buttons_, request.DefaultResult);
  std::vector<QPushButton*> pushButtons;
  const auto list = buttons_.Buttons();
  for (size_t i = 0; i < list.size(); ++i) {
    auto* button = new QPushButton(captions[i], this);
    // Each button is named after its result, for instance "Button1" for result 1, which is how
    // Button finds it again.
    button->setObjectName(QString("Button%1").arg(list[i].Result));
    button->setAccessibleName(captions[i]);
    QRect r = ToQt(layout.Buttons[i]);
    button->setGeometry(r);
    // Auto-default is off, so only the default button answers to Enter, not whichever button has
    // focus.
    button->setAutoDefault(false);
    button->setDefault(static_cast<int>(i) == defaultIndex);
    const int result = list[i].Result;
    connect(button, &QPushButton::clicked, this, [this, result] { Press(result); });
    pushButtons.push_back(button);
  }
  if (check_ != nullptr) {
    check_->setGeometry(ToQt(*layout.Check));
    check_->setAccessibleName(checkText);
    QPushButton* linked = Button(request.LinkedResult);
    if (linked != nullptr) {
      // The linked button is enabled only while the box is checked, from its initial state onward
      // and on every toggle.
      linked->setEnabled(check_->isChecked());
      connect(check_, &QCheckBox::toggled, linked, &QPushButton::setEnabled);
    }
  }
  const std::vector<int> order = ButtonTabOrder(buttons_, request.DefaultResult);
  // The check box comes first in the tab order, ahead of the first button in order, and that
  // button also takes the initial focus.
  if (check_ != nullptr) setTabOrder(check_, pushButtons[static_cast<size_t>(order.front())]);
  for (size_t i = 1; i < order.size(); ++i) {
    setTabOrder(pushButtons[static_cast<size_t>(order[i - 1])],
                pushButtons[static_cast<size_t>(order[i])]);
  }
  if (!pushButtons.empty()) pushButtons[static_cast<size_t>(order.front())]->setFocus();
}

QPushButton* TXMessageForm::Button(int result) const {
  return findChild<QPushButton*>(QString("Button%1").arg(result), Qt::FindDirectChildrenOnly);
}

bool TXMessageForm::Checked() const {
  return check_ != nullptr && check_->isChecked();
}

void TXMessageForm::Press(int result) {
  // Results of zero or less never close the dialog, so a button with such a result does nothing.
  if (result <= 0) return;
  done(result);
}

void TXMessageForm::keyPressEvent(QKeyEvent* event) {
  // Escape is routed through reject, so it follows the same rule as the close box.
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TXMessageForm::reject() {
  // Escape and the close box: the set's cancel button, when it has one.
  if (const std::optional<int> result = buttons_.CancelResult()) Press(*result);
}

TXMessageAnswer TXQtDialogs::ShowMessage(const TXMessageRequest& request) {
  // others is declared before the form, so the form is destroyed first and the other windows are
  // re-enabled and reactivated only after it is gone.
  const TXOtherWindowsDisabled others;
  TXMessageForm form(request, images_, others.Active());
  TXScreenMetrics::CentreOnScreen(form);
  if (OnShow) OnShow(form);
  TXMessageAnswer answer;
  // exec returns the value Press passed to done; Checked is read afterwards, while the form still
  // exists.
  answer.Result = form.exec();
  answer.Checked = form.Checked();
  return answer;
}

std::optional<std::string> TXQtDialogs::ShowInputBox(const std::string& caption,
                                                     const std::string& prompt,
                                                     const std::string& initial) {
  const TXOtherWindowsDisabled others;
  QInputDialog box(others.Active());
  box.setObjectName("InputBox");
  box.setFont(TXScreenMetrics::ToolkitFont());
  box.setWindowTitle(caption.empty() ? ToQt(ApplicationTitle()) : ToQt(caption));
  box.setLabelText(ToQt(prompt));
  box.setTextValue(ToQt(initial));
  box.setOkButtonText(ToQt(LgText(WordOK)));
  box.setCancelButtonText(ToQt(LgText(WordCancel)));
  if (OnShow) OnShow(box);
  // Anything other than acceptance, including closing the box, counts as a cancel and yields no
  // text.
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return FromQt(box.textValue());
}

}  // namespace vx
