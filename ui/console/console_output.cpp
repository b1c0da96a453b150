/*
 * Prints lines of text and one progress bar per run, and may echo both to a log. The open_ flag
 * ties the two paths together: on a terminal the bar is drawn after '\r' and its line is left
 * open, and Write, StartProgress and external callers end that line with EndLine before anything
 * else prints. Progress clamps its input to 1000 and ignores values that go down, and
 * StartProgress resets the counters for each new run.
 */
#include "ui/console/console_output.h"

#include <algorithm>

#include <fmt/core.h>

namespace vx {

namespace {

constexpr uint32_t kScale = 1000;
constexpr size_t kBarWidth = 20;

}  // namespace

std::string TXConsoleOutput::ProgressBar(uint32_t permille) {
  permille = std::min(permille, kScale);
  // Worked value: 250 gives 250 * 20 / 1000 = 5 '#' and 15 spaces, and the {:3} width prints " 25
  // %".
  const size_t filled = permille * kBarWidth / kScale;
  return fmt::format("[{}{}] {:3} %", std::string(filled, '#'),
                     std::string(kBarWidth - filled, ' '), permille / 10);
}

void TXConsoleOutput::EndLine() {
  if (!open_) return;
  out_ << '\n' << std::flush;
  open_ = false;
}

void TXConsoleOutput::Write(std::string_view line) {
  EndLine();
  out_ << line << '\n' << std::flush;
  if (Echo) Echo(line);
}

void TXConsoleOutput::Line(std::string_view text) {
  for (;;) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Texts from language files and servers break lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Write(line);
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

void TXConsoleOutput::StartProgress() {
  EndLine();
  value_ = 0;
  percent_ = 0;
  tenth_ = 0;
}

void TXConsoleOutput::Progress(uint32_t permille) {
  permille = std::min(permille, kScale);
  if (permille < value_) return;
  value_ = permille;
  const std::string bar = ProgressBar(permille);
  if (terminal_) {
    // An empty bar waits for the run's first step: its caption comes first.
    if (permille > 0 && (!open_ || permille / 10 != percent_)) {
      out_ << '\r' << bar << std::flush;
      open_ = true;
      percent_ = permille / 10;
    }
  } else if (permille / 100 > tenth_) {
    out_ << bar << '\n' << std::flush;
  }
  // tenth_ is updated only after the branch above, so the non-terminal test still compares against
  // the previous tenth.
  if (permille / 100 > tenth_) {
    tenth_ = permille / 100;
    if (Echo) Echo(bar);
  }
}

}  // namespace vx
