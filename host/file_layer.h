// The file operations of the install items, behind one interface, so that a
// test can put a wrapper between the items and the disk (a full disk, a
// read-only folder, a file in use) without changing the code under test.
//
// Every path is a script path: "\" or "/" as separator, absolute, no drive,
// no ".." (HostPathFromScript). A refused path fails the call with EINVAL
// and never reaches the disk. A call that fails answers false (or nothing)
// and leaves its reason, for the calling thread, in LastFileFailure().
//
// Files are replaced, never rewritten in place: new content goes to a hidden
// temporary file beside the target, which is flushed and renamed over the
// target, so a failed write leaves the old file as it was and no temporary
// file behind. Through a symbolic link the file it points to is replaced and
// the link stays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_version.h"

namespace vx {

// Why the last failed call of this thread failed.
struct TXFileFailure {
  int Code = 0;      // an errno value (EINVAL for a refused path)
  std::string Text;  // the path and the reason, "…/app/x.dll: No space left on device"
};

class IXFileLayer {
 public:
  virtual ~IXFileLayer() = default;

  // Creates the folder and every missing folder above it; true when it is a
  // folder afterwards (also when it was one already).
  virtual bool CreateFolders(std::string_view folder) = 0;
  // Removes the folder when it is empty.
  virtual bool RemoveFolder(std::string_view folder) = 0;
  // The names of the folder's sub-folders, sorted; symbolic links to folders
  // are not followed, so a walk down the tree cannot loop. Empty when the
  // folder cannot be read.
  virtual std::vector<std::string> SubFolders(std::string_view folder) = 0;
  // The names of the folder's files (not folders) that match any of the
  // masks (MatchesFileMask), sorted, each once.
  virtual std::vector<std::string> FindFiles(std::string_view folder, std::string_view masks) = 0;

  // Creates or replaces the file with `bytes`. A file that is replaced keeps
  // its mode; a new one gets 0755 when the bytes start like a program (an
  // ELF header or "#!"), else 0644. The folder must exist.
  virtual bool WriteFile(std::string_view path, std::string_view bytes) = 0;
  // Creates or replaces `target` with a copy of the regular file `source`,
  // keeping the source's mode and its access and modification times.
  virtual bool CopyFile(std::string_view source, std::string_view target) = 0;
  // Renames a file or folder. Without `replace` an existing target fails the
  // call (EEXIST); with it an existing file is replaced in one step.
  virtual bool MoveFile(std::string_view source, std::string_view target, bool replace) = 0;
  // Deletes a file (not a folder); a symbolic link itself is deleted.
  virtual bool DeleteFile(std::string_view path) = 0;

  // Whether there is an entry of that name (a dangling link counts).
  virtual bool Exists(std::string_view path) = 0;
  virtual bool IsFolder(std::string_view path) = 0;
  // The read-only attribute: no write permission for anyone. Setting it
  // clears every write bit; clearing it gives the owner write permission.
  virtual bool IsReadOnly(std::string_view path) = 0;
  virtual bool SetReadOnly(std::string_view path, bool readOnly) = 0;
  // The modification time as a local date-time value (host/date_time.h).
  virtual std::optional<double> LastWriteTime(std::string_view path) = 0;
  // Sets the modification time from a local date-time value at the
  // precision of a DOS file time (2 seconds, rounded down).
  virtual bool SetLastWriteTime(std::string_view path, double localDateTime) = 0;
  // The file's version (FileVersion); 0.0.0.0 when it has none.
  virtual VersionRecord Version(std::string_view path) = 0;

  // Writes and copies return once the file is complete under its name, which
  // no crash of the process can undo; they are on the disk, safe from a
  // power loss, once Flush has flushed every file system written to since
  // the last Flush. A run of many files flushes once at its end instead of
  // once per file.
  virtual bool Flush() = 0;
};

// The layer the items use: the host's own unless SetFileLayer installed
// another.
IXFileLayer& FileLayer();
// Installs `layer` (nullptr: the host's own again), which must outlive its
// installation; answers the previous one.
IXFileLayer* SetFileLayer(IXFileLayer* layer);
// The host's own layer, whatever is installed: what a wrapper wraps.
IXFileLayer& HostFileLayer();

// The reason of this thread's last failed call.
const TXFileFailure& LastFileFailure();
// Records a failure for this thread; what layers call when they fail.
void SetFileFailure(int code, std::string text);
// Writes this thread's last failure to the host log as "ACTION failed:
// reason": an item's answer and error code say that it failed, the log says
// why. Answers false, so that a step can end with `|| LogFileFailure(...)`.
bool LogFileFailure(std::string_view action);

// Whether `bytes` are a program this host can start: an ELF image or a
// script naming its interpreter ("#!"). WriteFile gives a new file of such
// bytes mode 0755, since install data carries no permission bits.
bool IsProgramContent(std::string_view bytes);

// Whether a file name matches a Windows mask: "*" any run of characters,
// "?" exactly one, everything else itself without regard to case (Unicode
// simple case folding). A mask ending in ".*" also matches the name without
// any extension, so "*.*" matches every name.
bool MatchesFileMask(std::string_view name, std::string_view mask);
// The masks of a list split at ";" and line breaks; empty pieces are kept
// so that lists can be paired line by line, except after a final separator.
std::vector<std::string> SplitFileMasks(std::string_view masks);

}  // namespace vx
