/*
 * Resets, prepares and describes one application item of an install script. Reset restores the
 * defaults on top of the inherited reset. Prepare expands the path macros in place. Describe
 * registers each field under its member name.
 */
#include "install/app_item.h"

#include "install/path_fields.h"

namespace vx {

void TXUIAppItem::Reset() {
  Inherited::Reset();
  // LaunchOperation is the only field that this reset gives a non-empty default.
  LaunchOperation = "open";
  CleanFolders.Clear();
  UIInfo.Clear();
  TitleExtension.Clear();
}

void TXUIAppItem::Prepare() {
  ExpandPathFields({&Mutex, &Folder, &Launch, &LaunchParams, &UIExe, &UILog});
  // CleanFolders is expanded as one text, so macros on every line are replaced in a single pass.
  CleanFolders.SetText(ExpandPathMacros(CleanFolders.Text()));
}

// No field here gets a Default, unlike the LgID of the string items.
void TXUIAppItem::Describe(ClassBuilder<TXUIAppItem>& c) {
  c.Property("optSaveLog", &TXUIAppItem::optSaveLog);
  c.Property("optCleanFolders", &TXUIAppItem::optCleanFolders);
  c.Property("optRequired", &TXUIAppItem::optRequired);
  c.Property("optShowComponentsTitle", &TXUIAppItem::optShowComponentsTitle);
  c.Property("AppIdx", &TXUIAppItem::AppIdx);
  c.Property("LogIdx", &TXUIAppItem::LogIdx);
  c.Property("Title", &TXUIAppItem::Title);
  c.Property("LogTitle", &TXUIAppItem::LogTitle);
  c.Property("Icon", &TXUIAppItem::Icon);
  c.Property("Version", &TXUIAppItem::Version);
  c.Property("Mutex", &TXUIAppItem::Mutex);
  c.Property("MutexTitle", &TXUIAppItem::MutexTitle);
  c.Property("WndTitle", &TXUIAppItem::WndTitle);
  c.Property("Folder", &TXUIAppItem::Folder);
  c.Property("LaunchOperation", &TXUIAppItem::LaunchOperation);
  c.Property("Launch", &TXUIAppItem::Launch);
  c.Property("LaunchParams", &TXUIAppItem::LaunchParams);
  c.Property("UIExe", &TXUIAppItem::UIExe);
  c.Property("UILog", &TXUIAppItem::UILog);
  c.Property("CleanFolders", &TXUIAppItem::CleanFolders);
  c.Property("UIInfo", &TXUIAppItem::UIInfo);
  c.Property("TitleExtension", &TXUIAppItem::TitleExtension);
}

}  // namespace vx
