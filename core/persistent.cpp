/*
 * Implements assignment for persistent objects. The platform path asks the source to copy itself
 * and raises EConvertError when it cannot. The framework path first copies the published
 * properties the two classes share, taken from their common ancestor's property table. Counted
 * persistent objects add the same release and free rules as the managed object. Named objects also
 * take a name from the source unless a data-only assign is in progress.
 */
#include "core/persistent.h"

#include "core/collection.h"
#include "core/error.h"
#include "core/string_list.h"

namespace vx {

void TPersistent::Assign(const TPersistent* source) {
  // A null source raises here, because AssignError always throws.
  if (source == nullptr) AssignError(nullptr);
  source->AssignTo(*this);
}

// The base AssignTo copies nothing, so the copy fails with a message naming both classes.
void TPersistent::AssignTo(TPersistent& dest) const { dest.AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
  const std::string from = source != nullptr ? std::string(source->ClassName()) : "nil";
  throw EConvertError("Cannot assign a " + from + " to a " + std::string(ClassName()));
}

namespace {

void CopyProperty(const TXPropInfo& p, const TObject& source, TObject& dest) {
  switch (p.Kind()) {
    case TXTypeKind::Integer:
    case TXTypeKind::Enumeration:
    case TXTypeKind::Set:
    case TXTypeKind::Int64:
      if (!p.IsReadOnly()) p.SetOrdinal(dest, p.GetOrdinal(source));
      break;
    case TXTypeKind::Float:
      if (!p.IsReadOnly()) p.SetFloat(dest, p.GetFloat(source));
      break;
    case TXTypeKind::String:
      if (!p.IsReadOnly()) p.SetString(dest, p.GetString(source));
      break;
    // Object-valued properties are assigned into the destination's own object rather than copied
    // by pointer; the same object on both sides is left alone to avoid self-assignment.
    case TXTypeKind::Object:
    case TXTypeKind::StringList: {
      auto* from = dynamic_cast<TPersistent*>(p.GetObject(source));
      auto* to = dynamic_cast<TPersistent*>(p.GetObject(dest));
      if (from != nullptr && to != nullptr && from != to) to->Assign(from);
      break;
    }
    case TXTypeKind::Stream:
    case TXTypeKind::Interface:
      break;
  }
}

}  // namespace

bool CopyPublishedProperties(const TObject& source, TObject& dest) {
  const TXClass* common = TXClass::CommonAncestor(source.ClassType(), dest.ClassType());
  // Answers false when the classes share no ancestor with published properties, which lets callers
  // fall back to AssignTo.
  if (common == nullptr || common->Properties().empty()) return false;
  for (const TXPropInfo* p : common->Properties()) {
    if (p->IsCopied()) CopyProperty(*p, source, dest);
  }
  return true;
}

void TXPersistent::Assign(const TPersistent* source) {
  AssignScope scope(*this);
  // A null source counts as handled, because AssignFrom answers true: nothing is copied and
  // nothing raises.
  if (!AssignFrom(source) && source != nullptr) source->AssignTo(*this);
}

bool TXPersistent::AssignFrom(const TPersistent* source) {
  return source == nullptr || CopyPublishedProperties(*source, *this);
}

void TXPersistent::AfterConstruction() {
  Initialize();
  Reset();
  SetState(kStateConstructed);
}

int32_t TXManagedPersistent::Release() {
  const int32_t n = refs_.Decrement();
  if (n == 0) delete this;
  return n;
}

void TXManagedPersistent::Free() {
  if (!refs_.MayDestroy()) {
    SetState(kStateDestroying);
    RaiseDestructionError();
  }
  delete this;
}

void TXManagedPersistent::AssignInterface(IXInterface* source) {
  AssignScope scope(*this);
  if (AssignFromInterface(source)) return;
  if (auto* obj = dynamic_cast<const TPersistent*>(source)) Assign(obj);
}

void TXManagedPersistent::AfterConstruction() {
  TXPersistent::AfterConstruction();
  refs_.EndConstruction();
}

bool NameOfSource(const TPersistent* source, std::string& name) {
  if (auto* item = dynamic_cast<const TCollectionItem*>(source)) {
    name = item->DisplayName();
    return true;
  }
  if (auto* nameable = dynamic_cast<const IXNameable*>(source)) {
    name = nameable->GetName();
    return true;
  }
  return false;
}

bool TXNamedPersistent::AssignFrom(const TPersistent* source) {
  std::string name;
  // The name comes from a collection item's display name or from an IXNameable source; a data-only
  // assign keeps the current name.
  if (!IsDataOnly() && NameOfSource(source, name)) name_ = std::move(name);
  TXManagedPersistent::AssignFrom(source);
  return true;
}

void TXNamedPersistent::AssignData(const TPersistent* source) {
  // Marking data-only before Assign makes the IsDataOnly check in AssignFrom skip the name.
  MarkDataOnly();
  Assign(source);
}

void TXNamedPersistent::AssignDataFromInterface(IXInterface* source) {
  MarkDataOnly();
  AssignInterface(source);
}

}  // namespace vx
