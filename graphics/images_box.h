// A named collection of encoded pictures (PNG bytes) that the program
// carries: the wizard's artwork. The bytes are not copied; whoever fills
// the box keeps them alive (they are usually built into the program).
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace vx {

struct TXImageEntry {
  std::string_view Name;
  std::span<const unsigned char> Bytes;
};

class TXImagesBox {
 public:
  // Adds or replaces the picture `name`.
  void Add(std::string_view name, std::span<const unsigned char> bytes) {
    for (TXImageEntry& entry : entries_) {
      if (entry.Name == name) {
        entry.Bytes = bytes;
        return;
      }
    }
    entries_.push_back({name, bytes});
  }
  // The picture `name`, or null.
  const TXImageEntry* Find(std::string_view name) const {
    for (const TXImageEntry& entry : entries_) {
      if (entry.Name == name) return &entry;
    }
    return nullptr;
  }
  const std::vector<TXImageEntry>& Entries() const { return entries_; }

 private:
  std::vector<TXImageEntry> entries_;
};

}  // namespace vx
