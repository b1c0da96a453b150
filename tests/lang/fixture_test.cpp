// The language file in tests/data/, written byte by byte by
// write_fixtures.py from the documented format, loads with every property,
// word and binary item as written, and our writer stores the same project as
// the same records and the same XML.
#include <gtest/gtest.h>

#include "../persist/same_container.h"
#include "../persist/temp_dir.h"
#include "core/error.h"
#include "lang/lg_filer.h"
#include "lang/lg_objects.h"
#include "lang/lg_words.h"
#include "persist/stream_adapters.h"

namespace vx {
namespace {

// Binary item content, compared byte for byte after loading; its length also gives the expected
// Size.
const std::string kLogo = "\x89PNG\r\n\x1a\n fixture";

// Builds in memory the project the fixture file holds, used both to compare fields after loading
// and to write back for comparison. Word values are encoded with EncodeWordValue, as the file
// stores them. Key 00000010 has its top bit clear, so its #13#10 later reads back as a line break.
std::unique_ptr<TXLgProject> FixtureProject() {
  auto project = New<TXLgProject>();
  project->SetName("English");
  project->LgID = 9;
  project->AppID = 111;
  project->AppVer = 510;
  project->Author = "Velmora <lang> team";
  std::string table;
  for (auto [key, text] : {std::pair<const char*, const char*>{"00000001", "9"},
                           {"81004792", "OK"},
                           {"00000010", "Zwei#13#10Zeilen & \u20ac"}}) {
    table += std::string(key) + "=" + EncodeWordValue(text) + "\r\n";
  }
  project->Words.Assign(table);
  TXBI& logo = project->BItems->Add();
  logo.SetDisplayName("logo");
  logo.Data->DataClass = ".png";
  logo.Data->DataStream.Assign(kLogo);
  logo.Data->Size = static_cast<int64_t>(kLogo.size());
  return project;
}

TEST(LanguageFixture, LoadsAsWrittenAndIsWrittenAlike) {
  RegisterLanguageClasses();
  const std::string fixture = test::ReadFile(std::string(VELMORA_TEST_DATA) + "/english.xlg");
  ASSERT_FALSE(fixture.empty());
  auto loaded = New<TXLgProject>();
  // Set before loading because the loader refuses a file whose header names another application or
  // version.
  loaded->AppID = 111;
  loaded->AppVer = 510;
  TXRawStringStream stream(fixture);
  ASSERT_TRUE(LoadObject<TXLgFiler>(*loaded, kLgFilerProject, stream)) << LastErrorCode();

  auto expected = FixtureProject();
  EXPECT_EQ(loaded->GetName(), "English");
  EXPECT_EQ(loaded->LgID, 9U);
  EXPECT_EQ(loaded->Author, expected->Author);
  EXPECT_EQ(loaded->Words.AsText(), expected->Words.AsText());
  TXW words;
  // Rewound so LoadWords reads the loaded table from its first byte.
  loaded->Words.SetPosition(0);
  ASSERT_TRUE(words.LoadWords(loaded->Words));
  EXPECT_EQ(words.GetText(0x81004792), "OK");
  EXPECT_EQ(words.GetText(0x10), "Zwei\r\nZeilen & \u20ac");
  ASSERT_EQ(loaded->BItems->Count(), 1);
  const TXBI& logo = loaded->BItems->Items(0);
  EXPECT_EQ(logo.DisplayName(), "logo");
  EXPECT_EQ(logo.Data->DataClass, ".png");
  EXPECT_EQ(logo.Data->Size, static_cast<int64_t>(kLogo.size()));
  EXPECT_EQ(logo.Data->DataStream.AsText(), kLogo);

  auto filer = New<TXLgFiler>();
  // The expected project, not the loaded one, is written, so the writer is checked apart from the
  // reader.
  filer->Register(expected.get(), kLgFilerProject);
  test::ExpectSameContainer(fixture, filer->SaveToRawString());
}

}  // namespace
}  // namespace vx
