/*
 * Resets, copies and sorts the items of scripts and undo logs, and registers their classes. A
 * TXInstall keeps five lists of pointers into its owned Items, so each step here that replaces or
 * empties Items ends with DistributeItems.
 */
#include "install/script.h"

#include <utility>

#include "core/class_info.h"
#include "install/run_context.h"

namespace vx {

void TXUIObjectList::Reverse() {
  // Extracting from the end fills members last-first, so adding them back reverses the list: A,B,C
  // becomes C,B,A.
  std::vector<std::unique_ptr<TObject>> members;
  while (Count() > 0) members.push_back(Extract(Count() - 1));
  for (std::unique_ptr<TObject>& member : members) TXCustomObjectList::Add(std::move(member));
}

void TXCustomUI::Reset() {
  Inherited::Reset();
  optAdminRequired = false;
  optSilent = false;
  optRestart = false;
  Design->Reset();
  AppItems.Clear();
  Items.Clear();
}

bool TXCustomUI::AssignFrom(const TPersistent* source) {
  // Items is not a published property, so the inherited copy leaves it alone and the clones below
  // supply it.
  const bool handled = Inherited::AssignFrom(source);
  // Without the self check, clearing Items would leave nothing to clone; clearing first makes the
  // copies replace the current items.
  if (const auto* ui = dynamic_cast<const TXCustomUI*>(source); ui && ui != this) {
    Items.Clear();
    for (int i = 0; i < ui->Items.Count(); ++i) Items.Add(ui->Items.Items(i).Clone());
  }
  return handled;
}

void TXInstall::Reset() {
  // The base Reset empties Items, so the five lists point at freed items until DistributeItems
  // clears them.
  Inherited::Reset();
  LgIDs.Clear();
  for (std::string* text :
       {&Title, &UpdateTitle, &DefaultFolderName, &DefaultGroupName, &DefaultFolderExt, &UIExt}) {
    text->clear();
  }
  optShowApps = false;
  optAppDemo = false;
  optAppUpdate = false;
  optAppAddOn = false;
  optShowCreateDesktopShortcut = true;
  DistributeItems();
}

bool TXInstall::AssignFrom(const TPersistent* source) {
  const bool handled = Inherited::AssignFrom(source);
  // AssignFrom swapped in cloned items, so the pointer lists are rebuilt.
  DistributeItems();
  return handled;
}

void TXInstall::DistributeItems() {
  for (ItemRefs* list :
       {&searchItems_, &upgradeItems_, &textItems_, &componentItems_, &otherItems_}) {
    list->clear();
  }
  for (int i = 0; i < Items.Count(); ++i) {
    TXUICustomItem& item = Items.Items(i);
    switch (item.Section) {
      case isSearch:
        searchItems_.push_back(&item);
        break;
      case isUpgrade:
        upgradeItems_.push_back(&item);
        break;
      case isText:
        textItems_.push_back(&item);
        break;
      case isComponent:
        componentItems_.push_back(&item);
        break;
      default:
        otherItems_.push_back(&item);
    }
  }
  // Runs after the loop because FindText searches textItems_, complete only then.
  for (TXUICustomItem* item : otherItems_) {
    if (auto* textFile = dynamic_cast<TXUITextFileItem*>(item)) {
      textFile->Text = FindText(static_cast<int32_t>(textFile->LgID), textFile->TextName);
    }
  }
}

std::string TXInstall::FindText(int32_t lgID, const std::string& textName) const {
  const int32_t current = RunContext().CurrentLgID;
  // Examples: with lgID 0 and current 1033, items with LgID 0 or 1033 fit, 1031 does not; with
  // lgID 1031, only 0 and 1031 fit; with a negative lgID, only LgID 0 fits.
  auto fits = [&](uint32_t itemLgID) {
    return (lgID >= 0 && itemLgID == static_cast<uint32_t>(lgID)) || itemLgID == 0 ||
           (lgID == 0 && current >= 0 && itemLgID == static_cast<uint32_t>(current));
  };
  // The first fit in script order wins, so an LgID 0 item placed before a language-specific one
  // shadows it.
  for (const TXUICustomItem* item : textItems_) {
    const auto* text = dynamic_cast<const TXUITextItem*>(item);
    if (text && text->TextName == textName && fits(text->LgID)) return text->Text;
  }
  return {};
}

void TXInstall::Describe(ClassBuilder<TXInstall>& c) {
  c.Property("LgIDs", &TXInstall::LgIDs);
  c.Property("Title", &TXInstall::Title);
  c.Property("UpdateTitle", &TXInstall::UpdateTitle);
  c.Property("DefaultFolderName", &TXInstall::DefaultFolderName);
  c.Property("DefaultGroupName", &TXInstall::DefaultGroupName);
  c.Property("DefaultFolderExt", &TXInstall::DefaultFolderExt);
  c.Property("UIExt", &TXInstall::UIExt);
  c.Property("optShowApps", &TXInstall::optShowApps);
  c.Property("optAppDemo", &TXInstall::optAppDemo);
  c.Property("optAppUpdate", &TXInstall::optAppUpdate);
  c.Property("optAppAddOn", &TXInstall::optAppAddOn);
  c.Property("optShowCreateDesktopShortcut", &TXInstall::optShowCreateDesktopShortcut);
}

void RegisterInstallClasses() {
  RegisterItemClasses();
  for (const TXClass* cls : {
           &TXStringCollectionItem::StaticClass(),
           &TXStringCollection::StaticClass(),
           &TXUIAppItem::StaticClass(),
           &TXUIAppCollection::StaticClass(),
           &TXImageObject::StaticClass(),
           &TXUIDesignObject::StaticClass(),
           &TXUIObjectList::StaticClass(),
           &TXCustomUI::StaticClass(),
           &TXUndo::StaticClass(),
           &TXUndoList::StaticClass(),
           &TXInstall::StaticClass(),
       }) {
    RegisterClass(*cls);
  }
}

}  // namespace vx
