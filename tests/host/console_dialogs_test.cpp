/*
 * Tests two dialog back ends: TXScriptedDialogs, which answers from a table set in code or loaded
 * from a file, and TXConsoleDialogs, which prompts on a terminal. Question builds each request
 * with a fixed caption. AnswersFile gives each test its own temporary file, and Terminal opens a
 * pseudo-terminal whose master side types the keys before the call that reads them. The limit and
 * end-of-input tests check that a question asked over and over ends cancelled rather than looping.
 */
#include "host/console_dialogs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/words.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Buttons keeps only a pointer, so the command set must outlive the request; the callers here pass
// named sets such as TXCmdOKCancel.
TXMessageRequest Question(uint32_t word, const TXCommandSet& buttons, int defaultResult,
                          std::string text = "text") {
  TXMessageRequest r;
  r.Word = word;
  r.Text = std::move(text);
  r.Caption = "caption";
  r.Buttons = &buttons;
  r.DefaultResult = defaultResult;
  return r;
}

// A number is taken as a result value, not a position: "2" finds Cancel, the third button of
// Rename/Overwrite/Cancel, while "7" finds nothing in OK/Cancel. Captions match regardless of case
// and surrounding spaces, and "OK" matches Rename because that button's result is mrOK.
TEST(ButtonNames, NameButtonsByCaptionResultNameOrNumber) {
  struct Case {
    const TXCommandSet& Set;
    const char* Answer;
    std::optional<int> Result;
  } cases[] = {
      {TXCmdRenameOverwriteCancel, "Rename", mrOK},
      {TXCmdRenameOverwriteCancel, " overwrite ", mrOverwrite},
      {TXCmdRenameOverwriteCancel, "OK", mrOK},  // the result name of Rename's result
      {TXCmdRenameOverwriteCancel, "2", mrCancel},
      {TXCmdRenameOverwriteCancel, "Yes", std::nullopt},
      {TXCmdStopContinue, "Stop", mrYes},
      {TXCmdStopContinue, "continue", mrNo},
      {TXCmdResumeExitSetup, "ExitSetup", mrCancel},
      {TXCmdOK, "Cancel", std::nullopt},
      {TXCmdOK, "", std::nullopt},
      {TXCmdOKCancel, "7", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindButtonResult(c.Set, c.Answer), c.Result) << c.Set.Name << " " << c.Answer;
  }
  EXPECT_EQ(ButtonName(TXCmdResumeExitSetup.Buttons()[1]), "ExitSetup");
}

TEST(ScriptedDialogs, AnswerFromTheTableAndTakeTheDefaultOtherwise) {
  TXScriptedDialogs d;
  d.SetAnswer(WordApplicationRunning, "Cancel");
  d.SetAnswer(WordRenameQuestion, "Overwrite");
  d.SetAnswer(WordNewFileName, "renamed.txt");
  EXPECT_EQ(d.ShowMessage(Question(WordApplicationRunning, TXCmdOKCancel, mrOK)).Result, mrCancel);
  EXPECT_EQ(d.ShowMessage(Question(WordRenameQuestion, TXCmdRenameOverwriteCancel, mrOK)).Result,
            mrOverwrite);
  // Unanswered: the default button, else the cancel button, else the first.
  EXPECT_EQ(d.ShowMessage(Question(WordOverwriteQuestion, TXCmdYesNo, mrYes)).Result, mrYes);
  // With no default, Yes/No falls to No, the set's cancel button.
  EXPECT_EQ(d.ShowMessage(Question(WordOverwriteQuestion, TXCmdYesNo, mrNone, "b")).Result, mrNo);
  EXPECT_EQ(d.ShowMessage(Question(0, TXCmdResumeExitSetup, mrNone)).Result, mrOK);
  EXPECT_EQ(d.ShowInputBoxFor(WordNewFileName, "Rename", "New name", "a.txt"), "renamed.txt");
  EXPECT_EQ(d.ShowInputBox("Rename", "New name", "a.txt"), "a.txt");  // unanswered: initial
  // An empty stored answer cancels the input box rather than giving an empty name.
  d.SetAnswer(WordNewFileName, "");
  EXPECT_EQ(d.ShowInputBoxFor(WordNewFileName, "Rename", "New name", "b.txt"), std::nullopt);
  // A check box keeps its state.
  TXMessageRequest check = Question(0, TXCmdYesNo, mrNo);
  check.WithCheck = true;
  check.Checked = true;
  EXPECT_TRUE(d.ShowMessage(check).Checked);
}

TEST(ScriptedDialogs, CancelAQuestionRepeatedBeyondTheLimit) {
  // The limit counts asks of the same question in a row: the fourth consecutive ask is cancelled
  // although the table answers OK.
  TXScriptedDialogs d(3);
  d.SetAnswer(WordApplicationRunning, "OK");
  const TXMessageRequest running = Question(WordApplicationRunning, TXCmdOKCancel, mrOK);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.ShowMessage(running).Result, mrOK) << i;
  EXPECT_EQ(d.ShowMessage(running).Result, mrCancel);
  // Another question in between starts the count again.
  EXPECT_EQ(d.ShowMessage(Question(WordItemError, TXCmdOK, mrOK)).Result, mrOK);
  EXPECT_EQ(d.ShowMessage(running).Result, mrOK);
  // A rename that keeps proposing an existing name ends cancelled.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.ShowInputBox("c", "p", "x"), "x");
  EXPECT_EQ(d.ShowInputBox("c", "p", "x"), std::nullopt);
}

TEST(ScriptedDialogs, AnAnswerNamingNoButtonOfTheSetFailsLoudly) {
  TXScriptedDialogs d;
  d.SetAnswer(WordItemError, "Cancel");
  // Cancel is not in the OK set, so the answer throws instead of falling back to the default.
  EXPECT_THROW(d.ShowMessage(Question(WordItemError, TXCmdOK, mrOK)), std::runtime_error);
}

class AnswersFile : public ::testing::Test {
 protected:
  AnswersFile() {
    // mkstemp creates the file and fills in the X's; only the name is kept, so the descriptor is
    // closed at once and the destructor removes the file.
    char name[] = "/tmp/velmora-answers-XXXXXX";
    const int fd = ::mkstemp(name);
    ::close(fd);
    path_ = name;
  }
  ~AnswersFile() override { fs::remove(path_); }
  // std::ofstream truncates, so each call replaces the whole file.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  fs::path path_;
};

TEST_F(AnswersFile, NamesWordsByNameOrHexIdentifier) {
  // CRLF endings, blank lines and # lines are tolerated, spaces around a word and a button caption
  // are ignored, and a word may be its hex identifier with or without 0x.
  Write(
      "# unattended answers\r\n"
      "\n"
      "WordApplicationRunning = Cancel\r\n"
      "0x86007C39=Rename\n"
      "820099cf= new name.txt\n");
  TXScriptedDialogs d;
  d.LoadAnswers(path_);
  EXPECT_EQ(d.ShowMessage(Question(WordApplicationRunning, TXCmdOKCancel, mrOK)).Result, mrCancel);
  // The default of 4 shows that the loaded answer, not the default, decides the result.
  EXPECT_EQ(d.ShowMessage(Question(WordRenameQuestion, TXCmdRenameOverwriteCancel, 4)).Result,
            mrOK);
  // An input box's text is taken as written.
  EXPECT_EQ(d.ShowInputBoxFor(WordNewFileName, "c", "p", "x"), " new name.txt");
}

TEST_F(AnswersFile, RefusesLinesThatNameNoWordOrNoButton) {
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"WordNoSuchWord=OK\n", ":1: 'WordNoSuchWord' names no word"},
      {"\nWordApplicationRunning\n", ":2: expected WORD=ANSWER"},
      {"WordApplicationRunning=Maybe\n", ":1: 'Maybe' names no button"},
      {"0=OK\n", ":1: '0' names no word"},
  };
  for (const auto& c : cases) {
    Write(c.Text);
    TXScriptedDialogs d;
    try {
      d.LoadAnswers(path_);
      ADD_FAILURE() << c.Text << " was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), path_.string() + c.Message);
    }
  }
  TXScriptedDialogs d;
  EXPECT_THROW(d.LoadAnswers(path_.string() + ".missing"), std::runtime_error);
}

// A pseudo-terminal: the dialogs read and write the terminal side, the test
// types on the other.
class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // grantpt and unlockpt make the slave side openable; O_NOCTTY keeps either end from becoming
    // the process's controlling terminal.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    terminal_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal_, 0);
  }
  void TearDown() override {
    ::close(terminal_);
    ::close(master_);
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // What the dialogs wrote (and the terminal echoed) so far.
  std::string Screen() {
    // The master is switched to non-blocking so the loop stops once everything written so far has
    // been read instead of waiting; the flag stays set afterwards.
    std::string text;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(master_, buffer, sizeof buffer)) > 0) text.append(buffer, n);
    return text;
  }
  TXConsoleDialogs Dialogs() {
    // Only WordCancel gets a translated caption; the screen check shows an empty string leaves the
    // built-in caption, as for OK.
    return TXConsoleDialogs(terminal_, terminal_, [](uint32_t word) -> std::string {
      return word == WordCancel ? "Abbrechen" : "";
    });
  }

  int master_ = -1;
  int terminal_ = -1;
};

TEST_F(Terminal, ShowsTheQuestionAndTakesANumberACaptionOrEnter) {
  TXConsoleDialogs d = Dialogs();
  const TXMessageRequest running =
      Question(WordApplicationRunning, TXCmdOKCancel, mrOK, "Corvessa is running.\r\nClose it.");
  // Keys are typed before each call, which then finds them waiting in the terminal's input.
  Type("2\n");
  EXPECT_EQ(d.ShowMessage(running).Result, mrCancel);
  const std::string screen = Screen();
  EXPECT_NE(screen.find("caption\r\nCorvessa is running.\r\nClose it.\r\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("[1] OK  [2] Abbrechen  (Enter: OK) > "), std::string::npos) << screen;
  Type("abbrechen\n");  // the caption as shown
  EXPECT_EQ(d.ShowMessage(running).Result, mrCancel);
  Type("\n");
  EXPECT_EQ(d.ShowMessage(running).Result, mrOK);
  Type("7\nmaybe\ncancel\n");  // asked again until the answer names a button
  EXPECT_EQ(d.ShowMessage(running).Result, mrCancel);
}

TEST_F(Terminal, TheLinkedButtonNeedsTheBoxChecked) {
  TXConsoleDialogs d = Dialogs();
  TXMessageRequest r = Question(0, TXCmdYesNo, mrYes);
  r.WithCheck = true;
  r.CheckText = "I agree";
  r.LinkedResult = mrYes;
  Type("\n1\n2\n");  // unchecked: Yes is not offered and Enter has no default
  const TXMessageAnswer refused = d.ShowMessage(r);
  EXPECT_EQ(refused.Result, mrNo);
  EXPECT_FALSE(refused.Checked);
  EXPECT_NE(Screen().find("[ ] I agree"), std::string::npos);
  Type("y\n\n");
  const TXMessageAnswer agreed = d.ShowMessage(r);
  EXPECT_EQ(agreed.Result, mrYes);
  EXPECT_TRUE(agreed.Checked);
}

TEST_F(Terminal, AnInputBoxKeepsTheInitialTextOnEnterAndEndOfInputCancels) {
  TXConsoleDialogs d = Dialogs();
  Type("\n");
  EXPECT_EQ(d.ShowInputBoxFor(WordNewFileName, "Rename", "New name", "old.txt"), "old.txt");
  EXPECT_NE(Screen().find("New name [old.txt]: "), std::string::npos);
  Type("new.txt\n");
  EXPECT_EQ(d.ShowInputBox("Rename", "New name", "old.txt"), "new.txt");
  Type("\x04");  // Ctrl-D
  EXPECT_EQ(d.ShowInputBox("Rename", "New name", "old.txt"), std::nullopt);
}

TEST_F(Terminal, EndOfInputAnswersAsNobodyWouldAndNeverHangs) {
  TXConsoleDialogs d = Dialogs();
  const TXMessageRequest running = Question(WordApplicationRunning, TXCmdOKCancel, mrOK);
  Type("\x04");
  EXPECT_EQ(d.ShowMessage(running).Result, mrOK);  // the default
  // A question that keeps coming back ends cancelled.
  int result = mrOK;
  // Capped at ten asks so that a dialog which kept answering OK fails the test rather than hanging
  // it.
  for (int i = 0; i < 10 && result == mrOK; ++i) {
    Type("\x04");
    result = d.ShowMessage(running).Result;
  }
  EXPECT_EQ(result, mrCancel);
}

TEST(ConsoleDialogs, WithoutATerminalNothingIsRead) {
  int pipeFds[2];
  // A pipe is not a terminal, so both dialogs answer without reading, with the default and the
  // initial text, leaving the 2 in the pipe.
  ASSERT_EQ(::pipe(pipeFds), 0);
  ASSERT_EQ(::write(pipeFds[1], "2\n", 2), 2);
  TXConsoleDialogs d(pipeFds[0], pipeFds[1], {});
  EXPECT_EQ(d.ShowMessage(Question(WordApplicationRunning, TXCmdOKCancel, mrOK)).Result, mrOK);
  EXPECT_EQ(d.ShowInputBox("c", "p", "initial"), "initial");
  char left[2];
  EXPECT_EQ(::read(pipeFds[0], left, 2), 2);  // the input is untouched
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

}  // namespace
}  // namespace vx
