// Whether an install item may replace a file that is already there: the
// item's file options decide, some by comparing versions and dates, some by
// asking the user (overwrite, or keep both under a new name). Also deleting
// a file together with the index files a help file leaves beside it.
//
// Every file is reached through FileLayer(); the questions go through the
// dialog entry points (host/dialogs.h) with texts of the current language.
#pragma once

#include <string>
#include <string_view>

#include "host/file_version.h"
#include "install/enums.h"

namespace vx {

// May a source replace the existing file? Versions decide when both files
// carry one, else their dates (local date-time values, 0 when unknown).
// Beyond a protected release (not zero) of the existing file only the
// Release part and the whole order count; otherwise, within one Major.Minor,
// the Release and Build parts must both move forward (Build alone when the
// Release does not rise), and across Major.Minor the higher one wins.
bool IsSourceNewer(const VersionRecord& existing, double existingDate, const VersionRecord& source,
                   double sourceDate, const VersionRecord& protectedRelease);

// May `target` be written? Answers true when it does not exist; otherwise
// by `options`: optfNone yes, optfFailIfExists no, optfIfNewer by
// IsSourceNewer, optfConfirmIfOlder by IsSourceNewer and, when the file on
// disk is newer, by asking; optfConfirmOverwrite asks Yes or No;
// optfRename asks Rename, Overwrite or Cancel, and Rename asks for a new
// name in the target's folder until the name is free or the user cancels,
// and changes `target` to it. When the answer is yes, a read-only target is
// made writable.
bool DecideOverwrite(TXUIFileOptions options, std::string& target,
                     std::string_view protectedRelease, std::string_view sourceVersion,
                     double sourceTimeStamp);
// DecideOverwrite for a copy of the file `source`: its version and
// modification time, no protected release.
bool DecideOverwriteBySource(TXUIFileOptions options, std::string& target, std::string_view source);

// Deletes the file, making it writable first; true when it is not there.
// A help file (".HLP") takes its ".GID" and ".FTS" index files with it.
bool DeleteFileWithHelp(std::string_view path);
// Only the index files of a help file; nothing for other files.
void DeleteHelpIndexFiles(std::string_view path);

}  // namespace vx
