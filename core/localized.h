// Objects that exist in several languages carry a language identifier,
// LgID: a Windows primary language identifier (9 for English), 0 meaning
// every language.
#pragma once

#include <cstdint>
#include <memory>

#include "core/collection.h"
#include "core/persistent.h"

namespace vx {

// The process-wide default language identifier.
inline constexpr uint32_t kDefaultLgID = 9;

class TXLocalizedPersistent : public TXNamedPersistent {
  VX_CLASS(TXLocalizedPersistent, TXNamedPersistent)
 public:
  uint32_t LgID = 0;

  static void Describe(ClassBuilder<TXLocalizedPersistent>& c) {
    c.Property("LgID", &TXLocalizedPersistent::LgID).Default(0);
  }
};

class TXLocalizedCollectionItem : public TXManagedCollectionItem {
  VX_CLASS(TXLocalizedCollectionItem, TXManagedCollectionItem)
 public:
  uint32_t LgID = 0;

  void Clear() override {
    Inherited::Clear();
    LgID = 0;
  }

  static void Describe(ClassBuilder<TXLocalizedCollectionItem>& c) {
    c.Property("LgID", &TXLocalizedCollectionItem::LgID).Default(0);
  }
};

// A collection of localized items that carries its own LgID.
template <class T>
class TXLocalizedCollection : public TXCollection<T> {
  static_assert(std::is_base_of_v<TXLocalizedCollectionItem, T>,
                "localized collections hold localized items");
  VX_CLASS(TXLocalizedCollection, TXCollection<T>)
 public:
  TXLocalizedCollection() : localized_(New<TXLocalizedPersistent>()) {}

  uint32_t LgID() const { return localized_->LgID; }
  void SetLgID(uint32_t lgID) { localized_->LgID = lgID; }
  TXLocalizedPersistent& Localized() const { return *localized_; }

  // The first item with that LgID, or -1.
  int IndexOfLgID(uint32_t lgID) const {
    for (int i = 0; i < this->Count(); ++i) {
      if (this->Items(i).LgID == lgID) return i;
    }
    return -1;
  }

 private:
  std::unique_ptr<TXLocalizedPersistent> localized_;
};

}  // namespace vx
