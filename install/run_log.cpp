/*
 * Writes timestamped one-line records of the install run to a file, to standard error, or to both.
 * Each record method builds its text with Describe, OneLine and Question and passes it to Write,
 * which serialises output under a lock and flushes the file after each line.
 */
#include "install/run_log.h"

#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include <fmt/core.h>

#include "core/word_names.h"
#include "host/console_dialogs.h"
#include "install/items.h"

namespace vx {

namespace {

// "2025-01-10 12:00:00.123", local time.
std::string Timestamp() {
  timeval now{};
  ::gettimeofday(&now, nullptr);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  // The milliseconds come from the microseconds; for example, 123456 µs gives ".123".
  return fmt::format("{}.{:03d}", text, static_cast<int>(now.tv_usec / 1000));
}

// The text on one line: line breaks become " | ".
std::string OneLine(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // "\r\n" counts as one break, and a lone "\r" or "\n" as one each, so "a\r\nb\n\nc" becomes
      // "a | b |  | c".
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += " | ";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Question(uint32_t word) {
  const std::string_view name = WordName(word);
  if (!name.empty()) return std::string(name);
  // Word 0 without a name is shown as "(unnamed)"; any other unnamed word is shown as eight hex
  // digits.
  return word == 0 ? std::string("(unnamed)") : fmt::format("{:08X}", word);
}

std::string Describe(int index, const TXUICustomItem& item) {
  // Items are numbered from 1 in the log.
  return fmt::format("item {} {} {} '{}'", index + 1, item.ClassName(), EnumName(item.Section),
                     item.GetTargetName());
}

}  // namespace

TXRunLog::TXRunLog(const std::filesystem::path& file, bool toStandardError, bool append)
    : toStandardError_(toStandardError) {
  // With an empty path no file is opened, and lines go only to standard error when that was
  // chosen.
  if (file.empty()) return;
  file_.open(file, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  // A failed open throws with the system's error text.
  if (!file_) throw std::runtime_error(fmt::format("{}: {}", file.string(), std::strerror(errno)));
}

void TXRunLog::Write(std::string_view line) {
  // The text is built before locking, so the lock covers only the output.
  const std::string text = fmt::format("{} {}\n", Timestamp(), line);
  std::lock_guard guard(lock_);
  if (file_.is_open()) file_ << text << std::flush;
  if (toStandardError_) std::fputs(text.c_str(), stderr);
}

void TXRunLog::ItemSkipped(int index, const TXUICustomItem& item, std::string_view reason) {
  Write(fmt::format("{}: skipped: {}", Describe(index, item), reason));
}

void TXRunLog::ItemCopied(int index, const TXUICustomItem& item) {
  Write(fmt::format("{}: an inverse, copied into the undo log", Describe(index, item)));
}

void TXRunLog::ItemExecuted(int index, const TXUICustomItem& item, bool ok,
                            const TXErrorData& error) {
  std::string outcome = ok ? "done" : "failed";
  if (error.Code != 0) {
    outcome += fmt::format(", code {}", error.Code);
    if (!error.Text.empty()) outcome += fmt::format(" ({})", OneLine(error.Text));
  }
  Write(fmt::format("{}: {}", Describe(index, item), outcome));
}

void TXRunLog::InverseRecorded(int index, const TXUICustomItem& inverse,
                               std::string_view destination) {
  Write(fmt::format("item {}: inverse {} '{}' to {}", index + 1, inverse.ClassName(),
                    inverse.GetTargetName(), destination));
}

void TXRunLog::MessageAnswered(const TXMessageRequest& request, const TXMessageAnswer& answer) {
  std::string buttons;
  std::string chosen = std::to_string(answer.Result);
  // The buttons are joined with "/". When no button carries the answered result, the number itself
  // is logged.
  for (const TXCommandButton& b : request.Buttons->Buttons()) {
    if (!buttons.empty()) buttons += "/";
    buttons += ButtonName(b);
    if (b.Result == answer.Result) chosen = ButtonName(b);
  }
  std::string line = fmt::format("question {} '{}': '{}' [{}]", Question(request.Word),
                                 OneLine(request.Caption), OneLine(request.Text), buttons);
  if (request.WithCheck) line += fmt::format(" checked {}", answer.Checked ? "yes" : "no");
  Write(fmt::format("{}: answered {}", line, chosen));
}

void TXRunLog::InputAnswered(uint32_t word, std::string_view caption, std::string_view prompt,
                             std::string_view initial, const std::optional<std::string>& text) {
  // An empty optional means the box was cancelled.
  Write(fmt::format("question {} '{}': '{}' ['{}']: {}", Question(word), OneLine(caption),
                    OneLine(prompt), initial,
                    text ? fmt::format("answered '{}'", *text) : std::string("cancelled")));
}

}  // namespace vx
