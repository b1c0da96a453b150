#include "persist/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace vx {

void TMemoryStream::Reserve(size_t size) {
  if (size <= capacity_) return;
  const size_t capacity = std::max(size, capacity_ + capacity_ / 2);
  std::unique_ptr<uint8_t[]> grown(new uint8_t[capacity]);
  if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
  data_ = std::move(grown);
  capacity_ = capacity;
}

void TMemoryStream::Resize(size_t size) {
  Reserve(size);
  if (size > size_) std::memset(data_.get() + size_, 0, size - size_);
  size_ = size;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t n = std::min(count, Size() - position_);
  if (n <= 0) return 0;
  std::memcpy(buffer, data_.get() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const auto pos = static_cast<size_t>(position_);
  const size_t end = pos + static_cast<size_t>(count);
  if (pos > size_) Resize(pos);  // the gap reads as zeros
  Reserve(end);
  std::memcpy(data_.get() + pos, buffer, static_cast<size_t>(count));
  size_ = std::max(size_, end);
  position_ = static_cast<int64_t>(end);
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = position_;
  if (origin == TSeekOrigin::soEnd) base = Size();
  const int64_t target = base + offset;
  if (target < 0) throw EStreamError("Seek before the start of a memory stream");
  position_ = target;
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Negative memory stream size");
  Resize(static_cast<size_t>(size));
  position_ = std::min(position_, size);
}

uint8_t* TMemoryStream::WriteSpace(size_t count) {
  const auto pos = static_cast<size_t>(position_);
  if (pos > size_) Resize(pos);  // the gap reads as zeros
  Reserve(pos + count);
  return data_.get() + pos;
}

void TMemoryStream::CommitWrite(size_t count) {
  const size_t end = static_cast<size_t>(position_) + count;
  if (end > capacity_) throw EStreamError("Committed more than the space asked for");
  size_ = std::max(size_, end);
  position_ = static_cast<int64_t>(end);
}

void TMemoryStream::Clear() {
  data_.reset();
  size_ = capacity_ = 0;
  position_ = 0;
}

void TMemoryStream::Assign(std::span<const uint8_t> bytes) {
  size_ = 0;
  Reserve(bytes.size());
  if (!bytes.empty()) std::memmove(data_.get(), bytes.data(), bytes.size());
  size_ = bytes.size();
  position_ = 0;
}

void TMemoryStream::Assign(std::string_view text) {
  Assign(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const int64_t size = source.Size();
  size_ = 0;
  Reserve(static_cast<size_t>(size));
  source.ReadBuffer(data_.get(), size);
  size_ = static_cast<size_t>(size);
  position_ = 0;
  source.SetPosition(0);
}

}  // namespace vx
