/*
 * Checks how registry items turn their text into typed values and how the key and value items act
 * on the per-user registry store. A test builds an item with the fixture's helpers, runs Execute
 * with `inverse_` as the out-parameter, reads the store back through its own handle, and then,
 * where an inverse was made, runs it the way an undo run does. Items are given machine roots so
 * the tests can show that those roots land under the current user while the run is not
 * machine-wide.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "../host/test_support.h"
#include "core/error.h"
#include "host/registry.h"
#include "install/items.h"
#include "install/reg_values.h"
#include "install/run_context.h"

namespace vx::test {
namespace {

// Table-driven: each case gives the item's value type, its text and the value RegValueFromText
// must give for them.
TEST(RegValues, ConvertTheItemTextByValueType) {
  struct Case {
    TXUIRegValues type;
    const char* text;
    TXRegValue expected;
  };
  // Booleans: 0 and text that is neither a number nor a true/false spelling give 0, and any other
  // number gives 1, so "2" and "-1" both give 1. Integers: " -7 " is trimmed and wraps to 2^32 - 7
  // = 0xFFFFFFF9, but decimal text past 2147483647 gives 0; hex text with "$" or "0x" may use the
  // full 32 bits. Floats parse each side of the point on its own.
  const Case cases[] = {
      {optrBoolean, "", TXRegValue::Dword(0)},
      {optrBoolean, "yes", TXRegValue::Dword(0)},  // not T/F, not a number
      {optrBoolean, "2", TXRegValue::Dword(1)},
      {optrBoolean, "true", TXRegValue::Dword(1)},
      {optrBoolean, "T", TXRegValue::Dword(1)},
      {optrBoolean, "False", TXRegValue::Dword(0)},
      {optrBoolean, "0", TXRegValue::Dword(0)},
      {optrBoolean, "-1", TXRegValue::Dword(1)},
      {optrString, " as it is ", TXRegValue::String(" as it is ")},
      {optrInteger, "42", TXRegValue::Dword(42)},
      {optrInteger, " -7 ", TXRegValue::Dword(0xFFFFFFF9)},
      {optrInteger, "2147483648", TXRegValue::Dword(0)},  // beyond 32 bits
      {optrInteger, "12abc", TXRegValue::Dword(0)},
      {optrInteger, "$FF", TXRegValue::Dword(255)},
      {optrInteger, "0xFFFFFFFF", TXRegValue::Dword(0xFFFFFFFF)},
      {optrFloat, "1.05", RegDoubleValue(1.05)},
      {optrFloat, "3", RegDoubleValue(3.0)},
      {optrFloat, "-1.5", RegDoubleValue(-1.5)},
      {optrFloat, "abc", RegDoubleValue(0.0)},
      {optrFloat, "2.x", RegDoubleValue(2.0)},  // a part that is not a number counts as 0
      {optrFloat, "x.25", RegDoubleValue(0.25)},
      {optrDate, "45667", RegDoubleValue(45667.0)},  // 10 January 2025
      {optrDate, "-1", RegDoubleValue(-1.0)},
      {optrDate, "soon", RegDoubleValue(0.0)},
      {optrTime, "5", RegDoubleValue(0.5)},  // 12:00
      {optrTime, "25", RegDoubleValue(0.25)},
      {optrTime, "12:00", RegDoubleValue(0.0)},
      {optrDateTime, "45667.75", RegDoubleValue(45667.75)},
  };
  // The message names the value type and quotes the text, so a failing row can be found in the
  // table.
  for (const Case& c : cases) {
    EXPECT_EQ(RegValueFromText(c.type, c.text), c.expected)
        << DescribeEnum(c.type).NameOf(c.type) << " \"" << c.text << "\"";
  }
}

// The stored form of a double is fixed: 8 little-endian IEEE bytes.
TEST(RegValues, DoublesAreEightLittleEndianBytes) {
  // A double is stored as REG_BINARY, not as a number type of the store, so its bytes are fixed by
  // the format.
  const TXRegValue value = RegDoubleValue(-1.5);
  EXPECT_EQ(value.Type, REG_BINARY);
  EXPECT_EQ(value.Data, std::string("\0\0\0\0\0\0\xF8\xBF", 8));
}

// RunContext() is one object for the process, so SetUp and TearDown both reset it. This keeps a
// MachineWide flag or a language set by one test from reaching the next one.
class RegistryItems : public ::testing::Test {
 protected:
  void SetUp() override { RunContext().Reset(); }
  void TearDown() override { RunContext().Reset(); }

  // Every item is made with SaveUndo on, so it leaves an inverse in `inverse_` unless the test
  // turns that off.
  template <class T>
  static std::unique_ptr<T> Item(uint32_t root, const std::string& key) {
    auto item = New<T>();
    item->RootID = root;
    item->KeyName = key;
    item->Section = isReg;
    item->SaveUndo = true;
    return item;
  }

  static std::unique_ptr<TXUIRegValItem> ValueItem(uint32_t root, const std::string& key,
                                                   const std::string& name,
                                                   const std::string& value) {
    auto item = Item<TXUIRegValItem>(root, key);
    item->ValueName = name;
    item->Value = value;
    item->ValueType = optrString;
    return item;
  }

  // Executes an inverse as an undo run does.
  static bool Undo(std::unique_ptr<TXUICustomItem>& inverse) {
    // The inverse's own inverse goes into this local and is dropped. `inverse_` itself stays, so a
    // test can run the same inverse a second time.
    std::unique_ptr<TXUICustomItem> none;
    return inverse->Execute(none);
  }

  // Members are built in declaration order, so the sandbox exists before OpenRegistry runs for
  // `store_`.
  Sandbox sandbox_;
  // A separate handle on the same store, so the tests read what the items wrote rather than what
  // the items report.
  std::unique_ptr<INxRegistry> store_ = OpenRegistry();
  std::unique_ptr<TXUICustomItem> inverse_;
};

// The fixture has just reset the context, so the run is not machine-wide and HKEY_LOCAL_MACHINE is
// mapped to HKEY_CURRENT_USER. A value item writes the mapped root back into its own RootID. The
// inverse is a delete-value item on that same root, and it also carries the item's language and
// component.
TEST_F(RegistryItems, AMachineValueLandsUnderTheUserAndItsInverseDeletesItThere) {
  auto item = ValueItem(HKEY_LOCAL_MACHINE, "Software\\Maker\\Corvessa", "Path", "/opt/corvessa");
  item->LgID = 26;
  item->Component = 3;
  ASSERT_TRUE(item->Execute(inverse_));

  EXPECT_EQ(item->RootID, HKEY_CURRENT_USER);
  EXPECT_EQ(store_->ReadValue(HKEY_CURRENT_USER, "Software\\Maker\\Corvessa", "Path"),
            TXRegValue::String("/opt/corvessa"));
  // Nothing is created under the machine root, not even the parent key.
  EXPECT_FALSE(store_->KeyExists(HKEY_LOCAL_MACHINE, "Software\\Maker"));

  auto* undo = dynamic_cast<TXUIDelRegValItem*>(inverse_.get());
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->RootID, HKEY_CURRENT_USER);
  EXPECT_EQ(undo->KeyName, "Software\\Maker\\Corvessa");
  EXPECT_EQ(undo->ValueName, "Path");
  EXPECT_EQ(undo->Options, optrNone);
  EXPECT_EQ(undo->Section, isReg);
  EXPECT_EQ(undo->LgID, 26u);
  EXPECT_EQ(undo->Component, 3);
  EXPECT_TRUE(undo->IsUndo);

  EXPECT_TRUE(Undo(inverse_));
  EXPECT_FALSE(store_->ValueExists(HKEY_CURRENT_USER, "Software\\Maker\\Corvessa", "Path"));
}

// Running the same item again overwrites the value. The DateTime text becomes a binary double, and
// the boolean "yes" then becomes a DWORD 0.
TEST_F(RegistryItems, ValuesAreWrittenByTheirType) {
  auto item = ValueItem(HKEY_CURRENT_USER, "Software\\Corvessa", "Started", "45667.5");
  item->ValueType = optrDateTime;
  ASSERT_TRUE(item->Execute(inverse_));
  EXPECT_EQ(store_->ReadValue(HKEY_CURRENT_USER, "Software\\Corvessa", "Started"),
            RegDoubleValue(45667.5));
  item->ValueType = optrBoolean;
  item->Value = "yes";
  ASSERT_TRUE(item->Execute(inverse_));
  EXPECT_EQ(store_->ReadValue(HKEY_CURRENT_USER, "Software\\Corvessa", "Started"),
            TXRegValue::Dword(0));
}

// Under optrFailIfExists an existing value is left alone. Execute returns false, makes no inverse
// and leaves LastErrorCode at 0, so the refusal is quiet.
TEST_F(RegistryItems, FailIfExistsKeepsAnExistingValue) {
  ASSERT_TRUE(store_->CreateKey(HKEY_CURRENT_USER, "Software\\Corvessa"));
  ASSERT_TRUE(store_->WriteValue(HKEY_CURRENT_USER, "Software\\Corvessa", "Mode",
                                 TXRegValue::String("kept")));
  auto item = ValueItem(HKEY_CURRENT_USER, "Software\\Corvessa", "Mode", "new");
  item->Options = optrFailIfExists;
  EXPECT_FALSE(item->Execute(inverse_));
  EXPECT_EQ(inverse_, nullptr);
  EXPECT_EQ(store_->ReadValue(HKEY_CURRENT_USER, "Software\\Corvessa", "Mode"),
            TXRegValue::String("kept"));
  EXPECT_EQ(LastErrorCode(), 0);

  // A value that is not there yet is written under the same option.
  item->ValueName = "Other";
  EXPECT_TRUE(item->Execute(inverse_));
  item->Options = optrNone;
  item->ValueName = "Mode";
  // With the option cleared, the same name is overwritten.
  EXPECT_TRUE(item->Execute(inverse_));
  EXPECT_EQ(store_->ReadValue(HKEY_CURRENT_USER, "Software\\Corvessa", "Mode"),
            TXRegValue::String("new"));
}

// The key name has a leading space and a trailing tab, and it still matches the key made at the
// trimmed path. The Options value is copied into the inverse as it is.
TEST_F(RegistryItems, AKeyItemCreatesTheKeyAndItsInverseDeletesTheTree) {
  auto item = Item<TXUIRegKeyItem>(HKEY_LOCAL_MACHINE, " Software\\Maker\\Corvessa\t");
  item->Options = optrFailIfExists;  // not evaluated for keys
  ASSERT_TRUE(store_->CreateKey(HKEY_CURRENT_USER, "Software\\Maker\\Corvessa"));
  ASSERT_TRUE(item->Execute(inverse_));  // an existing key counts as created
  EXPECT_EQ(item->RootID, HKEY_CURRENT_USER);
  // This subkey is added after the item ran, so the undo below must delete the whole tree, not
  // only the key it made.
  ASSERT_TRUE(store_->CreateKey(HKEY_CURRENT_USER, "Software\\Maker\\Corvessa\\Sub"));

  auto* undo = dynamic_cast<TXUIDelRegKeyItem*>(inverse_.get());
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->RootID, HKEY_CURRENT_USER);
  EXPECT_EQ(undo->Options, optrFailIfExists);
  // The inverse removes the key together with the subkey added later, and it leaves the parent
  // "Software\\Maker" in place.
  EXPECT_TRUE(Undo(inverse_));
  EXPECT_FALSE(store_->KeyExists(HKEY_CURRENT_USER, "Software\\Maker\\Corvessa"));
  EXPECT_TRUE(store_->KeyExists(HKEY_CURRENT_USER, "Software\\Maker"));
  // Deleting what is no longer there fails.
  EXPECT_FALSE(Undo(inverse_));
}

// With SaveUndo off, both item kinds still succeed but leave `inverse_` null.
TEST_F(RegistryItems, WithoutSaveUndoNothingIsRecorded) {
  auto key = Item<TXUIRegKeyItem>(HKEY_CURRENT_USER, "Software\\Corvessa");
  key->SaveUndo = false;
  EXPECT_TRUE(key->Execute(inverse_));
  EXPECT_EQ(inverse_, nullptr);
  auto value = ValueItem(HKEY_CURRENT_USER, "Software\\Corvessa", "A", "b");
  value->SaveUndo = false;
  EXPECT_TRUE(value->Execute(inverse_));
  EXPECT_EQ(inverse_, nullptr);
}

// Both an empty name and a whitespace-only name are refused by all four item kinds.
TEST_F(RegistryItems, ABlankKeyNameIsRefused) {
  for (const char* key : {"", " \t\r\n"}) {
    EXPECT_FALSE(Item<TXUIRegKeyItem>(HKEY_CURRENT_USER, key)->Execute(inverse_)) << key;
    EXPECT_FALSE(ValueItem(HKEY_CURRENT_USER, key, "A", "b")->Execute(inverse_)) << key;
    EXPECT_FALSE(Item<TXUIDelRegKeyItem>(HKEY_CURRENT_USER, key)->Execute(inverse_)) << key;
    EXPECT_FALSE(Item<TXUIDelRegValItem>(HKEY_CURRENT_USER, key)->Execute(inverse_)) << key;
  }
  // None of the refused items created anything at the top of the root.
  EXPECT_TRUE(store_->SubKeys(HKEY_CURRENT_USER, "").empty());
}

// Unlike the writing items, a delete-value item maps the root only for the call and leaves its
// RootID as it was. It makes no inverse even with SaveUndo on.
TEST_F(RegistryItems, DeletingAValue) {
  ASSERT_TRUE(store_->CreateKey(HKEY_CURRENT_USER, "Software\\Corvessa"));
  ASSERT_TRUE(
      store_->WriteValue(HKEY_CURRENT_USER, "Software\\Corvessa", "Mode", TXRegValue::Dword(1)));
  auto item = Item<TXUIDelRegValItem>(HKEY_LOCAL_MACHINE, "Software\\Corvessa");
  item->ValueName = "Mode";
  EXPECT_TRUE(item->Execute(inverse_));  // mapped to the user's root for this call
  EXPECT_EQ(item->RootID, HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(store_->ValueExists(HKEY_CURRENT_USER, "Software\\Corvessa", "Mode"));
  EXPECT_EQ(inverse_, nullptr);
  // The value is gone: the deletion fails; the key is gone: nothing to do.
  EXPECT_FALSE(item->Execute(inverse_));
  item->KeyName = "Software\\Missing";
  // A key that does not exist at all counts as nothing left to delete, so the call succeeds.
  EXPECT_TRUE(item->Execute(inverse_));
}

// Same root handling for key deletion. A second run fails because the key is gone.
TEST_F(RegistryItems, DeletingAKeyMapsTheRootForTheCallOnly) {
  ASSERT_TRUE(store_->CreateKey(HKEY_CURRENT_USER, "Software\\Corvessa\\Sub"));
  auto item = Item<TXUIDelRegKeyItem>(HKEY_LOCAL_MACHINE, "Software\\Corvessa");
  EXPECT_TRUE(item->Execute(inverse_));
  EXPECT_EQ(item->RootID, HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(store_->KeyExists(HKEY_CURRENT_USER, "Software\\Corvessa"));
  EXPECT_FALSE(item->Execute(inverse_));
}

// A damaged store fails the writing items quietly; the deleting items let
// the store's error through to the run, which reports it.
TEST_F(RegistryItems, ADamagedStore) {
  // The fixture's handle is released before the store's files are replaced, so it no longer holds
  // the old store open.
  store_.reset();
  // The "-wal" and "-shm" side files are removed too, so nothing of the old store remains beside
  // the replaced file.
  for (const char* suffix : {"", "-wal", "-shm"})
    std::filesystem::remove(DefaultRegistryPath().string() + suffix);
  // Every item below opens the store anew and finds this text where the store's file should be.
  std::ofstream(DefaultRegistryPath()) << "not a database, not at all, not even a bit of one";
  EXPECT_FALSE(Item<TXUIRegKeyItem>(HKEY_CURRENT_USER, "Software\\A")->Execute(inverse_));
  EXPECT_FALSE(ValueItem(HKEY_CURRENT_USER, "Software\\A", "B", "c")->Execute(inverse_));
  // Failed writes leave no inverse behind.
  EXPECT_EQ(inverse_, nullptr);
  EXPECT_THROW(Item<TXUIDelRegKeyItem>(HKEY_CURRENT_USER, "Software\\A")->Execute(inverse_),
               ERegistryError);
  EXPECT_THROW(Item<TXUIDelRegValItem>(HKEY_CURRENT_USER, "Software\\A")->Execute(inverse_),
               ERegistryError);
}

}  // namespace
}  // namespace vx::test
