// The message dialog of the windowed front-end on the offscreen platform:
// its layout on the screen, the results of its buttons, Escape and Enter,
// the check box, and the other windows it disables while it is open.
#include "ui/qt/message_dialog.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "host/message_loop.h"
#include "lang/lg_language.h"
#include "qt_test_support.h"

namespace vx {
namespace {

TXMessageRequest Request(const TXCommandSet& buttons, std::string text,
                         std::string caption = "Note", int defaultResult = mrNone) {
  TXMessageRequest request;
  request.Text = std::move(text);
  request.Caption = std::move(caption);
  request.Buttons = &buttons;
  request.DefaultResult = defaultResult;
  return request;
}

class MessageDialogTest : public ::testing::Test {
 protected:
  MessageDialogTest() {
    StartLanguage();
    SetApplicationTitle("Velmora Software Installer");
  }
  ~MessageDialogTest() override { ShutdownLanguage(); }

  // Opens the form, does `act` and answers the form's result once it has
  // closed (0 while it is still open).
  static int Answer(TXMessageForm& form, const std::function<void()>& act) {
    form.open();
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return form.isVisible(); }));
    act();
    test::ProcessEventsUntil([&] { return !form.isVisible(); }, 1);
    return form.isVisible() ? 0 : form.result();
  }
};

TEST_F(MessageDialogTest, LaysOutAShortMessageAsDesigned) {
  // A short caption and text: the buttons' width (92) and the margins make
  // the dialog 124 wide, the OK button 8 from the right edge.
  TXMessageForm form(Request(TXCmdOK, "Done."), nullptr);
  EXPECT_EQ(form.width(), 124);
  const QPushButton* ok = form.Button(mrOK);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->geometry(), QRect(124 - 8 - 78, form.height() - 6 - 23, 78, 23));
  const auto* label = form.findChild<QLabel*>("MessageLabel");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->pos(), QPoint(16, 16));

  TXMessageForm two(Request(TXCmdOKCancel, "Done."), nullptr);
  EXPECT_EQ(two.width(), 177 + 32);
  EXPECT_EQ(two.Button(mrOK)->x(), two.width() - 8 - 78 - 7 - 78);
}

TEST_F(MessageDialogTest, EmptyCaptionShowsTheApplicationTitle) {
  TXMessageForm form(Request(TXCmdOK, "Done.", ""), nullptr);
  EXPECT_EQ(form.windowTitle(), "Velmora Software Installer");
  // The caption needs more room than the buttons.
  EXPECT_GT(form.width(), 124);
}

TEST_F(MessageDialogTest, EveryButtonAnswersItsResultAndEscapeTheCancelButtons) {
  for (const int result : {mrOK, mrOverwrite, mrCancel}) {
    SCOPED_TRACE(result);
    TXMessageForm form(Request(TXCmdRenameOverwriteCancel, "The file exists."), nullptr);
    EXPECT_EQ(Answer(form, [&] { QTest::mouseClick(form.Button(result), Qt::LeftButton); }),
              result);
  }
  TXMessageForm escaped(Request(TXCmdRenameOverwriteCancel, "The file exists."), nullptr);
  EXPECT_EQ(Answer(escaped, [&] { QTest::keyClick(&escaped, Qt::Key_Escape); }), mrCancel);
}

TEST_F(MessageDialogTest, EscapeDoesNothingWithoutACancelButton) {
  TXMessageForm form(Request(TXCmdResumeExitSetup, "Stop the setup?"), nullptr);
  EXPECT_EQ(Answer(form, [&] { QTest::keyClick(&form, Qt::Key_Escape); }), 0);
  EXPECT_TRUE(form.isVisible());
  // Nor does the window's close box.
  form.close();
  EXPECT_TRUE(form.isVisible());
  QTest::mouseClick(form.Button(mrOK), Qt::LeftButton);
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return !form.isVisible(); }));
  EXPECT_EQ(form.result(), mrOK);
}

TEST_F(MessageDialogTest, EnterPressesTheDefaultButton) {
  TXMessageForm form(Request(TXCmdYesNo, "Go on?", "Note", mrNo), nullptr);
  EXPECT_TRUE(form.Button(mrNo)->isDefault());
  EXPECT_FALSE(form.Button(mrYes)->isDefault());
  EXPECT_EQ(Answer(form, [&] { QTest::keyClick(form.focusWidget(), Qt::Key_Return); }), mrNo);
}

TEST_F(MessageDialogTest, TheCheckBoxEnablesItsLinkedButton) {
  TXQtDialogs dialogs;
  TXMessageRequest request = Request(TXCmdOKCancel, "Remove the old version?");
  request.WithCheck = true;
  request.CheckText = "I have saved my work";
  request.LinkedResult = mrOK;
  bool enabledBefore = true;
  dialogs.OnShow = [&](QDialog& shown) {
    QTimer::singleShot(0, &shown, [&shown, &enabledBefore] {
      auto& form = static_cast<TXMessageForm&>(shown);
      enabledBefore = form.Button(mrOK)->isEnabled();
      QTest::mouseClick(form.findChild<QCheckBox*>("CheckBox"), Qt::LeftButton);
      QTest::mouseClick(form.Button(mrOK), Qt::LeftButton);
    });
  };
  const TXMessageAnswer answer = dialogs.ShowMessage(request);
  EXPECT_FALSE(enabledBefore);
  EXPECT_EQ(answer.Result, mrOK);
  EXPECT_TRUE(answer.Checked);
}

TEST_F(MessageDialogTest, OtherWindowsAreDisabledWhileTheDialogIsOpen) {
  QWidget main;
  main.show();
  TXQtDialogs dialogs;
  bool disabled = false;
  dialogs.OnShow = [&](QDialog& shown) {
    QTimer::singleShot(0, &shown, [&] {
      disabled = !main.isEnabled();
      shown.done(mrOK);
    });
  };
  EXPECT_EQ(dialogs.ShowMessage(Request(TXCmdOK, "Done.")).Result, mrOK);
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(main.isEnabled()) << "enabled again afterwards";
}

}  // namespace
}  // namespace vx
