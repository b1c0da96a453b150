/*
 * Tests the registry store opened by OpenRegistry, an SQLite database under the sandbox's data
 * home. It covers separate roots, nested keys, case-insensitive names that keep their first
 * spelling, typed values, and .reg export and import. Each test uses the fixture's default store,
 * and some open a second connection or a store at another path to see what another process would.
 * Child processes exercise concurrent writers and concurrent creation, and direct SQL edits check
 * reopening a store with old case folding. Damaged, foreign and read-only stores must raise
 * ERegistryError naming the path and reason.
 */
#include "host/registry.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <fstream>

#include "core/strings.h"
#include "host/reg_file.h"
#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Member order opens reg_ after the sandbox exists, so OpenRegistry without a path uses the
// sandbox's default store.
class Registry : public ::testing::Test {
 protected:
  test::Sandbox sandbox_;
  std::unique_ptr<INxRegistry> reg_ = OpenRegistry();
};

TEST_F(Registry, LivesUnderTheSandboxDataHome) {
  EXPECT_EQ(DefaultRegistryPath(), sandbox_.Root() / "home/.local/share/velmora/registry.db");
  // Opening the store in the fixture is enough to create its file.
  EXPECT_TRUE(fs::exists(DefaultRegistryPath()));
}

TEST_F(Registry, NestedCreateAndRecursiveDelete) {
  // CreateKey makes each missing key along the path, so Software\\Maker and Product exist after
  // this one call.
  ASSERT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, "Software\\Maker\\Product\\Settings"));
  ASSERT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, "Software\\Maker\\Other"));
  ASSERT_TRUE(reg_->WriteValue(HKEY_CURRENT_USER, "Software\\Maker\\Product\\Settings", "Size",
                               TXRegValue::Dword(3)));
  EXPECT_TRUE(reg_->KeyExists(HKEY_CURRENT_USER, "Software\\Maker\\Product"));
  EXPECT_FALSE(reg_->KeyExists(HKEY_LOCAL_MACHINE, "Software\\Maker"));  // roots are separate
  // Subkeys are listed by name, not by creation, so "Other" comes first though it was created
  // after "Product".
  EXPECT_EQ(reg_->SubKeys(HKEY_CURRENT_USER, "Software\\Maker"),
            (std::vector<std::string>{"Other", "Product"}));

  // Deleting Product takes its subkey Settings and that key's value with it, while the sibling
  // Other stays.
  ASSERT_TRUE(reg_->DeleteKey(HKEY_CURRENT_USER, "Software\\Maker\\Product"));
  EXPECT_FALSE(reg_->KeyExists(HKEY_CURRENT_USER, "Software\\Maker\\Product\\Settings"));
  EXPECT_FALSE(reg_->ValueExists(HKEY_CURRENT_USER, "Software\\Maker\\Product\\Settings", "Size"));
  EXPECT_TRUE(reg_->KeyExists(HKEY_CURRENT_USER, "Software\\Maker\\Other"));
  // Re-creating the deleted key finds nothing of the old one.
  ASSERT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, "Software\\Maker\\Product\\Settings"));
  EXPECT_TRUE(reg_->Values(HKEY_CURRENT_USER, "Software\\Maker\\Product\\Settings").empty());

  // A missing key and the root itself both make DeleteKey return false.
  EXPECT_FALSE(reg_->DeleteKey(HKEY_CURRENT_USER, "Software\\Missing"));
  EXPECT_FALSE(reg_->DeleteKey(HKEY_CURRENT_USER, ""));  // a root stays
}

TEST_F(Registry, RejectsUnknownRootsAndEmptyComponents) {
  EXPECT_FALSE(reg_->CreateKey(0x80000005, "Software"));
  // A doubled separator is an empty component and is refused.
  EXPECT_FALSE(reg_->CreateKey(HKEY_CURRENT_USER, "Software\\\\Maker"));
  // WriteValue does not create keys, so a missing key makes it fail.
  EXPECT_FALSE(reg_->WriteValue(HKEY_CURRENT_USER, "Software\\Missing", "v", TXRegValue::Dword(1)));
  // The empty path names the root itself, which exists without being created.
  EXPECT_TRUE(reg_->KeyExists(HKEY_USERS, ""));
  EXPECT_FALSE(TNxRegKey::Open(*reg_, HKEY_CURRENT_USER, "Software\\Missing", false));
  // Open with false only finds a key and gives an empty result for a missing one; with true it
  // creates the key.
  auto key = TNxRegKey::Open(*reg_, HKEY_CURRENT_USER, "Software\\Made", true);
  ASSERT_TRUE(key);
  EXPECT_TRUE(key->WriteValue("v", TXRegValue::Dword(7)));
  // ReadString gives the DWORD 7 as the text "7", whereas AsString on a DWORD value gives nullopt
  // further below.
  EXPECT_EQ(key->ReadString("v"), "7");
}

TEST_F(Registry, LookupsIgnoreCaseAndKeepTheFirstSpelling) {
  ASSERT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, "Software\\MyMaker"));
  // The second path, spelled otherwise, finds the keys made by the first and adds only Sub, so
  // both listings keep the first spelling.
  ASSERT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\mymaker\\Sub"));
  EXPECT_EQ(reg_->SubKeys(HKEY_CURRENT_USER, "software"), std::vector<std::string>{"MyMaker"});
  EXPECT_EQ(reg_->SubKeys(HKEY_CURRENT_USER, ""), std::vector<std::string>{"Software"});

  ASSERT_TRUE(reg_->WriteValue(HKEY_CURRENT_USER, "software\\MYMAKER", "InstallPath",
                               TXRegValue::String("a")));
  ASSERT_TRUE(reg_->WriteValue(HKEY_CURRENT_USER, "Software\\MyMaker", "INSTALLPATH",
                               TXRegValue::String("b")));
  // Writing "INSTALLPATH" replaced the value first written as "InstallPath", so one value remains,
  // with the first name and the newest data.
  auto values = reg_->Values(HKEY_CURRENT_USER, "Software\\MyMaker");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].Name, "InstallPath");
  EXPECT_EQ(values[0].Value.AsString(), "b");
  EXPECT_TRUE(reg_->DeleteValue(HKEY_CURRENT_USER, "SOFTWARE\\MYMAKER", "installpath"));
  // The value is already gone, so a second delete returns false.
  EXPECT_FALSE(reg_->DeleteValue(HKEY_CURRENT_USER, "Software\\MyMaker", "InstallPath"));
}

TEST_F(Registry, EveryValueTypeRoundTrips) {
  // The empty name is the key's default value. Strings carry quotes, "\r\n" and non-ASCII bytes,
  // multi-strings an empty entry or no entries, and binary data NUL bytes, no bytes or 300 bytes.
  const std::vector<TXRegNamedValue> cases = {
      {"", TXRegValue::String("default value")},
      {"Text", TXRegValue::String("C:\\Program Files\\\"Maker\" \xC3\xA9\xE2\x82\xAC")},
      {"Lines", TXRegValue::String("one\r\ntwo")},
      {"Empty", TXRegValue::String("")},
      {"Path", TXRegValue::String("%HOME%\\bin", REG_EXPAND_SZ)},
      {"List", TXRegValue::MultiString({"first", "", "th\xC3\xAErd"})},
      {"NoLines", TXRegValue::MultiString({})},
      {"Dword", TXRegValue::Dword(0xDEADBEEF)},
      {"Qword", TXRegValue::Qword(0x0123456789ABCDEFull)},
      {"Blob", TXRegValue::Binary(std::string("\x00\x01\xFF\n\"", 5))},
      {"NoBytes", TXRegValue::Binary("")},
      {"Big", TXRegValue::Binary(std::string(300, '\x5A'))},
  };
  ASSERT_TRUE(reg_->CreateKey(HKEY_CLASSES_ROOT, "Types"));
  for (const auto& c : cases)
    ASSERT_TRUE(reg_->WriteValue(HKEY_CLASSES_ROOT, "Types", c.Name, c.Value));

  // Read back through a second connection, as another process would.
  auto other = OpenRegistry();
  // Equal values through the second connection show each write reached the file and was not only
  // held in reg_.
  for (const auto& c : cases)
    EXPECT_EQ(other->ReadValue(HKEY_CLASSES_ROOT, "Types", c.Name), c.Value) << c.Name;
  EXPECT_EQ(other->ReadValue(HKEY_CLASSES_ROOT, "Types", "List")->AsMultiString(),
            (std::vector<std::string>{"first", "", "th\xC3\xAErd"}));
  EXPECT_EQ(other->ReadValue(HKEY_CLASSES_ROOT, "Types", "Qword")->AsQword(),
            0x0123456789ABCDEFull);
  // AsString does not convert: on a DWORD it gives nullopt.
  EXPECT_EQ(other->ReadValue(HKEY_CLASSES_ROOT, "Types", "Dword")->AsString(), std::nullopt);

  // Export, import into an empty store, export again: the same tree.
  ASSERT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, "Software\\Empty\\Leaf"));
  // A value on the root path and a key with no values check that export names both.
  ASSERT_TRUE(reg_->WriteValue(HKEY_CURRENT_USER, "", "AtRoot", TXRegValue::Dword(1)));
  const std::string exported = ExportRegFile(*reg_);
  auto copy = OpenRegistry(sandbox_.Root() / "copy.db");
  // The last argument names the source in error messages, as the "bad.reg:1:" prefixes below show.
  ImportRegFile(*copy, exported, "export.reg");
  // An equal second export shows the import rebuilt every key, value and type, including the empty
  // leaf and the root value.
  EXPECT_EQ(ExportRegFile(*copy), exported);
  for (const auto& c : cases)
    EXPECT_EQ(copy->ReadValue(HKEY_CLASSES_ROOT, "Types", c.Name), c.Value) << c.Name;
  EXPECT_TRUE(copy->KeyExists(HKEY_CURRENT_USER, "Software\\Empty\\Leaf"));
}

TEST_F(Registry, ExportsOneKeyInTheEditorsFormat) {
  ASSERT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, "Software\\Maker\\Sub"));
  ASSERT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, "Software\\Elsewhere"));
  ASSERT_TRUE(
      reg_->WriteValue(HKEY_CURRENT_USER, "Software\\Maker", "Name", TXRegValue::String("a\"b")));
  ASSERT_TRUE(reg_->WriteValue(HKEY_CURRENT_USER, "Software\\Maker", "", TXRegValue::Dword(42)));
  ASSERT_TRUE(reg_->WriteValue(HKEY_CURRENT_USER, "Software\\Maker\\Sub", "Bin",
                               TXRegValue::Binary("\x01\x02")));
  // Only the subtree at Software\\Maker is exported; Software\\Elsewhere must not appear.
  const std::string bytes = ExportRegFile(*reg_, TXRegPath{HKEY_CURRENT_USER, "Software\\Maker"});
  ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  std::u16string wide;
  // After the first two bytes, the loop builds each UTF-16 code unit from a low byte followed by a
  // high byte.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                  (static_cast<unsigned char>(bytes[i + 1]) << 8));
  // The expected text shows the format. A quote in a string is escaped, the default value is
  // written as "@", 42 as eight hex digits and binary as comma-separated bytes, and every key ends
  // with a blank line.
  EXPECT_EQ(Utf16ToUtf8(wide),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Maker]\r\n"
            "\"Name\"=\"a\\\"b\"\r\n"
            "@=dword:0000002a\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Maker\\Sub]\r\n"
            "\"Bin\"=hex:01,02\r\n\r\n");
}

TEST_F(Registry, ImportsUtf8WithContinuationsAndDeletions) {
  ASSERT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, "Software\\Old\\Deep"));
  ASSERT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, "Software\\App"));
  ASSERT_TRUE(reg_->WriteValue(HKEY_CURRENT_USER, "Software\\App", "Stale", TXRegValue::Dword(1)));
  // The text uses "\n" breaks and UTF-8 with a byte-order mark. "[-key]" deletes a key with its
  // subkeys, "HKCU" names HKEY_CURRENT_USER, "=-" deletes a value, and a trailing "\" continues
  // the hex data on the next line.
  const std::string text =
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n"
      "; a comment\n"
      "[-HKEY_CURRENT_USER\\Software\\Old]\n"
      "[HKCU\\Software\\App]\n"
      "\"Stale\"=-\n"
      "\"Path\"=\"C:\\\\App\"\n"
      "\"Multi\"=hex(7):61,00,00,00,62,00,\\\n"
      "  00,00,00,00\n";
  ImportRegFile(*reg_, text, "app.reg");
  EXPECT_FALSE(reg_->KeyExists(HKEY_CURRENT_USER, "Software\\Old"));
  EXPECT_FALSE(reg_->ValueExists(HKEY_CURRENT_USER, "Software\\App", "Stale"));
  // The string written "C:\\\\App" in the file reads back with the doubled backslash made single.
  EXPECT_EQ(reg_->ReadValue(HKEY_CURRENT_USER, "Software\\App", "Path")->AsString(), "C:\\App");
  EXPECT_EQ(reg_->ReadValue(HKEY_CURRENT_USER, "Software\\App", "Multi")->AsMultiString(),
            (std::vector<std::string>{"a", "b"}));
}

TEST_F(Registry, MalformedFilesNameTheLine) {
  const struct {
    std::string Text;
    std::string Message;
  } cases[] = {
      {"", "bad.reg:1: empty file"},
      {"REGEDIT4\n", "bad.reg:1: not a registry file"},
      {"Windows Registry Editor Version 5.00\n\"v\"=dword:1\n", "bad.reg:2: value outside a key"},
      {"Windows Registry Editor Version 5.00\n[HKEY_NOWHERE\\x]\n", "bad.reg:2: unknown root"},
      {"Windows Registry Editor Version 5.00\n[HKCU\\x]\n\"v\"=hex:1g\n", "bad.reg:3: bad hex"},
      {"Windows Registry Editor Version 5.00\n[HKCU\\x]\n\"v=\"1\"\n", "bad.reg:3: expected ="},
      // Bytes that are not UTF-8 in a UTF-8 file: stored as they are, they
      // would export as U+FFFD and import again as another name.
      {"Windows Registry Editor Version 5.00\n[HKCU\\x\xFF"
       "y]\n",
       "bad.reg:2: not UTF-8 text"},
      {"Windows Registry Editor Version 5.00\n[HKCU\\x]\n\"a\xFF\xFF"
       "b\"=\"c\"\n",
       "bad.reg:3: not UTF-8 text"},
      {"Windows Registry Editor Version 5.00\n[HKCU\\x]\n@=\"\xC0\x80\"\n",
       "bad.reg:3: not UTF-8 text"},
  };
  for (const auto& c : cases) {
    try {
      ImportRegFile(*reg_, c.Text, "bad.reg");
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const ERegistryError& e) {
      // starts_with allows more text after the reason.
      EXPECT_TRUE(std::string(e.what()).starts_with(c.Message)) << e.what();
    }
  }
}

TEST_F(Registry, TwoProcessesWritingTheSameKeyLoseNothing) {
  constexpr int kCount = 150;
  // Both children are given their tag and kCount, start writing together on "go", and must exit 0.
  test::Child a = test::StartChild({VELMORA_STORE_WRITER, "reg", "a", std::to_string(kCount)});
  test::Child b = test::StartChild({VELMORA_STORE_WRITER, "reg", "b", std::to_string(kCount)});
  ASSERT_EQ(test::ReadLine(a.Out), "ready");
  ASSERT_EQ(test::ReadLine(b.Out), "ready");
  ASSERT_EQ(::write(a.In, "go\n", 3), 3);
  ASSERT_EQ(::write(b.In, "go\n", 3), 3);
  EXPECT_EQ(test::ReadLine(a.Out), "done");
  EXPECT_EQ(test::ReadLine(b.Out), "done");
  EXPECT_EQ(test::FinishChild(a), 0);
  EXPECT_EQ(test::FinishChild(b), 0);

  auto values = reg_->Values(HKEY_CURRENT_USER, "Software\\Shared");
  // 2 × 150 = 300 values show that neither child's writes replaced the other's, and each
  // "<tag>.<i>" must hold i.
  ASSERT_EQ(values.size(), 2u * kCount);
  for (const char* tag : {"a", "b"}) {
    for (int i = 0; i < kCount; ++i) {
      EXPECT_EQ(
          reg_->ReadValue(HKEY_CURRENT_USER, "Software\\Shared", tag + ("." + std::to_string(i)))
              ->AsDword(),
          static_cast<uint32_t>(i));
    }
  }
}

// Several processes that find no store create it at the same moment: each
// opens the one store that results.
TEST_F(Registry, ProcessesCreatingOneStoreTogetherAllSucceed) {
  const fs::path path = sandbox_.Root() / "fresh/registry.db";
  std::vector<test::Child> children;
  // Eight children open the store at one new path and start together on "go"; each must finish
  // with 0, and the store afterwards holds Software\\Opened.
  for (int i = 0; i < 8; ++i)
    children.push_back(test::StartChild({VELMORA_STORE_WRITER, "open", path.string()}));
  for (test::Child& c : children) ASSERT_EQ(test::ReadLine(c.Out), "ready");
  for (test::Child& c : children) ASSERT_EQ(::write(c.In, "go\n", 3), 3);
  for (test::Child& c : children) {
    EXPECT_EQ(test::ReadLine(c.Out), "done");
    EXPECT_EQ(test::FinishChild(c), 0);
  }
  EXPECT_TRUE(OpenRegistry(path)->KeyExists(HKEY_CURRENT_USER, "Software\\Opened"));
}

TEST_F(Registry, AFailingImportLeavesNothingApplied) {
  ASSERT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, "Software\\Kept"));
  ASSERT_TRUE(reg_->WriteValue(HKEY_CURRENT_USER, "Software\\Kept", "v", TXRegValue::Dword(1)));
  const std::string text =
      "Windows Registry Editor Version 5.00\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\New]\n"
      "\"a\"=\"1\"\n"
      "[-HKEY_CURRENT_USER\\Software\\Kept]\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\n"
      "\"b\"=dword:00000002\n"
      "\"c\"=hex:zz\n";  // line 8
  try {
    ImportRegFile(*reg_, text, "half.reg");
    ADD_FAILURE() << "accepted";
  } catch (const ERegistryError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("half.reg:8: ")) << e.what();
  }
  // Neither key from before the bad line exists and Kept keeps its value, so nothing of the import
  // is applied.
  EXPECT_FALSE(reg_->KeyExists(HKEY_CURRENT_USER, "Software\\New"));
  EXPECT_FALSE(reg_->KeyExists(HKEY_CURRENT_USER, "Software\\Other"));
  EXPECT_EQ(reg_->ReadValue(HKEY_CURRENT_USER, "Software\\Kept", "v")->AsDword(), 1u);
  // The store is usable afterwards.
  EXPECT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, "Software\\After"));
}

TEST_F(Registry, KeysLieAtMost512LevelsDeepAndExportAtAnyDepth) {
  std::string key = "Deep";
  // Starting from "Deep" at depth 1, the loop adds one "\\K" per further level, so the key has
  // exactly kMaxRegKeyDepth components; one more is refused and not created.
  for (size_t depth = 2; depth <= kMaxRegKeyDepth; ++depth) key += "\\K";
  ASSERT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, key));
  ASSERT_TRUE(reg_->WriteValue(HKEY_CURRENT_USER, key, "leaf", TXRegValue::Dword(7)));
  EXPECT_FALSE(reg_->CreateKey(HKEY_CURRENT_USER, key + "\\TooDeep"));
  EXPECT_FALSE(reg_->KeyExists(HKEY_CURRENT_USER, key + "\\TooDeep"));

  // The export names every level once and re-imports into the same tree.
  const std::string text = ExportRegFile(*reg_, TXRegPath{HKEY_CURRENT_USER, "Deep"});
  // Deleting Deep first makes the import rebuild the whole chain, down to the leaf value.
  ASSERT_TRUE(reg_->DeleteKey(HKEY_CURRENT_USER, "Deep"));
  ImportRegFile(*reg_, text, "deep.reg");
  EXPECT_EQ(reg_->ReadValue(HKEY_CURRENT_USER, key, "leaf")->AsDword(), 7u);
}

TEST_F(Registry, CaseIsFoldedBeyondAscii) {
  // Each case folds one letter to one letter: the umlaut, Greek and ligature capitals match their
  // small forms, but "ß" does not match "SS".
  const struct {
    std::string created, found;
    bool same;
  } cases[] = {
      {"Software\\KÜCHE", "software\\küche", true},
      {"Software\\ΣΟΦΊΑ", "software\\σοφία", true},
      {"Software\\Ärger\\Œuvre", "SOFTWARE\\ärger\\œUVRE", true},
      {"Software\\Straße", "software\\STRASSE", false},  // one letter for one, as the platform
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, c.created));
    EXPECT_EQ(reg_->KeyExists(HKEY_CURRENT_USER, c.found), c.same) << c.found;
  }
  ASSERT_TRUE(
      reg_->WriteValue(HKEY_CURRENT_USER, "Software\\KÜCHE", "Größe", TXRegValue::Dword(1)));
  // Value names fold the same way, so "Größe" matches "GRÖßE" but not "GRÖSSE".
  EXPECT_FALSE(reg_->ValueExists(HKEY_CURRENT_USER, "Software\\Küche", "GRÖSSE"));
  EXPECT_TRUE(reg_->ValueExists(HKEY_CURRENT_USER, "Software\\Küche", "GRÖßE"));
}

// The first stores folded only ASCII letters; opening one for writing folds
// its names again, so a key stored as "KÜCHE" is found as "küche".
TEST_F(Registry, StoresFoldedOnlyForAsciiAreFoldedAgain) {
  const fs::path path = sandbox_.Root() / "old/registry.db";
  {
    auto store = OpenRegistry(path);
    ASSERT_TRUE(store->CreateKey(HKEY_CURRENT_USER, "Software\\KÜCHE"));
  }
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The edit lowers only the ASCII letters of the stored folded name, "KÜCHE" becoming "kÜche",
    // and sets user_version to 0. Reopening must still find the key spelled "software\\küche".
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE keys SET folded = 'kÜche' WHERE name = 'KÜCHE';"
                           "PRAGMA user_version = 0;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  EXPECT_TRUE(OpenRegistry(path)->KeyExists(HKEY_CURRENT_USER, "software\\küche"));
}

TEST_F(Registry, DamagedOrForeignStoresGiveAClearError) {
  const fs::path garbage = sandbox_.Root() / "garbage.db";
  // 4096 'x' bytes are not an SQLite file at all, so SQLite's own message is expected.
  std::ofstream(garbage) << std::string(4096, 'x');
  const fs::path foreign = sandbox_.Root() / "foreign.db";
  {
    // A valid SQLite database that is not a registry store.
    auto store = OpenRegistry(sandbox_.Root() / "seed.db");
  }
  // The store is released at the end of the block above before its file is copied.
  fs::copy_file(sandbox_.Root() / "seed.db", foreign);
  {
    std::fstream f(foreign, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(68);  // the header's application id
    // Rewriting these four bytes leaves a readable database that OpenRegistry must refuse as
    // foreign.
    f.write("\0\0\0\1", 4);
  }
  // A read-only open of a missing path reports that no store is there rather than creating one.
  const struct {
    fs::path Path;
    TXRegistryAccess Access;
    std::string Reason;
  } cases[] = {
      {garbage, TXRegistryAccess::ReadWrite, "file is not a database"},
      {foreign, TXRegistryAccess::ReadWrite, "not a registry store"},
      {sandbox_.Root() / "missing.db", TXRegistryAccess::ReadOnly, "no registry store here"},
  };
  for (const auto& c : cases) {
    try {
      OpenRegistry(c.Path, c.Access);
      ADD_FAILURE() << c.Path;
    } catch (const ERegistryError& e) {
      // The message is exactly the path, ": " and the reason.
      EXPECT_EQ(std::string(e.what()), c.Path.string() + ": " + c.Reason);
    }
  }
}

TEST_F(Registry, AReadOnlyStoreRefusesWritesWithAClearError) {
  ASSERT_TRUE(reg_->CreateKey(HKEY_CURRENT_USER, "Software\\Maker"));
  // The empty path opens the default store, and the read-only connection sees the key that reg_
  // created.
  auto readOnly = OpenRegistry({}, TXRegistryAccess::ReadOnly);
  EXPECT_TRUE(readOnly->KeyExists(HKEY_CURRENT_USER, "Software\\Maker"));
  try {
    // A write through the read-only connection throws rather than returning false, with SQLite's
    // readonly message after the path.
    readOnly->WriteValue(HKEY_CURRENT_USER, "Software\\Maker", "v", TXRegValue::Dword(1));
    ADD_FAILURE() << "write accepted";
  } catch (const ERegistryError& e) {
    EXPECT_EQ(std::string(e.what()),
              DefaultRegistryPath().string() + ": attempt to write a readonly database");
  }
  // The refused write left nothing for the writable connection to find.
  EXPECT_FALSE(reg_->ValueExists(HKEY_CURRENT_USER, "Software\\Maker", "v"));
}

}  // namespace
}  // namespace vx
