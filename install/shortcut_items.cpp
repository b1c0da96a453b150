// Program groups and shortcuts. A group is a folder below a special folder
// (by default the applications menu's), a shortcut a Desktop Entry written
// where the script names its ".lnk" file. Folders and files are reached
// through the file layer, shortcuts are written by the Desktop Entry writer,
// and the applications menu is told when its folders change.
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "core/error.h"
#include "host/file_layer.h"
#include "host/host_log.h"
#include "host/host_system.h"
#include "host/paths.h"
#include "host/shell_link.h"
#include "host/shell_notify.h"
#include "install/inverse.h"
#include "install/items.h"
#include "install/run_context.h"

namespace vx {

namespace {

// The folder of a special folder identifier with a trailing "/", created
// when missing; empty for an identifier the host does not know, which then
// leaves a relative path that the file layer refuses.
std::string BaseFolder(int32_t folderID) {
  return SpecialFolder(CurrentHostLocations(), folderID);
}

// Which applications menu a special folder holds, if any.
std::optional<TXMenuScope> MenuOf(int32_t folderID) {
  switch (folderID) {
    case kCsidlPrograms:
    case kCsidlStartMenu:
      return TXMenuScope::User;
    case kCsidlCommonPrograms:
    case kCsidlCommonStartMenu:
      return TXMenuScope::System;
    default:
      return std::nullopt;
  }
}

void MenuChanged(int32_t folderID) {
  if (const std::optional<TXMenuScope> scope = MenuOf(folderID))
    NotifyApplicationsMenuChanged(*scope);
}

// Writes the file layer's last failure to the host log: the error code and
// the answer say that an item failed, the log says why.
void LogFileFailure(std::string_view action) {
  HostLog(fmt::format("{} failed: {}", action, LastFileFailure().Text));
}

}  // namespace

bool TXUIGroupItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  const std::string folder = BaseFolder(FolderID) + GroupName;
  if (!FileLayer().CreateFolders(folder)) {
    LogFileFailure("create group");
    RecordErrorIfNone(kErrCreateFolder, 0, ToHostPath(folder).string());
    return false;
  }
  MenuChanged(FolderID);
  if (SaveUndo) {
    auto undo = NewInverse<TXUIDelFolderItem>(*this);
    undo->FolderName = ToHostPath(folder).string();
    inverse = std::move(undo);
  }
  return true;
}

bool TXUIDelGroupItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  const std::string folder = BaseFolder(FolderID) + GroupName;
  IXFileLayer& files = FileLayer();
  if (!files.Exists(folder)) return true;
  if (!files.RemoveFolder(folder)) {
    LogFileFailure("remove group");
    return false;
  }
  MenuChanged(FolderID);
  return true;
}

bool TXUIIconItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  if (IsDesktop && !RunContext().CreateDesktopShortcut) return true;
  const std::string link = BaseFolder(FolderID) + LinkName;
  std::string written;
  try {
    written =
        CreateShellLink(link, Description, FileName, IconIndex, {}, WorkingFolder, Parameters);
  } catch (const std::exception& e) {
    HostLog(e.what());
    RecordErrorIfNone(kErrWriteFile, 0, ToHostPath(link).string());
    return false;
  }
  MenuChanged(FolderID);
  if (SaveUndo) {
    // The inverse names the file actually written, the ".desktop" one.
    auto undo = NewInverse<TXUIDelFileItem>(*this);
    undo->FileName = written;
    inverse = std::move(undo);
  }
  return true;
}

bool TXUIDelIconItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  // A refused path raises here, and the run reports the item as failed.
  const std::string entry = DesktopEntryPath(BaseFolder(FolderID) + LinkName).string();
  IXFileLayer& files = FileLayer();
  if (!files.Exists(entry)) return true;
  if (!files.DeleteFile(entry)) {
    LogFileFailure("delete shortcut");
    return false;
  }
  MenuChanged(FolderID);
  return true;
}

}  // namespace vx
