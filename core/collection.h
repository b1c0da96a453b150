// Owned collections and their items: the platform's TCollection and
// TCollectionItem, and the framework's TXCollectionItem (state byte, hooks,
// stored display name), TXManagedCollectionItem, TXCustomCollection (lookup
// by name) and the typed TXCollection<T>.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/persistent.h"

namespace vx {

class TCollection;

// The platform collection item: belongs to at most one collection, which
// owns it.
class TCollectionItem : public TPersistent {
  VX_CLASS(TCollectionItem, TPersistent)
 public:
  TCollectionItem() = default;

  TCollection* Collection() const { return collection_; }
  // Position in the collection, -1 without one.
  int Index() const;
  // The name shown for the item and stored with it; the platform answers the
  // class name and ignores a new one.
  virtual std::string DisplayName() const { return std::string(ClassName()); }
  virtual void SetDisplayName(const std::string& name) { (void)name; }

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
};

// The platform owned collection: creates, owns and frees items of one class.
class TCollection : public TPersistent {
  VX_CLASS(TCollection, TPersistent)
 public:
  // An item class that does not descend from the declared item class is
  // replaced by the declared one.
  explicit TCollection(const TXClass* itemClass = nullptr) : requested_(itemClass) {}
  ~TCollection() override;

  static const TXClass& DeclaredItemClass() { return TCollectionItem::StaticClass(); }
  // The class of the items Add creates.
  const TXClass& ItemClass() const;

  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem& Item(int index) const;
  // Creates an item of the item class and appends it.
  TCollectionItem& Add();
  TCollectionItem& Insert(int index);
  void Delete(int index);
  void Clear();
  int IndexOf(const TCollectionItem* item) const;

  // From another collection: clears this one and appends a copy of each item.
  void Assign(const TPersistent* source) override;

 private:
  const TXClass* requested_;
  std::vector<std::unique_ptr<TCollectionItem>> items_;
};

class TXCollectionItem : public TCollectionItem, public XPersistentState, public XMonitor {
  VX_CLASS(TXCollectionItem, TCollectionItem)
 public:
  explicit TXCollectionItem(ConstructKey) {}

  std::string DisplayName() const override { return displayName_; }
  void SetDisplayName(const std::string& name) override { displayName_ = name; }

  void Assign(const TPersistent* source) override;

  virtual void Initialize() {}
  // Copies the display name (unless data-only) from a collection item or an
  // IXNameable, then the shared published properties. Always handled.
  virtual bool AssignFrom(const TPersistent* source);
  virtual bool AssignFromInterface(IXInterface* source) {
    (void)source;
    return false;
  }
  virtual void Reset() { Clear(); }
  virtual void Clear() {}
  virtual bool IsEmpty() const { return true; }
  // Whether the item stores its data with it; stream items pass it on.
  virtual void SetStoreData(bool value) { (void)value; }

  void AfterConstruction() override;
  void ConstructionFailed() noexcept override { SetState(kStateDestroying); }

 private:
  std::string displayName_;
};

class TXManagedCollectionItem : public TXCollectionItem, public virtual IXInterface {
  VX_CLASS(TXManagedCollectionItem, TXCollectionItem)
 public:
  explicit TXManagedCollectionItem(ConstructKey key, TXRefMode mode = rmNone)
      : TXCollectionItem(key), refs_(mode) {}

  int32_t AddRef() override { return refs_.Increment(); }
  int32_t Release() override;
  TXRefMode RefMode() const { return refs_.Mode(); }
  int32_t RefCount() const { return refs_.Count(); }

  void AssignInterface(IXInterface* source);
  void AfterConstruction() override;

 private:
  XRefCount refs_;
};

class TXCustomCollection : public TCollection {
  VX_CLASS(TXCustomCollection, TCollection)
 public:
  static const TXClass& DeclaredItemClass() { return TXCollectionItem::StaticClass(); }
  // The first item whose display name equals `name` ignoring case, or -1.
  int IndexOfName(std::string_view name) const;
};

// A collection of items of class T (or its descendants).
template <class T>
class TXCollection : public TXCustomCollection {
  VX_CLASS(TXCollection, TXCustomCollection)
 public:
  TXCollection() = default;

  static const TXClass& DeclaredItemClass() { return T::StaticClass(); }

  T& Items(int index) const { return static_cast<T&>(Item(index)); }
  T& Add() { return static_cast<T&>(TCollection::Add()); }

  // Range-for over the items.
  class Iterator {
   public:
    Iterator(const TXCollection* c, int i) : c_(c), i_(i) {}
    T& operator*() const { return c_->Items(i_); }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }

   private:
    const TXCollection* c_;
    int i_;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, Count()); }
};

}  // namespace vx
