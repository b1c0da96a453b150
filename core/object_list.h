// Owning lists: TXCustomObjectList / TXObjectList<T> (members of any class,
// created with AddNew and freed with the list), the platform TComponent with
// its owner, TXComponent and TXComponentList<T>.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/persistent.h"

namespace vx {

class TXCustomObjectList : public TObject {
  VX_CLASS(TXCustomObjectList, TObject)
 public:
  TXCustomObjectList() = default;

  static const TXClass& DeclaredItemClass() { return TObject::StaticClass(); }

  int Count() const { return static_cast<int>(items_.size()); }
  TObject& Item(int index) const;
  TObject& Add(std::unique_ptr<TObject> member);
  TObject& Insert(int index, std::unique_ptr<TObject> member);
  void Delete(int index);
  // Removes a member without freeing it.
  std::unique_ptr<TObject> Extract(int index);
  void Clear() { items_.clear(); }
  int IndexOf(const TObject* member) const;

 private:
  std::vector<std::unique_ptr<TObject>> items_;
};

// An owning list of T (or descendants of T).
template <class T>
class TXObjectList : public TXCustomObjectList {
  VX_CLASS(TXObjectList, TXCustomObjectList)
 public:
  TXObjectList() = default;

  static const TXClass& DeclaredItemClass() { return T::StaticClass(); }

  T& Items(int index) const { return static_cast<T&>(Item(index)); }
  template <class U>
    requires std::is_base_of_v<T, U>
  U& Add(std::unique_ptr<U> member) {
    return static_cast<U&>(TXCustomObjectList::Add(std::move(member)));
  }
  // Creates a T through the construction path and appends it.
  T& AddNew() { return Add(New<T>()); }
};

// The platform component: a name and an owner that frees it.
class TComponent : public TPersistent {
  VX_CLASS(TComponent, TPersistent)
 public:
  TComponent() = default;
  ~TComponent() override;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  TComponent* Owner() const { return owner_; }

  // Takes ownership of `component`; it is freed with this one unless it is
  // freed first.
  template <class T>
    requires std::is_base_of_v<TComponent, T>
  T& Adopt(std::unique_ptr<T> component) {
    T& ref = *component;
    InsertComponent(component.release());
    return ref;
  }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent& Components(int index) const { return *components_.at(static_cast<size_t>(index)); }
  // The owned component of that name (ignoring case), or null.
  TComponent* FindComponent(std::string_view name) const;

 private:
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  std::string name_;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
};

class TXComponent : public TComponent {
  VX_CLASS(TXComponent, TComponent)
 public:
  // AssignFrom first; the platform's copy-to when it does not handle the source.
  void Assign(const TPersistent* source) override;
  // The default copies the published properties the two classes share.
  virtual bool AssignFrom(const TPersistent* source);
};

// An owning list of components of class T.
template <class T>
class TXComponentList : public TXObjectList<T> {
  static_assert(std::is_base_of_v<TComponent, T>, "component lists hold components");
  VX_CLASS(TXComponentList, TXObjectList<T>)
 public:
  TXComponentList() = default;
};

}  // namespace vx
