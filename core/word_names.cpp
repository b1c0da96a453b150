/*
 * Maps word identifiers to and from their constant names through one constexpr table of name and
 * identifier pairs. Both directions search that table linearly. The table holds the user-interface
 * words but not kWordLanguageID or kWordLanguageIso, so those two identifiers have no name here. A
 * word added to core/words.h is known to neither lookup until its pair is added to the table.
 */
#include "core/word_names.h"

#include <array>
#include <utility>

#include "core/words.h"

namespace vx {

namespace {

using Named = std::pair<std::string_view, uint32_t>;

// Every word of core/words.h but the two that describe the language itself.
constexpr auto kNames = std::to_array<Named>({
    {"WordOK", WordOK},
    {"WordClose", WordClose},
    {"WordCancel", WordCancel},
    {"WordYes", WordYes},
    {"WordNo", WordNo},
    {"WordStop", WordStop},
    {"WordContinue", WordContinue},
    {"WordResume", WordResume},
    {"WordExitSetup", WordExitSetup},
    {"WordRename", WordRename},
    {"WordOverwrite", WordOverwrite},
    {"WordDialogCheckDefault", WordDialogCheckDefault},
    {"WordNext", WordNext},
    {"WordBack", WordBack},
    {"WordWelcomeNext", WordWelcomeNext},
    {"WordWelcomeCancel", WordWelcomeCancel},
    {"WordInstall", WordInstall},
    {"WordInstalling", WordInstalling},
    {"WordFinish", WordFinish},
    {"WordExitQuestion", WordExitQuestion},
    {"WordStopQuestion", WordStopQuestion},
    {"WordModeTypical", WordModeTypical},
    {"WordModeAdvanced", WordModeAdvanced},
    {"WordStartWork", WordStartWork},
    {"WordDownloadFailed", WordDownloadFailed},
    {"WordLoadData", WordLoadData},
    {"WordInstallProgress", WordInstallProgress},
    {"WordComponentsTitle", WordComponentsTitle},
    {"WordRequired", WordRequired},
    {"WordFolderTitle", WordFolderTitle},
    {"WordFolderNew", WordFolderNew},
    {"WordFolderExisting", WordFolderExisting},
    {"WordFolderNotFound", WordFolderNotFound},
    {"WordIconsTitle", WordIconsTitle},
    {"WordIconsInfo", WordIconsInfo},
    {"WordIconsHint", WordIconsHint},
    {"WordStartMenuFolder", WordStartMenuFolder},
    {"WordExistingFolders", WordExistingFolders},
    {"WordDesktopShortcut", WordDesktopShortcut},
    {"WordStartBack", WordStartBack},
    {"WordStartInstall", WordStartInstall},
    {"WordCurrentSettings", WordCurrentSettings},
    {"WordDestinationFolder", WordDestinationFolder},
    {"WordComponents", WordComponents},
    {"WordInstallDone", WordInstallDone},
    {"WordFinishTitle", WordFinishTitle},
    {"WordClosingApplication", WordClosingApplication},
    {"WordApplicationRunning", WordApplicationRunning},
    {"WordApplicationRunningCaption", WordApplicationRunningCaption},
    {"WordFolderError", WordFolderError},
    {"WordFileError", WordFileError},
    {"WordItemError", WordItemError},
    {"WordInstallErrorCaption", WordInstallErrorCaption},
    {"WordInstallAborted", WordInstallAborted},
    {"WordUndoLogError", WordUndoLogError},
    {"WordOverwriteQuestion", WordOverwriteQuestion},
    {"WordRenameQuestion", WordRenameQuestion},
    {"WordNewFileInfo", WordNewFileInfo},
    {"WordOverwriteCaption", WordOverwriteCaption},
    {"WordRenameCaption", WordRenameCaption},
    {"WordNewFileName", WordNewFileName},
    {"WordInstallFolderLabel", WordInstallFolderLabel},
});

}  // namespace

std::optional<uint32_t> WordByName(std::string_view name) {
  // The comparison is exact and case-sensitive, unlike the SameText used for other names, so
  // "WordOK" is found but "wordok" is not; the first matching entry wins.
  for (const auto& [n, id] : kNames) {
    if (n == name) return id;
  }
  return std::nullopt;
}

std::string_view WordName(uint32_t id) {
  for (const auto& [n, word] : kNames) {
    // Linear scan by identifier; the first pair carrying id supplies the name.
    if (word == id) return n;
  }
  // Returned for unknown identifiers and for 1 and 2, the language words. Any other answer views a
  // literal in the constexpr table, valid for the whole program.
  return {};
}

}  // namespace vx
