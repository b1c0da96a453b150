// The message dialogs of a headless run. Questions answered from an answers
// file or by their defaults are shown with the answer taken, so that the
// output tells what happened; questions asked on the terminal show
// themselves. Either way the last warning or error shown is kept, so that a
// run that fails can say why.
#pragma once

#include <optional>
#include <string>

#include "host/console_dialogs.h"
#include "host/dialogs.h"
#include "ui/console/console_output.h"

namespace vx {

class TXEchoDialogs : public IXDialogs {
 public:
  // `echo`: print each message with the answer taken (for dialogs that
  // answer without showing anything). `words` gives the buttons' captions.
  TXEchoDialogs(IXDialogs& inner, TXConsoleOutput& out, bool echo, TXWordText words)
      : inner_(inner), out_(out), echo_(echo), words_(std::move(words)) {}

  TXMessageAnswer ShowMessage(const TXMessageRequest& request) override;
  std::optional<std::string> ShowInputBox(const std::string& caption, const std::string& prompt,
                                          const std::string& initial) override;
  std::optional<std::string> ShowInputBoxFor(uint32_t word, const std::string& caption,
                                             const std::string& prompt,
                                             const std::string& initial) override;

  // The text of the last warning or error shown; empty when none was.
  const std::string& LastProblem() const { return lastProblem_; }

 private:
  void EchoInput(const std::string& prompt, const std::optional<std::string>& text);

  IXDialogs& inner_;
  TXConsoleOutput& out_;
  bool echo_;
  TXWordText words_;
  std::string lastProblem_;
};

}  // namespace vx
