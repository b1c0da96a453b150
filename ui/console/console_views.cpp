/*
 * Implements the headless page views. Each setter stores its value even while the page is hidden.
 * When the base SetVisible turns a page visible, it calls Shown, which prints the stored captions
 * and then the page's own lines. Once a page is visible, each change is printed as it arrives.
 */
#include "ui/console/console_views.h"

#include <fmt/core.h>

namespace vx {

namespace {

std::string Check(const TXComponentCheck& check) {
  return fmt::format("[{}] {}", check.Checked ? 'x' : ' ', check.Caption);
}

// "Label: value", or the value alone without a label.
std::string Labelled(const std::string& label, const std::string& value) {
  return label.empty() ? value : label + ": " + value;
}

}  // namespace

// --- Working pages

TXConsoleWorkingView::TXConsoleWorkingView(TXConsoleOutput& out)
    : TXConsoleView(out, {kWorkingTitle, kMainSubTitle}) {}

void TXConsoleWorkingView::Shown() {
  // Resets the bar (ending any open bar line) before the base prints the title, so the title
  // starts on a line of its own.
  Out().StartProgress();
  TXConsoleView::Shown();
}

void TXConsoleWorkingView::SetProgress(uint32_t position) {
  // Progress reported to a hidden page is dropped. It is not kept for when the page is shown.
  if (Visible()) Out().Progress(position);
}

// --- Components

TXConsoleComponentsView::TXConsoleComponentsView(TXConsoleOutput& out)
    : TXConsoleView(out, {kMainTitle}) {}

std::vector<std::string> TXConsoleComponentsView::Lines(
    const std::vector<TXComponentGroup>& groups) {
  std::vector<std::string> lines;
  for (const TXComponentGroup& group : groups) {
    lines.push_back("  " + Check(group.App));
    // Applications are indented two spaces and their components four, in the frame's order.
    for (const TXComponentCheck& child : group.Children) lines.push_back("    " + Check(child));
  }
  return lines;
}

void TXConsoleComponentsView::ShowComponents(const std::vector<TXComponentGroup>& groups) {
  // Stored first so that a later Shown prints the newest groups. While visible, every change
  // prints the whole list again.
  groups_ = groups;
  if (!Visible()) return;
  for (const std::string& line : Lines(groups_)) Out().Line(line);
}

void TXConsoleComponentsView::Shown() {
  TXConsoleView::Shown();
  for (const std::string& line : Lines(groups_)) Out().Line(line);
}

// --- Folder

TXConsoleFolderView::TXConsoleFolderView(TXConsoleOutput& out)
    : TXConsoleView(out, {kMainTitle, kFolderAppLabel}) {}

void TXConsoleFolderView::ShowFolder(const std::string& folder) {
  folder_ = folder;
  if (Visible()) Out().Line("  " + folder_);
}

void TXConsoleFolderView::Shown() {
  TXConsoleView::Shown();
  // An empty folder prints nothing when the page is shown.
  if (!folder_.empty()) Out().Line("  " + folder_);
}

// --- Icons

TXConsoleIconsView::TXConsoleIconsView(TXConsoleOutput& out)
    : TXConsoleView(out, {kMainTitle, kIconsInfoLabel}) {}

void TXConsoleIconsView::ShowGroupName(const std::string& name) {
  group_ = name;
  if (Visible()) Out().Line("  " + Labelled(Caption(kGroupLabel), group_));
}

void TXConsoleIconsView::Shown() {
  TXConsoleView::Shown();
  // The group line is printed even when the group name is empty.
  Out().Line("  " + Labelled(Caption(kGroupLabel), group_));
  if (!existing_.empty()) {
    std::string names;
    // Names are joined with ", ", as in "Tools, Games".
    for (const std::string& name : existing_) names += (names.empty() ? "" : ", ") + name;
    Out().Line("  " + Labelled(Caption(kExistingFoldersLabel), names));
  }
}

// --- Start

TXConsoleStartView::TXConsoleStartView(TXConsoleOutput& out)
    : TXConsoleView(out, {kMainTitle, kCurrentSettingsLabel}) {}

void TXConsoleStartView::ShowSummary(const std::vector<TXSummaryParagraph>& paragraphs) {
  summary_ = paragraphs;
  if (Visible()) PrintSummary();
}

void TXConsoleStartView::Shown() {
  TXConsoleView::Shown();
  PrintSummary();
}

void TXConsoleStartView::PrintSummary() const {
  // The blank paragraphs that separate the settings are left out.
  for (const TXSummaryParagraph& paragraph : summary_) {
    // Paragraphs that are empty or hold only spaces are skipped.
    if (paragraph.Text.find_first_not_of(' ') == std::string::npos) continue;
    // A non-bullet paragraph ending in ':' is a heading at two spaces, bullets get "    - " and
    // other text four spaces. For example "Destination folder:" prints as "  Destination folder:".
    const bool heading = !paragraph.Bullet && paragraph.Text.ends_with(':');
    Out().Line((paragraph.Bullet ? "    - " : heading ? "  " : "    ") + paragraph.Text);
  }
}

}  // namespace vx
