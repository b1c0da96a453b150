// The views of the setup's pages: what a front-end (console or widgets)
// implements so that the pages' logic can show itself. A view only shows;
// the user's input comes back through the page's own operations (a tick on
// the components page, a folder typed or picked, a group name).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class TComponent;

// Names of the texts a page shows (SetCaption).
inline constexpr std::string_view kMainTitle = "MainTitle";
inline constexpr std::string_view kMainSubTitle = "MainSubTitle";
inline constexpr std::string_view kWorkingTitle = "WorkingTitle";
inline constexpr std::string_view kFinishTitle = "FinishTitle";
inline constexpr std::string_view kFolderAppLabel = "FolderAppLabel";
// Icons page: the two lines on top, the group edit's and the list's labels,
// the shortcut check box.
inline constexpr std::string_view kIconsInfoLabel = "Label1";
inline constexpr std::string_view kIconsHintLabel = "Label2";
inline constexpr std::string_view kGroupLabel = "Label3";
inline constexpr std::string_view kExistingFoldersLabel = "Label4";
inline constexpr std::string_view kCreateShortcutCheck = "CreateShortcutChk";
// Start page: the two lines on top and the label above the summary.
inline constexpr std::string_view kStartBackLabel = "Label9";
inline constexpr std::string_view kStartInstallLabel = "Label5";
inline constexpr std::string_view kCurrentSettingsLabel = "Label10";

// Every page.
class IXPageView {
 public:
  virtual ~IXPageView() = default;
  virtual void SetVisible(bool visible) = 0;
  // Sets the parent, then the alignment when it is not 0, then shows the view.
  virtual void DockInto(TComponent* host, int align) = 0;
  virtual void SetCaption(std::string_view control, const std::string& text) = 0;
};

// One check box of the components list: an application (a group) or one of
// its components (a child), with what the page writes back when it is
// ticked.
struct TXComponentCheck {
  std::string Caption;
  bool Checked = true;
  bool Fixed = false;  // its tick cannot be cleared
  std::string Title;   // the item's title, for the chosen items
  uint8_t AppIdx = 0;  // the application it belongs to
  uint8_t Idx = 0;     // a component's index in the selection
};

struct TXComponentGroup {
  TXComponentCheck App;
  std::vector<TXComponentCheck> Children;
};

class IXComponentsView : public IXPageView {
 public:
  // Shows the list afresh.
  virtual void ShowComponents(const std::vector<TXComponentGroup>& groups) = 0;
};

class IXFolderView : public IXPageView {
 public:
  // The folder edit's text.
  virtual void ShowFolder(const std::string& folder) = 0;
  // Selects the folder in the folder tree; false when it cannot.
  virtual bool SelectTreeFolder(const std::string& folder) = 0;
};

class IXIconsView : public IXPageView {
 public:
  // The program-group folders that exist, sorted.
  virtual void ShowExistingFolders(const std::vector<std::string>& names) = 0;
  virtual void ShowShortcutChoice(bool visible) = 0;
  // The group edit's text.
  virtual void ShowGroupName(const std::string& name) = 0;
};

// One paragraph of the settings summary.
struct TXSummaryParagraph {
  std::string Text;
  bool Bullet = false;
  bool operator==(const TXSummaryParagraph&) const = default;
};

class IXStartView : public IXPageView {
 public:
  virtual void ShowSummary(const std::vector<TXSummaryParagraph>& paragraphs) = 0;
};

// The pages that run long operations: a bar from 0 to 1000, the current
// operation's text (kWorkingTitle) and the result text (kMainSubTitle).
class IXWorkingView : public IXPageView {
 public:
  // 0: a normal bar; otherwise a marquee.
  virtual void SetProgressStyle(int32_t style) = 0;
  virtual void SetProgress(uint32_t position) = 0;
};

}  // namespace vx
