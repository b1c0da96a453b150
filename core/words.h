// Identifiers of the user-interface texts ("words") of the setup program.
//
// Every text the user sees comes from the word table of the active language
// file, looked up by one of these 32-bit identifiers. Identifiers 1 and 2
// describe the language itself; the texts of the user interface have the top
// bit set (top byte 0x81, 0x82, 0x83 or 0x86, second byte 0x00). For them the
// six characters "#13#10" stay as they are, so none of these texts can hold a
// line break: callers that need two lines join two words with CR LF.
//
// The language sources app/lang/en.txt and app/lang/hr.txt list the words in
// the order of this header; kAllWords at the end lists every identifier.
//
// "Takes" below names the printf-style arguments the caller fills in, in order.
#pragma once

#include <array>
#include <cstdint>

namespace vx {

// --- The language itself

// The language's LgID as decimal text ("9" for English, "26" for Croatian).
inline constexpr uint32_t kWordLanguageID = 1;
// The ISO 639 name of the language ("en", "hr"); sent to the setup server.
inline constexpr uint32_t kWordLanguageIso = 2;

// --- Message dialog buttons
// Captions of the buttons of the command-button sets; each button widens to
// fit its caption.

inline constexpr uint32_t WordOK = 0x81004792;     // OK
inline constexpr uint32_t WordClose = 0x8100CAD2;  // Close
// Cancel; also the wizard's Cancel button on the download and option pages.
inline constexpr uint32_t WordCancel = 0x8100BEF5;
inline constexpr uint32_t WordYes = 0x8100AF97;       // Yes
inline constexpr uint32_t WordNo = 0x8100B6D6;        // No
inline constexpr uint32_t WordStop = 0x81002A49;      // stop button of the download stop question
inline constexpr uint32_t WordContinue = 0x81005034;  // continue button of the stop question
inline constexpr uint32_t WordResume = 0x81004F0D;    // resume button of the exit question
// Caption and exit button of the exit question.
inline constexpr uint32_t WordExitSetup = 0x81009C03;
// First button of the rename question; caption of the new-name input box.
inline constexpr uint32_t WordRename = 0x8100B3C2;
inline constexpr uint32_t WordOverwrite = 0x81004795;  // second button of the rename question
// Text of the check box of a message dialog with a check box, shown when the
// caller passes no text of its own.
inline constexpr uint32_t WordDialogCheckDefault = 0x8200B1F5;

// --- Wizard buttons, header and cancel questions

inline constexpr uint32_t WordNext = 0x81002000;  // Next button; the caller appends " >"
inline constexpr uint32_t WordBack = 0x8100257F;  // Back button; the caller puts "< " in front
// Whole captions of the Next and Cancel buttons on the welcome page and of
// the main window before the first page is shown.
inline constexpr uint32_t WordWelcomeNext = 0x81005E3F;
inline constexpr uint32_t WordWelcomeCancel = 0x81008C1F;
// Next button and title of the start page (the summary before installing).
inline constexpr uint32_t WordInstall = 0x81004B54;
// Header of the installing page; the caller appends "...".
inline constexpr uint32_t WordInstalling = 0x8100503A;
// Cancel button of the finish page; it closes the wizard.
inline constexpr uint32_t WordFinish = 0x810048F4;
// Cancel on an option page: asks whether to leave setup (resume / exit setup).
inline constexpr uint32_t WordExitQuestion = 0x86005AAC;
// Cancel while downloading: asks whether to stop (stop / continue).
inline constexpr uint32_t WordStopQuestion = 0x8600E1E1;

// --- Main window
// Entries of the installation-mode box next to the language box.

inline constexpr uint32_t WordModeTypical = 0x8200E98E;   // download and install in one go
inline constexpr uint32_t WordModeAdvanced = 0x8200A8E0;  // choose components, folder, icons

// --- Download page
// Operation captions of the progress bar (the caller appends "...") and the
// message of a failed download.

inline constexpr uint32_t WordStartWork = 0x8100C192;  // server request and downloads
// The server or a file cannot be reached, or there is nothing to fetch.
inline constexpr uint32_t WordDownloadFailed = 0x86006DC8;
inline constexpr uint32_t WordLoadData = 0x8100F64E;  // reading the fetched install data
// The install run, on the download page (typical mode) and the installing
// page (advanced mode).
inline constexpr uint32_t WordInstallProgress = 0x8100A12A;

// --- Option pages: Components

inline constexpr uint32_t WordComponentsTitle = 0x81007B2A;  // page title
// Marker behind the name of an application that cannot be deselected; the
// caller puts it in parentheses.
inline constexpr uint32_t WordRequired = 0x8300C078;

// --- Option pages: Folder
// The label above the folder edit; takes the name of what is installed (%s).

inline constexpr uint32_t WordFolderTitle = 0x8100EDA9;  // page title
inline constexpr uint32_t WordFolderNew = 0x820079CF;    // new installation
// Update or add-on, installed copy found.
inline constexpr uint32_t WordFolderExisting = 0x82008176;
// Update or add-on, no installed copy found.
inline constexpr uint32_t WordFolderNotFound = 0x8200831B;

// --- Option pages: Icons

inline constexpr uint32_t WordIconsTitle = 0x810060B5;       // page title
inline constexpr uint32_t WordIconsInfo = 0x8200ED51;        // first line of the page
inline constexpr uint32_t WordIconsHint = 0x8200606E;        // second line of the page
inline constexpr uint32_t WordStartMenuFolder = 0x8100BC9B;  // group edit label; summary heading
inline constexpr uint32_t WordExistingFolders = 0x810003AB;  // label of the folder list
inline constexpr uint32_t WordDesktopShortcut = 0x820096FF;  // check box; summary line

// --- Option pages: Start (summary)
// The page title is WordInstall.

inline constexpr uint32_t WordStartBack = 0x8200043D;     // first line of the page
inline constexpr uint32_t WordStartInstall = 0x8200AC64;  // second line of the page
// Label above the summary; the caller appends ":".
inline constexpr uint32_t WordCurrentSettings = 0x8100BABA;
// Summary headings; the caller appends ":".
inline constexpr uint32_t WordDestinationFolder = 0x810011F7;
inline constexpr uint32_t WordComponents = 0x8100524A;

// --- Installing and finish pages

inline constexpr uint32_t WordInstallDone = 0x810036AA;  // result text after the install run
// Title beside the product name on the finish page.
inline constexpr uint32_t WordFinishTitle = 0x8100F5CA;

// --- Install run

// Progress text while a running application is asked to close; the caller
// appends a blank and the application's name.
inline constexpr uint32_t WordClosingApplication = 0x8100121E;
// An application that must be closed is still running (OK / Cancel).
// Takes: the application's name, the application's name.
inline constexpr uint32_t WordApplicationRunning = 0x86003E97;
inline constexpr uint32_t WordApplicationRunningCaption = 0x8100A2A9;
// Item errors. WordFolderError takes the folder, WordFileError the file's
// path, WordItemError the failed item's target.
inline constexpr uint32_t WordFolderError = 0x8600DE2A;
inline constexpr uint32_t WordFileError = 0x86003175;
inline constexpr uint32_t WordItemError = 0x86002EE5;
// Caption of the item error and undo-log messages.
inline constexpr uint32_t WordInstallErrorCaption = 0x810012DE;
// Line added below an item error that ends the run.
inline constexpr uint32_t WordInstallAborted = 0x8600BD8B;
// The uninstall information (undo log) could not be written.
inline constexpr uint32_t WordUndoLogError = 0x86008B5A;

// --- Overwrite and rename questions
// Asked before an existing file is replaced. The overwrite question is
// followed by CR LF and WordNewFileInfo; the rename question directly by
// WordNewFileInfo, so it ends with a blank.

// Takes: the existing file's path, its version, its date and time.
inline constexpr uint32_t WordOverwriteQuestion = 0x8600E411;
inline constexpr uint32_t WordRenameQuestion = 0x86007C39;
// Takes: the new file's version, its date and time.
inline constexpr uint32_t WordNewFileInfo = 0x8600D11F;
inline constexpr uint32_t WordOverwriteCaption = 0x8100C174;
inline constexpr uint32_t WordRenameCaption = 0x8100B981;
// Prompt of the input box that asks for the new file name.
inline constexpr uint32_t WordNewFileName = 0x820099CF;

// --- Uninstall registration

// Start of the "Comments" value of the uninstall entry; the caller appends
// ": " and the installation folder.
inline constexpr uint32_t WordInstallFolderLabel = 0x8100699E;

// Every identifier above, in the order of the language sources.
inline constexpr auto kAllWords = std::to_array<uint32_t>({
    kWordLanguageID,
    kWordLanguageIso,
    // Message dialog buttons
    WordOK,
    WordClose,
    WordCancel,
    WordYes,
    WordNo,
    WordStop,
    WordContinue,
    WordResume,
    WordExitSetup,
    WordRename,
    WordOverwrite,
    WordDialogCheckDefault,
    // Wizard buttons, header and cancel questions
    WordNext,
    WordBack,
    WordWelcomeNext,
    WordWelcomeCancel,
    WordInstall,
    WordInstalling,
    WordFinish,
    WordExitQuestion,
    WordStopQuestion,
    // Main window
    WordModeTypical,
    WordModeAdvanced,
    // Download page
    WordStartWork,
    WordDownloadFailed,
    WordLoadData,
    WordInstallProgress,
    // Components
    WordComponentsTitle,
    WordRequired,
    // Folder
    WordFolderTitle,
    WordFolderNew,
    WordFolderExisting,
    WordFolderNotFound,
    // Icons
    WordIconsTitle,
    WordIconsInfo,
    WordIconsHint,
    WordStartMenuFolder,
    WordExistingFolders,
    WordDesktopShortcut,
    // Start
    WordStartBack,
    WordStartInstall,
    WordCurrentSettings,
    WordDestinationFolder,
    WordComponents,
    // Installing and finish pages
    WordInstallDone,
    WordFinishTitle,
    // Install run
    WordClosingApplication,
    WordApplicationRunning,
    WordApplicationRunningCaption,
    WordFolderError,
    WordFileError,
    WordItemError,
    WordInstallErrorCaption,
    WordInstallAborted,
    WordUndoLogError,
    // Overwrite and rename questions
    WordOverwriteQuestion,
    WordRenameQuestion,
    WordNewFileInfo,
    WordOverwriteCaption,
    WordRenameCaption,
    WordNewFileName,
    // Uninstall registration
    WordInstallFolderLabel,
});

}  // namespace vx
