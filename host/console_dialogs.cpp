/*
 * Answers dialog questions in one of two ways: from a table of question word to answer text, or by
 * asking on a terminal. The scripted side loads "WORD=ANSWER" lines and checks each message answer
 * against every command set. When a question comes, it turns the stored text into a button result
 * by button name, result name or number; a question with no answer takes the default, cancel or
 * first button. A single last-question string and repeat count, shared by messages and input
 * boxes, cancel a question that keeps coming back. The console side writes to `out_` and reads
 * single bytes from `in_`, and hands questions to an embedded scripted instance with an empty
 * table when input is no terminal or has ended.
 */
#include "host/console_dialogs.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <fmt/core.h>

#include "core/strings.h"
#include "core/word_names.h"

namespace vx {

namespace {

using ResultName = std::pair<std::string_view, int>;

// Consulted by FindButtonResult only after no button name of the set matched; the result found
// here must still belong to a button of that set.
constexpr auto kResultNames = std::to_array<ResultName>({
    {"OK", mrOK},
    {"Cancel", mrCancel},
    {"Overwrite", mrOverwrite},
    {"Yes", mrYes},
    {"No", mrNo},
});

// Every command-button set, to check answers before any question is asked.
constexpr const TXCommandSet* kAllSets[] = {
    &TXCmdOK,
    &TXCmdClose,
    &TXCmdOKCancel,
    &TXCmdYesNo,
    &TXCmdStopContinue,
    &TXCmdResumeExitSetup,
    &TXCmdRenameOverwriteCancel,
};

// The prompts of input boxes: their answers are texts, not buttons.
constexpr uint32_t kInputWords[] = {WordNewFileName};

// Linear scan: message answers are trimmed and checked against the button sets, input-box answers
// are not.
bool IsInputWord(uint32_t word) {
  for (uint32_t w : kInputWords) {
    if (w == word) return true;
  }
  return false;
}

// A word name wins over hex digits, so text that is both a name and valid hex reads as the name.
// Otherwise all of it must be hex, after an optional "0x": "0x1A" and "1A" both give 26, while
// "12G" stops before G and "0x" leaves nothing, so both fail. Zero is refused because ShowMessage
// and ShowInputBoxFor treat word 0 as a question with no name.
std::optional<uint32_t> ParseWord(std::string_view text) {
  if (std::optional<uint32_t> named = WordByName(text)) return named;
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  uint32_t id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id, 16);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || id == 0)
    return std::nullopt;
  return id;
}

// Returns a pointer into the set's own slots, or nullptr when no button carries that result.
const TXCommandButton* ButtonWithResult(const TXCommandSet& buttons, int result) {
  for (const TXCommandButton& b : buttons.Buttons()) {
    if (b.Result == result) return &b;
  }
  return nullptr;
}

// The answer to a question nobody answers: the default button, else the
// cancel button, else the first one.
int UnattendedResult(const TXMessageRequest& request) {
  // Uses front(), so the set must hold at least one button.
  const TXCommandSet& buttons = *request.Buttons;
  // mrNone matches no button of the sets in dialogs.h, so a request with no default falls through
  // to the cancel button.
  if (ButtonWithResult(buttons, request.DefaultResult) != nullptr) return request.DefaultResult;
  // For TXCmdResumeExitSetup with no default, Cancel is -1, so the first button's mrOK (Resume) is
  // chosen; for TXCmdYesNo it is the cancel slot's mrNo.
  return buttons.CancelResult().value_or(buttons.Buttons().front().Result);
}

// Line breaks as the terminal shows them.
std::string TerminalText(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops a CR only when an LF follows: "a\r\nb" becomes "a\nb", and a lone CR stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

std::string_view ButtonName(const TXCommandButton& button) {
  std::string_view name = WordName(button.Caption);
  // Strips the prefix only when it is present, so a name without it is returned whole.
  if (name.starts_with("Word")) name.remove_prefix(4);
  return name;
}

// Matching goes in three steps: a button name of this set, then a result name, then an integer.
// With TXCmdStopContinue, "Yes" names no button, but the result name gives mrYes (6), which the
// Stop button carries, so 6 comes back. With TXCmdOKCancel, "4" gives a result that no button has,
// so the answer is nullopt.
std::optional<int> FindButtonResult(const TXCommandSet& buttons, std::string_view answer) {
  answer = Trim(answer);
  for (const TXCommandButton& b : buttons.Buttons()) {
    if (SameText(ButtonName(b), answer)) return b.Result;
  }
  std::optional<int> result;
  for (const auto& [name, value] : kResultNames) {
    if (SameText(name, answer)) result = value;
  }
  if (!result) {
    if (std::optional<int64_t> number = ParseInt64(answer)) result = static_cast<int>(*number);
  }
  if (result && ButtonWithResult(buttons, *result) != nullptr) return result;
  return std::nullopt;
}

void TXScriptedDialogs::SetAnswer(uint32_t word, std::string answer) {
  // Assignment, so a later line for the same word replaces an earlier one.
  answers_[word] = std::move(answer);
}

void TXScriptedDialogs::LoadAnswers(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // errno is the one left by the failed open.
  if (!in) throw std::runtime_error(fmt::format("{}: {}", file.string(), std::strerror(errno)));
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counts every line, skipped ones included, so error messages give the file's own line number.
    ++number;
    const std::string_view text = Trim(line);
    if (text.empty() || text.starts_with('#')) continue;
    // Always throws, so the code after each call can dereference `word` and use `answer` without
    // another check.
    const auto fail = [&](const std::string& reason) {
      throw std::runtime_error(fmt::format("{}:{}: {}", file.string(), number, reason));
    };
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) fail("expected WORD=ANSWER");
    const std::string_view wordText = Trim(text.substr(0, eq));
    const std::optional<uint32_t> word = ParseWord(wordText);
    if (!word) fail(fmt::format("'{}' names no word", wordText));
    // An input box's text keeps its blanks; a button name does not need them.
    std::string_view answer = std::string_view(line).substr(line.find('=') + 1);
    // The file is opened binary and getline stops at LF, so the CR of a CRLF line is still on the
    // text.
    if (answer.ends_with('\r')) answer.remove_suffix(1);
    if (!IsInputWord(*word)) {
      answer = Trim(answer);
      bool known = false;
      // The question's button set is unknown at load time, so an answer passes if any set has such
      // a button. ShowMessage can still throw later if the actual set lacks it.
      for (const TXCommandSet* set : kAllSets)
        known = known || FindButtonResult(*set, answer).has_value();
      if (!known) fail(fmt::format("'{}' names no button", answer));
    }
    SetAnswer(*word, std::string(answer));
  }
}

// Keys a question by its word and text, so equal text under two words counts separately. With
// limit 5, the sixth consecutive ask returns true, and so does every later one until a different
// question resets the count to 1.
bool TXScriptedDialogs::OverLimit(std::string question) {
  if (question == lastQuestion_) {
    ++repeats_;
  } else {
    lastQuestion_ = std::move(question);
    repeats_ = 1;
  }
  return repeats_ > repeatLimit_;
}

TXMessageAnswer TXScriptedDialogs::ShowMessage(const TXMessageRequest& request) {
  const TXCommandSet& buttons = *request.Buttons;
  // Starts from the unattended result and passes the check box state through unchanged; neither a
  // table entry nor the limit changes Checked.
  TXMessageAnswer answer{UnattendedResult(request), request.Checked};
  if (OverLimit(fmt::format("{:08X}\n{}", request.Word, request.Text))) {
    // Over the limit with no cancel button, the unattended result stands.
    if (std::optional<int> cancel = buttons.CancelResult()) answer.Result = *cancel;
    return answer;
  }
  const auto given = answers_.find(request.Word);
  // Word 0 is never looked up, so unnamed questions always take their default.
  if (request.Word == 0 || given == answers_.end()) return answer;
  const std::optional<int> result = FindButtonResult(buttons, given->second);
  if (!result) {
    // A stored answer that fits no button of this set stops the run instead of guessing a button.
    throw std::runtime_error(fmt::format("the answer '{}' to {} names no button of {}",
                                         given->second, WordName(request.Word), buttons.Name));
  }
  answer.Result = *result;
  return answer;
}

std::optional<std::string> TXScriptedDialogs::ShowInputBox(const std::string& caption,
                                                           const std::string& prompt,
                                                           const std::string& initial) {
  return ShowInputBoxFor(0, caption, prompt, initial);
}

std::optional<std::string> TXScriptedDialogs::ShowInputBoxFor(uint32_t word,
                                                              const std::string& caption,
                                                              const std::string& prompt,
                                                              const std::string& initial) {
  (void)caption;
  // Word 0 questions are counted too, so an unnamed input box that keeps repeating is still
  // cancelled.
  if (OverLimit(fmt::format("{:08X}\n{}\n{}", word, prompt, initial))) return std::nullopt;
  const auto given = answers_.find(word);
  if (word == 0 || given == answers_.end()) return initial;
  // An empty table entry stands for pressing Cancel.
  if (given->second.empty()) return std::nullopt;
  return given->second;
}

bool TXConsoleDialogs::Interactive() const {
  // isatty gives 1 only for a terminal; anything else sends every question to `unattended_`.
  return ::isatty(in_) == 1;
}

void TXConsoleDialogs::Write(std::string_view text) const {
  while (!text.empty()) {
    // Loops over partial writes and retries after EINTR; any other failure or a zero-byte write
    // drops the rest.
    const ssize_t n = ::write(out_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to show it; the answer still comes from the input
    text.remove_prefix(static_cast<size_t>(n));
  }
}

std::optional<std::string> TXConsoleDialogs::ReadLine() const {
  std::string line;
  for (;;) {
    char c = 0;
    // Reads one byte at a time, so nothing past the newline is taken from `in_` for a later
    // question.
    const ssize_t n = ::read(in_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // An empty line ("\n") yields an empty string; nullopt comes only when input ends before any
      // byte of the line.
      if (line.empty()) return std::nullopt;
      break;
    }
    if (c == '\n') break;
    line += c;
  }
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

std::string TXConsoleDialogs::Caption(const TXCommandButton& button) const {
  // The `words_` text is used when a function is set and gives something non-empty; otherwise the
  // button name is shown.
  std::string text = words_ ? words_(button.Caption) : std::string();
  return text.empty() ? std::string(ButtonName(button)) : text;
}

std::optional<bool> TXConsoleDialogs::AskChecked(const TXMessageRequest& request) const {
  const std::string text = !request.CheckText.empty() ? request.CheckText
                           : words_                   ? words_(WordDialogCheckDefault)
                                                      : std::string();
  // Asks again after any reply other than empty, y, yes, n or no, ignoring case; Enter keeps the
  // current state.
  for (;;) {
    Write(fmt::format("[{}] {} (y/n, Enter: {}) ", request.Checked ? 'x' : ' ', TerminalText(text),
                      request.Checked ? 'y' : 'n'));
    const std::optional<std::string> line = ReadLine();
    if (!line) return std::nullopt;
    const std::string_view reply = Trim(*line);
    if (reply.empty()) return request.Checked;
    if (SameText(reply, "y") || SameText(reply, "yes")) return true;
    if (SameText(reply, "n") || SameText(reply, "no")) return false;
  }
}

TXMessageAnswer TXConsoleDialogs::ShowMessage(const TXMessageRequest& request) {
  if (!Interactive()) return unattended_.ShowMessage(request);
  const auto buttons = request.Buttons->Buttons();
  Write(fmt::format("\n{}\n{}\n", TerminalText(request.Caption), TerminalText(request.Text)));
  bool checked = request.Checked;
  if (request.WithCheck) {
    const std::optional<bool> answer = AskChecked(request);
    // Input ended on the check box question, so the request's original check state goes to the
    // unattended answer.
    if (!answer) return unattended_.ShowMessage(request);
    checked = *answer;
  }
  // The linked button is enabled only while the box is checked.
  const auto enabled = [&](const TXCommandButton& b) {
    return !request.WithCheck || b.Result != request.LinkedResult || checked;
  };
  const TXCommandButton* defaultButton = ButtonWithResult(*request.Buttons, request.DefaultResult);
  // A default button that is disabled is dropped, so Enter then matches nothing and the prompt
  // repeats.
  if (defaultButton != nullptr && !enabled(*defaultButton)) defaultButton = nullptr;
  std::string choices;
  // Numbers follow the position in the whole set, so a disabled button leaves a gap: with the
  // second of three disabled, "[1] …  [3] …" is shown.
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (!enabled(buttons[i])) continue;
    choices += fmt::format("[{}] {}  ", i + 1, Caption(buttons[i]));
  }
  if (defaultButton != nullptr) choices += fmt::format("(Enter: {}) ", Caption(*defaultButton));
  for (;;) {
    Write(choices + "> ");
    const std::optional<std::string> line = ReadLine();
    if (!line) {
      Write("\n");
      TXMessageRequest unanswered = request;
      // Keeps the check state the user already chose before input ended.
      unanswered.Checked = checked;
      return unattended_.ShowMessage(unanswered);
    }
    const std::string_view reply = Trim(*line);
    const TXCommandButton* chosen = reply.empty() ? defaultButton : nullptr;
    // A reply matches by its number, the displayed caption or the button name; a disabled button
    // or no match leads back to the prompt.
    for (size_t i = 0; i < buttons.size() && chosen == nullptr && !reply.empty(); ++i) {
      if (reply == std::to_string(i + 1) || SameText(reply, Caption(buttons[i])) ||
          SameText(reply, ButtonName(buttons[i])))
        chosen = &buttons[i];
    }
    if (chosen != nullptr && enabled(*chosen)) return {chosen->Result, checked};
  }
}

std::optional<std::string> TXConsoleDialogs::ShowInputBox(const std::string& caption,
                                                          const std::string& prompt,
                                                          const std::string& initial) {
  return ShowInputBoxFor(0, caption, prompt, initial);
}

std::optional<std::string> TXConsoleDialogs::ShowInputBoxFor(uint32_t word,
                                                             const std::string& caption,
                                                             const std::string& prompt,
                                                             const std::string& initial) {
  // Passes the word, so the repeat limit and the default apply just as in an unattended run.
  if (!Interactive()) return unattended_.ShowInputBoxFor(word, caption, prompt, initial);
  Write(fmt::format("\n{}\n{} [{}]: ", TerminalText(caption), TerminalText(prompt), initial));
  const std::optional<std::string> line = ReadLine();
  if (!line) {
    Write("\n");
    return std::nullopt;
  }
  // The line is not trimmed: an empty line keeps the initial text, and a line of blanks is
  // returned as typed.
  return line->empty() ? initial : *line;
}

std::unique_ptr<IXDialogs> MakeRunDialogs(const std::filesystem::path& answers, bool defaults,
                                          TXWordText words) {
  // With `defaults` and no file, the scripted table stays empty, so every question takes its
  // default; a LoadAnswers exception reaches the caller.
  if (answers.empty() && !defaults) {
    return std::make_unique<TXConsoleDialogs>(STDIN_FILENO, STDOUT_FILENO, std::move(words));
  }
  auto scripted = std::make_unique<TXScriptedDialogs>();
  if (!answers.empty()) scripted->LoadAnswers(answers);
  return scripted;
}

}  // namespace vx
