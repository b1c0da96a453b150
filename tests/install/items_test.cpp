/*
 * Tests the install item model through its reflection data. It checks each class's default
 * property values and that only LgID declares a default, and that stored-only fields are
 * published. It also covers the XML round trip, Assign and Clone, Prepare's macro expansion per
 * class, target names, the base Execute, and how file items pass StoreData to their Data. The
 * InstallModel fixture registers the persist and install classes once, so every class named in the
 * lists can be created by name. Tests loop over class-name tables and use FillProperties and
 * ExpectSameProperties, so a new published property is covered without naming it.
 */
#include "install/items.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/class_info.h"
#include "core/error.h"
#include "host/path_macros.h"
#include "install/script.h"
#include "model_support.h"
#include "persist/memory_stream.h"
#include "persist/object_component.h"
#include "persist/persist_classes.h"

namespace vx::test {
namespace {

class InstallModel : public ::testing::Test {
 protected:
  // Runs once before the suite's tests, so that GetClass finds every class name used below.
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    RegisterInstallClasses();
  }

  // Builds a fresh object of the named registered class, owned by the caller.
  static std::unique_ptr<TObject> Create(const char* className) {
    return GetClass(className).Create();
  }
};

// Every class a script or undo log stores as an object of its own.
std::vector<const char*> StoredClasses() {
  // Starts from every item class and appends the three non-item classes a script or undo log also
  // stores, so the round-trip and assignment tests cover them too.
  std::vector<const char*> classes(std::begin(kItemClasses), std::end(kItemClasses));
  for (const char* name : {"TXInstall", "TXUndo", "TXUIDesignObject"}) classes.push_back(name);
  return classes;
}

// A missing property records a failure naming class and property and yields -1, so the caller's
// comparison also fails instead of dereferencing null.
int64_t Ordinal(const TObject& obj, const char* property) {
  const TXPropInfo* p = obj.ClassType().FindProperty(property);
  EXPECT_NE(p, nullptr) << obj.ClassName() << "." << property;
  return p ? p->GetOrdinal(obj) : -1;
}

TEST_F(InstallModel, NewItemsCarryTheirDefaults) {
  // Every item starts with the base defaults.
  for (const char* name : kItemClasses) {
    auto item = Create(name);
    EXPECT_EQ(Ordinal(*item, "LgID"), 0) << name;
    EXPECT_EQ(Ordinal(*item, "ErrorOptions"), eoIgnore) << name;
    // Condition is a set, so its default is the bit for cdAlways, for example 1 << cdAlways, not
    // the enumerator's value.
    EXPECT_EQ(Ordinal(*item, "Condition"), 1 << cdAlways) << name;
    EXPECT_EQ(Ordinal(*item, "IsUndo"), 0) << name;
    EXPECT_EQ(Ordinal(*item, "SaveUndo"), 0) << name;
  }
  struct Case {
    const char* cls;
    const char* property;
    int64_t value;
  };
  // Per-class defaults on top of the base ones; each row is checked on a fresh object, so one
  // class's value cannot leak into another's.
  const Case cases[] = {
      {"TXUICustomItem", "Section", isNone},
      {"TXUITextItem", "Section", isText},
      {"TXUIComponentItem", "Section", isComponent},
      {"TXUIFolderItem", "Section", isNone},
      {"TXUIFileItem", "Options", optfNone},
      {"TXUICustomSearchVersionItem", "Section", isSearch},
      {"TXUIFolderSearchVersionItem", "Section", isSearch},
      {"TXUIRegSearchVersionItem", "Section", isSearch},
      {"TXUIRegSearchVersionItem", "RootID", kHKeyCurrentUser},
      {"TXUIRegSearchVersionItem", "Find", optfOld},
      {"TXUIRegSearchVersionItem", "Options", optcVersion},
      {"TXUIRegValItem", "RootID", kHKeyCurrentUser},
      {"TXUIRegValItem", "ValueType", optrBoolean},
      {"TXUIRegValItem", "Options", optrNone},
      {"TXUIDelRegKeyItem", "RootID", kHKeyCurrentUser},
      {"TXUIMessageItem", "Options", optmPost},
      {"TXUISysProfilesItem", "ProfileType", optProfileString},
      {"TXUISysParametersItem", "Options", optsNone},
      {"TXUIXIniItem", "Options", optxNone},
      {"TXUICustomGroupItem", "FolderID", 0},
      {"TXUIGroupItem", "FolderID", 2},
      {"TXUIDelGroupItem", "FolderID", 2},
      {"TXUIIconItem", "FolderID", 2},
      {"TXUIDelIconItem", "FolderID", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ordinal(*Create(c.cls), c.property), c.value) << c.cls << "." << c.property;
  }
  auto file = Create("TXUIFileItem");
  // A new file item must already own a Data object, and that object must start empty.
  ASSERT_NE(static_cast<TXUIFileItem&>(*file).Data, nullptr);
  EXPECT_TRUE(static_cast<TXUIFileItem&>(*file).Data->IsEmpty());
}

TEST_F(InstallModel, OnlyLgIDDeclaresADefault) {
  for (const char* name : StoredClasses()) {
    for (const TXPropInfo* p : GetClass(name).Properties()) {
      // Across every published property of every stored class, a declared default must exist
      // exactly when the property is LgID; any other one fails naming class and property.
      EXPECT_EQ(p->DeclaredDefault().has_value(), p->Name() == "LgID") << name << "." << p->Name();
    }
  }
}

TEST_F(InstallModel, StoredOnlyFieldsArePublished) {
  // Not evaluated here, but a load, assignment and save must keep them; the
  // round-trip and assignment tests below cover every published property.
  const std::pair<const char*, const char*> fields[] = {
      {"TXUIFileItem", "UpgFromVer"},     {"TXUIFileItem", "UpgToVer"},
      {"TXInstall", "optAppDemo"},        {"TXInstall", "optShowApps"},
      {"TXUIAppItem", "optCleanFolders"}, {"TXUIAppItem", "LogTitle"},
      {"TXInstall", "optSilent"},         {"TXUndo", "optSilent"},
  };
  for (const auto& [cls, property] : fields) {
    // Only the presence of each property is checked here; its value survives because the
    // round-trip and assignment tests fill and compare it.
    EXPECT_NE(GetClass(cls).FindProperty(property), nullptr) << cls << "." << property;
  }
}

TEST_F(InstallModel, EveryClassRoundTripsThroughTheObjectDocument) {
  for (const char* name : StoredClasses()) {
    auto original = Create(name);
    FillProperties(*original);
    TMemoryStream stream;
    ASSERT_TRUE(ObjectToXML(original.get(), stream)) << name << ": " << LastErrorText();
    // The stream is rewound after writing so the loader reads the document from its start.
    stream.SetPosition(0);
    auto loaded = ObjectFromXML(stream);
    ASSERT_NE(loaded, nullptr) << name << ": " << LastErrorText();
    // The loaded object must match in class and in every published value, nested objects and
    // collection items included.
    ExpectSameProperties(*original, *loaded, name);
  }
}

TEST_F(InstallModel, AssignAndCloneCopyEveryProperty) {
  for (const char* name : StoredClasses()) {
    auto source = Create(name);
    FillProperties(*source);
    auto dest = Create(name);
    // Assign takes a TPersistent pointer, so both sides are viewed as TPersistent; the destination
    // starts from its own defaults, so every filled value must really be copied.
    static_cast<TPersistent&>(*dest).Assign(static_cast<TPersistent*>(source.get()));
    ExpectSameProperties(*source, *dest, name);
  }
  // Clone is declared on TXUICustomItem, so only the item classes are cloned.
  for (const char* name : kItemClasses) {
    auto source = Create(name);
    FillProperties(*source);
    auto clone = static_cast<TXUICustomItem&>(*source).Clone();
    ExpectSameProperties(*source, *clone, name);
  }
}

TEST_F(InstallModel, TextFileItemsCopyTheirText) {
  auto source = New<TXUITextFileItem>();
  source->Text = "licence";
  // The clone must keep the dynamic class, not just the base item class, and must carry the text
  // across.
  EXPECT_EQ(source->Clone()->ClassType().Name(), "TXUITextFileItem");
  EXPECT_EQ(static_cast<TXUITextFileItem&>(*source->Clone()).Text, "licence");
}

// Macro provider used during Prepare: it rewrites each "<t>" marker to "/expanded/", so a field
// that starts with "/expanded/" afterwards was passed through expansion; the context argument is
// ignored.
void MarkExpanded(const void*, TXMacroText& text) {
  text.Replace("<t>", "/expanded/");
}

TEST_F(InstallModel, PrepareExpandsThePathFieldsOfEachClass) {
  struct Case {
    const char* cls;
    std::set<std::string> expanded;
  };
  const Case cases[] = {
      {"TXUICustomItem", {}},
      {"TXUITextItem", {}},
      {"TXUIComponentItem", {}},
      {"TXUIFolderItem", {"FolderName"}},
      {"TXUIDelFolderItem", {"FolderName"}},
      {"TXUIFileItem", {"FileName"}},
      {"TXUITextFileItem", {"FileName"}},
      {"TXUICopyFileItem", {"FileName", "SourceName"}},
      {"TXUIDelFileItem", {"FileName"}},
      {"TXUIRenameFileItem", {"FileName", "SourceName"}},
      {"TXUIExecuteItem", {"FileName", "Parameters", "WorkingFolder"}},
      {"TXUICopyFilesItem", {"FolderName", "SourceFolder"}},
      {"TXUIDelFilesItem", {"FolderName"}},
      {"TXUIRenameFilesItem", {"FolderName"}},
      {"TXUIGroupItem", {"GroupName"}},
      {"TXUIDelGroupItem", {"GroupName"}},
      {"TXUIIconItem", {"LinkName", "FileName", "Parameters", "WorkingFolder"}},
      {"TXUIDelIconItem", {"LinkName"}},
      {"TXUIXIniItem", {"FileName", "ValueName", "Value"}},
      {"TXUIDelXIniItem", {"FileName", "ValueName"}},
      {"TXUIRegKeyItem", {"KeyName"}},
      {"TXUIRegValItem", {"KeyName", "ValueName", "Value"}},
      {"TXUIDelRegValItem", {"KeyName", "ValueName"}},
      {"TXUISysParametersItem", {}},
      {"TXUISysProfilesItem", {"SectionName", "KeyName", "Value", "FileName"}},
      {"TXUIMessageItem", {}},
      {"TXUIFolderSearchVersionItem", {"FileName"}},
      {"TXUIRegSearchVersionItem", {"FileName", "KeyName", "ValueName"}},
  };
  // All checks between here and the unregister are EXPECT, so a failing case does not skip
  // removing the provider.
  RegisterMacroProvider(&MarkExpanded, this);
  for (const Case& c : cases) {
    auto item = Create(c.cls);
    std::vector<const TXPropInfo*> strings;
    for (const TXPropInfo* p : item->ClassType().Properties()) {
      if (p->Kind() == TXTypeKind::String) strings.push_back(p);
    }
    // Each string property gets its own name after the marker, for example FileName becomes
    // "<t>FileName" and, if expanded, "/expanded/FileName".
    for (const TXPropInfo* p : strings) p->SetString(*item, "<t>" + p->Name());
    static_cast<TXUICustomItem&>(*item).Prepare();
    for (const TXPropInfo* p : strings) {
      // Fields missing from the expected set must keep their marker, so expanding too many fields
      // fails as surely as expanding too few.
      const std::string prefix = c.expanded.count(p->Name()) ? "/expanded/" : "<t>";
      EXPECT_EQ(p->GetString(*item), prefix + p->Name()) << c.cls << "." << p->Name();
    }
  }
  UnregisterMacroProvider(&MarkExpanded, this);
}

TEST_F(InstallModel, TargetNamesFollowTheItemKind) {
  struct Case {
    const char* cls;
    const char* target;
  };
  const Case cases[] = {
      {"TXUICustomItem", ""},
      {"TXUITextItem", ""},
      {"TXUIComponentItem", ""},
      {"TXUIFolderItem", "FolderName"},
      {"TXUIDelFolderItem", "FolderName"},
      {"TXUIFileItem", "FileName"},
      {"TXUITextFileItem", "FileName"},
      {"TXUICopyFileItem", "FileName"},
      {"TXUIDelFileItem", "FileName"},
      {"TXUIRenameFileItem", "FileName"},
      {"TXUIExecuteItem", "FileName"},
      {"TXUICustomFilesItem", ""},
      {"TXUICopyFilesItem", "FolderNameFilter"},
      {"TXUIDelFilesItem", "FolderNameFilter"},
      {"TXUIRenameFilesItem", "FolderNameFilter"},
      {"TXUICustomGroupItem", ""},
      {"TXUIGroupItem", "GroupName"},
      {"TXUIDelGroupItem", "GroupName"},
      {"TXUIIconItem", "LinkName"},
      {"TXUIDelIconItem", "LinkName"},
      {"TXUIXIniItem", "FileName"},
      {"TXUIDelXIniItem", "FileName"},
      {"TXUIRegKeyItem", "KeyName"},
      {"TXUIDelRegKeyItem", "KeyName"},
      {"TXUIRegValItem", "KeyName"},
      {"TXUIDelRegValItem", "KeyName"},
      {"TXUISysParametersItem", ""},
      {"TXUISysProfilesItem", ""},
      {"TXUIMessageItem", ""},
      {"TXUIRegSearchVersionItem", ""},
  };
  for (const Case& c : cases) {
    auto item = Create(c.cls);
    for (const TXPropInfo* p : item->ClassType().Properties()) {
      // Each string property holds its own name, so the target text shows which properties
      // GetTargetName read; an empty expected target means it reads none.
      if (p->Kind() == TXTypeKind::String) p->SetString(*item, p->Name());
    }
    EXPECT_EQ(static_cast<TXUICustomItem&>(*item).GetTargetName(), c.target) << c.cls;
  }
}

TEST_F(InstallModel, BaseExecuteSucceedsWithoutAnInverse) {
  // An error recorded beforehand must be cleared, since LastErrorCode must read 0 after a
  // successful base Execute.
  RecordError(kErrRead);
  for (const char* name : {"TXUITextItem", "TXUIComponentItem", "TXUIRegSearchVersionItem"}) {
    auto item = Create(name);
    // The inverse starts non-null, so the check below proves Execute set it to null rather than
    // leaving it alone.
    std::unique_ptr<TXUICustomItem> inverse = New<TXUITextItem>();
    EXPECT_TRUE(static_cast<TXUICustomItem&>(*item).Execute(inverse)) << name;
    EXPECT_EQ(inverse, nullptr) << name;
    EXPECT_EQ(LastErrorCode(), 0) << name;
  }
}

TEST_F(InstallModel, FileItemsPassStoreDataToTheirData) {
  auto item = New<TXUIFileItem>();
  for (bool store : {false, true}) {
    // Setting false and then true means a setter that ignores its argument fails one of the two
    // checks.
    item->SetStoreData(store);
    EXPECT_EQ(item->Data->StoreData(), store);
  }
}

}  // namespace
}  // namespace vx::test
