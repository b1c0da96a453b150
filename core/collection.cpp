/*
 * Implements owned collections: a TCollection keeps its items in a vector of unique pointers and
 * creates each through the item class's Create. It sets each item's back-pointer so the item can
 * report its index. Framework items run Initialize, SetStoreData and Reset after construction.
 * Managed items delete themselves when their reference count reaches zero.
 */
#include "core/collection.h"

#include <stdexcept>
#include <string>

#include "core/strings.h"

namespace vx {

int TCollectionItem::Index() const {
  // Searches the owner linearly, so each call costs the collection's size.
  return collection_ != nullptr ? collection_->IndexOf(this) : -1;
}

TCollection::~TCollection() { Clear(); }

const TXClass& TCollection::ItemClass() const {
  // The declared item class must exist. A requested class is used only if it descends from it; an
  // unrelated one falls back to the declared class.
  const TXClass& declared = *ClassType().ItemClass();
  if (requested_ != nullptr && requested_->InheritsFrom(declared)) return *requested_;
  return declared;
}

TCollectionItem& TCollection::Item(int index) const {
  if (index < 0 || index >= Count()) {
    throw std::out_of_range("collection index " + std::to_string(index) + " out of bounds");
  }
  return *items_[static_cast<size_t>(index)];
}

TCollectionItem& TCollection::Add() { return Insert(Count()); }

TCollectionItem& TCollection::Insert(int index) {
  // An index equal to Count is allowed and appends.
  if (index < 0 || index > Count()) {
    throw std::out_of_range("collection index " + std::to_string(index) + " out of bounds");
  }
  const TXClass& cls = ItemClass();
  std::unique_ptr<TObject> obj = cls.Create();
  auto* item = dynamic_cast<TCollectionItem*>(obj.get());
  // An abstract class yields null from Create and also lands here.
  if (item == nullptr) {
    throw std::logic_error("cannot create collection items of class " + std::string(cls.Name()));
  }
  // Ownership passes to items_ only after the type check, so a rejected object is freed by obj.
  obj.release();
  item->collection_ = this;
  items_.emplace(items_.begin() + index, item);
  return *item;
}

void TCollection::Delete(int index) {
  // Item throws out_of_range before erase runs; erasing destroys the item.
  Item(index);  // range check
  items_.erase(items_.begin() + index);
}

void TCollection::Clear() { items_.clear(); }

int TCollection::IndexOf(const TCollectionItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == item) return static_cast<int>(i);
  }
  return -1;
}

void TCollection::Assign(const TPersistent* source) {
  auto* other = dynamic_cast<const TCollection*>(source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // Without this guard, Clear would empty the source before anything was copied.
  if (other == this) return;
  Clear();
  for (int i = 0; i < other->Count(); ++i) Add().Assign(&other->Item(i));
}

void TXCollectionItem::Assign(const TPersistent* source) {
  AssignScope scope(*this);
  // AssignFrom gets the first chance; the source's AssignTo runs only when an override reports the
  // source unhandled.
  if (!AssignFrom(source) && source != nullptr) source->AssignTo(*this);
}

bool TXCollectionItem::AssignFrom(const TPersistent* source) {
  std::string name;
  if (!IsDataOnly() && NameOfSource(source, name)) displayName_ = std::move(name);
  if (source != nullptr) CopyPublishedProperties(*source, *this);
  return true;
}

void TXCollectionItem::AfterConstruction() {
  Initialize();
  SetStoreData(true);
  // Reset runs after SetStoreData, so it sees the item storing its data.
  Reset();
  SetState(kStateConstructed);
}

int32_t TXManagedCollectionItem::Release() {
  const int32_t n = refs_.Decrement();
  // n is a local copy, so it can still be returned after the delete.
  if (n == 0) delete this;
  return n;
}

void TXManagedCollectionItem::AssignInterface(IXInterface* source) {
  AssignScope scope(*this);
  if (AssignFromInterface(source)) return;
  if (auto* obj = dynamic_cast<const TPersistent*>(source)) Assign(obj);
}

void TXManagedCollectionItem::AfterConstruction() {
  TXCollectionItem::AfterConstruction();
  refs_.EndConstruction();
}

int TXCustomCollection::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameText(Item(i).DisplayName(), name)) return i;
  }
  return -1;
}

}  // namespace vx
