/*
 * Implements the item base class's stored properties, its do-nothing Execute and its cloning, the
 * text copy of the text-file item, and the registration of every item class by name. Describe
 * publishes the fields a script stores for an item. Clone asks the item's own class to create the
 * new object before Assign copies the fields.
 */
#include "install/items.h"

#include "core/class_info.h"
#include "core/error.h"

namespace vx {

void TXUICustomItem::Describe(ClassBuilder<TXUICustomItem>& c) {
  // Only LgID has a declared default. Its value of 0 is what ItemSkipReason reads as applying in
  // any language.
  c.Property("LgID", &TXUICustomItem::LgID).Default(0);
  c.Property("LogIdx", &TXUICustomItem::LogIdx);
  c.Property("ErrorOptions", &TXUICustomItem::ErrorOptions);
  c.Property("Section", &TXUICustomItem::Section);
  c.Property("Component", &TXUICustomItem::Component);
  c.Property("IsUndo", &TXUICustomItem::IsUndo);
  c.Property("SaveUndo", &TXUICustomItem::SaveUndo);
  c.Property("Condition", &TXUICustomItem::Condition);
  c.Property("UpgFromVer", &TXUICustomItem::UpgFromVer);
  c.Property("UpgToVer", &TXUICustomItem::UpgToVer);
}

bool TXUICustomItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  // The base clears the thread's error record and any inverse passed in, so the run sees success
  // with nothing to record.
  ClearError();
  inverse.reset();
  return true;
}

std::unique_ptr<TXUICustomItem> TXUICustomItem::Clone() const {
  // ClassType() is the item's dynamic class, so a clone of a TXUIFileItem is again a TXUIFileItem.
  // The cast holds because every item class derives from TXUICustomItem.
  std::unique_ptr<TObject> obj = ClassType().Create();
  std::unique_ptr<TXUICustomItem> copy(static_cast<TXUICustomItem*>(obj.release()));
  copy->Assign(this);
  return copy;
}

bool TXUITextFileItem::AssignFrom(const TPersistent* source) {
  // Text is not published in Describe, so it is copied here by hand. A source of another class
  // leaves Text unchanged but still goes through the inherited assignment.
  if (const auto* item = dynamic_cast<const TXUITextFileItem*>(source)) Text = item->Text;
  return Inherited::AssignFrom(source);
}

void RegisterItemClasses() {
  for (const TXClass* cls : {
           &TXUICustomItem::StaticClass(),
           &TXUITextItem::StaticClass(),
           &TXUIComponentItem::StaticClass(),
           &TXUIFolderItem::StaticClass(),
           &TXUIDelFolderItem::StaticClass(),
           &TXUICustomFileItem::StaticClass(),
           &TXUIFileItem::StaticClass(),
           &TXUITextFileItem::StaticClass(),
           &TXUICopyFileItem::StaticClass(),
           &TXUIDelFileItem::StaticClass(),
           &TXUIRenameFileItem::StaticClass(),
           &TXUIExecuteItem::StaticClass(),
           &TXUICustomFilesItem::StaticClass(),
           &TXUICopyFilesItem::StaticClass(),
           &TXUIDelFilesItem::StaticClass(),
           &TXUIRenameFilesItem::StaticClass(),
           &TXUICustomGroupItem::StaticClass(),
           &TXUIGroupItem::StaticClass(),
           &TXUIDelGroupItem::StaticClass(),
           &TXUIIconItem::StaticClass(),
           &TXUIDelIconItem::StaticClass(),
           &TXUICustomXIniItem::StaticClass(),
           &TXUIXIniItem::StaticClass(),
           &TXUIDelXIniItem::StaticClass(),
           &TXUICustomRegItem::StaticClass(),
           &TXUIRegKeyItem::StaticClass(),
           &TXUIDelRegKeyItem::StaticClass(),
           &TXUICustomRegValItem::StaticClass(),
           &TXUIRegValItem::StaticClass(),
           &TXUIDelRegValItem::StaticClass(),
           &TXUISysParametersItem::StaticClass(),
           &TXUISysProfilesItem::StaticClass(),
           &TXUIMessageItem::StaticClass(),
           &TXUICustomSearchVersionItem::StaticClass(),
           &TXUIFolderSearchVersionItem::StaticClass(),
           &TXUIRegSearchVersionItem::StaticClass(),
       }) {
    // Each class is registered once. In the list, every base class comes before the classes
    // derived from it.
    RegisterClass(*cls);
  }
}

}  // namespace vx
