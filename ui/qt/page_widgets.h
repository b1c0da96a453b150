// The widgets of the setup's pages: one frame per page, laid out as the
// pages were designed at 96 pixels per inch and scaled to the screen
// (TXScreenMetrics). Each implements the view its page's logic shows
// itself through; what the user changes goes back to the page's logic
// through the callbacks the main window sets.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "wizard/views.h"

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QTextEdit;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

class TXInstallWizardEngine;

// A Delphi-style colour: 0x00BBGGRR, or a system colour (flag 0xFF000000
// with the index of the colour) taken from the widget palette.
QColor ToQColor(uint32_t color);

// What every page has: its frame widget (the size of the main window's
// page area), named texts, and the logo and title that the engine's
// configuration styles.
class TXQtPageFrame {
 public:
  virtual ~TXQtPageFrame() = default;
  QWidget* Widget() const { return frame_; }
  // Styles the page from the engine's configuration (pictures, colours,
  // title size). Runs once the engine is configured.
  virtual void Configure(const TXInstallWizardEngine& engine);
  // The text of a named control (tests and screenshots look at it).
  QString Text(std::string_view control) const;

 protected:
  explicit TXQtPageFrame(QWidget* parent, const char* name);
  // Design rectangle, scaled.
  static QRect R(int left, int top, int width, int height);
  QLabel* AddLabel(QWidget* parent, std::string_view name, QRect rect, bool wrap = false);
  // Sets the text of the control named `control` (a label or a button).
  void SetText(std::string_view control, const std::string& text);
  void ShowFrame(bool visible);
  // The page's logo and large title.
  QLabel* logo_ = nullptr;
  QLabel* title_ = nullptr;
  bool optionTitle_ = false;  // the bold title of the option pages

 private:
  QPointer<QWidget> frame_;
};

template <class TView>
class TXQtPage : public TView, public TXQtPageFrame {
 public:
  using TXQtPageFrame::TXQtPageFrame;
  void SetVisible(bool visible) override { ShowFrame(visible); }
  void DockInto(TComponent*, int) override { ShowFrame(true); }
  void SetCaption(std::string_view control, const std::string& text) override {
    SetText(control, text);
  }
};

// Welcome and finish: the logo and the product's name over the window's
// background; the finish page adds its title and the server's text.
class TXQtSimplePage : public TXQtPage<IXPageView> {
 public:
  TXQtSimplePage(QWidget* parent, const char* name, bool finish);
};

// Download and installing: the bar from 0 to 1000, the operation and the
// result.
class TXQtWorkingPage : public TXQtPage<IXWorkingView> {
 public:
  TXQtWorkingPage(QWidget* parent, const char* name);
  void SetProgressStyle(int32_t style) override;
  void SetProgress(uint32_t position) override;
  QProgressBar* Bar() const { return bar_; }

 private:
  QProgressBar* bar_;
};

// The option pages: a top panel with the logo and the bold title, and the
// content panel below in the panel colour.
template <class TView>
class TXQtOptionPage : public TXQtPage<TView> {
 public:
  TXQtOptionPage(QWidget* parent, const char* name);
  void Configure(const TXInstallWizardEngine& engine) override;

 protected:
  QWidget* content_;
};

class TXQtComponentsPage : public TXQtOptionPage<IXComponentsView> {
 public:
  explicit TXQtComponentsPage(QWidget* parent);
  void ShowComponents(const std::vector<TXComponentGroup>& groups) override;
  QTreeWidget* List() const { return list_; }
  // The user ticks or clears a check (child -1: the application); answers
  // whether the check now holds the state.
  std::function<bool(int group, int child, bool checked)> OnCheck;

 private:
  QTreeWidget* list_;
  bool filling_ = false;
};

class TXQtFolderPage : public TXQtOptionPage<IXFolderView> {
 public:
  explicit TXQtFolderPage(QWidget* parent);
  void ShowFolder(const std::string& folder) override;
  bool SelectTreeFolder(const std::string& folder) override;
  QLineEdit* Edit() const { return edit_; }
  QTreeView* Tree() const { return tree_; }
  std::function<void(const std::string&)> OnFolderTyped;
  std::function<void(const std::string&)> OnTreeFolder;

 private:
  void EnsureModel();

  QLineEdit* edit_;
  QTreeView* tree_;
  QFileSystemModel* model_ = nullptr;
  bool showing_ = false;
};

class TXQtIconsPage : public TXQtOptionPage<IXIconsView> {
 public:
  explicit TXQtIconsPage(QWidget* parent);
  void ShowExistingFolders(const std::vector<std::string>& names) override;
  void ShowShortcutChoice(bool visible) override;
  void ShowGroupName(const std::string& name) override;
  QLineEdit* Edit() const { return edit_; }
  QListWidget* List() const { return list_; }
  QCheckBox* Shortcut() const { return shortcut_; }
  std::function<void(const std::string&)> OnGroupTyped;
  std::function<void(const std::string&)> OnExistingChosen;
  std::function<void(bool)> OnShortcut;

 private:
  QLineEdit* edit_;
  QListWidget* list_;
  QCheckBox* shortcut_;
  bool showing_ = false;
};

class TXQtStartPage : public TXQtOptionPage<IXStartView> {
 public:
  explicit TXQtStartPage(QWidget* parent);
  void ShowSummary(const std::vector<TXSummaryParagraph>& paragraphs) override;
  QTextEdit* Summary() const { return summary_; }

 private:
  QTextEdit* summary_;
};

}  // namespace vx
