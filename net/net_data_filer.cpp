/*
 * Backs the response side of a server request. The HTTP client writes the body into Buffer, which
 * Initialize creates. Parse then turns the buffered envelope into Status, Format and Data, records
 * an error code for anything but success, and empties Buffer, so it must run once, after the whole
 * body was written.
 */
#include "net/net_data_filer.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>

#include "core/error.h"
#include "core/strings.h"
#include "net/protocol.h"

namespace vx {

int64_t net::TXRawStringStream::Read(void* buffer, int64_t count) {
  const int64_t available = static_cast<int64_t>(data_.size()) - position_;
  // A negative count, or a position at or past the end, reads nothing.
  const int64_t n = std::clamp<int64_t>(count, 0, std::max<int64_t>(available, 0));
  if (n > 0) std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += static_cast<int32_t>(n);
  return n;
}

int64_t net::TXRawStringStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Checked before any change, so a refused write leaves string and position as they were and the
  // position stays within int32_t.
  if (count > std::numeric_limits<int32_t>::max() - position_) {
    throw EWriteError("raw string stream: more than 2 GiB");
  }
  // Drops everything after the position before appending: "abcdef" at position 2 written with "XY"
  // becomes "abXY", position 4.
  data_.resize(static_cast<size_t>(position_));
  data_.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
  position_ += static_cast<int32_t>(count);
  return count;
}

int64_t net::TXRawStringStream::Seek(int64_t offset, TSeekOrigin origin) {
  const auto length = static_cast<int64_t>(data_.size());
  int64_t target = offset;
  if (origin == TSeekOrigin::soCurrent) target = position_ + offset;
  if (origin == TSeekOrigin::soEnd) target = length - offset;
  position_ = static_cast<int32_t>(std::clamp<int64_t>(target, 0, length));
  return position_;
}

void net::TXRawStringStream::SetSize(int64_t size) {
  if (size < 0 || size > std::numeric_limits<int32_t>::max()) {
    throw EWriteError("raw string stream: size out of range");
  }
  data_.resize(static_cast<size_t>(size));
  position_ = std::min(position_, static_cast<int32_t>(size));
}

void net::TXRawStringStream::Clear() {
  data_.clear();
  position_ = 0;
}

TXObject* TXNetDataFiler::Initialize() {
  // Parse dereferences Buffer without a check, so it is created here.
  Buffer = std::make_unique<net::TXRawStringStream>();
  return TXObject::Initialize();
}

namespace {

// The decimal integer of an element's content; absent for anything else.
std::optional<int64_t> ElementInteger(std::string_view key, std::string_view block) {
  return ParseInt64(Trim(ExtractTagValue(key, block)));
}

}  // namespace

bool TXNetDataFiler::Parse() {
  // Reset first, so a body without a usable status block, or one whose parsing raises, ends with
  // Status invalid and Data empty.
  Status = kStatusInvalid;
  Format = kFormatText;
  Data.clear();
  try {
    const std::string& body = Buffer->DataString();
    const std::string block = ExtractTagValue(kTagStatus, body);
    const int64_t code = ElementInteger(kTagCode, block).value_or(0);
    // Only codes 1 to 3 are taken; a missing, non-numeric or other code keeps the status invalid.
    if (code >= kStatusSuccess && code <= kStatusRefused) Status = static_cast<uint8_t>(code);
    if (Status == kStatusSuccess) {
      const int64_t format = ElementInteger(kTagFormat, block).value_or(kFormatText);
      const bool known = format >= kFormatText && format <= kFormatText3;
      // Format and payload are read only on success; a format outside 0 to 3 counts as 2, an
      // absent one as 0.
      Format = known ? static_cast<uint8_t>(format) : static_cast<uint8_t>(kFormatText2);
      std::string raw = ExtractTagValueToLast(kTagData, body);
      Data = Format == kFormatDigits ? DecodeDigitText(raw, kPayloadRadix) : std::move(raw);
    }
  } catch (const std::exception&) {
    Status = kStatusInvalid;
    Data.clear();
  }
  bool ok = false;
  switch (Status) {
    case kStatusSuccess:
      ok = true;
      break;
    case kStatusNoData:
      RecordError(kErrServerNoData);
      ok = true;
      break;
    case kStatusRefused:
      RecordError(kErrServerStatus);
      break;
    default:
      RecordError(kErrRead);
      break;
  }
  // Cleared whatever the outcome, so the next response starts in an empty buffer.
  Buffer->Clear();
  return ok;
}

}  // namespace vx
