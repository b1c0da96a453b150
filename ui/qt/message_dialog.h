// The message dialog and the input box of the windowed front-end: a small
// modal window around a wrapped text, an optional icon and a row of
// buttons from a command-button set, laid out by LayOutMessageDialog.
// Enter presses the default button; Escape (and the window's close box)
// presses the set's cancel button and does nothing in a set without one.
// While the dialog is open every other window of the program is disabled;
// afterwards they are enabled again and the window that was active before
// is activated again, whatever happened.
#pragma once

#include <QDialog>
#include <functional>

#include "host/dialogs.h"

class QCheckBox;
class QPushButton;

namespace vx {

class TXImagesBox;

// The dialog of one request, built but not shown: tests and screenshots
// look at it, MessageDialog shows it.
class TXMessageForm : public QDialog {
 public:
  // `images` names pictures for icons given by name; may be null.
  TXMessageForm(const TXMessageRequest& request, const TXImagesBox* images,
                QWidget* parent = nullptr);

  // The button with `result`, or null.
  QPushButton* Button(int result) const;
  bool Checked() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void Press(int result);

  const TXCommandSet& buttons_;
  QCheckBox* check_ = nullptr;
};

class TXQtDialogs final : public IXDialogs {
 public:
  explicit TXQtDialogs(const TXImagesBox* images = nullptr) : images_(images) {}
  TXMessageAnswer ShowMessage(const TXMessageRequest& request) override;
  std::optional<std::string> ShowInputBox(const std::string& caption, const std::string& prompt,
                                          const std::string& initial) override;

  // Called with each dialog just before it is shown (tests press its
  // buttons from here).
  std::function<void(QDialog&)> OnShow;

 private:
  const TXImagesBox* images_;
};

}  // namespace vx
