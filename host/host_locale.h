// The locale service: the user's default language and the names of
// languages given by Windows language identifiers (LCIDs such as 9 English,
// 26 Croatian, 1050 Croatian (Croatia)), answered through ICU.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/localized.h"

namespace vx {

// How FormatLocale names a language.
enum TXLocaleFormat : uint8_t {
  lgfID,            // the identifier as 4 upper-case hexadecimal digits
  lgfIso,           // ISO 639 language name ("en")
  lgfIsoLgCountry,  // ISO 639 name, "-", ISO 3166 country name ("en-US")
  lgfEng,           // English name of the language
  lgfNative,        // the language's name in itself
};

// The two halves of a 16-bit language identifier.
struct TXLanguageParts {
  uint8_t Primary;      // low byte
  uint8_t SubLanguage;  // high byte
};
TXLanguageParts SplitLanguageID(uint16_t lgID);

// The name of a language identifier in a format; 0 names the neutral
// language ("0000", "00", "00-00", "Neutral", "Neutral"). The names of an
// identifier ICU does not know are empty.
std::string FormatLocale(uint32_t lgID, TXLocaleFormat format);

// What the service keeps per language: its names, computed once.
class TXHostLocaleItem : public TXLocalizedCollectionItem {
  VX_CLASS(TXHostLocaleItem, TXLocalizedCollectionItem)
 public:
  // The name in that format, computed on first use.
  const std::string& Name(TXLocaleFormat format);

 private:
  std::string names_[lgfNative + 1];
  bool known_[lgfNative + 1] = {};
};

class TXHostLocale {
 public:
  // The user's language from the process locale (LC_ALL, LC_MESSAGES, LANG);
  // with `localeName` ("hr_HR") from that locale instead. Becomes the
  // process's instance. A locale that names no language (C, POSIX) or one
  // without a Windows identifier counts as English (United States).
  explicit TXHostLocale(std::string_view localeName = {});
  ~TXHostLocale();
  TXHostLocale(const TXHostLocale&) = delete;
  TXHostLocale& operator=(const TXHostLocale&) = delete;

  // The live instance, or null before start-up and after shut-down.
  static TXHostLocale* Current();

  uint16_t UserLanguage() const { return userLanguage_; }
  uint8_t UserPrimaryLanguage() const { return SplitLanguageID(userLanguage_).Primary; }
  // Each as 4 lower-case hexadecimal digits.
  std::string UserLanguageHex() const;
  std::string UserPrimaryLanguageHex() const;
  // The user's language and country ("hr-HR").
  std::string UserLanguageCountry() const;

  std::string FormatLocale(uint32_t lgID, TXLocaleFormat format) {
    return ItemFor(lgID).Name(format);
  }
  // The item of that language, created and appended when missing.
  TXHostLocaleItem& ItemFor(uint32_t lgID);

 private:
  uint16_t userLanguage_ = 0;
  TXLocalizedCollection<TXHostLocaleItem> items_;
};

}  // namespace vx
