// Execute of the file and folder items. Every file is reached through
// FileLayer(); whether an existing file may be replaced is decided in
// install/overwrite.h. A failure the item reports without an error code is
// still written to the host log with its reason.
#include <cerrno>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "core/error.h"
#include "host/file_layer.h"
#include "host/host_log.h"
#include "host/paths.h"
#include "install/inverse.h"
#include "install/items.h"
#include "install/overwrite.h"

namespace vx {

namespace {

std::unique_ptr<TXUIDelFileItem> DeleteFileInverse(const TXUICustomItem& item,
                                                   const std::string& path) {
  auto inverse = NewInverse<TXUIDelFileItem>(item);
  inverse->FileName = path;
  return inverse;
}

// Writes `bytes` to `target` once the options allow it; `target` may be
// renamed by the user. The old file is not deleted first: the layer writes
// beside it and renames, so a failed write keeps it.
bool WriteItemFile(TXUIFileOptions options, std::string& target, std::string_view protectedRelease,
                   std::string_view version, double timeStamp, std::string_view bytes) {
  if (!DecideOverwrite(options, target, protectedRelease, version, timeStamp)) return false;
  IXFileLayer& files = FileLayer();
  // A help file's index files describe the old file.
  DeleteHelpIndexFiles(target);
  files.CreateFolders(ScriptFolder(target));
  bool written = false;
  try {
    written = files.WriteFile(target, bytes) || LogFileFailure("write");
  } catch (const std::exception& e) {
    HostLog(fmt::format("write failed: {}: {}", target, e.what()));
  }
  if (!written) RecordError(kErrWriteFile, 0, target);
  return written;
}

bool CopyOneFile(TXUIFileOptions options, std::string& target, std::string_view source) {
  if (!DecideOverwriteBySource(options, target, source)) return false;
  IXFileLayer& files = FileLayer();
  files.CreateFolders(ScriptFolder(target));
  return files.CopyFile(source, target) || LogFileFailure("copy");
}

// An existing target is replaced by the move in one step rather than
// deleted before it, so a move that fails keeps it.
bool RenameOneFile(TXUIFileOptions options, std::string& target, std::string_view source) {
  if (!DecideOverwriteBySource(options, target, source)) return false;
  IXFileLayer& files = FileLayer();
  const bool replace = files.Exists(target);
  if (replace) DeleteHelpIndexFiles(target);
  return files.MoveFile(source, target, replace) || LogFileFailure("rename");
}

// The sub-folders of `folder` (which ends with a separator) when asked,
// each as a folder path ending with "\".
std::vector<std::string> SubFolderPaths(const std::string& folder, bool subFolders) {
  std::vector<std::string> paths;
  if (!subFolders) return paths;
  for (const std::string& name : FileLayer().SubFolders(folder))
    paths.push_back(folder + name + '\\');
  return paths;
}

// Copies the matching files of `source` into `target`, sub-folders first
// when asked; every visited folder is created below `target`, even when
// nothing is copied into it. The sub-folders are listed before `target` is
// created, so a target inside the source is not copied into itself.
bool CopySet(TXUIFileOptions options, const std::string& source, const std::string& target,
             const std::vector<std::string>& filters, bool subFolders) {
  IXFileLayer& files = FileLayer();
  const std::vector<std::string> subs =
      subFolders ? files.SubFolders(source) : std::vector<std::string>();
  files.CreateFolders(target);
  bool ok = true;
  for (const std::string& name : subs) {
    if (!CopySet(options, source + name + '\\', target + name + '\\', filters, subFolders))
      ok = false;
  }
  for (const std::string& filter : filters) {
    const std::vector<std::string> names = files.FindFiles(source, filter);
    if (names.empty()) continue;
    if (!files.IsFolder(target)) files.CreateFolders(target);
    for (const std::string& name : names) {
      std::string to = target + name;
      if (!CopyOneFile(options, to, source + name)) ok = false;
    }
  }
  return ok;
}

bool DeleteSet(const std::string& folder, const std::vector<std::string>& filters,
               bool subFolders) {
  bool ok = true;
  for (const std::string& sub : SubFolderPaths(folder, subFolders)) {
    if (!DeleteSet(sub, filters, subFolders)) ok = false;
  }
  for (const std::string& filter : filters) {
    for (const std::string& name : FileLayer().FindFiles(folder, filter)) {
      if (!DeleteFileWithHelp(folder + name)) ok = LogFileFailure("delete");
    }
  }
  return ok;
}

// Gives every file matching the k-th source filter the extension of the k-th
// target filter (from its last "."; none when it has no "."). Raises when a
// file matches a source filter that has no partner.
bool RenameSet(TXUIFileOptions options, const std::string& folder,
               const std::vector<std::string>& sourceFilters,
               const std::vector<std::string>& targetFilters, bool subFolders) {
  bool ok = true;
  for (const std::string& sub : SubFolderPaths(folder, subFolders)) {
    if (!RenameSet(options, sub, sourceFilters, targetFilters, subFolders)) ok = false;
  }
  for (size_t k = 0; k < sourceFilters.size(); ++k) {
    const std::vector<std::string> names = FileLayer().FindFiles(folder, sourceFilters[k]);
    if (names.empty()) continue;
    if (k >= targetFilters.size()) {
      throw std::out_of_range(
          fmt::format("{}: the rename filter \"{}\" (line {}) has no target filter", folder,
                      sourceFilters[k], k + 1));
    }
    const std::string& line = targetFilters[k];
    const size_t dot = line.rfind('.');
    const std::string_view extension =
        dot == std::string::npos ? std::string_view() : std::string_view(line).substr(dot);
    for (const std::string& name : names) {
      std::string target = folder + ChangeScriptExtension(name, extension);
      if (!RenameOneFile(options, target, folder + name)) ok = false;
    }
  }
  return ok;
}

}  // namespace

bool TXUIFolderItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  if (!FileLayer().CreateFolders(FolderName)) {
    LogFileFailure("create folder");
    RecordErrorIfNone(kErrCreateFolder, 0, FolderName);
    return false;
  }
  if (SaveUndo) {
    auto undo = NewInverse<TXUIDelFolderItem>(*this);
    undo->FolderName = FolderName;
    inverse = std::move(undo);
  }
  return true;
}

// A folder that is gone is what the item wants: another uninstaller that
// shares it may have removed it first.
bool TXUIDelFolderItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  return FileLayer().RemoveFolder(FolderName) || LastFileFailure().Code == ENOENT ||
         LogFileFailure("remove folder");
}

bool TXUIFileItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  std::string target = FileName;
  const std::span<const uint8_t> bytes = Data->DataStream.Bytes();
  if (!WriteItemFile(Options, target, ProtectedRelease, Data->Version, Data->TimeStamp,
                     {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
    return false;
  if (Data->TimeStamp != 0 && !FileLayer().SetLastWriteTime(target, Data->TimeStamp))
    LogFileFailure("set time");
  if (SaveUndo) inverse = DeleteFileInverse(*this, target);
  return true;
}

bool TXUITextFileItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  std::string target = FileName;
  if (!WriteItemFile(Options, target, {}, {}, 0, Text)) return false;
  if (SaveUndo) inverse = DeleteFileInverse(*this, target);
  return true;
}

bool TXUICopyFileItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  if (!CopyOneFile(Options, FileName, SourceName)) return false;
  if (SaveUndo) inverse = DeleteFileInverse(*this, FileName);
  return true;
}

bool TXUIDelFileItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  return DeleteFileWithHelp(FileName) || LogFileFailure("delete");
}

bool TXUIRenameFileItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  return RenameOneFile(Options, FileName, SourceName);
}

bool TXUICopyFilesItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  if (!CopySet(Options, WithScriptDelim(SourceFolder), WithScriptDelim(FolderName),
               SplitFileMasks(Filter), IncludeSubFolders))
    return false;
  if (SaveUndo) {
    auto undo = NewInverse<TXUIDelFilesItem>(*this);
    undo->IncludeSubFolders = IncludeSubFolders;
    undo->Filter = Filter;
    undo->FolderName = FolderName;
    inverse = std::move(undo);
  }
  return true;
}

bool TXUIDelFilesItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  return DeleteSet(WithScriptDelim(FolderName), SplitFileMasks(Filter), IncludeSubFolders);
}

bool TXUIRenameFilesItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  const std::string folder = WithScriptDelim(FolderName);
  return RenameSet(Options, folder, SplitFileMasks(SourceFilter), SplitFileMasks(Filter),
                   IncludeSubFolders);
}

}  // namespace vx
