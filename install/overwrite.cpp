/*
 * Decides whether an install item may replace a file that already exists, and deletes help files
 * together with their index files. DecideOverwrite reads the existing file's write time and
 * version through FileLayer(). It then chooses by the item's options: a fixed answer, a version
 * and date comparison in IsSourceNewer, or a question built from TXOverwriteFacts and shown by
 * Ask. The rename path may change the caller's `target`. The read-only attribute is cleared only
 * after a yes. DecideOverwriteBySource takes the source's version and date from a file on disk.
 */
#include "install/overwrite.h"

#include <optional>

#include "core/strings.h"
#include "core/words.h"
#include "host/date_time.h"
#include "host/dialogs.h"
#include "host/file_layer.h"
#include "host/paths.h"
#include "install/run_context.h"
#include "lang/lg_language.h"
#include "lang/lg_text_format.h"

namespace vx {

namespace {

std::string DateText(double dateTime) {
  const int32_t lgID = RunContext().CurrentLgID;
  // A negative language ID is passed as 0 rather than being cast to a huge unsigned value.
  return DateTimeText(dateTime, lgID < 0 ? 0 : static_cast<uint32_t>(lgID));
}

// What the user has to know to choose: the file on disk and the new one.
struct TXOverwriteFacts {
  // These are references, so a TXOverwriteFacts must not outlive the target string and version
  // record it was built from; DecideOverwrite keeps all three as locals.
  const std::string& Target;
  const VersionRecord& Existing;
  double ExistingDate;
  std::string_view SourceVersion;
  double SourceTimeStamp;

  // The question text is filled with the target, the existing version and the existing date, then
  // `between`, then the new file's version and date. The rename question uses no separator and the
  // overwrite question uses "\r\n".
  std::string Text(uint32_t question, std::string_view between) const {
    return FormatLgText(LgText(question), {Target, Existing.ToText(), DateText(ExistingDate)}) +
           std::string(between) +
           FormatLgText(LgText(WordNewFileInfo), {SourceVersion, DateText(SourceTimeStamp)});
  }
};

// A name the user may give the new file: one name in the target's folder,
// not a path.
bool IsPlainFileName(std::string_view name) {
  // "." or ".." would name the folder itself or its parent, and a separator would leave the
  // target's folder.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/") == std::string_view::npos;
}

// Asks for a new name until one is free in the target's folder; changes
// `target` to it. False when the user cancels.
bool AskNewName(std::string& target) {
  const std::string folder(ScriptFolder(target));
  const std::string current(ScriptFileName(target));
  // An unusable or taken name reopens the box with the original file name as its initial text;
  // only a cancel or a free name ends the loop.
  for (;;) {
    const std::optional<std::string> name =
        InputBox(LgText(WordRename), LgText(WordNewFileName), current, WordNewFileName);
    if (!name) return false;
    if (IsPlainFileName(*name) && !FileLayer().Exists(folder + *name)) {
      target = folder + *name;
      return true;
    }
  }
}

bool Ask(TXUIFileOptions options, std::string& target, const TXOverwriteFacts& facts) {
  // The rename dialog's Overwrite keeps `target` and answers yes, OK goes on to ask for a name,
  // and any other result answers no.
  if (options == optfRename) {
    const int result =
        MessageDialog(facts.Text(WordRenameQuestion, ""), LgText(WordRenameCaption), kIconQuestion,
                      TXCmdRenameOverwriteCancel, mrOK, WordRenameQuestion);
    if (result == mrOverwrite) return true;
    return result == mrOK && AskNewName(target);
  }
  return MessageDialog(facts.Text(WordOverwriteQuestion, "\r\n"), LgText(WordOverwriteCaption),
                       kIconQuestion, TXCmdYesNo, mrYes, WordOverwriteQuestion) == mrYes;
}

}  // namespace

bool IsSourceNewer(const VersionRecord& existing, double existingDate, const VersionRecord& source,
                   double sourceDate, const VersionRecord& protectedRelease) {
  // When either file has no version, dates decide, and an unknown date (0) on either side allows
  // the copy. For example, equal dates give true.
  if (source.IsZero() || existing.IsZero())
    return sourceDate == 0 || existingDate == 0 || existingDate <= sourceDate;
  if (!protectedRelease.IsZero() && Compare4(existing, protectedRelease) > 0) {
    if (existing.Release == source.Release) return Compare4(source, existing) >= 0;
    return existing.Release < source.Release;
  }
  if (source.Major == existing.Major && source.Minor == existing.Minor) {
    if (source.Release > existing.Release) return source.Build >= existing.Build;
    return source.Build > existing.Build;
  }
  return Compare2(source, existing) >= 0;
}

bool DecideOverwrite(TXUIFileOptions options, std::string& target,
                     std::string_view protectedRelease, std::string_view sourceVersion,
                     double sourceTimeStamp) {
  IXFileLayer& files = FileLayer();
  if (!files.Exists(target)) return true;
  // A missing write time counts as 0, the unknown date that lets IsSourceNewer allow the copy.
  const double existingDate = files.LastWriteTime(target).value_or(0);
  const VersionRecord existing = files.Version(target);
  const TXOverwriteFacts facts{target, existing, existingDate, sourceVersion, sourceTimeStamp};
  // A lambda, so the version texts are parsed only for the options that compare them.
  const auto newer = [&] {
    return IsSourceNewer(existing, existingDate, VersionRecord::FromText(sourceVersion),
                         sourceTimeStamp, VersionRecord::FromText(protectedRelease));
  };
  // Starts as yes, so optfNone and any value the switch does not list allow the copy.
  bool answer = true;
  switch (options) {
    case optfNone:
      break;
    case optfFailIfExists:
      answer = false;
      break;
    case optfConfirmOverwrite:
    case optfRename:
      answer = Ask(options, target, facts);
      break;
    case optfIfNewer:
      answer = newer();
      break;
    case optfConfirmIfOlder:
      // The question is shown only when the source is not newer.
      answer = newer() || Ask(options, target, facts);
      break;
  }
  if (answer && files.IsReadOnly(target)) files.SetReadOnly(target, false);
  return answer;
}

bool DecideOverwriteBySource(TXUIFileOptions options, std::string& target,
                             std::string_view source) {
  IXFileLayer& files = FileLayer();
  const std::string version = files.Version(source).ToText();
  const double date = files.LastWriteTime(source).value_or(0);
  // An empty protected-release text is passed.
  return DecideOverwrite(options, target, {}, version, date);
}

void DeleteHelpIndexFiles(std::string_view path) {
  // The extension is compared with SameText, so ".HLP" and ".hlp" both match.
  if (!SameText(ScriptExtension(path), ".hlp")) return;
  IXFileLayer& files = FileLayer();
  const std::string folder(ScriptFolder(path));
  // The help system names its index files in either case.
  for (const char* extension : {".GID", ".FTS"}) {
    const std::string index = ChangeScriptExtension(ScriptFileName(path), extension);
    // FindFiles is given the index name as the pattern, and each match found in the folder is
    // deleted; DeleteFile's results are not checked here.
    for (const std::string& name : files.FindFiles(folder, index)) files.DeleteFile(folder + name);
  }
}

bool DeleteFileWithHelp(std::string_view path) {
  // The index files go first, even when the help file itself is already gone.
  DeleteHelpIndexFiles(path);
  IXFileLayer& files = FileLayer();
  // A file that is not there counts as deleted.
  if (!files.Exists(path)) return true;
  if (files.IsReadOnly(path)) files.SetReadOnly(path, false);
  return files.DeleteFile(path);
}

}  // namespace vx
