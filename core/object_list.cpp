/*
 * Implements the bounds-checked owning object list and the component ownership tree. Each
 * component keeps raw pointers to the components it owns and a back pointer to its owner.
 * Insertion, removal and destruction keep both links in step.
 */
#include "core/object_list.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/strings.h"

namespace vx {

namespace {
[[noreturn]] void OutOfBounds(int index) {
  throw std::out_of_range("list index " + std::to_string(index) + " out of bounds");
}
}  // namespace

TObject& TXCustomObjectList::Item(int index) const {
  if (index < 0 || index >= Count()) OutOfBounds(index);
  return *items_[static_cast<size_t>(index)];
}

TObject& TXCustomObjectList::Add(std::unique_ptr<TObject> member) {
  return Insert(Count(), std::move(member));
}

// The index may equal Count, which appends. The reference is taken before the move empties
// `member`.
TObject& TXCustomObjectList::Insert(int index, std::unique_ptr<TObject> member) {
  if (index < 0 || index > Count()) OutOfBounds(index);
  if (!member) throw std::invalid_argument("object lists hold no null members");
  TObject& ref = *member;
  items_.insert(items_.begin() + index, std::move(member));
  return ref;
}

void TXCustomObjectList::Delete(int index) { Extract(index); }

// The member is moved out before the erase, so the vector does not free it.
std::unique_ptr<TObject> TXCustomObjectList::Extract(int index) {
  if (index < 0 || index >= Count()) OutOfBounds(index);
  std::unique_ptr<TObject> member = std::move(items_[static_cast<size_t>(index)]);
  items_.erase(items_.begin() + index);
  return member;
}

int TXCustomObjectList::IndexOf(const TObject* member) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == member) return static_cast<int>(i);
  }
  return -1;
}

TComponent::~TComponent() {
  // Free the owned components, newest first; each one unlinks itself.
  while (!components_.empty()) delete components_.back();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  for (TComponent* c : components_) {
    if (SameText(c->name_, name)) return c;
  }
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  // A component has at most one owner, so it is first unlinked from its previous one.
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  component->owner_ = this;
  components_.push_back(component);
}

void TComponent::RemoveComponent(TComponent* component) {
  components_.erase(std::remove(components_.begin(), components_.end(), component),
                    components_.end());
  component->owner_ = nullptr;
}

void TXComponent::Assign(const TPersistent* source) {
  // When AssignFrom answers false (a null source, or classes sharing no published properties),
  // this falls back to the platform Assign, which hands the copy to the source's AssignTo.
  if (!AssignFrom(source)) TComponent::Assign(source);
}

bool TXComponent::AssignFrom(const TPersistent* source) {
  return source != nullptr && CopyPublishedProperties(*source, *this);
}

}  // namespace vx
