/*
 * Builds the Qt widgets of the setup's pages. Each page owns a hidden frame in the parent, laid
 * out in scaled design rectangles and shown and raised on demand. Controls are named through
 * objectName, so SetText and Text find labels and buttons anywhere inside the frame. Configure
 * styles the logo, title and panel colour from the engine. User edits reach the page logic through
 * std::function callbacks, which stay silent while the filling_ and showing_ flags mark changes
 * made by the code itself.
 */
#include "ui/qt/page_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileSystemModel>
#include <QGraphicsDropShadowEffect>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QProgressBar>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>

#include "ui/qt/artwork.h"
#include "ui/qt/qt_strings.h"
#include "ui/qt/screen_metrics.h"
#include "wizard/install_engine.h"

namespace vx {

namespace {

// The page area of the main window: 624 × 378 design pixels.
constexpr int kPageWidth = 624;
constexpr int kPageHeight = 378;
// The option pages' title: 16 points, bold.
constexpr int kOptionTitlePoints = 16;

// A one-pixel shadow that lifts text off the background picture.
void AddShadow(QWidget* widget, const QColor& color) {
  // The effect is a child of the widget and gets installed on it; a blur of 0 draws a sharp copy
  // offset one scaled pixel down and right.
  auto* shadow = new QGraphicsDropShadowEffect(widget);
  shadow->setOffset(TXScreenMetrics::S(1), TXScreenMetrics::S(1));
  shadow->setBlurRadius(0);
  shadow->setColor(color);
  widget->setGraphicsEffect(shadow);
}

}  // namespace

QColor ToQColor(uint32_t color) {
  // A top byte of 0xFF marks a system colour, and every index maps to the palette's window colour.
  // Otherwise the low byte is red, so 0x000000FF gives (255, 0, 0).
  if ((color & 0xFF000000u) == 0xFF000000u) {
    // Only the button face (15) and the window (5) are used as system
    // colours; both are the palette's window colour here.
    return QApplication::palette().color(QPalette::Window);
  }
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// The frame is created hidden and only appears through ShowFrame; QPointer lets ShowFrame detect a
// frame that was already deleted.
TXQtPageFrame::TXQtPageFrame(QWidget* parent, const char* name) : frame_(new QWidget(parent)) {
  frame_->setObjectName(name);
  frame_->setGeometry(R(0, 0, kPageWidth, kPageHeight));
  frame_->setFont(TXScreenMetrics::ToolkitFont());
  frame_->hide();
}

QRect TXQtPageFrame::R(int left, int top, int width, int height) {
  return TXScreenMetrics::Rect(left, top, width, height);
}

QLabel* TXQtPageFrame::AddLabel(QWidget* parent, std::string_view name, QRect rect, bool wrap) {
  auto* label = new QLabel(parent);
  // The object name is what SetText and Text look the control up by.
  label->setObjectName(ToQt(name));
  label->setGeometry(rect);
  label->setWordWrap(wrap);
  // Plain text keeps captions from being read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

void TXQtPageFrame::SetText(std::string_view control, const std::string& text) {
  const QString name = ToQt(control);
  // findChild searches all descendants, so controls inside the top and content panels are found
  // too. A name that matches nothing, or a widget that is neither a label nor a button, is
  // ignored.
  QWidget* widget = frame_->findChild<QWidget*>(name);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(ToQt(text));
    label->setAccessibleName(ToQt(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(ToQt(text));
    button->setAccessibleName(ToQt(text));
  }
}

QString TXQtPageFrame::Text(std::string_view control) const {
  const QString name = ToQt(control);
  QWidget* widget = frame_->findChild<QWidget*>(name);
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  // An unknown control, or one that is neither a label nor a button, yields an empty string.
  return {};
}

void TXQtPageFrame::ShowFrame(bool visible) {
  if (!frame_) return;
  frame_->setVisible(visible);
  // Raising keeps the shown page above the other page frames that share the same parent.
  if (visible) frame_->raise();
}

void TXQtPageFrame::Configure(const TXInstallWizardEngine& engine) {
  if (logo_ != nullptr) {
    // The logo is square, using the label's scaled width for both sides; scaled screens use the
    // larger picture.
    const int side = logo_->width();
    logo_->setPixmap(
        BoxPixmap(engine.Images, TXScreenMetrics::Scaled() ? "logo_x2" : "logo", side, side));
    logo_->setAccessibleName(ToQt(engine.ProductName));
  }
  // Option pages keep the fixed bold title font set in their constructor, so only the other pages
  // take the engine's size and colour.
  if (title_ != nullptr && !optionTitle_) {
    title_->setFont(TXScreenMetrics::TitleFont(engine.TitleFontSize));
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, ToQColor(engine.TitleColor));
    title_->setPalette(palette);
  }
}

TXQtSimplePage::TXQtSimplePage(QWidget* parent, const char* name, bool finish)
    : TXQtPage(parent, name) {
  logo_ = AddLabel(Widget(), "LogoImage", R(24, 165, 48, 48));
  title_ = AddLabel(Widget(), kMainTitle, R(86, 165, 220, 48), true);
  title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Welcome pages stop at the logo and the title.
  if (!finish) return;
  QLabel* finishTitle = AddLabel(Widget(), kFinishTitle, R(360, 165, 240, 48), true);
  finishTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  AddShadow(finishTitle, QColor(255, 255, 255, 160));
  AddLabel(Widget(), kMainSubTitle, R(86, 220, 208, 113), true);
}

TXQtWorkingPage::TXQtWorkingPage(QWidget* parent, const char* name) : TXQtPage(parent, name) {
  logo_ = AddLabel(Widget(), "LogoImage", R(24, 165, 48, 48));
  title_ = AddLabel(Widget(), kMainTitle, R(86, 165, 220, 48), true);
  title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  bar_ = new QProgressBar(Widget());
  bar_->setObjectName("MainProgressBar");
  bar_->setAccessibleName("Progress");
  bar_->setGeometry(R(340, 178, 240, 21));
  // SetProgress clamps to this range, so 1500 shows a full bar.
  bar_->setRange(0, 1000);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  QLabel* working = AddLabel(Widget(), kWorkingTitle, R(340, 220, 246, 80), true);
  AddShadow(working, QColor(255, 255, 255, 160));
  AddLabel(Widget(), kMainSubTitle, R(86, 220, 208, 113), true);
}

void TXQtWorkingPage::SetProgressStyle(int32_t style) {
  // A range of 0 … 0 makes the bar a marquee.
  if (style == 0) {
    // Style 0 is a determinate bar; any other value turns it into a marquee.
    bar_->setRange(0, 1000);
  } else {
    bar_->setRange(0, 0);
  }
}

void TXQtWorkingPage::SetProgress(uint32_t position) {
  bar_->setValue(static_cast<int>(std::min<uint32_t>(position, 1000)));
}

template <class TView>
TXQtOptionPage<TView>::TXQtOptionPage(QWidget* parent, const char* name)
    : TXQtPage<TView>(parent, name) {
  // Members of the dependent base class need this-> inside the template.
  QWidget* frame = this->Widget();
  auto* top = new QWidget(frame);
  top->setObjectName("TopPanel");
  top->setGeometry(this->R(8, 8, 608, 60));
  this->logo_ = this->AddLabel(top, "LogoImage", this->R(12, 4, 48, 48));
  this->title_ = this->AddLabel(top, kMainTitle, this->R(74, 4, 511, 48));
  this->title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  this->title_->setFont(TXScreenMetrics::TitleFont(kOptionTitlePoints, true));
  // The flag stops Configure from overwriting this font and colour.
  this->optionTitle_ = true;
  content_ = new QWidget(frame);
  content_->setObjectName("ContentPanel");
  content_->setGeometry(this->R(8, 68, 608, 302));
  // Without auto-fill, the panel colour set in Configure would not be painted.
  content_->setAutoFillBackground(true);
}

template <class TView>
void TXQtOptionPage<TView>::Configure(const TXInstallWizardEngine& engine) {
  // The base styling runs first, then the content panel gets the engine's panel colour.
  TXQtPageFrame::Configure(engine);
  QPalette palette = content_->palette();
  palette.setColor(QPalette::Window, ToQColor(engine.PanelColor));
  content_->setPalette(palette);
}

TXQtComponentsPage::TXQtComponentsPage(QWidget* parent) : TXQtOptionPage(parent, "ComponentsPage") {
  list_ = new QTreeWidget(content_);
  list_->setObjectName("ComponentsList");
  list_->setAccessibleName("Components");
  list_->setGeometry(R(12, 16, 584, 278));
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setFocusPolicy(Qt::StrongFocus);
  // g is the top-level index of the group, and c is the child's index, or −1 for the application
  // row itself. When OnCheck refuses, for example a tick on child 2 of group 1 answered false, the
  // check flips back. filling_ keeps that revert from calling OnCheck again.
  QObject::connect(list_, &QTreeWidget::itemChanged, list_, [this](QTreeWidgetItem* item, int) {
    if (filling_ || !OnCheck) return;
    const bool checked = item->checkState(0) == Qt::Checked;
    QTreeWidgetItem* group = item->parent();
    const int g = list_->indexOfTopLevelItem(group != nullptr ? group : item);
    const int c = group != nullptr ? group->indexOfChild(item) : -1;
    if (!OnCheck(g, c, checked)) {
      filling_ = true;
      item->setCheckState(0, checked ? Qt::Unchecked : Qt::Checked);
      filling_ = false;
    }
  });
}

void TXQtComponentsPage::ShowComponents(const std::vector<TXComponentGroup>& groups) {
  // Filling sets check states, which fires itemChanged; the flag keeps those changes from reaching
  // OnCheck.
  filling_ = true;
  list_->clear();
  const auto add = [](QTreeWidgetItem* item, const TXComponentCheck& check) {
    item->setText(0, ToQt(check.Caption));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Fixed checks still show their state but cannot be toggled by the user.
    if (!check.Fixed) flags |= Qt::ItemIsUserCheckable;
    item->setFlags(flags);
    item->setCheckState(0, check.Checked ? Qt::Checked : Qt::Unchecked);
  };
  for (const TXComponentGroup& group : groups) {
    auto* app = new QTreeWidgetItem(list_);
    add(app, group.App);
    QFont bold = app->font(0);
    bold.setBold(true);
    app->setFont(0, bold);
    for (const TXComponentCheck& child : group.Children) add(new QTreeWidgetItem(app), child);
  }
  list_->expandAll();
  // The first application row becomes current so the keyboard has a starting point.
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
  filling_ = false;
}

TXQtFolderPage::TXQtFolderPage(QWidget* parent) : TXQtOptionPage(parent, "FolderPage") {
  QLabel* label = AddLabel(content_, kFolderAppLabel, R(12, 16, 589, 20));
  edit_ = new QLineEdit(content_);
  edit_->setObjectName("DestFolderEdit");
  edit_->setGeometry(R(12, 40, 589, 21));
  label->setBuddy(edit_);
  tree_ = new QTreeView(content_);
  tree_->setObjectName("DestFolderTree");
  tree_->setAccessibleName("Folders");
  tree_->setGeometry(R(12, 72, 589, 230));
  tree_->setHeaderHidden(true);
  // textEdited fires only for user typing, not for setText in ShowFolder, so no guard flag is
  // needed here.
  QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this](const QString& text) {
    if (OnFolderTyped) OnFolderTyped(FromQt(text));
  });
}

void TXQtFolderPage::EnsureModel() {
  // The file system is read only once the page is used: a typical setup
  // never shows it.
  if (model_ != nullptr) return;
  // The model is a child of the tree, and it lists only directories and drives.
  model_ = new QFileSystemModel(tree_);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_->setReadOnly(true);
  model_->setRootPath("/");
  tree_->setModel(model_);
  // Only the name column stays visible.
  for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
  // The connection is made after setModel because setModel gives the view a new selection model.
  QObject::connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, tree_,
                   [this](const QModelIndex& index) {
                     // showing_ silences moves made by SelectTreeFolder itself.
                     if (showing_ || !index.isValid() || !OnTreeFolder) return;
                     OnTreeFolder(FromQt(model_->filePath(index)));
                   });
}

void TXQtFolderPage::ShowFolder(const std::string& folder) {
  edit_->setText(ToQt(folder));
  edit_->setAccessibleName(Text(kFolderAppLabel));
}

bool TXQtFolderPage::SelectTreeFolder(const std::string& folder) {
  EnsureModel();
  const QModelIndex index = model_->index(ToQt(folder));
  // A path the model cannot index leaves the tree unchanged and reports false.
  if (!index.isValid()) return false;
  showing_ = true;
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
  showing_ = false;
  return true;
}

TXQtIconsPage::TXQtIconsPage(QWidget* parent) : TXQtOptionPage(parent, "IconsPage") {
  AddLabel(content_, kIconsInfoLabel, R(12, 16, 584, 20));
  AddLabel(content_, kIconsHintLabel, R(12, 38, 584, 20));
  QLabel* groupLabel = AddLabel(content_, kGroupLabel, R(12, 71, 112, 20));
  edit_ = new QLineEdit(content_);
  edit_->setObjectName("StartMenuFolderEdit");
  edit_->setGeometry(R(128, 68, 465, 21));
  groupLabel->setBuddy(edit_);
  QLabel* listLabel = AddLabel(content_, kExistingFoldersLabel, R(12, 97, 112, 20));
  list_ = new QListWidget(content_);
  list_->setObjectName("ExistingFoldersList");
  list_->setGeometry(R(128, 96, 465, 157));
  // Names appear sorted whatever order ShowExistingFolders receives them in.
  list_->setSortingEnabled(true);
  listLabel->setBuddy(list_);
  shortcut_ = new QCheckBox(content_);
  shortcut_->setObjectName(ToQt(kCreateShortcutCheck));
  shortcut_->setGeometry(R(128, 266, 465, 20));
  // The shortcut check starts ticked.
  shortcut_->setChecked(true);
  QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this](const QString& text) {
    if (OnGroupTyped) OnGroupTyped(FromQt(text));
  });
  QObject::connect(list_, &QListWidget::itemClicked, list_, [this](QListWidgetItem* item) {
    if (OnExistingChosen) OnExistingChosen(FromQt(item->text()));
  });
  QObject::connect(shortcut_, &QCheckBox::toggled, shortcut_, [this](bool checked) {
    if (!showing_ && OnShortcut) OnShortcut(checked);
  });
}

void TXQtIconsPage::ShowExistingFolders(const std::vector<std::string>& names) {
  list_->clear();
  for (const std::string& name : names) list_->addItem(ToQt(name));
  list_->setAccessibleName(Text(kExistingFoldersLabel));
}

void TXQtIconsPage::ShowShortcutChoice(bool visible) {
  shortcut_->setVisible(visible);
}

void TXQtIconsPage::ShowGroupName(const std::string& name) {
  edit_->setText(ToQt(name));
  edit_->setAccessibleName(Text(kGroupLabel));
}

TXQtStartPage::TXQtStartPage(QWidget* parent) : TXQtOptionPage(parent, "StartPage") {
  AddLabel(content_, kStartBackLabel, R(12, 16, 584, 20));
  AddLabel(content_, kStartInstallLabel, R(12, 38, 584, 20));
  QLabel* label = AddLabel(content_, kCurrentSettingsLabel, R(12, 60, 584, 20));
  summary_ = new QTextEdit(content_);
  summary_->setObjectName("SettingsRE");
  summary_->setGeometry(R(4, 84, 597, 218));
  summary_->setReadOnly(true);
  summary_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  label->setBuddy(summary_);
  QPalette palette = summary_->palette();
  // The read-only summary takes the window colour as its background, so it blends with the panel.
  palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Window));
  summary_->setPalette(palette);
}

void TXQtStartPage::ShowSummary(const std::vector<TXSummaryParagraph>& paragraphs) {
  summary_->clear();
  QFont font = QApplication::font();
  font.setPixelSize(TXScreenMetrics::S(12));  // 9 points
  summary_->document()->setDefaultFont(font);
  QString html;
  bool inList = false;
  for (const TXSummaryParagraph& paragraph : paragraphs) {
    // A paragraph of one space is a blank line.
    QString text = ToQt(paragraph.Text).toHtmlEscaped();
    // A blank line needs &nbsp;, because an empty paragraph would collapse.
    if (text.trimmed().isEmpty()) text = "&nbsp;";
    // A list opens or closes only when the bullet state changes, so plain, bullet, bullet, plain
    // becomes p, ul with two li, /ul, p.
    if (paragraph.Bullet != inList) {
      html += paragraph.Bullet ? "<ul style=\"margin-top:0;margin-bottom:0\">" : "</ul>";
      inList = paragraph.Bullet;
    }
    html += paragraph.Bullet ? "<li>" + text + "</li>" : "<p style=\"margin:0\">" + text + "</p>";
  }
  // A summary ending in bullets still gets its list closed.
  if (inList) html += "</ul>";
  summary_->setHtml(html);
  summary_->setAccessibleName(Text(kCurrentSettingsLabel));
}

}  // namespace vx
