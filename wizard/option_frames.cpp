/*
 * Option pages of the wizard: components, destination folder, program group with the desktop
 * shortcut, and the summary. The components, folder and icons pages fill their views once per
 * setup cycle through LoadOnce and keep the user's edits in their own fields. When left, those
 * pages write them into RunContext, and the components page also writes the engine's ChosenItems.
 * The start page rebuilds its summary from those shared values each time it is shown. The folder
 * page uses treeAttached_ to tell its own selection of the proposed folder in the tree from the
 * user's picks.
 */
#include "wizard/option_frames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/strings.h"
#include "core/words.h"
#include "host/host_system.h"
#include "host/path_macros.h"
#include "host/paths.h"
#include "install/run_context.h"
#include "lang/lg_language.h"
#include "lang/lg_text_format.h"
#include "wizard/install_engine.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

// The application's title extension in the language `lgID`: the entry of
// that language, else of its primary language, of the collection's own
// language, of every language (0), and of English.
std::string TitleExtension(const TXUIAppItem& app, int32_t lgID) {
  const TXStringCollection& texts = app.TitleExtension;
  std::vector<uint32_t> languages;
  // A negative lgID skips both language-specific lookups, leaving the collection's own language, 0
  // and the default.
  if (lgID >= 0) {
    languages.push_back(static_cast<uint32_t>(lgID));
    // Keeps the low ten bits, so 0x0407 also tries 0x007.
    languages.push_back(static_cast<uint32_t>(lgID) & 0x3FF);
  }
  languages.push_back(texts.LgID());
  languages.push_back(0);
  languages.push_back(kDefaultLgID);
  // The first language with an entry wins; an ID that appears twice in the list is simply looked
  // up twice.
  for (uint32_t language : languages) {
    const int index = texts.IndexOfLgID(language);
    if (index >= 0) return texts.Items(index).Value;
  }
  return {};
}

// The folder above `path` with its trailing delimiter ("/opt/app/" gives
// "/opt/"); empty above the root.
std::string ParentFolder(std::string path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  // Delimiters are stripped first so ScriptFolder yields the parent, not the path itself:
  // "/opt/app/" becomes "/opt/app" and gives "/opt/".
  return std::string(ScriptFolder(path));
}

bool FolderExists(const std::string& path) {
  try {
    std::error_code ec;
    // The error_code overload answers false on filesystem errors, and a path that cannot be
    // converted counts as missing.
    return fs::is_directory(HostPathFromScript(path), ec);
  } catch (const EScriptPathError&) {
    return false;
  }
}

// The names of the folders directly inside `folder`, sorted as a list box
// sorts them (ignoring case).
std::vector<std::string> SubFolderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // Iteration ends quietly at the first error with the names found so far, so a missing folder
  // gives an empty list.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    // An entry whose type cannot be read answers false and is skipped.
    if (it->is_directory(kind)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  return names;
}

}  // namespace

// --- Components

TXInstallComponentsFrm::TXInstallComponentsFrm(TXInstallWizardEngine& engine,
                                               IXComponentsView& view)
    : TXCustomInstallFrame(engine, view), view_(view) {}

void TXInstallComponentsFrm::UpdateLanguage() {
  view_.SetCaption(kMainTitle, LgText(WordComponentsTitle));
}

void TXInstallComponentsFrm::ProcessInitPageDataNotification(AXNotification&) {
  LoadOnce([this] { Fill(); });
}

void TXInstallComponentsFrm::Fill() {
  // Cleared first so a fill retried after a throw does not append to the earlier partial groups.
  groups_.clear();
  const TXInstall& script = *Engine->Script;
  const int32_t lgID = Engine->CurrentLgID();
  for (int i = 0; i < script.AppItems.Count(); ++i) {
    const TXUIAppItem& app = script.AppItems.Items(i);
    std::string extension = TitleExtension(app, lgID);
    if (app.optRequired) {
      // An empty extension gets no leading space, so a required application without one shows only
      // the parenthesised word.
      if (!extension.empty()) extension += ' ';
      extension += "(" + LgText(WordRequired) + ")";
    }
    TXComponentGroup& group = groups_.emplace_back();
    group.App = {app.Title + " " + extension, true, app.optRequired, app.Title, app.AppIdx, 0};
    // Every application scans all component items; items that are not components, and components
    // of other applications, are skipped.
    for (const TXUICustomItem* item : script.ComponentItems()) {
      const auto* component = dynamic_cast<const TXUIComponentItem*>(item);
      if (component == nullptr || component->AppIdx != app.AppIdx) continue;
      // A component with LgID 0 appears in every language, any other only in exactly the current
      // one, and with a negative lgID only LgID 0 components remain.
      if (component->LgID != 0 && (lgID < 0 || component->LgID != static_cast<uint32_t>(lgID))) {
        continue;
      }
      group.Children.push_back({component->Title, true, component->Required, component->Title,
                                component->AppIdx, component->Idx});
    }
  }
  // The positions in groups_ are the group and child indexes the view later passes to SetChecked.
  view_.ShowComponents(groups_);
}

bool TXInstallComponentsFrm::SetChecked(int group, int child, bool checked) {
  // A group or child index past the end is refused; any negative child means the application's own
  // check.
  if (group < 0 || static_cast<size_t>(group) >= groups_.size()) return false;
  TXComponentGroup& g = groups_[static_cast<size_t>(group)];
  if (child >= static_cast<int>(g.Children.size())) return false;
  TXComponentCheck& check = child < 0 ? g.App : g.Children[static_cast<size_t>(child)];
  // Only clearing a fixed check is refused; ticking it, or setting the value it already has,
  // answers true.
  if (check.Fixed && !checked) return false;
  check.Checked = checked;
  return true;
}

void TXInstallComponentsFrm::ProcessUpdatePageDataNotification(AXNotification&) {
  TXRunContext& context = RunContext();
  // Both outputs are rebuilt from scratch on each leave, so choices cleared since the last visit
  // do not linger.
  Engine->ChosenItems.clear();
  context.SelectedComponents = TXComponentSet{0};
  for (const TXComponentGroup& group : groups_) {
    // A cleared application takes all its components with it.
    if (!group.App.Checked) continue;
    // Application indexes and component Idx values go into the same set.
    context.SelectedComponents.Include(group.App.AppIdx);
    Engine->ChosenItems.push_back(group.App.Title);
    for (const TXComponentCheck& child : group.Children) {
      // Only ticked children of this very application count.
      if (!child.Checked || child.AppIdx != group.App.AppIdx) continue;
      context.SelectedComponents.Include(child.Idx);
      Engine->ChosenItems.push_back(child.Title);
    }
  }
}

// --- Folder

TXInstallFolderFrm::TXInstallFolderFrm(TXInstallWizardEngine& engine, IXFolderView& view)
    : TXCustomInstallFrame(engine, view), view_(view) {}

void TXInstallFolderFrm::UpdateLanguage() {
  view_.SetCaption(kMainTitle, LgText(WordFolderTitle));
}

// An update or add-on installs into an existing copy, which changes both the proposal and how tree
// picks are used.
bool TXInstallFolderFrm::IsUpdate() const {
  return Engine->Script->optAppUpdate || Engine->Script->optAppAddOn;
}

void TXInstallFolderFrm::ProcessInitPageDataNotification(AXNotification&) {
  // Without a folder choice nothing is proposed, yet leaving the page still writes folder_ below.
  if (Engine->HasFolderChoice()) LoadOnce([this] { Fill(); });
}

void TXInstallFolderFrm::Fill() {
  const TXInstall& script = *Engine->Script;
  // A non-empty reinstall folder wins over the script's default in both branches.
  const std::string& reinstall = RunContext().ReinstallFolder;
  // The tree is set to the proposal when the page shows; until then a change
  // of its selection is not the user's.
  treeAttached_ = false;
  std::string label;
  if (IsUpdate()) {
    // An update without an installed copy proposes the program-files folder:
    // the root of a drive is no folder on this host.
    folder_ = reinstall.empty() ? ExpandPathMacros("<pf>") : reinstall;
    // The label names the update's title and says whether an installed copy was found.
    label = FormatLgText(LgText(reinstall.empty() ? WordFolderNotFound : WordFolderExisting),
                         {script.UpdateTitle});
  } else {
    folder_ = reinstall.empty() ? ExpandPathMacros(script.DefaultFolderName) : reinstall;
    label = FormatLgText(LgText(WordFolderNew), {Engine->ResultTitle});
  }
  view_.ShowFolder(folder_);
  view_.SetCaption(kFolderAppLabel, label);
}

void TXInstallFolderFrm::Shown() {
  // Only the first show after a Fill selects the proposal; later shows keep the user's tree
  // selection.
  if (treeAttached_) return;
  // Walks upwards, for example "/opt/app/" then "/opt/", until ParentFolder gives empty above the
  // root.
  for (std::string folder = folder_; !folder.empty(); folder = ParentFolder(folder)) {
    // Stops at the first existing folder the tree accepts; if none matches, nothing is selected.
    if (FolderExists(folder) && view_.SelectTreeFolder(folder)) break;
  }
  // Set only after the loop, so the selection events the loop itself causes reach
  // TreeFolderSelected while it still ignores them.
  treeAttached_ = true;
}

void TXInstallFolderFrm::SetFolder(const std::string& folder) {
  // Stored as typed, without checks; the edit already shows it, so the view is not updated.
  folder_ = folder;
}

void TXInstallFolderFrm::TreeFolderSelected(const std::string& path) {
  if (!treeAttached_) return;
  // A new installation gets the picked folder, a delimiter and the script's folder extension; an
  // update takes the picked folder itself.
  folder_ = IsUpdate() ? path : WithScriptDelim(path) + Engine->Script->DefaultFolderExt;
  view_.ShowFolder(folder_);
}

void TXInstallFolderFrm::ProcessUpdatePageDataNotification(AXNotification&) {
  // The stored folder always ends in a delimiter, whatever the user typed.
  RunContext().InstallFolder = WithScriptDelim(folder_);
}

// --- Icons

TXInstallIconsFrm::TXInstallIconsFrm(TXInstallWizardEngine& engine, IXIconsView& view)
    : TXCustomInstallFrame(engine, view), view_(view) {}

// Only captions change here, so a language switch keeps the typed group name and the lists.
void TXInstallIconsFrm::UpdateLanguage() {
  view_.SetCaption(kMainTitle, LgText(WordIconsTitle));
  view_.SetCaption(kIconsInfoLabel, LgText(WordIconsInfo));
  view_.SetCaption(kIconsHintLabel, LgText(WordIconsHint));
  view_.SetCaption(kGroupLabel, LgText(WordStartMenuFolder));
  view_.SetCaption(kExistingFoldersLabel, LgText(WordExistingFolders));
  view_.SetCaption(kCreateShortcutCheck, LgText(WordDesktopShortcut));
}

void TXInstallIconsFrm::ProcessInitPageDataNotification(AXNotification&) {
  if (Engine->HasGroupChoice()) LoadOnce([this] { Fill(); });
}

void TXInstallIconsFrm::Fill() {
  const TXInstall& script = *Engine->Script;
  // The existing groups are the sub-folders of the programs folder, read anew on each fill.
  view_.ShowExistingFolders(SubFolderNames(SpecialFolder(CurrentHostLocations(), kCsidlPrograms)));
  view_.ShowShortcutChoice(script.optShowCreateDesktopShortcut);
  // Each cycle's first show resets the name to the expanded script default; Fill leaves
  // createShortcut_ alone.
  groupName_ = ExpandPathMacros(script.DefaultGroupName);
  view_.ShowGroupName(groupName_);
}

void TXInstallIconsFrm::SetGroupName(const std::string& name) {
  groupName_ = name;
}

void TXInstallIconsFrm::ChooseExistingFolder(const std::string& name) {
  // Unlike SetGroupName, this also puts the chosen name into the edit.
  groupName_ = name;
  view_.ShowGroupName(groupName_);
}

void TXInstallIconsFrm::SetCreateShortcut(bool value) {
  createShortcut_ = value;
}

void TXInstallIconsFrm::ProcessUpdatePageDataNotification(AXNotification&) {
  TXRunContext& context = RunContext();
  // Written even when no group choice was offered, in which case groupName_ keeps whatever it last
  // held.
  context.GroupName = groupName_;
  // Also when the choice is hidden: the box keeps its tick.
  context.CreateDesktopShortcut = createShortcut_;
}

// --- Start

TXInstallStartFrm::TXInstallStartFrm(TXInstallWizardEngine& engine, IXStartView& view)
    : TXCustomInstallFrame(engine, view), view_(view) {}

void TXInstallStartFrm::UpdateLanguage() {
  view_.SetCaption(kMainTitle, LgText(WordInstall));
  view_.SetCaption(kStartBackLabel, LgText(WordStartBack));
  view_.SetCaption(kStartInstallLabel, LgText(WordStartInstall));
  view_.SetCaption(kCurrentSettingsLabel, LgText(WordCurrentSettings) + ":");
}

void TXInstallStartFrm::ProcessInitPageDataNotification(AXNotification&) {
  // Read from the shared values written by the earlier pages when they were left.
  const TXRunContext& context = RunContext();
  std::vector<TXSummaryParagraph> summary;
  // Each setting adds three paragraphs: the heading with a colon, the value and a blank spacer.
  const auto setting = [&summary](uint32_t heading, const std::string& value) {
    summary.push_back({LgText(heading) + ":"});
    summary.push_back({value});
    summary.push_back({" "});
  };
  // An empty folder or group name leaves its setting out entirely.
  if (!context.InstallFolder.empty()) setting(WordDestinationFolder, context.InstallFolder);
  if (!context.GroupName.empty()) setting(WordStartMenuFolder, context.GroupName);
  summary.push_back({LgText(WordComponents) + ":"});
  // With no chosen items, the product's ResultTitle stands in the components list.
  if (Engine->ChosenItems.empty()) {
    summary.push_back({Engine->ResultTitle, true});
  } else {
    for (const std::string& item : Engine->ChosenItems) summary.push_back({item, true});
  }
  summary.push_back({" "});
  // The shortcut line appears only when the script shows that choice and it is still ticked.
  if (Engine->Script->optShowCreateDesktopShortcut && context.CreateDesktopShortcut) {
    summary.push_back({LgText(WordDesktopShortcut)});
  }
  view_.ShowSummary(summary);
}

}  // namespace vx
