// The install script and the undo log in tests/data/, written byte by byte
// by write_fixtures.py from the documented format, load with every property
// as written, and our writer stores the same objects as the same records
// and the same XML.
#include <gtest/gtest.h>

#include "../persist/same_container.h"
#include "../persist/temp_dir.h"
#include "install/items.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "model_support.h"
#include "persist/persist_classes.h"
#include "persist/stream_adapters.h"

namespace vx {
namespace {

// Builds in code the install script and undo log that the fixture files hold, loads each fixture,
// and compares the loaded object with the built one, property by property and item by item. It
// then saves the built object with the matching filer and compares the result with the fixture's
// bytes. FixtureScript and FixtureUndo share their UI parts through FillCustomUI. Class
// registration happens once per suite, before any test runs.
const std::string kTopImage = "\x89PNG top image of the fixture";

// Forty runs of every byte value from 0 to 255, then a 25-character tail: 10240 + 25 = 10265
// bytes, so zero and high bytes must survive the round trip.
std::string FileContent() {
  std::string content;
  for (int n = 0; n < 40; ++n) {
    for (int b = 0; b < 256; ++b) content += static_cast<char>(b);
  }
  return content + "end of the installed file";
}

// The parts scripts and undo logs share, as write_fixtures.py writes them.
void FillCustomUI(TXCustomUI& ui, const std::string& topImage) {
  ui.Design->TopColor1 = 16711680;
  ui.Design->FontColor = 16777215;
  TXImageObject& image = *ui.Design->TopImage;
  image.DataClass = ".png";
  image.DataStream.Assign(topImage);
  // Size follows the stream's length; for kTopImage that is 29 bytes, and 0 for the undo log's
  // empty image.
  image.Size = static_cast<int64_t>(topImage.size());
  image.Width = 48;
  image.Height = 16;
  TXUIAppItem& app = ui.AppItems.Add();
  app.optSaveLog = true;
  app.optRequired = true;
  app.Title = "Corvessa";
  app.Version = "5.1.0.7";
  app.Folder = "<install>";
  app.Launch = "<install>corvessa";
  app.UILog = "<ui>corvessa.dat";
  app.UIInfo.SetLgID(9);
  // Both entries share the display name and differ only in LgID and Value, so both must be kept
  // apart on load.
  for (auto [lgID, value] :
       {std::pair<uint32_t, const char*>{0, "Corvessa Ltd"}, {26, "Corvessa d.o.o."}}) {
    TXStringCollectionItem& info = app.UIInfo.Add();
    info.SetDisplayName("Publisher");
    info.LgID = lgID;
    info.Value = value;
  }
  ui.optRestart = true;
}

std::unique_ptr<TXInstall> FixtureScript() {
  auto script = New<TXInstall>();
  FillCustomUI(*script, kTopImage);
  // Two language IDs, 9 and 26, separated by CRLF.
  script->LgIDs.SetText("9\r\n26");
  // The quotes and ampersand test escaping in the XML and restoring on load.
  script->Title = "Corvessa \"5\" & more";
  script->DefaultFolderName = "<pf>Corvessa";
  script->DefaultGroupName = "Corvessa";
  script->UIExt = "Corvessa";
  auto& folder = script->Items.Add(New<TXUIFolderItem>());
  folder.Section = isFolder;
  folder.FolderName = "<install>data";
  auto& file = script->Items.Add(New<TXUIFileItem>());
  file.LgID = 9;
  file.Section = isFile;
  file.Condition = {cdAlways, cdNotReinstall};
  file.FileName = "<install>corvessa.bin";
  file.Options = optfIfNewer;
  file.Data->DataClass = ".bin";
  file.Data->DataStream.Assign(FileContent());
  // FileContent is rebuilt here only to take its length, 10265.
  file.Data->Size = static_cast<int64_t>(FileContent().size());
  auto& reg = script->Items.Add(New<TXUIRegValItem>());
  reg.Section = isReg;
  reg.KeyName = "Software\\Maker\\Corvessa";
  reg.ValueName = "Version";
  reg.Value = "5.1";
  reg.ValueType = optrString;
  return script;
}

std::unique_ptr<TXUndo> FixtureUndo() {
  auto undo = New<TXUndo>();
  FillCustomUI(*undo, "");
  undo->Design->TopImage->Size = 0;
  undo->LgID = 9;
  auto& file = undo->Items.Add(New<TXUIDelFileItem>());
  file.Section = isFile;
  file.IsUndo = true;
  file.FileName = "/opt/corvessa/corvessa.bin";
  auto& value = undo->Items.Add(New<TXUIDelRegValItem>());
  value.Section = isReg;
  value.IsUndo = true;
  value.KeyName = "Software\\Maker\\Corvessa";
  value.ValueName = "Version";
  return undo;
}

void ExpectSameScript(const TXCustomUI& expected, const TXCustomUI& actual) {
  // Besides the property comparison, LgID, the top image's bytes and each item by index are
  // checked.
  test::ExpectSameProperties(expected, actual, std::string(expected.ClassName()));
  EXPECT_EQ(actual.LgID, expected.LgID);
  EXPECT_EQ(actual.Design->TopImage->DataStream.AsText(),
            expected.Design->TopImage->DataStream.AsText());
  // The count is asserted so that Items(i) on the loaded list stays in range.
  ASSERT_EQ(actual.Items.Count(), expected.Items.Count());
  for (int i = 0; i < expected.Items.Count(); ++i) {
    test::ExpectSameProperties(expected.Items.Items(i), actual.Items.Items(i),
                               "item " + std::to_string(i));
  }
}

template <class F>
std::string SavedBy(TXCustomUI& ui) {
  auto filer = New<F>();
  // Index 0 matches the index the undo test passes to LoadObject.
  filer->Register(&ui, 0);
  return filer->SaveToRawString();
}

class Fixtures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    RegisterInstallClasses();
  }
  static std::string Fixture(const char* name) {
    const std::string bytes = test::ReadFile(std::string(VELMORA_TEST_DATA) + "/" + name);
    // An empty read is reported with the file's name, but the empty bytes are still returned, so
    // the load that follows fails too.
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
  }
};

TEST_F(Fixtures, InstallScriptLoadsAsWrittenAndIsWrittenAlike) {
  const std::string fixture = Fixture("setup.dat");
  TXRawStringStream stream(fixture);
  auto loaded = New<TXInstall>();
  ASSERT_TRUE(LoadScript(*loaded, stream)) << LastErrorCode();
  auto expected = FixtureScript();
  ExpectSameScript(*expected, *loaded);
  // The built object is saved, not the loaded one, so writer and loader are each checked against
  // the fixture on their own.
  test::ExpectSameContainer(fixture, SavedBy<TXInstallFiler>(*expected));
}

TEST_F(Fixtures, UndoLogLoadsAsWrittenAndIsWrittenAlike) {
  const std::string fixture = Fixture("undo.dat");
  TXRawStringStream stream(fixture);
  auto loaded = New<TXUndo>();
  // LoadObject with TXUninstallFiler at index 0, where the script test calls LoadScript.
  ASSERT_TRUE(LoadObject<TXUninstallFiler>(*loaded, 0, stream)) << LastErrorCode();
  auto expected = FixtureUndo();
  ExpectSameScript(*expected, *loaded);
  test::ExpectSameContainer(fixture, SavedBy<TXUninstallFiler>(*expected));
}

}  // namespace
}  // namespace vx
