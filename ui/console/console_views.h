// The views of the setup's pages for the headless front-end. A view keeps
// what its page sets and prints it when the page is shown: the page's
// title and the texts a person needs to follow along, then whatever of
// those texts changes while the page is shown. Texts a page sets while it
// is hidden (every page re-reads its texts after a language switch) are
// kept quietly.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/console/console_output.h"
#include "wizard/views.h"

namespace vx {

template <class TView>
class TXConsoleView : public TView {
 public:
  // `printed`: the texts (SetCaption names) shown, in this order.
  TXConsoleView(TXConsoleOutput& out, std::vector<std::string_view> printed)
      : out_(out), printed_(std::move(printed)) {}

  void SetVisible(bool visible) override {
    if (visible && !visible_) {
      visible_ = true;
      Shown();
    }
    visible_ = visible;
  }
  void DockInto(TComponent*, int) override { SetVisible(true); }
  void SetCaption(std::string_view control, const std::string& text) override {
    std::string& kept = captions_[std::string(control)];
    if (kept == text) return;
    kept = text;
    if (visible_ && IsPrinted(control) && !text.empty()) out_.Line(text);
  }

  std::string Caption(std::string_view control) const {
    const auto it = captions_.find(std::string(control));
    return it == captions_.end() ? std::string() : it->second;
  }
  bool Visible() const { return visible_; }

 protected:
  // Prints the page: its texts, then what the page adds.
  virtual void Shown() {
    for (std::string_view control : printed_) {
      const std::string text = Caption(control);
      if (!text.empty()) out_.Line(text);
    }
  }
  TXConsoleOutput& Out() const { return out_; }

 private:
  bool IsPrinted(std::string_view control) const {
    for (std::string_view name : printed_) {
      if (name == control) return true;
    }
    return false;
  }

  TXConsoleOutput& out_;
  std::vector<std::string_view> printed_;
  std::map<std::string, std::string> captions_;
  bool visible_ = false;
};

// The welcome and finish pages: texts only.
class TXConsolePageView : public TXConsoleView<IXPageView> {
 public:
  using TXConsoleView::TXConsoleView;
};

// The download and installing pages: the current operation, the result,
// and a bar that starts at 0 each time the page is shown.
class TXConsoleWorkingView : public TXConsoleView<IXWorkingView> {
 public:
  explicit TXConsoleWorkingView(TXConsoleOutput& out);
  void SetProgressStyle(int32_t style) override { Style = style; }
  void SetProgress(uint32_t position) override;

  int32_t Style = 0;

 protected:
  void Shown() override;
};

// The applications and their components with their ticks.
class TXConsoleComponentsView : public TXConsoleView<IXComponentsView> {
 public:
  explicit TXConsoleComponentsView(TXConsoleOutput& out);
  void ShowComponents(const std::vector<TXComponentGroup>& groups) override;
  // One line per application and per component: "[x] Title".
  static std::vector<std::string> Lines(const std::vector<TXComponentGroup>& groups);

 protected:
  void Shown() override;

 private:
  std::vector<TXComponentGroup> groups_;
};

// The destination folder. There is no folder tree: the folder the page
// proposes stands selected.
class TXConsoleFolderView : public TXConsoleView<IXFolderView> {
 public:
  explicit TXConsoleFolderView(TXConsoleOutput& out);
  void ShowFolder(const std::string& folder) override;
  bool SelectTreeFolder(const std::string&) override { return true; }
  const std::string& Folder() const { return folder_; }

 protected:
  void Shown() override;

 private:
  std::string folder_;
};

// The program group, the groups that exist, and whether the desktop
// shortcut is offered.
class TXConsoleIconsView : public TXConsoleView<IXIconsView> {
 public:
  explicit TXConsoleIconsView(TXConsoleOutput& out);
  void ShowExistingFolders(const std::vector<std::string>& names) override { existing_ = names; }
  void ShowShortcutChoice(bool visible) override { ShortcutChoice = visible; }
  void ShowGroupName(const std::string& name) override;

  bool ShortcutChoice = false;

 protected:
  void Shown() override;

 private:
  std::vector<std::string> existing_;
  std::string group_;
};

// The summary of the settings before installing.
class TXConsoleStartView : public TXConsoleView<IXStartView> {
 public:
  explicit TXConsoleStartView(TXConsoleOutput& out);
  void ShowSummary(const std::vector<TXSummaryParagraph>& paragraphs) override;

 protected:
  void Shown() override;

 private:
  void PrintSummary() const;

  std::vector<TXSummaryParagraph> summary_;
};

}  // namespace vx
