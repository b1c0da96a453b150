/*
 * Three streams built on TStream. TXStreamWrapper forwards every call to an inner stream it may
 * delete. TXCustomSubStream narrows that to a window by clamping counts and shifting positions by
 * start_. TXRawStringStream keeps its bytes in a std::string with a 32-bit position and grows it
 * on write.
 */
#include "persist/stream_adapters.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vx {

TXStreamWrapper::~TXStreamWrapper() {
  if (owned_) delete inner_;
}

int64_t TXStreamWrapper::Read(void* buffer, int64_t count) {
  // A negative inner result becomes 0, so callers never see -1.
  return std::max<int64_t>(inner_->Read(buffer, count), 0);
}

int64_t TXStreamWrapper::Write(const void* buffer, int64_t count) {
  return std::max<int64_t>(inner_->Write(buffer, count), 0);
}

int64_t TXStreamWrapper::Seek(int64_t offset, TSeekOrigin origin) {
  return inner_->Seek(offset, origin);
}

TXCustomSubStream::TXCustomSubStream(TStream* inner, int64_t size, int64_t start, bool owned)
    : TXStreamWrapper(inner, owned), start_(std::max<int64_t>(start, 0)), size_(0) {
  size_ = Clamp(size);
}

int64_t TXCustomSubStream::Clamp(int64_t size) {
  // The room left in the inner stream past start_. For example, inner size 100, start 40 and a
  // requested size of 80 give 60; a start past the end gives 0.
  const int64_t room = std::max<int64_t>(Inner().Size() - start_, 0);
  return std::clamp<int64_t>(size, 0, room);
}

int64_t TXCustomSubStream::Room() {
  int64_t pos = Inner().Position();
  // A position before the window is first moved to its start. For example, with start 10, size 20
  // and inner position 25, 5 bytes remain.
  if (pos < start_) pos = Inner().Seek(start_, TSeekOrigin::soBeginning);
  return std::max<int64_t>(start_ + size_ - pos, 0);
}

int64_t TXCustomSubStream::Read(void* buffer, int64_t count) {
  const int64_t n = std::min(count, Room());
  return n > 0 ? TXStreamWrapper::Read(buffer, n) : 0;
}

int64_t TXCustomSubStream::Write(const void* buffer, int64_t count) {
  const int64_t n = std::min(count, Room());
  return n > 0 ? TXStreamWrapper::Write(buffer, n) : 0;
}

int64_t TXCustomSubStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning:
      // Seek does not clamp to the window; Room limits the next read or write instead.
      return Inner().Seek(start_ + offset, TSeekOrigin::soBeginning) - start_;
    case TSeekOrigin::soCurrent:
      return Inner().Seek(offset, TSeekOrigin::soCurrent) - start_;
    case TSeekOrigin::soEnd:
      // The target is the window end plus the offset. For example, start 10, size 20 and offset -5
      // land at inner position 25, reported as 15.
      return Inner().Seek(start_ + size_ + offset, TSeekOrigin::soBeginning) - start_;
  }
  return Inner().Position() - start_;
}

void TXCustomSubStream::SetSize(int64_t size) {
  size_ = Clamp(size);
}

int64_t TXRawStringStream::Read(void* buffer, int64_t count) {
  // This is the number of bytes from the position to the end; none are read once the position is
  // at or past the end.
  const int64_t n = std::min<int64_t>(count, Size() - position_);
  if (n <= 0) return 0;
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += static_cast<int32_t>(n);
  return n;
}

int64_t TXRawStringStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = position_ + count;
  // A write may not carry the string past what the 32-bit position can address.
  if (end > std::numeric_limits<int32_t>::max()) throw EWriteError("String stream too large");
  if (end > Size()) data_.resize(static_cast<size_t>(end));
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = static_cast<int32_t>(end);
  return count;
}

int64_t TXRawStringStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = offset;
  if (origin == TSeekOrigin::soCurrent) target = position_ + offset;
  // From the end the offset is subtracted, so a positive offset moves back: length 10 with offset
  // 3 gives 7.
  if (origin == TSeekOrigin::soEnd) target = Size() - offset;
  position_ = static_cast<int32_t>(std::clamp<int64_t>(target, 0, Size()));
  return position_;
}

void TXRawStringStream::SetSize(int64_t size) {
  if (size < 0 || size > std::numeric_limits<int32_t>::max()) {
    throw EWriteError("String stream size out of range");
  }
  data_.resize(static_cast<size_t>(size));
  // Shrinking pulls the position back to the new end; growing leaves it where it was.
  position_ = std::min<int32_t>(position_, static_cast<int32_t>(size));
}

}  // namespace vx
