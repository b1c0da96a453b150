// Scripts and undo logs: the design of the wizard, the item list, and the
// install script (TXInstall) and undo log (TXUndo) built on them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/object_list.h"
#include "install/app_item.h"
#include "install/items.h"
#include "lang/lg_objects.h"
#include "persist/stream_object.h"

namespace vx {

// An image carried by a script.
class TXImageObject : public TXCustomSizeStreamObject {
  VX_CLASS(TXImageObject, TXCustomSizeStreamObject)
};

// The colours and the banner image of the wizard.
class TXUIDesignObject : public TXPersistent {
  VX_CLASS(TXUIDesignObject, TXPersistent)
 public:
  uint32_t TopColor1 = 0;
  uint32_t TopColor2 = 0;
  uint32_t FontColor = 0;
  uint32_t ShadowColor = 0;
  std::unique_ptr<TXImageObject> TopImage;

  void Initialize() override { TopImage = New<TXImageObject>(); }
  // Empties the image; the colours stay.
  void Reset() override { TopImage->Clear(); }

  static void Describe(ClassBuilder<TXUIDesignObject>& c) {
    c.Property("TopColor1", &TXUIDesignObject::TopColor1);
    c.Property("TopColor2", &TXUIDesignObject::TopColor2);
    c.Property("FontColor", &TXUIDesignObject::FontColor);
    c.Property("ShadowColor", &TXUIDesignObject::ShadowColor);
    c.Property("TopImage", &TXUIDesignObject::TopImage);
  }
};

// The items of a script, owned, in script order.
class TXUIObjectList : public TXObjectList<TXUICustomItem> {
  VX_CLASS(TXUIObjectList, TXObjectList<TXUICustomItem>)
 public:
  // Reverses the order in place.
  void Reverse();
};

// The base of scripts and undo logs.
class TXCustomUI : public TXLocalizedPersistent {
  VX_CLASS(TXCustomUI, TXLocalizedPersistent)
 public:
  std::unique_ptr<TXUIDesignObject> Design;
  TXUIAppCollection AppItems;
  bool optAdminRequired = false;  // selects the folder of the undo logs
  bool optSilent = false;         // stored and copied only
  bool optRestart = false;        // copied into each undo log
  // Stored by the script's filers rather than as a property.
  TXUIObjectList Items;

  void Initialize() override { Design = New<TXUIDesignObject>(); }
  void Reset() override;
  // The published properties, then a copy of each item of the source.
  bool AssignFrom(const TPersistent* source) override;

  static void Describe(ClassBuilder<TXCustomUI>& c) {
    c.Property("Design", &TXCustomUI::Design);
    c.Property("AppItems", &TXCustomUI::AppItems);
    c.Property("optAdminRequired", &TXCustomUI::optAdminRequired);
    c.Property("optSilent", &TXCustomUI::optSilent);
    c.Property("optRestart", &TXCustomUI::optRestart);
  }
};

// An undo log: its first application item describes the application it
// belongs to, its items are the inverses in the order they were recorded.
class TXUndo : public TXCustomUI {
  VX_CLASS(TXUndo, TXCustomUI)
 public:
  // The language of the run that wrote the log, stored after the flags.
  static void Describe(ClassBuilder<TXUndo>& c) { c.Property("LgID", &TXUndo::LgID).Default(0); }
};

// The undo logs of a run.
class TXUndoList : public TXObjectList<TXUndo> {
  VX_CLASS(TXUndoList, TXObjectList<TXUndo>)
};

class TXInstall : public TXCustomUI {
  VX_CLASS(TXInstall, TXCustomUI)
 public:
  TXLocaleIDStringList LgIDs;  // the languages the script offers
  std::string Title;
  std::string UpdateTitle;        // the folder page's title for updates and add-ons
  std::string DefaultFolderName;  // empty hides the folder page
  std::string DefaultGroupName;   // empty hides the shortcuts page
  std::string DefaultFolderExt;   // appended to a parent folder the user picks
  std::string UIExt;              // sub-folder of the undo-log folder
  bool optShowApps = false;       // stored and copied only
  bool optAppDemo = false;        // stored and copied only
  bool optAppUpdate = false;
  bool optAppAddOn = false;
  bool optShowCreateDesktopShortcut = true;

  void Reset() override;
  // Copies everything, then distributes the items.
  bool AssignFrom(const TPersistent* source) override;

  // Sorts the items, in script order, into the search, upgrade, text,
  // component and other lists, then gives every text-file item among the
  // others its text.
  void DistributeItems();
  // The text of the first text item named `textName` (case-sensitive) whose
  // language fits `lgID`; empty when none does. An item fits when its LgID is
  // 0 or equals a non-negative `lgID`, or, when `lgID` is 0, equals the
  // current language.
  std::string FindText(int32_t lgID, const std::string& textName) const;

  using ItemRefs = std::vector<TXUICustomItem*>;
  const ItemRefs& SearchItems() const { return searchItems_; }
  const ItemRefs& UpgradeItems() const { return upgradeItems_; }
  const ItemRefs& TextItems() const { return textItems_; }
  const ItemRefs& ComponentItems() const { return componentItems_; }
  const ItemRefs& OtherItems() const { return otherItems_; }

  static void Describe(ClassBuilder<TXInstall>& c);

 private:
  ItemRefs searchItems_;
  ItemRefs upgradeItems_;
  ItemRefs textItems_;
  ItemRefs componentItems_;
  ItemRefs otherItems_;
};

// Registers the classes of install scripts and undo logs by name.
void RegisterInstallClasses();

}  // namespace vx
