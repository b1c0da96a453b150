// Objects that exist in several languages carry a language identifier,
// LgID: a Windows primary language identifier (9 for English), 0 meaning
// every language.
//
// The localized bases carry LgID and copy it, but do not publish it: where
// the stored property goes is each class's own (first in an install item,
// after the flags in an undo log, between Name and Idx in a data index entry,
// nowhere in a script or a stream object), so each class that stores it
// lists it in its own table at that place.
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

  // The name and the shared published properties, then LgID from a
  // localized source.
  bool AssignFrom(const TPersistent* source) override {
    Inherited::AssignFrom(source);
    if (const auto* other = dynamic_cast<const TXLocalizedPersistent*>(source)) LgID = other->LgID;
    return true;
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
  bool AssignFrom(const TPersistent* source) override {
    Inherited::AssignFrom(source);
    if (const auto* other = dynamic_cast<const TXLocalizedCollectionItem*>(source)) {
      LgID = other->LgID;
    }
    return true;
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

  // The items, and the collection's own LgID from another localized
  // collection of the same class.
  void Assign(const TPersistent* source) override {
    TXCollection<T>::Assign(source);
    if (const auto* other = dynamic_cast<const TXLocalizedCollection*>(source)) {
      SetLgID(other->LgID());
    }
  }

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
