// The response side of the server request: net::TXRawStringStream, the byte
// string the HTTP client writes the response body into, and TXNetDataFiler,
// which unpacks the envelope (status, format, payload) from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/object.h"
#include "core/stream.h"

namespace vx {

namespace net {

// A stream over one byte string. Writing stores the bytes at the position
// and cuts the string off after them; seeking is clamped to 0 .. length.
// It has its own namespace: the persistence library's TXRawStringStream
// (persist/stream_adapters.h) extends its string instead, which containers
// need when they go back to patch a header, and one program links both.
class TXRawStringStream : public TStream {
  VX_CLASS(TXRawStringStream, TStream)
 public:
  TXRawStringStream() = default;
  explicit TXRawStringStream(std::string bytes) : data_(std::move(bytes)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // Sets the length; a position beyond it is pulled back.
  void SetSize(int64_t size) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }

  const std::string& DataString() const { return data_; }
  // Empties the string and rewinds.
  void Clear();

 private:
  std::string data_;
  int32_t position_ = 0;
};

}  // namespace net

// Statuses of the envelope.
enum : uint8_t {
  kStatusInvalid = 0,  // any other value, or none
  kStatusSuccess = 1,
  kStatusNoData = 2,
  kStatusRefused = 3,
};

// The code recorded for an envelope of status 2 (success without data).
inline constexpr int32_t kErrServerNoData = -1;

// Payload formats.
enum : uint8_t {
  kFormatText = 0,
  kFormatDigits = 1,  // digit-coded, radix 25
  kFormatText2 = 2,   // unknown formats are taken as this one
  kFormatText3 = 3,
};

class TXNetDataFiler : public TXObject {
  VX_CLASS(TXNetDataFiler, TXObject)
 public:
  uint8_t Status = kStatusInvalid;
  uint8_t Format = kFormatText;
  std::unique_ptr<net::TXRawStringStream> Buffer;
  std::string Data;

  TXObject* Initialize() override;

  // Unpacks the envelope in Buffer into Status, Format and Data, then
  // clears Buffer. Status 1: true. Status 2: records -1, true, Data empty.
  // Status 3: records 1003, false. Anything else: records 44, false. The
  // error record is written without raising.
  bool Parse();
};

}  // namespace vx
