#include "lang/lg_text_format.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "lang/lg_words.h"
#include "persist/memory_stream.h"

namespace vx {
namespace {

TEST(LanguageTextArguments, Conversions) {
  struct Case {
    std::string pattern;
    std::vector<TXTextArg> args;
    std::string expected;
  } cases[] = {
      {"Setup will install %s in the following folder.",
       {"Corvessa"},
       "Setup will install Corvessa in the following folder."},
      {"%s and %s", {"a", "b"}, "a and b"},
      {"%d|%u|%x|%X|%%", {-42, 42U, 255, 255}, "-42|42|ff|FF|%"},
      {"[%5s][%-5s][%.2s]", {"ab", "ab", "abcdef"}, "[   ab][ab   ][ab]"},
      {"[%04d][%-4d][%.3d][%4d]", {-7, 7, 7, -7}, "[-007][7   ][007][  -7]"},
      {"%s/%d", {12, "text"}, "12/text"},
      {"%s and %s", {"only one"}, "only one and "},
      {"no arguments at all: %s%d", {}, "no arguments at all: "},
      // Anything the texts do not use is literal and takes no argument.
      {"%n%s%s%s%p", {"x"}, "%nx%p"},
      {"%*d %1$s %ls %c %f %e %g %o %i", {"x"}, "%*d %1$s %ls %c %f %e %g %o %i"},
      {"%999999999d %.999s %", {"x"}, "%999999999d %.999s %"},
      {"100%", {}, "100%"},
      // Braces mean nothing here: no formatting library ever sees a text.
      {"{} {0} {:>999999999} {{ }} {:%n}", {"x"}, "{} {0} {:>999999999} {{ }} {:%n}"},
      // An argument is inserted as it is, never read as a pattern again.
      {"%s|%s", {"%n%s{}", "{0}"}, "%n%s{}|{0}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatLgText(c.pattern, c.args), c.expected) << c.pattern;
  }
}

TEST(LanguageTextArguments, HostileTextsStayBounded) {
  const std::string many(100000, '%');
  EXPECT_EQ(FormatLgText(many + "s", {"x"}), std::string(50000, '%') + "s");
  const std::string longLine = std::string(1 << 20, 'a') + "%s";
  EXPECT_EQ(FormatLgText(longLine, {"!"}).size(), (1U << 20) + 1);
  std::string conversions;
  for (int i = 0; i < 10000; ++i) conversions += "%99s";
  EXPECT_EQ(FormatLgText(conversions, {"x"}).size(), 99U) << "only one argument to fill";
}

// A hostile word table, written as bytes here (two digits of base 36 per
// byte of a text): its texts come out of the table as they were put in and
// fill the program's arguments without reading past them.
TEST(LanguageTextArguments, HostileTextsOfAWordTable) {
  const auto encode = [](std::string_view text) {
    constexpr std::string_view digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string value;
    for (const char c : text) {
      value += digits[static_cast<uint8_t>(c) / 36];
      value += digits[static_cast<uint8_t>(c) % 36];
    }
    return value;
  };
  struct Case {
    uint32_t key;
    std::string text;
    std::string expected;  // filled with "/opt/app" and 42
  } cases[] = {
      {0x10, "%s%s%s%s%s%s%s%s%n%n%p", "/opt/app42%n%n%p"},
      {0x11, "%999999999s%.99999d", "%999999999s%.99999d"},
      {0x12, "%99s", std::string(91, ' ') + "/opt/app"},
      {0x13, "{}{0}{:>4294967296}", "{}{0}{:>4294967296}"},
      {0x14, "%d %x %s", "/opt/app 2a "},
      {0x15, std::string("%s\0%s", 5) + "%", std::string("/opt/app\0", 9) + "42%"},
  };
  std::string table;
  for (const Case& c : cases) table += fmt::format("{:08X}={}\r\n", c.key, encode(c.text));
  TMemoryStream stream(table);
  TXW words;
  ASSERT_TRUE(words.LoadWords(stream));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(words.GetText(c.key), c.text);
    EXPECT_EQ(FormatLgText(words.GetText(c.key), {"/opt/app", 42}), c.expected);
  }
}

}  // namespace
}  // namespace vx
