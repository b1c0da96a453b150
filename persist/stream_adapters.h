// Stream adapters: a wrapper around another stream, a window onto part of
// another stream, and a stream over an 8-bit string.
#pragma once

#include <cstdint>
#include <string>

#include "core/stream.h"

namespace vx {

// Passes everything through to the inner stream, which it may own.
class TXStreamWrapper : public TStream {
  VX_CLASS(TXStreamWrapper, TStream)
 public:
  TXStreamWrapper(TStream* inner, bool owned) : inner_(inner), owned_(owned) {}
  ~TXStreamWrapper() override;

  // An inner result of -1 reports 0 bytes.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override { inner_->SetSize(size); }
  int64_t Size() override { return inner_->Size(); }

  TStream& Inner() const { return *inner_; }

 private:
  TStream* inner_;
  bool owned_;
};

// A window [start, start + size) onto the inner stream. Positions are
// relative to the window's start; reads and writes never leave the window.
class TXCustomSubStream : public TXStreamWrapper {
  VX_CLASS(TXCustomSubStream, TXStreamWrapper)
 public:
  // A negative size is stored as 0; a window reaching past the inner
  // stream's end is cut to end there.
  TXCustomSubStream(TStream* inner, int64_t size, int64_t start, bool owned);

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // From the beginning: relative to the window's start; from the current
  // position: passed through; from the end: relative to the window's end.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // Resizes the window (never past the inner stream's end).
  void SetSize(int64_t size) override;
  int64_t Size() override { return size_; }

  int64_t Start() const { return start_; }

 private:
  // Moves the inner stream into the window; answers the bytes left in it.
  int64_t Room();
  int64_t Clamp(int64_t size);

  int64_t start_;
  int64_t size_;
};

class TXSubStream : public TXCustomSubStream {
  VX_CLASS(TXSubStream, TXCustomSubStream)
};

// A stream over an 8-bit string with a 32-bit position.
class TXRawStringStream : public TStream {
  VX_CLASS(TXRawStringStream, TStream)
 public:
  TXRawStringStream() = default;
  explicit TXRawStringStream(std::string data) : data_(std::move(data)) {}

  int64_t Read(void* buffer, int64_t count) override;
  // Extends the string as needed.
  int64_t Write(const void* buffer, int64_t count) override;
  // Clamped to 0 .. length; from the end: length minus the offset.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // Sets the length; pulls the position back when it lies beyond.
  void SetSize(int64_t size) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }

  const std::string& DataString() const { return data_; }

 private:
  std::string data_;
  int32_t position_ = 0;
};

}  // namespace vx
