/*
 * Answers the user's language and the names of Windows language identifiers through ICU. Each
 * identifier is mapped to an ICU locale name, from which the language, country and display names
 * are taken. FormatLocale does this anew on every call, while TXHostLocale keeps one item per
 * identifier that caches the name in each format. The most recently constructed TXHostLocale is
 * the one Current answers.
 */
#include "host/host_locale.h"

#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <fmt/core.h>

#include <array>

namespace vx {

namespace {

// Set by each constructor; cleared only by the destructor of the instance it still points at.
TXHostLocale* g_current = nullptr;

// The language of a process locale that names none (C, POSIX).
constexpr uint32_t kEnglishUnitedStates = 0x0409;

// The ICU locale of a language identifier ("hr_HR"); empty when unknown.
std::string LocaleOf(uint32_t lgID) {
  std::array<char, ULOC_FULLNAME_CAPACITY> name{};
  UErrorCode status = U_ZERO_ERROR;
  uloc_getLocaleForLCID(lgID, name.data(), static_cast<int32_t>(name.size()), &status);
  // An answer of "root" names no language, so it counts as unknown.
  if (U_FAILURE(status) || std::string_view(name.data()) == "root") return {};
  return name.data();
}

std::string LanguageOf(const std::string& locale) {
  std::array<char, ULOC_LANG_CAPACITY> lang{};
  UErrorCode status = U_ZERO_ERROR;
  uloc_getLanguage(locale.c_str(), lang.data(), static_cast<int32_t>(lang.size()), &status);
  return U_FAILURE(status) ? std::string() : std::string(lang.data());
}

// The country of the locale, or of its most likely full form when it names
// none ("hr" → "HR").
std::string CountryOf(const std::string& locale) {
  std::array<char, ULOC_FULLNAME_CAPACITY> likely{};
  UErrorCode status = U_ZERO_ERROR;
  uloc_addLikelySubtags(locale.c_str(), likely.data(), static_cast<int32_t>(likely.size()),
                        &status);
  // When the likely form cannot be built, the country is read from the locale as given.
  const char* full = U_FAILURE(status) ? locale.c_str() : likely.data();
  std::array<char, ULOC_COUNTRY_CAPACITY> country{};
  status = U_ZERO_ERROR;
  uloc_getCountry(full, country.data(), static_cast<int32_t>(country.size()), &status);
  return U_FAILURE(status) ? std::string() : std::string(country.data());
}

// The language's name as the display locale names it.
std::string DisplayLanguage(const std::string& locale, const char* displayLocale) {
  std::array<UChar, 128> name{};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = uloc_getDisplayLanguage(locale.c_str(), displayLocale, name.data(),
                                                 static_cast<int32_t>(name.size()), &status);
  // The default warning means ICU has no name in the display locale. A name longer than either
  // buffer fails the call or the conversion. Both cases give an empty answer.
  if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING) return {};
  std::array<char, 512> utf8{};
  int32_t utf8Length = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &utf8Length, name.data(), length,
              &status);
  return U_FAILURE(status) ? std::string()
                           : std::string(utf8.data(), static_cast<size_t>(utf8Length));
}

std::string NeutralName(TXLocaleFormat format) {
  switch (format) {
    case lgfID:
      return "0000";
    case lgfIso:
      return "00";
    case lgfIsoLgCountry:
      return "00-00";
    // lgfEng, lgfNative and any other value name it "Neutral".
    default:
      return "Neutral";
  }
}

}  // namespace

TXLanguageParts SplitLanguageID(uint16_t lgID) {
  // 0x041A gives Primary 0x1A and SubLanguage 0x04.
  return {static_cast<uint8_t>(lgID & 0xFF), static_cast<uint8_t>(lgID >> 8)};
}

std::string FormatLocale(uint32_t lgID, TXLocaleFormat format) {
  if (lgID == 0) return NeutralName(format);
  // The hexadecimal form needs no ICU lookup, so an unknown identifier still gets one: 26 gives
  // "001A".
  if (format == lgfID) return fmt::format("{:04X}", lgID);
  const std::string locale = LocaleOf(lgID);
  if (locale.empty()) return {};
  switch (format) {
    case lgfIso:
      return LanguageOf(locale);
    case lgfIsoLgCountry: {
      const std::string country = CountryOf(locale);
      return country.empty() ? LanguageOf(locale) : LanguageOf(locale) + "-" + country;
    }
    case lgfEng:
      return DisplayLanguage(locale, "en");
    case lgfNative:
      return DisplayLanguage(locale, locale.c_str());
    default:
      return {};
  }
}

const std::string& TXHostLocaleItem::Name(TXLocaleFormat format) {
  // Formats beyond lgfNative share the lgfID slot. An empty result is cached too, so an unknown
  // identifier is not looked up again.
  const size_t i = format <= lgfNative ? format : lgfID;
  if (!known_[i]) {
    names_[i] = vx::FormatLocale(LgID, static_cast<TXLocaleFormat>(i));
    known_[i] = true;
  }
  return names_[i];
}

TXHostLocale::TXHostLocale(std::string_view localeName) {
  std::string locale = localeName.empty() ? uloc_getDefault() : std::string(localeName);
  // Encoding and modifier are dropped: "hr_HR.UTF-8" and "sr_RS@latin" become "hr_HR" and "sr_RS".
  locale = locale.substr(0, locale.find_first_of(".@"));  // "hr_HR.UTF-8" → "hr_HR"
  std::array<char, ULOC_FULLNAME_CAPACITY> variant{};
  UErrorCode status = U_ZERO_ERROR;
  uloc_getVariant(locale.c_str(), variant.data(), static_cast<int32_t>(variant.size()), &status);
  const bool posix =
      locale == "C" || locale == "POSIX" || std::string_view(variant.data()) == "POSIX";
  // uloc_getLCID answers 0 for a locale that has no identifier; like a POSIX locale, that ends as
  // 0x0409.
  const uint32_t lcid = posix ? 0 : uloc_getLCID(locale.c_str());
  userLanguage_ = static_cast<uint16_t>(lcid != 0 ? lcid : kEnglishUnitedStates);
  g_current = this;
}

TXHostLocale::~TXHostLocale() {
  if (g_current == this) g_current = nullptr;
}

TXHostLocale* TXHostLocale::Current() {
  return g_current;
}

std::string TXHostLocale::UserLanguageHex() const {
  // Lower-case, unlike the upper-case digits of lgfID.
  return fmt::format("{:04x}", userLanguage_);
}

std::string TXHostLocale::UserPrimaryLanguageHex() const {
  return fmt::format("{:04x}", UserPrimaryLanguage());
}

std::string TXHostLocale::UserLanguageCountry() const {
  return vx::FormatLocale(userLanguage_, lgfIsoLgCountry);
}

TXHostLocaleItem& TXHostLocale::ItemFor(uint32_t lgID) {
  const int i = items_.IndexOfLgID(lgID);
  if (i >= 0) return items_.Items(i);
  TXHostLocaleItem& item = items_.Add();
  item.LgID = lgID;
  return item;
}

}  // namespace vx
