/*
 * Manages the memory stream's single buffer, with separate size, capacity and position. Small
 * buffers come from new[]; buffers of 4 MiB or more are anonymous mappings rounded up to huge
 * pages and grown with mremap. The deleter records which kind a buffer is, so each buffer is freed
 * the way it was obtained. Writes and in-place writes first zero-fill any gap between the end and
 * the position, then grow capacity through Reserve before copying.
 */
#include "persist/memory_stream.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace vx {

namespace {

// From this size on a buffer is mapped pages of its own, in whole huge
// pages.
constexpr size_t kMappedFrom = size_t{4} << 20;
constexpr size_t kHugePage = size_t{2} << 20;

// Maps `length` bytes, or grows the mapping at `old` (of `oldLength`
// bytes) to it, moving it if need be without copying; asks for huge pages.
uint8_t* MapBuffer(uint8_t* old, size_t oldLength, size_t length) {
  // mremap keeps the content when growing, so the caller copies nothing.
  void* p = old != nullptr ? ::mremap(old, oldLength, length, MREMAP_MAYMOVE)
                           : ::mmap(nullptr, length, PROT_READ | PROT_WRITE,
                                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  // Only a hint: without transparent huge pages the buffer still works.
  ::madvise(p, length, MADV_HUGEPAGE);
  return static_cast<uint8_t*>(p);
}

}  // namespace

void TMemoryBufferRelease::operator()(uint8_t* p) const {
  if (mapped != 0) {
    ::munmap(p, mapped);
  } else {
    delete[] p;
  }
}

void TMemoryStream::Reserve(size_t size) {
  if (size <= capacity_) return;
  // Capacity grows by at least half each time, so repeated small writes reallocate rarely.
  // Example: capacity 1000 asked for 1001 becomes 1500.
  size_t capacity = std::max(size, capacity_ + capacity_ / 2);
  if (capacity < kMappedFrom) {
    TMemoryBuffer grown(new uint8_t[capacity]);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
  } else {
    // Rounded up to whole 2 MiB pages, so 5 MiB becomes 6 MiB. This rounded value becomes
    // capacity_ and the mapped length kept by the deleter.
    capacity = (capacity + kHugePage - 1) / kHugePage * kHugePage;
    const size_t mapped = data_.get_deleter().mapped;
    if (mapped != 0) {
      uint8_t* grown = MapBuffer(data_.get(), mapped, capacity);
      // The old mapping is now part of the new one: let go of it unfreed.
      data_.release();
      data_ = TMemoryBuffer(grown, TMemoryBufferRelease{capacity});
    } else {
      // A heap buffer crossing the threshold is copied once into its first mapping; only size_
      // bytes are copied, since the rest is uninitialised.
      TMemoryBuffer grown(MapBuffer(nullptr, 0, capacity), TMemoryBufferRelease{capacity});
      if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
      data_ = std::move(grown);
    }
  }
  capacity_ = capacity;
}

void TMemoryStream::Resize(size_t size) {
  Reserve(size);
  // Only newly exposed bytes are zeroed; shrinking keeps the buffer and its capacity.
  if (size > size_) std::memset(data_.get() + size_, 0, size - size_);
  size_ = size;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // A position at or past the end reads 0 bytes instead of failing.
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
  // A position beyond the new end is pulled back to it.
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
  // size_ is zeroed before Reserve so that growing copies none of the old content.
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
  // size_ is zeroed before Reserve so that growing copies none of the old content. The source is
  // rewound afterwards so it can be read again.
  size_ = 0;
  Reserve(static_cast<size_t>(size));
  source.ReadBuffer(data_.get(), size);
  size_ = static_cast<size_t>(size);
  position_ = 0;
  source.SetPosition(0);
}

}  // namespace vx
