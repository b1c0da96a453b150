/*
 * Wraps another dialogs implementation. Each call first ends the console's pending line and then
 * passes the request on to the inner dialogs. When echoing is on, it also prints the question and
 * the answer it got back. Messages with an error or warning icon are remembered before they are
 * asked, whether or not echoing is on.
 */
#include "ui/console/echo_dialogs.h"

#include <fmt/core.h>

namespace vx {

namespace {

// Gives the label printed before the message text; any icon id other than error, warning and
// question prints as "Message".
std::string_view Kind(const TXDialogIcon& icon) {
  switch (icon.Id) {
    case kIconError:
      return "Error";
    case kIconWarning:
      return "Warning";
    case kIconQuestion:
      return "Question";
    default:
      return "Message";
  }
}

}  // namespace

TXMessageAnswer TXEchoDialogs::ShowMessage(const TXMessageRequest& request) {
  if (request.Icon.Id == kIconError || request.Icon.Id == kIconWarning) {
    // This is recorded before the inner dialogs run, so LastProblem holds the text even if the
    // answer comes from a file or a default.
    lastProblem_ = request.Text;
  }
  // A terminal dialog writes its own lines: the bar's line ends first.
  out_.EndLine();
  const TXMessageAnswer answer = inner_.ShowMessage(request);
  if (!echo_) return answer;
  out_.Line(fmt::format("{}: {}", Kind(request.Icon), request.Text));
  if (request.WithCheck) {
    const std::string check =
        request.CheckText.empty() && words_ ? words_(WordDialogCheckDefault) : request.CheckText;
    out_.Line(fmt::format("  [{}] {}", answer.Checked ? 'x' : ' ', check));
  }
  // Prints the caption of the first button whose result matches the answer; when no button
  // matches, no arrow line is printed.
  for (const TXCommandButton& button : request.Buttons->Buttons()) {
    if (button.Result != answer.Result) continue;
    out_.Line("  -> " + (words_ ? words_(button.Caption) : std::string(ButtonName(button))));
    break;
  }
  return answer;
}

void TXEchoDialogs::EchoInput(const std::string& prompt, const std::optional<std::string>& text) {
  if (!echo_) return;
  out_.Line("Question: " + prompt);
  // A cancelled input box has no text, so it prints as "(cancelled)" rather than as an empty
  // answer.
  out_.Line(text ? "  -> " + *text : std::string("  -> (cancelled)"));
}

std::optional<std::string> TXEchoDialogs::ShowInputBox(const std::string& caption,
                                                       const std::string& prompt,
                                                       const std::string& initial) {
  out_.EndLine();
  std::optional<std::string> text = inner_.ShowInputBox(caption, prompt, initial);
  EchoInput(prompt, text);
  return text;
}

std::optional<std::string> TXEchoDialogs::ShowInputBoxFor(uint32_t word, const std::string& caption,
                                                          const std::string& prompt,
                                                          const std::string& initial) {
  out_.EndLine();
  std::optional<std::string> text = inner_.ShowInputBoxFor(word, caption, prompt, initial);
  EchoInput(prompt, text);
  return text;
}

}  // namespace vx
