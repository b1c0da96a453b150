// What the headless front-end prints: lines a person can follow, and one
// progress bar per working page. On a terminal the bar is redrawn in place;
// anywhere else (a pipe, a file, a fleet tool's capture) it is written as a
// new line only each time a further tenth is reached, so logs stay short.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace vx {

class TXConsoleOutput {
 public:
  // `terminal`: `out` is a terminal, where the bar is redrawn in place.
  TXConsoleOutput(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}

  // Writes one line of text (each of its lines, when it holds line breaks),
  // ending the bar's line first.
  void Line(std::string_view text);
  // Ends the bar's line on a terminal, so that the next output starts on a
  // line of its own.
  void EndLine();

  // A new bar at 0, for a new run of work.
  void StartProgress();
  // The bar at `permille` of 1000. It never goes backwards within a run: a
  // lower value than the one shown is ignored.
  void Progress(uint32_t permille);
  uint32_t ProgressValue() const { return value_; }

  // The bar as a line: "[#####               ]  25 %".
  static std::string ProgressBar(uint32_t permille);

  // Receives every line written, and the bar at each tenth (a log).
  std::function<void(std::string_view line)> Echo;

 private:
  void Write(std::string_view line);

  std::ostream& out_;
  bool terminal_;
  bool open_ = false;  // the bar's line waits for its line break
  uint32_t value_ = 0;
  uint32_t percent_ = 0;  // shown on the terminal
  uint32_t tenth_ = 0;    // written as a line
};

}  // namespace vx
