// Message dialogs and input boxes without a screen: one that asks on a
// terminal, and one that answers from a table for unattended runs and tests.
//
// Answers name buttons the way a user reads them: by the name of the
// caption's word without its "Word" prefix ("OK", "Overwrite", "Rename",
// "ExitSetup"), by a result name ("OK", "Cancel", "Overwrite", "Yes", "No"),
// or by the result's number ("4"); case does not matter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/dialogs.h"

namespace vx {

// The name a button answers to: its caption word's name without "Word".
std::string_view ButtonName(const TXCommandButton& button);
// The result of the button of `buttons` that `answer` names; nullopt when it
// names none of them.
std::optional<int> FindButtonResult(const TXCommandSet& buttons, std::string_view answer);

// Answers from a table: question word → answer. A message's answer names a
// button; an input box's answer is the text entered (an empty answer
// cancels). A question the table does not answer takes its default: the
// default button (else the cancel button, else the first one), or the input
// box's initial text. The same question asked more than the repeat limit
// times in a row is cancelled (the cancel button, or no text), so a question
// that repeats until the user gives in cannot hang an unattended run.
class TXScriptedDialogs : public IXDialogs {
 public:
  static constexpr int kDefaultRepeatLimit = 5;

  explicit TXScriptedDialogs(int repeatLimit = kDefaultRepeatLimit) : repeatLimit_(repeatLimit) {}

  void SetAnswer(uint32_t word, std::string answer);
  // Adds the answers of a file: one "WORD=ANSWER" per line, WORD a word's
  // name from core/words.h or its hexadecimal identifier; empty lines and
  // lines starting with "#" are skipped. Raises std::runtime_error "FILE:LINE:
  // reason" for a line that names no word, or a message answer that names
  // no button of any set, and "FILE: reason" when the file cannot be read.
  void LoadAnswers(const std::filesystem::path& file);

  TXMessageAnswer ShowMessage(const TXMessageRequest& request) override;
  std::optional<std::string> ShowInputBox(const std::string& caption, const std::string& prompt,
                                          const std::string& initial) override;
  std::optional<std::string> ShowInputBoxFor(uint32_t word, const std::string& caption,
                                             const std::string& prompt,
                                             const std::string& initial) override;

 private:
  // Counts the question; true once it has been asked more than the limit
  // allows in a row.
  bool OverLimit(std::string question);

  std::map<uint32_t, std::string> answers_;
  int repeatLimit_;
  std::string lastQuestion_;
  int repeats_ = 0;
};

// The text of a word; the console shows button captions through it.
using TXWordText = std::function<std::string(uint32_t word)>;

// Asks on a terminal: the caption and text, then the buttons by their
// captions, numbered; the user types a number or a caption, and Enter takes
// the default button. An input box shows its prompt and initial text, which
// Enter keeps; the end of input (Ctrl-D) cancels it. When `in` is no
// terminal, or a message finds the input ended, the question is answered as
// TXScriptedDialogs answers an unanswered one, so nothing waits for input
// that cannot come.
class TXConsoleDialogs : public IXDialogs {
 public:
  TXConsoleDialogs(int in, int out, TXWordText words)
      : in_(in), out_(out), words_(std::move(words)) {}

  TXMessageAnswer ShowMessage(const TXMessageRequest& request) override;
  std::optional<std::string> ShowInputBox(const std::string& caption, const std::string& prompt,
                                          const std::string& initial) override;
  std::optional<std::string> ShowInputBoxFor(uint32_t word, const std::string& caption,
                                             const std::string& prompt,
                                             const std::string& initial) override;

 private:
  bool Interactive() const;
  void Write(std::string_view text) const;
  // One line without its line break; nullopt at the end of input.
  std::optional<std::string> ReadLine() const;
  std::string Caption(const TXCommandButton& button) const;
  // Asks the check box's question; nullopt at the end of input.
  std::optional<bool> AskChecked(const TXMessageRequest& request) const;

  int in_;
  int out_;
  TXWordText words_;
  TXScriptedDialogs unattended_;
};

// Who answers a run's questions: with an answers file or `defaults` (a
// program's --yes), a TXScriptedDialogs holding the file's answers (raising
// as LoadAnswers does); otherwise the user, on the terminal of standard
// input and output.
std::unique_ptr<IXDialogs> MakeRunDialogs(const std::filesystem::path& answers, bool defaults,
                                          TXWordText words);

}  // namespace vx
