/*
 * Checks the locale tables: FormatLocale turning a language ID into hex, ISO, English or native
 * names, both as a free function and through a TXHostLocale, the user language derived from a
 * locale string, and the per-ID items a TXHostLocale keeps.
 */
#include "host/host_locale.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(HostLocale, FormatLocale) {
  struct Case {
    uint32_t lgID;
    TXLocaleFormat format;
    std::string expected;
  } cases[] = {
      {0, lgfID, "0000"},
      {0, lgfIso, "00"},
      {0, lgfIsoLgCountry, "00-00"},
      {0, lgfEng, "Neutral"},
      {0, lgfNative, "Neutral"},
      {9, lgfID, "0009"},
      {9, lgfIso, "en"},
      {9, lgfIsoLgCountry, "en-US"},
      {9, lgfEng, "English"},
      {9, lgfNative, "English"},
      {26, lgfID, "001A"},
      {26, lgfIso, "hr"},
      {26, lgfIsoLgCountry, "hr-HR"},
      {26, lgfEng, "Croatian"},
      {26, lgfNative, "hrvatski"},
      {1050, lgfID, "041A"},
      {1050, lgfIsoLgCountry, "hr-HR"},
      {1050, lgfEng, "Croatian"},
      {0x0407, lgfNative, "Deutsch"},
      {0x0C0C, lgfIsoLgCountry, "fr-CA"},
  };
  TXHostLocale locale("en_US");
  for (const Case& c : cases) {
    // The free function and the member must agree for every case, here with an en_US locale
    // installed.
    EXPECT_EQ(FormatLocale(c.lgID, c.format), c.expected) << c.lgID << " " << int(c.format);
    EXPECT_EQ(locale.FormatLocale(c.lgID, c.format), c.expected) << c.lgID << " " << int(c.format);
  }
}

TEST(HostLocale, UserLanguage) {
  struct Case {
    std::string locale;
    std::string hex, primaryHex, languageCountry;
  } cases[] = {
      {"hr_HR", "041a", "001a", "hr-HR"},
      {"de_AT", "0c07", "0007", "de-AT"},
      {"C", "0409", "0009", "en-US"},
      {"en_US_POSIX", "0409", "0009", "en-US"},
  };
  // Both "C" and "en_US_POSIX" fall back to US English, 0409.
  for (const Case& c : cases) {
    TXHostLocale locale(c.locale);
    // Constructing a TXHostLocale makes it the current one; once it is destroyed, Current goes
    // back to null.
    EXPECT_EQ(TXHostLocale::Current(), &locale);
    EXPECT_EQ(locale.UserLanguageHex(), c.hex) << c.locale;
    EXPECT_EQ(locale.UserPrimaryLanguageHex(), c.primaryHex) << c.locale;
    EXPECT_EQ(locale.UserLanguageCountry(), c.languageCountry) << c.locale;
  }
  EXPECT_EQ(TXHostLocale::Current(), nullptr);
}

TEST(HostLocale, SplitAndItems) {
  // For 0x041A the low byte 0x1A is the primary language and the high byte 0x04 the sublanguage.
  const TXLanguageParts parts = SplitLanguageID(0x041A);
  EXPECT_EQ(parts.Primary, 0x1A);
  EXPECT_EQ(parts.SubLanguage, 0x04);
  TXHostLocale locale;
  TXHostLocaleItem& hr = locale.ItemFor(26);
  EXPECT_EQ(hr.LgID, 26U);
  // ItemFor hands out the same stored item for repeated calls with one ID, so a reference taken
  // earlier stays valid.
  EXPECT_EQ(&locale.ItemFor(9), &locale.ItemFor(9));
  EXPECT_EQ(&locale.ItemFor(26), &hr);
  EXPECT_EQ(hr.Name(lgfNative), "hrvatski");
}

}  // namespace
}  // namespace vx
