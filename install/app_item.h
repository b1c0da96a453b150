// The applications a script installs: one collection item per application,
// with the named, localized strings of its Uninstall entry.
#pragma once

#include <cstdint>
#include <string>

#include "core/localized.h"
#include "core/string_list.h"

namespace vx {

// One named, localized string; the name is the item's display name. Stored as
// LgID, Name, Value.
class TXStringCollectionItem : public TXLocalizedCollectionItem {
  VX_CLASS(TXStringCollectionItem, TXLocalizedCollectionItem)
 public:
  std::string Value;

  void Clear() override {
    Inherited::Clear();
    Value.clear();
  }

  static void Describe(ClassBuilder<TXStringCollectionItem>& c) {
    c.Property("LgID", &TXStringCollectionItem::LgID).Default(0);
    c.Property("Name", &TXStringCollectionItem::DisplayName,
               &TXStringCollectionItem::SetDisplayName)
        .NotCopied();
    c.Property("Value", &TXStringCollectionItem::Value);
  }
};

// The collection stores its own LgID too: the localized name lookup falls
// back to it when no item of the requested language has the name.
class TXStringCollection : public TXLocalizedCollection<TXStringCollectionItem> {
  VX_CLASS(TXStringCollection, TXLocalizedCollection<TXStringCollectionItem>)
 public:
  static void Describe(ClassBuilder<TXStringCollection>& c) {
    c.Property("LgID", &TXStringCollection::LgID, &TXStringCollection::SetLgID).Default(0);
  }
};

class TXUIAppItem : public TXLocalizedCollectionItem {
  VX_CLASS(TXUIAppItem, TXLocalizedCollectionItem)
 public:
  bool optSaveLog = false;              // keep an undo log and an Uninstall entry
  bool optCleanFolders = false;         // stored and copied only
  bool optRequired = false;             // cannot be deselected
  bool optShowComponentsTitle = false;  // stored and copied only
  uint8_t AppIdx = 0;                   // index in the selected components
  uint8_t LogIdx = 0;                   // index of the application's undo log
  std::string Title;
  std::string LogTitle;  // stored and copied only
  std::string Icon;
  std::string Version;
  std::string Mutex;  // one mutex name per line
  std::string MutexTitle;
  std::string WndTitle;  // one window title per line
  std::string Folder;
  std::string LaunchOperation;
  std::string Launch;
  std::string LaunchParams;
  std::string UIExe;
  std::string UILog;
  TStringList CleanFolders;
  TXStringCollection UIInfo;
  TXStringCollection TitleExtension;

  void Reset() override;
  // Replaces the path-like fields, and the whole text of CleanFolders, by
  // their macro-expanded forms.
  void Prepare();

  static void Describe(ClassBuilder<TXUIAppItem>& c);
};

class TXUIAppCollection : public TXCollection<TXUIAppItem> {
  VX_CLASS(TXUIAppCollection, TXCollection<TXUIAppItem>)
};

}  // namespace vx
