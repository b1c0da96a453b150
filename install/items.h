// The items of an install script: one class per action, each publishing the
// fields the script stores for it. Items expand their path-like fields in
// Prepare, name their target for progress reports and failure messages in
// GetTargetName, and act in Execute.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/localized.h"
#include "install/enums.h"
#include "install/path_fields.h"
#include "persist/data_storable.h"
#include "persist/stream_object.h"

namespace vx {

class TXUICustomItem : public TXLocalizedPersistent, public virtual IXDataStorable {
  VX_CLASS(TXUICustomItem, TXLocalizedPersistent)
 public:
  uint8_t LogIdx = 0;  // undo log receiving the inverse
  TXUIErrorOptions ErrorOptions = eoIgnore;
  TXUISection Section = isNone;
  uint8_t Component = 0;  // application or component index that must be selected
  bool IsUndo = false;    // an inverse: copied into the undo log, not executed
  bool SaveUndo = false;  // record an inverse when the action succeeds
  TXUIConditions Condition{cdAlways};
  std::string UpgFromVer;  // stored and copied only
  std::string UpgToVer;    // stored and copied only

  // Whether bulk data is written together with the item; a filer clears it
  // so that a file's content travels as its own resource.
  void SetStoreData(bool value) override { (void)value; }
  // Replaces the path-like fields by their macro-expanded forms.
  virtual void Prepare() {}
  // Performs the action; answers success and, when an inverse was recorded,
  // hands it over in `inverse`. The base acts on nothing.
  virtual bool Execute(std::unique_ptr<TXUICustomItem>& inverse);
  // What progress reports and failure messages name; empty without a target.
  virtual std::string GetTargetName() const { return {}; }

  // A new item of this item's own class, assigned from it.
  std::unique_ptr<TXUICustomItem> Clone() const;

  static void Describe(ClassBuilder<TXUICustomItem>& c);
};

class TXUITextItem : public TXUICustomItem {
  VX_CLASS(TXUITextItem, TXUICustomItem)
 public:
  std::string Text;
  std::string TextName;

  void Initialize() override {
    Inherited::Initialize();
    Section = isText;
  }

  static void Describe(ClassBuilder<TXUITextItem>& c) {
    c.Property("Text", &TXUITextItem::Text);
    c.Property("TextName", &TXUITextItem::TextName);
  }
};

class TXUIComponentItem : public TXUICustomItem {
  VX_CLASS(TXUIComponentItem, TXUICustomItem)
 public:
  std::string Title;
  std::string Description;  // stored and copied only
  bool Required = false;
  uint8_t AppIdx = 0;  // the application the component belongs to
  uint8_t Idx = 0;     // the index selecting the component

  void Initialize() override {
    Inherited::Initialize();
    Section = isComponent;
  }

  static void Describe(ClassBuilder<TXUIComponentItem>& c) {
    c.Property("Title", &TXUIComponentItem::Title);
    c.Property("Description", &TXUIComponentItem::Description);
    c.Property("Required", &TXUIComponentItem::Required);
    c.Property("AppIdx", &TXUIComponentItem::AppIdx);
    c.Property("Idx", &TXUIComponentItem::Idx);
  }
};

// Folders.

class TXUIFolderItem : public TXUICustomItem {
  VX_CLASS(TXUIFolderItem, TXUICustomItem)
 public:
  std::string FolderName;

  void Prepare() override { ExpandPathFields({&FolderName}); }
  // Creates the folder with every missing folder above it.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;
  std::string GetTargetName() const override { return FolderName; }

  static void Describe(ClassBuilder<TXUIFolderItem>& c) {
    c.Property("FolderName", &TXUIFolderItem::FolderName);
  }
};

class TXUIDelFolderItem : public TXUIFolderItem {
  VX_CLASS(TXUIDelFolderItem, TXUIFolderItem)
 public:
  // Removes the folder when it is empty.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;
};

// Single files.

class TXUICustomFileItem : public TXUICustomItem {
  VX_CLASS(TXUICustomFileItem, TXUICustomItem)
 public:
  std::string FileName;

  void Prepare() override { ExpandPathFields({&FileName}); }
  std::string GetTargetName() const override { return FileName; }

  static void Describe(ClassBuilder<TXUICustomFileItem>& c) {
    c.Property("FileName", &TXUICustomFileItem::FileName);
  }
};

// A file carried inside the script.
class TXUIFileItem : public TXUICustomFileItem {
  VX_CLASS(TXUIFileItem, TXUICustomFileItem)
 public:
  TXUIFileOptions Options = optfNone;
  std::string ProtectedRelease;
  std::unique_ptr<TXStreamObject> Data;  // the file's content

  void Initialize() override {
    Inherited::Initialize();
    Data = New<TXStreamObject>();
  }
  void SetStoreData(bool value) override { Data->SetStoreData(value); }
  // Writes Data's content, with its time stamp as modification time.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;

  static void Describe(ClassBuilder<TXUIFileItem>& c) {
    c.Property("Options", &TXUIFileItem::Options);
    c.Property("ProtectedRelease", &TXUIFileItem::ProtectedRelease);
    c.Property("Data", &TXUIFileItem::Data);
  }
};

// A file written from one of the script's texts.
class TXUITextFileItem : public TXUICustomFileItem {
  VX_CLASS(TXUITextFileItem, TXUICustomFileItem)
 public:
  std::string TextName;
  TXUIFileOptions Options = optfNone;
  // The text the file receives; filled by TXInstall::DistributeItems.
  std::string Text;

  bool AssignFrom(const TPersistent* source) override;
  // Writes Text.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;

  static void Describe(ClassBuilder<TXUITextFileItem>& c) {
    c.Property("TextName", &TXUITextFileItem::TextName);
    c.Property("Options", &TXUITextFileItem::Options);
  }
};

class TXUICopyFileItem : public TXUICustomFileItem {
  VX_CLASS(TXUICopyFileItem, TXUICustomFileItem)
 public:
  std::string SourceName;
  TXUIFileOptions Options = optfNone;

  void Prepare() override {
    Inherited::Prepare();
    ExpandPathFields({&SourceName});
  }
  // Copies SourceName to FileName.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;

  static void Describe(ClassBuilder<TXUICopyFileItem>& c) {
    c.Property("SourceName", &TXUICopyFileItem::SourceName);
    c.Property("Options", &TXUICopyFileItem::Options);
  }
};

class TXUIDelFileItem : public TXUICustomFileItem {
  VX_CLASS(TXUIDelFileItem, TXUICustomFileItem)
 public:
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;
};

class TXUIRenameFileItem : public TXUICustomFileItem {
  VX_CLASS(TXUIRenameFileItem, TXUICustomFileItem)
 public:
  std::string SourceName;
  TXUIFileOptions Options = optfNone;

  void Prepare() override {
    Inherited::Prepare();
    ExpandPathFields({&SourceName});
  }
  // Moves SourceName to FileName.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;

  static void Describe(ClassBuilder<TXUIRenameFileItem>& c) {
    c.Property("SourceName", &TXUIRenameFileItem::SourceName);
    c.Property("Options", &TXUIRenameFileItem::Options);
  }
};

class TXUIExecuteItem : public TXUICustomFileItem {
  VX_CLASS(TXUIExecuteItem, TXUICustomFileItem)
 public:
  std::string Parameters;
  std::string WorkingFolder;
  bool RunMinimized = false;

  void Prepare() override {
    Inherited::Prepare();
    ExpandPathFields({&Parameters, &WorkingFolder});
  }
  // Starts FileName and waits until it has ended.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;

  static void Describe(ClassBuilder<TXUIExecuteItem>& c) {
    c.Property("Parameters", &TXUIExecuteItem::Parameters);
    c.Property("WorkingFolder", &TXUIExecuteItem::WorkingFolder);
    c.Property("RunMinimized", &TXUIExecuteItem::RunMinimized);
  }
};

// Groups of files: every file in FolderName matching Filter.

class TXUICustomFilesItem : public TXUICustomItem {
  VX_CLASS(TXUICustomFilesItem, TXUICustomItem)
 public:
  bool IncludeSubFolders = false;
  std::string FolderName;
  std::string Filter;

  void Prepare() override { ExpandPathFields({&FolderName}); }

  static void Describe(ClassBuilder<TXUICustomFilesItem>& c) {
    c.Property("IncludeSubFolders", &TXUICustomFilesItem::IncludeSubFolders);
    c.Property("FolderName", &TXUICustomFilesItem::FolderName);
    c.Property("Filter", &TXUICustomFilesItem::Filter);
  }

 protected:
  // The target of the concrete file-group items: folder and filter joined.
  std::string FolderAndFilter() const { return FolderName + Filter; }
};

class TXUICopyFilesItem : public TXUICustomFilesItem {
  VX_CLASS(TXUICopyFilesItem, TXUICustomFilesItem)
 public:
  std::string SourceFolder;
  TXUIFileOptions Options = optfNone;

  void Prepare() override {
    Inherited::Prepare();
    ExpandPathFields({&SourceFolder});
  }
  std::string GetTargetName() const override { return FolderAndFilter(); }
  // Copies the files of SourceFolder that match Filter into FolderName.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;

  static void Describe(ClassBuilder<TXUICopyFilesItem>& c) {
    c.Property("SourceFolder", &TXUICopyFilesItem::SourceFolder);
    c.Property("Options", &TXUICopyFilesItem::Options);
  }
};

class TXUIDelFilesItem : public TXUICustomFilesItem {
  VX_CLASS(TXUIDelFilesItem, TXUICustomFilesItem)
 public:
  std::string GetTargetName() const override { return FolderAndFilter(); }
  // Deletes the files of FolderName that match Filter.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;
};

class TXUIRenameFilesItem : public TXUICustomFilesItem {
  VX_CLASS(TXUIRenameFilesItem, TXUICustomFilesItem)
 public:
  std::string SourceFilter;
  TXUIFileOptions Options = optfNone;

  std::string GetTargetName() const override { return FolderAndFilter(); }
  // Gives the files matching each line of SourceFilter the extension of the
  // same line of Filter.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;

  static void Describe(ClassBuilder<TXUIRenameFilesItem>& c) {
    c.Property("SourceFilter", &TXUIRenameFilesItem::SourceFilter);
    c.Property("Options", &TXUIRenameFilesItem::Options);
  }
};

// Program groups and shortcuts.

class TXUICustomGroupItem : public TXUICustomItem {
  VX_CLASS(TXUICustomGroupItem, TXUICustomItem)
 public:
  // The folder the group lives in; the concrete items start at 2, the
  // programs folder.
  int32_t FolderID = 0;

  static void Describe(ClassBuilder<TXUICustomGroupItem>& c) {
    c.Property("FolderID", &TXUICustomGroupItem::FolderID);
  }

 protected:
  static constexpr int32_t kProgramsFolderID = 2;
};

class TXUIGroupItem : public TXUICustomGroupItem {
  VX_CLASS(TXUIGroupItem, TXUICustomGroupItem)
 public:
  std::string GroupName;

  void Initialize() override {
    Inherited::Initialize();
    FolderID = kProgramsFolderID;
  }
  void Prepare() override { ExpandPathFields({&GroupName}); }
  // Creates the group's folder below the folder of FolderID.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;
  std::string GetTargetName() const override { return GroupName; }

  static void Describe(ClassBuilder<TXUIGroupItem>& c) {
    c.Property("GroupName", &TXUIGroupItem::GroupName);
  }
};

class TXUIDelGroupItem : public TXUIGroupItem {
  VX_CLASS(TXUIDelGroupItem, TXUIGroupItem)
 public:
  // Removes the group's folder when it is empty.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;
};

class TXUIIconItem : public TXUICustomGroupItem {
  VX_CLASS(TXUIIconItem, TXUICustomGroupItem)
 public:
  int32_t IconIndex = 0;
  bool IsDesktop = false;
  std::string LinkName;
  std::string Description;
  std::string FileName;
  std::string Parameters;
  std::string WorkingFolder;

  void Initialize() override {
    Inherited::Initialize();
    FolderID = kProgramsFolderID;
  }
  void Prepare() override { ExpandPathFields({&LinkName, &FileName, &Parameters, &WorkingFolder}); }
  // Writes the shortcut LinkName below the folder of FolderID.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;
  std::string GetTargetName() const override { return LinkName; }

  static void Describe(ClassBuilder<TXUIIconItem>& c) {
    c.Property("IconIndex", &TXUIIconItem::IconIndex);
    c.Property("IsDesktop", &TXUIIconItem::IsDesktop);
    c.Property("LinkName", &TXUIIconItem::LinkName);
    c.Property("Description", &TXUIIconItem::Description);
    c.Property("FileName", &TXUIIconItem::FileName);
    c.Property("Parameters", &TXUIIconItem::Parameters);
    c.Property("WorkingFolder", &TXUIIconItem::WorkingFolder);
  }
};

class TXUIDelIconItem : public TXUICustomGroupItem {
  VX_CLASS(TXUIDelIconItem, TXUICustomGroupItem)
 public:
  std::string LinkName;

  void Initialize() override {
    Inherited::Initialize();
    FolderID = kProgramsFolderID;
  }
  void Prepare() override { ExpandPathFields({&LinkName}); }
  // Deletes the shortcut LinkName below the folder of FolderID.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;
  std::string GetTargetName() const override { return LinkName; }

  static void Describe(ClassBuilder<TXUIDelIconItem>& c) {
    c.Property("LinkName", &TXUIDelIconItem::LinkName);
  }
};

// INI files.

class TXUICustomXIniItem : public TXUICustomItem {
  VX_CLASS(TXUICustomXIniItem, TXUICustomItem)
 public:
  std::string FileName;
  std::string ObjectName;
  std::string ObjectClass;
  std::string ValueName;

  void Prepare() override { ExpandPathFields({&FileName, &ValueName}); }
  std::string GetTargetName() const override { return FileName; }

  static void Describe(ClassBuilder<TXUICustomXIniItem>& c) {
    c.Property("FileName", &TXUICustomXIniItem::FileName);
    c.Property("ObjectName", &TXUICustomXIniItem::ObjectName);
    c.Property("ObjectClass", &TXUICustomXIniItem::ObjectClass);
    c.Property("ValueName", &TXUICustomXIniItem::ValueName);
  }
};

class TXUIXIniItem : public TXUICustomXIniItem {
  VX_CLASS(TXUIXIniItem, TXUICustomXIniItem)
 public:
  std::string Value;
  TXUIXIniOptions Options = optxNone;

  void Prepare() override {
    Inherited::Prepare();
    ExpandPathFields({&Value});
  }
  // Changes nothing and answers false.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;

  static void Describe(ClassBuilder<TXUIXIniItem>& c) {
    c.Property("Value", &TXUIXIniItem::Value);
    c.Property("Options", &TXUIXIniItem::Options);
  }
};

class TXUIDelXIniItem : public TXUICustomXIniItem {
  VX_CLASS(TXUIDelXIniItem, TXUICustomXIniItem)
 public:
  // Changes nothing and answers true.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;
};

// The registry.

class TXUICustomRegItem : public TXUICustomItem {
  VX_CLASS(TXUICustomRegItem, TXUICustomItem)
 public:
  uint32_t RootID = kHKeyCurrentUser;
  TXUIRegOptions Options = optrNone;
  std::string KeyName;

  void Prepare() override { ExpandPathFields({&KeyName}); }
  std::string GetTargetName() const override { return KeyName; }

  static void Describe(ClassBuilder<TXUICustomRegItem>& c) {
    c.Property("RootID", &TXUICustomRegItem::RootID);
    c.Property("Options", &TXUICustomRegItem::Options);
    c.Property("KeyName", &TXUICustomRegItem::KeyName);
  }
};

class TXUIRegKeyItem : public TXUICustomRegItem {
  VX_CLASS(TXUIRegKeyItem, TXUICustomRegItem)
 public:
  // Creates the key; RootID keeps the root actually written.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;
};

class TXUIDelRegKeyItem : public TXUICustomRegItem {
  VX_CLASS(TXUIDelRegKeyItem, TXUICustomRegItem)
 public:
  // Deletes the key with everything below it.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;
};

class TXUICustomRegValItem : public TXUICustomRegItem {
  VX_CLASS(TXUICustomRegValItem, TXUICustomRegItem)
 public:
  std::string ValueName;

  void Prepare() override {
    Inherited::Prepare();
    ExpandPathFields({&ValueName});
  }

  static void Describe(ClassBuilder<TXUICustomRegValItem>& c) {
    c.Property("ValueName", &TXUICustomRegValItem::ValueName);
  }
};

class TXUIRegValItem : public TXUICustomRegValItem {
  VX_CLASS(TXUIRegValItem, TXUICustomRegValItem)
 public:
  std::string Value;
  TXUIRegValues ValueType = optrBoolean;

  void Prepare() override {
    Inherited::Prepare();
    ExpandPathFields({&Value});
  }
  // Writes Value converted by ValueType; RootID keeps the root actually
  // written.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;

  static void Describe(ClassBuilder<TXUIRegValItem>& c) {
    c.Property("Value", &TXUIRegValItem::Value);
    c.Property("ValueType", &TXUIRegValItem::ValueType);
  }
};

class TXUIDelRegValItem : public TXUICustomRegValItem {
  VX_CLASS(TXUIDelRegValItem, TXUICustomRegValItem)
 public:
  // Deletes the value; a key that is not there counts as done.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;
};

// System settings and messages.

class TXUISysParametersItem : public TXUICustomItem {
  VX_CLASS(TXUISysParametersItem, TXUICustomItem)
 public:
  TXUISysParametersOptions Options = optsNone;
  uint32_t Action = 0;
  uint32_t uiParam = 0;

  // Changes the system parameter Action.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;

  static void Describe(ClassBuilder<TXUISysParametersItem>& c) {
    c.Property("Options", &TXUISysParametersItem::Options);
    c.Property("Action", &TXUISysParametersItem::Action);
    c.Property("uiParam", &TXUISysParametersItem::uiParam);
  }
};

class TXUISysProfilesItem : public TXUICustomItem {
  VX_CLASS(TXUISysProfilesItem, TXUICustomItem)
 public:
  TXUISysProfileType ProfileType = optProfileString;
  std::string SectionName;
  std::string KeyName;
  std::string Value;
  std::string FileName;

  void Prepare() override { ExpandPathFields({&SectionName, &KeyName, &Value, &FileName}); }
  // Writes the profile or INI entry ProfileType names.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;

  static void Describe(ClassBuilder<TXUISysProfilesItem>& c) {
    c.Property("ProfileType", &TXUISysProfilesItem::ProfileType);
    c.Property("SectionName", &TXUISysProfilesItem::SectionName);
    c.Property("KeyName", &TXUISysProfilesItem::KeyName);
    c.Property("Value", &TXUISysProfilesItem::Value);
    c.Property("FileName", &TXUISysProfilesItem::FileName);
  }
};

class TXUIMessageItem : public TXUICustomItem {
  VX_CLASS(TXUIMessageItem, TXUICustomItem)
 public:
  std::string WndClass;
  std::string WndTitle;
  std::string MsgName;
  uint32_t WndMsg = 0;
  uint32_t Timeout = 0;
  int32_t wParam = 0;
  int32_t lParam = 0;
  TXUIMessageOptions Options = optmPost;
  bool Broadcast = false;

  // Sends or posts the message to the windows named, or to every window.
  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override;

  static void Describe(ClassBuilder<TXUIMessageItem>& c) {
    c.Property("WndClass", &TXUIMessageItem::WndClass);
    c.Property("WndTitle", &TXUIMessageItem::WndTitle);
    c.Property("MsgName", &TXUIMessageItem::MsgName);
    c.Property("WndMsg", &TXUIMessageItem::WndMsg);
    c.Property("Timeout", &TXUIMessageItem::Timeout);
    c.Property("wParam", &TXUIMessageItem::wParam);
    c.Property("lParam", &TXUIMessageItem::lParam);
    c.Property("Options", &TXUIMessageItem::Options);
    c.Property("Broadcast", &TXUIMessageItem::Broadcast);
  }
};

// Searches for an installed version; evaluated before the run, so Execute
// keeps the base behaviour.

class TXUICustomSearchVersionItem : public TXUICustomItem {
  VX_CLASS(TXUICustomSearchVersionItem, TXUICustomItem)
 public:
  std::string FileName;
  std::string FromVersion;
  std::string ToVersion;
  TXUISearchOptions Find = optfOld;
  TXUISearchCheckOptions Options = optcVersion;

  void Initialize() override {
    Inherited::Initialize();
    Section = isSearch;
  }
  void Prepare() override { ExpandPathFields({&FileName}); }

  static void Describe(ClassBuilder<TXUICustomSearchVersionItem>& c) {
    c.Property("FileName", &TXUICustomSearchVersionItem::FileName);
    c.Property("FromVersion", &TXUICustomSearchVersionItem::FromVersion);
    c.Property("ToVersion", &TXUICustomSearchVersionItem::ToVersion);
    c.Property("Find", &TXUICustomSearchVersionItem::Find);
    c.Property("Options", &TXUICustomSearchVersionItem::Options);
  }
};

class TXUIFolderSearchVersionItem : public TXUICustomSearchVersionItem {
  VX_CLASS(TXUIFolderSearchVersionItem, TXUICustomSearchVersionItem)
};

class TXUIRegSearchVersionItem : public TXUICustomSearchVersionItem {
  VX_CLASS(TXUIRegSearchVersionItem, TXUICustomSearchVersionItem)
 public:
  uint32_t RootID = kHKeyCurrentUser;
  std::string KeyName;
  std::string ValueName;

  void Prepare() override {
    Inherited::Prepare();
    ExpandPathFields({&KeyName, &ValueName});
  }

  static void Describe(ClassBuilder<TXUIRegSearchVersionItem>& c) {
    c.Property("RootID", &TXUIRegSearchVersionItem::RootID);
    c.Property("KeyName", &TXUIRegSearchVersionItem::KeyName);
    c.Property("ValueName", &TXUIRegSearchVersionItem::ValueName);
  }
};

// Registers every item class by name.
void RegisterItemClasses();

}  // namespace vx
