/*
 * Implements the header and project objects, the owning header list with lookup by LgID or by
 * stream, the order used to sort languages, and the list of language identifiers. Headers and
 * projects clear and copy themselves layer by layer: each runs the inherited step first, then
 * handles its own fields. Sorting puts the default language first and the others by name ignoring
 * case; stable_sort keeps headers whose names compare equal in their earlier order.
 */
#include "lang/lg_objects.h"

#include <algorithm>

#include "core/class_info.h"
#include "core/localized.h"
#include "core/strings.h"
#include "persist/persist_classes.h"

namespace vx {

void TXLgHeader::Clear() {
  Inherited::Clear();
  SetName({});
  LgID = AppID = AppVer = 0;
  Revision.clear();
  Author.clear();
  Contact.clear();
  Comments.clear();
  Data.clear();
  FileName.clear();
  // Only forgotten: the header does not own the stream.
  Stream = nullptr;
}

bool TXLgHeader::AssignFrom(const TPersistent* source) {
  const bool handled = Inherited::AssignFrom(source);
  if (const auto* header = dynamic_cast<const TXLgHeader*>(source)) {
    // FileName and Stream are not among the properties Describe lists, so they are copied here.
    FileName = header->FileName;
    Stream = header->Stream;
  }
  return handled;
}

void TXLgProject::Clear() {
  Inherited::Clear();
  Words.Clear();
  // BItems exists only after Initialize, so a Clear before it leaves the collection alone.
  if (BItems) BItems->Clear();
}

bool TXLgProject::AssignFrom(const TPersistent* source) {
  const bool handled = Inherited::AssignFrom(source);
  if (const auto* project = dynamic_cast<const TXLgProject*>(source)) {
    Words.Assign(project->Words.Bytes());
    BItems->Assign(project->BItems.get());
  }
  return handled;
}

TXLgHeader& TXLgHeaderList::Add(std::unique_ptr<TXLgHeader> header) {
  items_.push_back(std::move(header));
  // The reference stays valid as the list grows, since each header lives in its own allocation.
  return *items_.back();
}

int TXLgHeaderList::IndexOfLgID(uint32_t lgID) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->LgID == lgID) return static_cast<int>(i);
  }
  return -1;
}

int TXLgHeaderList::FirstWithStream() const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->Stream != nullptr) return static_cast<int>(i);
  }
  return -1;
}

bool LanguageBefore(const TXLgHeader& a, const TXLgHeader& b) {
  const bool aDefault = a.LgID == kDefaultLgID;
  const bool bDefault = b.LgID == kDefaultLgID;
  // When exactly one of the two is the default, it sorts first; with two defaults or none the
  // names decide. For example, LgID 9 named "English" sorts before "Deutsch".
  if (aDefault != bDefault) return aDefault;
  return CompareText(a.GetName(), b.GetName()) < 0;
}

void TXLgHeaderList::SortLanguages() {
  if (items_.size() < 2) return;
  std::stable_sort(items_.begin(), items_.end(),
                   [](const auto& a, const auto& b) { return LanguageBefore(*a, *b); });
}

void SortLanguages(std::vector<TXLgHeader*>& headers) {
  if (headers.size() < 2) return;
  std::stable_sort(headers.begin(), headers.end(),
                   [](const TXLgHeader* a, const TXLgHeader* b) { return LanguageBefore(*a, *b); });
}

void TXLocaleIDStringList::SetDefaultLgID(uint32_t lgID) {
  defaultLgID_ = lgID;
  if (OnDefaultChanged) OnDefaultChanged();
}

uint32_t TXLocaleIDStringList::LgIDAt(int index) const {
  const std::optional<uint64_t> id = ParseUInt64((*this)[index]);
  // An unparsable or too large entry, such as "en" or "4294967296", maps to kDefaultLgID, not to
  // this list's DefaultLgID().
  return id && *id <= UINT32_MAX ? static_cast<uint32_t>(*id) : kDefaultLgID;
}

void TXLocaleIDStringList::Assign(const TPersistent* source) {
  Inherited::Assign(source);
  if (const auto* list = dynamic_cast<const TXLocaleIDStringList*>(source)) {
    // Goes through SetDefaultLgID, so OnDefaultChanged also fires on a copy.
    SetDefaultLgID(list->DefaultLgID());
  }
}

void RegisterLanguageClasses() {
  RegisterPersistClasses();
  RegisterClass(TXLgHeader::StaticClass());
  RegisterClass(TXLgProject::StaticClass());
  RegisterClass(TXBI::StaticClass());
  RegisterClass(TXBCollection::StaticClass());
}

}  // namespace vx
