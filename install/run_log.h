// The log of an install run: every item executed or skipped (with the
// reason), its target, its outcome and error code, each inverse recorded and
// where it went, the questions asked with their answers, and the run's own
// steps, one timestamped line each. Written to a file the caller names
// and/or to standard error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "host/dialogs.h"

namespace vx {

class TXUICustomItem;

class TXRunLog : public IXDialogObserver {
 public:
  // Writes to `file` (created, or emptied when it exists, unless `append`)
  // when it is not empty, and to standard error when `toStandardError` is
  // set. Raises std::runtime_error naming the file when it cannot be
  // created.
  TXRunLog(const std::filesystem::path& file, bool toStandardError, bool append = false);

  // One line, behind the time it is written.
  void Write(std::string_view line);

  // Item lines: "item I CLASS SECTION 'TARGET': ...", I counting from 1.
  void ItemSkipped(int index, const TXUICustomItem& item, std::string_view reason);
  // An item that is itself an inverse: copied, not executed.
  void ItemCopied(int index, const TXUICustomItem& item);
  // What Execute answered, with the code it recorded (0: none).
  void ItemExecuted(int index, const TXUICustomItem& item, bool ok, const TXErrorData& error);
  // The inverse the item recorded and where it went ("undo log 0 (PATH)",
  // "the temporary undo", or why it was dropped).
  void InverseRecorded(int index, const TXUICustomItem& inverse, std::string_view destination);

  void MessageAnswered(const TXMessageRequest& request, const TXMessageAnswer& answer) override;
  void InputAnswered(uint32_t word, std::string_view caption, std::string_view prompt,
                     std::string_view initial, const std::optional<std::string>& text) override;

 private:
  std::mutex lock_;
  std::ofstream file_;
  bool toStandardError_;
};

}  // namespace vx
