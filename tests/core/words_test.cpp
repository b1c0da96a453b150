// The language sources under app/lang must agree with core/words.h: every
// word once, in the header's order, well-formed, and with the arguments the
// callers pass.
#include "core/words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/word_names.h"

#ifndef VELMORA_LANG_DIR
#error "VELMORA_LANG_DIR must name the folder of the language sources"
#endif

namespace vx {
namespace {

// One well-formed line of a language source: its key, the text after '=', and its 1-based line
// number for messages.
struct Entry {
  uint32_t key = 0;
  std::string text;
  int line = 0;
};

// Everything Load learns from one file; a malformed line goes only into errors and never into
// entries or texts.
struct Language {
  std::string file;                       // name under VELMORA_LANG_DIR
  std::string lgID;                       // text of word 1
  std::string iso;                        // text of word 2
  std::vector<Entry> entries;             // the well-formed lines, in file order
  std::vector<std::string> errors;        // one message per malformed line
  std::map<uint32_t, std::string> texts;  // first text of each key
};

// Formats a key as eight upper-case hex digits with zero padding, the form the language files use;
// e.g. 0x810001 gives "00810001". buf holds the eight digits plus the terminator.
std::string Hex8(uint32_t key) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", key);
  return buf;
}

// Length of the UTF-8 sequence starting at s[i], or 0 when it is invalid.
size_t Utf8SequenceLength(const std::string& s, size_t i) {
  // Reads bytes as unsigned so values of 0x80 and above compare as intended instead of as negative
  // chars.
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  size_t n = 0;
  uint32_t cp = 0;
  if (c < 0x80) return 1;
  // Lead bytes 0xC0 and 0xC1 are excluded because they could only start overlong two-byte forms,
  // so no overlong check is needed when n is 2.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the line counts as invalid.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // E0 80 80 decodes to 0 in three bytes and is overlong; ED A0 80 decodes to 0xD800, a surrogate;
  // F4 90 80 80 decodes to 0x110000, past the Unicode range. All three return 0.
  const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
  if (overlong || surrogate || cp > 0x10FFFF) return 0;
  return n;
}

// Problems of one line's raw bytes: invalid UTF-8 or control characters.
std::string CheckBytes(const std::string& line) {
  // getline has already removed the '\n', but a '\r' left by CRLF line ends is reported here as
  // control character 13; tabs are rejected too.
  for (size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    // Control bytes are checked before UTF-8, so an ASCII control character gets the more specific
    // message.
    if (c < 0x20 || c == 0x7F) return "control character " + std::to_string(c);
    const size_t n = Utf8SequenceLength(line, i);
    if (n == 0) return "invalid UTF-8 at byte " + std::to_string(i);
    i += n;
  }
  return {};
}

Language Load(std::string file, std::string lgID, std::string iso) {
  Language lang{std::move(file), std::move(lgID), std::move(iso), {}, {}, {}};
  // Binary mode keeps any '\r' bytes so CheckBytes can report them.
  std::ifstream in(std::string(VELMORA_LANG_DIR) + "/" + lang.file, std::ios::binary);
  // A missing file gives one error and an empty language, which the order test then also reports
  // word by word.
  if (!in) {
    lang.errors.push_back("cannot open " + lang.file);
    return lang;
  }
  std::stringstream content;
  content << in.rdbuf();
  const std::string all = content.str();
  // An empty file is reported here as well, since it has no final line break.
  if (all.empty() || all.back() != '\n') lang.errors.push_back("no line break after the last line");

  std::istringstream lines(all);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const std::string where = lang.file + ":" + std::to_string(number) + ": ";
    // A line with bad bytes is not parsed further, so it yields exactly one message.
    if (std::string bad = CheckBytes(line); !bad.empty()) {
      lang.errors.push_back(where + bad);
      continue;
    }
    // size() > 9 demands at least one character after '=', so an empty text is malformed;
    // lower-case hex digits fail the check as well.
    const bool hexKey = line.size() > 9 && line[8] == '=' &&
                        std::all_of(line.begin(), line.begin() + 8, [](char c) {
                          return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
                        });
    if (!hexKey) {
      lang.errors.push_back(where + "not KEY=text with 8 upper-case hex digits: " + line);
      continue;
    }
    // Eight hex digits fit in 32 bits, so the cast loses nothing; e.g. "8100002A" gives
    // 0x8100002A.
    const uint32_t key = static_cast<uint32_t>(std::stoul(line.substr(0, 8), nullptr, 16));
    // Duplicate keys stay in entries so the count test can see them.
    lang.entries.push_back({key, line.substr(9), number});
    // emplace does nothing for a key already present, so texts keeps the first text of a
    // duplicated key.
    lang.texts.emplace(key, line.substr(9));
  }
  return lang;
}

// Both files are loaded once, on first use, and shared by every test; the second and third
// arguments are the expected texts of words 1 and 2.
const std::vector<Language>& Languages() {
  static const std::vector<Language> languages = {
      Load("en.txt", "9", "en"),
      Load("hr.txt", "26", "hr"),
  };
  return languages;
}

// The printf-style conversions of a text in order ("%s", "%d", ...); "%%" is
// a literal percent sign. A '%' that starts no valid conversion yields "%?".
std::vector<std::string> Conversions(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // j walks the optional parts in printf order: flags, width, precision, length modifier, then
    // the conversion letter.
    size_t j = i + 1;
    // For "%%" i moves onto the second '%', so that one is neither a conversion nor the start of
    // one.
    if (j < text.size() && text[j] == '%') {
      i = j;
      continue;
    }
    while (j < text.size() && std::string_view("-+ #0").find(text[j]) != std::string_view::npos)
      ++j;
    // A '*' width is accepted as well as digits; the precision part below takes digits only.
    while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '*'))
      ++j;
    if (j < text.size() && text[j] == '.') {
      ++j;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    }
    while (j < text.size() && std::string_view("hlLqjzt").find(text[j]) != std::string_view::npos)
      ++j;
    if (j < text.size() &&
        std::string_view("diouxXeEfFgGaAcsp").find(text[j]) != std::string_view::npos) {
      // The whole spec is kept, so "%-10s" and "%s" count as different arguments.
      out.push_back(text.substr(i, j - i + 1));
      i = j;
    } else {
      // i is not advanced here, so scanning resumes right after the stray '%'; "50%!" yields one
      // "%?", and "trailing %" yields one because j reached the end.
      out.push_back("%?");
    }
  }
  return out;
}

TEST(Words, IdentifiersAreDistinctAndOfTheUserInterfaceRange) {
  std::set<uint32_t> seen;
  for (uint32_t key : kAllWords) {
    SCOPED_TRACE(Hex8(key));
    EXPECT_TRUE(seen.insert(key).second) << "listed twice";
    // The two language words are exempt from the range rule.
    if (key == kWordLanguageID || key == kWordLanguageIso) continue;
    const uint32_t top = key >> 24;
    // E.g. 0x8100002A passes (top byte 0x81, second byte 0), while 0x8101002A fails on the second
    // byte and 0x8400002A on the top byte.
    EXPECT_TRUE(top == 0x81 || top == 0x82 || top == 0x83 || top == 0x86);
    EXPECT_EQ((key >> 16) & 0xFF, 0u);
  }
  // The language words must come first, matching the first two entries of every language file that
  // Load's lgID and iso describe.
  EXPECT_EQ(kAllWords[0], kWordLanguageID);
  EXPECT_EQ(kAllWords[1], kWordLanguageIso);
}

TEST(Words, EveryUserInterfaceWordHasANameThatFindsIt) {
  std::set<std::string_view> names;
  for (uint32_t key : kAllWords) {
    SCOPED_TRACE(Hex8(key));
    const std::string_view name = WordName(key);
    if (key == kWordLanguageID || key == kWordLanguageIso) {
      EXPECT_TRUE(name.empty());
      continue;
    }
    EXPECT_TRUE(name.starts_with("Word"));
    // insert fails on a repeated name, so two keys sharing one name are caught; WordByName must
    // then map each name back to its key.
    EXPECT_TRUE(names.insert(name).second) << name << " names two words";
    EXPECT_EQ(WordByName(name), key);
  }
  EXPECT_EQ(WordByName("WordApplicationRunning"), WordApplicationRunning);
  // Lookup is case-sensitive, so a lower-case spelling finds nothing.
  EXPECT_EQ(WordByName("wordok"), std::nullopt);  // exact spelling only
  // A key outside kAllWords has no name.
  EXPECT_EQ(WordName(0x86FFFFFF), "");
}

TEST(Words, EachLanguageListsEveryWordOnceInHeaderOrder) {
  const std::set<uint32_t> known(kAllWords.begin(), kAllWords.end());
  for (const Language& lang : Languages()) {
    SCOPED_TRACE(lang.file);
    for (const std::string& error : lang.errors) ADD_FAILURE() << error;

    std::map<uint32_t, int> count;
    for (const Entry& e : lang.entries) {
      // map::operator[] starts absent keys at 0, so a word missing from the file is counted 0 and
      // fails the once-only check below.
      ++count[e.key];
      EXPECT_TRUE(known.count(e.key)) << "line " << e.line << ": unknown key " << Hex8(e.key);
    }
    for (uint32_t key : kAllWords) {
      EXPECT_EQ(count[key], 1) << Hex8(key) << " must occur exactly once";
    }

    std::vector<uint32_t> order;
    for (const Entry& e : lang.entries) order.push_back(e.key);
    // The four-iterator std::equal also compares lengths, so an extra or missing entry fails it
    // even when the shared prefix matches.
    EXPECT_TRUE(std::equal(order.begin(), order.end(), kAllWords.begin(), kAllWords.end()))
        << "keys are not in the order of kAllWords";

    // A missing language word compares as the empty string instead of throwing from at().
    EXPECT_EQ(lang.texts.count(kWordLanguageID) ? lang.texts.at(kWordLanguageID) : "", lang.lgID);
    EXPECT_EQ(lang.texts.count(kWordLanguageIso) ? lang.texts.at(kWordLanguageIso) : "", lang.iso);
  }
}

TEST(Words, TextsAreSingleLineAndTrimmedWhereTheCallerAddsText) {
  // Where the caller puts text right before or after a word, the word must
  // not bring its own separator or punctuation; where a word runs straight
  // into the next one, it must end with a blank.
  enum class Joint { kCallerAddsPunctuation, kRunsIntoNextWord };
  struct Case {
    uint32_t key;
    Joint joint;
  };
  const Case cases[] = {
      {WordNext, Joint::kCallerAddsPunctuation},                // + " >"
      {WordBack, Joint::kCallerAddsPunctuation},                // "< " +
      {WordInstalling, Joint::kCallerAddsPunctuation},          // + "..."
      {WordStartWork, Joint::kCallerAddsPunctuation},           // + "..."
      {WordLoadData, Joint::kCallerAddsPunctuation},            // + "..."
      {WordInstallProgress, Joint::kCallerAddsPunctuation},     // + "..."
      {WordRequired, Joint::kCallerAddsPunctuation},            // "(" + ")"
      {WordCurrentSettings, Joint::kCallerAddsPunctuation},     // + ":"
      {WordDestinationFolder, Joint::kCallerAddsPunctuation},   // + ":"
      {WordStartMenuFolder, Joint::kCallerAddsPunctuation},     // + ":"
      {WordComponents, Joint::kCallerAddsPunctuation},          // + ":"
      {WordClosingApplication, Joint::kCallerAddsPunctuation},  // + " " + name
      {WordInstallFolderLabel, Joint::kCallerAddsPunctuation},  // + ": " + folder
      {WordRenameQuestion, Joint::kRunsIntoNextWord},           // + WordNewFileInfo
  };
  for (const Language& lang : Languages()) {
    SCOPED_TRACE(lang.file);
    for (const Entry& e : lang.entries) {
      // "#13#10" becomes a line break only for keys with the top bit clear.
      if (e.key & 0x80000000u) {
        EXPECT_EQ(e.text.find("#13#10"), std::string::npos) << Hex8(e.key);
      }
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(Hex8(c.key));
      // ASSERT ends the whole test function, not just this case, so a missing key also stops the
      // checks of any later language.
      ASSERT_TRUE(lang.texts.count(c.key));
      const std::string& text = lang.texts.at(c.key);
      ASSERT_FALSE(text.empty());
      if (c.joint == Joint::kRunsIntoNextWord) {
        // The text must end in exactly one blank: "Rename? " passes, while "Rename?  " fails the
        // next check.
        EXPECT_EQ(text.back(), ' ');
        EXPECT_NE(text[text.size() - 2], ' ');
      } else {
        // The last character may not be a blank, '.', ':', '>' or ')', and the first may not be a
        // blank, '<' or '(', so the caller's own punctuation is not doubled.
        EXPECT_EQ(std::string(" .:>)").find(text.back()), std::string::npos) << text;
        EXPECT_EQ(std::string(" <(").find(text.front()), std::string::npos) << text;
      }
    }
  }
}

TEST(Words, ArgumentsMatchTheCallersInEveryLanguage) {
  // The format words and the arguments their callers pass; every other word
  // takes none.
  const std::map<uint32_t, std::vector<std::string>> expected = {
      {WordFolderNew, {"%s"}},                      // product
      {WordFolderExisting, {"%s"}},                 // product
      {WordFolderNotFound, {"%s"}},                 // product
      {WordApplicationRunning, {"%s", "%s"}},       // application, application
      {WordFolderError, {"%s"}},                    // folder
      {WordFileError, {"%s"}},                      // file
      {WordItemError, {"%s"}},                      // item target
      {WordOverwriteQuestion, {"%s", "%s", "%s"}},  // path, version, date
      {WordRenameQuestion, {"%s", "%s", "%s"}},     // path, version, date
      {WordNewFileInfo, {"%s", "%s"}},              // version, date
  };
  for (uint32_t key : kAllWords) {
    SCOPED_TRACE(Hex8(key));
    const auto it = expected.find(key);
    // Words absent from the map must have no conversions at all, so a literal percent sign in them
    // has to be written "%%".
    const std::vector<std::string> want =
        it == expected.end() ? std::vector<std::string>{} : it->second;
    for (const Language& lang : Languages()) {
      SCOPED_TRACE(lang.file);
      ASSERT_TRUE(lang.texts.count(key));
      // Comparing whole vectors checks count, order and exact spec, so a translation that swaps
      // "%s" for "%d" or drops an argument fails.
      EXPECT_EQ(Conversions(lang.texts.at(key)), want) << lang.texts.at(key);
    }
  }
}

// Pins the behaviour of the Conversions helper itself, which the argument test relies on.
TEST(Words, ConversionsParser) {
  struct Case {
    const char* text;
    std::vector<std::string> conversions;
  };
  const Case cases[] = {
      {"plain", {}},
      {"100%% done", {}},
      {"%s and %d", {"%s", "%d"}},
      {"%-10s|%5.2f|%lu|%08X", {"%-10s", "%5.2f", "%lu", "%08X"}},
      {"50%!", {"%?"}},
      {"trailing %", {"%?"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Conversions(c.text), c.conversions) << c.text;
  }
}

}  // namespace
}  // namespace vx
