#include "net/protocol.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vx {
namespace {

TEST(ExtractTagValue, FindsTheFirstCompleteElementVerbatim) {
  struct Case {
    std::string_view text;
    int64_t start;
    std::string_view expected;
  };
  const Case cases[] = {
      {"<a>one</a><a>two</a>", 1, "one"},
      {"<a>one</a><a>two</a>", 2, "two"},   // the search starts after the first "<a>"
      {"<a>one</a><a>two</a>", 0, "one"},   // below 1 counts as 1
      {"<a>one</a><a>two</a>", -5, "one"},  //
      {"<a> spaced &amp; </a>", 1, " spaced &amp; "},
      {"<a><a>x</a></a>", 1, "<a>x"},  // nesting is not tracked
      {"<A>upper</A><a>lower</a>", 1, "lower"},
      {"<a>open only", 1, ""},
      {"</a><a>", 1, ""},  // the closing tag must follow the opening one
      {"no tags", 1, ""},
      {"<a></a>", 1, ""},
      {"<a>x</a>", 100, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractTagValue("a", c.text, c.start), c.expected) << c.text << " from " << c.start;
  }
}

TEST(ExtractTagValueToLast, RunsToTheLastClosingTag) {
  EXPECT_EQ(ExtractTagValueToLast("d", "x<d>a<d>b</d>c</d>y"), "a<d>b</d>c");
  EXPECT_EQ(ExtractTagValueToLast("d", "<d>only</d>"), "only");
  EXPECT_EQ(ExtractTagValueToLast("d", "</d><d>after"), "");  // the last close lies before
  EXPECT_EQ(ExtractTagValueToLast("d", "<d>unclosed"), "");
  EXPECT_EQ(ExtractTagValueToLast("d", "none"), "");
}

TEST(DigitText, DecodesPairsOfRadix25) {
  struct Case {
    std::string_view digits;
    std::string_view text;
  };
  const Case cases[] = {
      {"1C", "%"},       // 1 x 25 + 12 = 37
      {"1C 1C", "% %"},  // a space between pairs is copied through
      {"1C\r\n1C", "%\r\n%"},
      {"1C1", "%"},  // a single character left at the end is dropped
      {"1C ", "%"},  // also when it is a space
      {"", ""},
      {"7", ""},
      {"30", "K"},         // 75
      {"8K", "\xC3\x9C"},  // 220, U+00DC
      {"OO", "\xC9\xB0"},  // 624, U+0270: the largest pair
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeDigitText(c.digits, 25), c.text) << c.digits;
  }
}

TEST(DigitText, LettersBeyondTheRadixAndForeignCharactersKeepTheirValues) {
  // "P" is worth 25 in the project's alphabet: 1 x 25 + 25 = 50, "2".
  EXPECT_EQ(DecodeDigitText("1P", 25), "2");
  // A character outside the alphabet is worth -1: 2 x 25 - 1 = 49, "1".
  EXPECT_EQ(DecodeDigitText("2a", 25), "1");
  // -1 x 25 - 1 = -26 as a 16-bit code unit: U+FFE6.
  EXPECT_EQ(DecodeDigitText("aa", 25), "\xEF\xBF\xA6");
}

TEST(DigitText, GroupWidthFollowsTheRadix) {
  EXPECT_EQ(DigitGroupWidth(25), 2);
  EXPECT_EQ(DigitGroupWidth(16), 2);
  EXPECT_EQ(DigitGroupWidth(8), 4);
  EXPECT_EQ(DigitGroupWidth(10), 4);
  EXPECT_EQ(DigitGroupWidth(2), 16);
  EXPECT_THROW(DigitGroupWidth(1), std::invalid_argument);
  EXPECT_THROW(DigitGroupWidth(37), std::invalid_argument);
  // Radix 10: groups of four, "0065" is "A".
  EXPECT_EQ(DecodeDigitText("00650066", 10), "AB");
}

TEST(DigitText, EncodingRoundTripsAndRefusesWhatPairsCannotCarry) {
  const std::string text = "Corvessa 5.3 — čćžšđ\r\n";
  EXPECT_THROW(EncodeDigitText(text, 25), std::invalid_argument);  // the dash is U+2014
  const std::string carried = "Corvessa 5.3 - čćžšđ ɰ\r\n";
  const std::string digits = EncodeDigitText(carried, 25);
  EXPECT_EQ(digits.substr(0, 4), "2H4B");  // "C" 67, "o" 111
  EXPECT_EQ(DecodeDigitText(digits, 25), carried);
}

TEST(DecodeDigits, GroupsBecomeBytesModulo256) {
  EXPECT_EQ(DecodeDigits("0141014201430", 8), "abc");  // the trailing "0" starts no group
  EXPECT_EQ(DecodeDigits("0141014", 8), "a\x0C");      // a short last group: "014" is 12
  EXPECT_EQ(DecodeDigits("0541", 8), "a");             // 353 modulo 256
  EXPECT_EQ(DecodeDigits("", 8), "");
}

TEST(SplitList, KeepsEmptyItems) {
  struct Case {
    std::string_view value;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"", {}},
      {"http://h/a", {"http://h/a"}},
      {"http://h/a;;http://h/b", {"http://h/a", "", "http://h/b"}},
      {"http://h/a;", {"http://h/a", ""}},
      {";", {"", ""}},
      {" a ; b ", {" a ", " b "}},  // nothing is trimmed
  };
  for (const Case& c : cases) EXPECT_EQ(SplitList(c.value), c.items) << c.value;
}

TEST(PickLocalizedText, ChoosesTheVariantOfThePrimaryLanguage) {
  const std::string payload =
      "<msg><en>Update ready</en><hr>Nadogradnja spremna</hr></msg>"
      "<title>Corvessa#13#10Suite</title>"
      "<subtitle><hr>Samo hrvatski</hr></subtitle>"
      "<link><en></en>plain</link>";
  struct Case {
    std::string_view key;
    uint32_t lgID;
    std::string_view text;
  };
  const Case cases[] = {
      {"msg", 26, "Nadogradnja spremna"},    // Croatian, as the language box sets it
      {"msg", 1050, "Nadogradnja spremna"},  // Croatian (Croatia)
      {"msg", 9, "Update ready"},
      {"msg", 1033, "Update ready"},
      {"msg", 0, "Update ready"},
      {"msg", 27, "Update ready"},  // Slovak is not Croatian
      {"title", 26, "Corvessa\r\nSuite"},
      {"title", 9, "Corvessa\r\nSuite"},
      {"subtitle", 9, "<hr>Samo hrvatski</hr>"},  // no English variant: the whole content
      {"link", 26, "<en></en>plain"},             // empty variants fall through
      {"missing", 26, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PickLocalizedText(c.key, payload, c.lgID), c.text) << c.key << " in " << c.lgID;
  }
}

TEST(PayloadFiles, FormTheFileListOfARun) {
  const TXPayloadFiles withSearch{"5.3.0.1", "http://h/search.dat", "http://h/base.dat",
                                  "http://h/extra.dat"};
  EXPECT_TRUE(withSearch.HasBaseSearch());
  EXPECT_EQ(withSearch.FileList(false),
            (std::vector<std::string>{"http://h/base.dat", "http://h/extra.dat"}));
  EXPECT_EQ(withSearch.FileList(true), (std::vector<std::string>{"http://h/extra.dat"}));

  TXPayloadFiles noVersion = withSearch;
  noVersion.Version.clear();
  EXPECT_FALSE(noVersion.HasBaseSearch());
  EXPECT_EQ(noVersion.FileList(false), (std::vector<std::string>{"http://h/extra.dat"}));

  // Base files without further files: no empty item is appended.
  TXPayloadFiles baseOnly = withSearch;
  baseOnly.Files.clear();
  EXPECT_EQ(baseOnly.FileList(false), (std::vector<std::string>{"http://h/base.dat"}));
  EXPECT_TRUE(baseOnly.FileList(true).empty());

  const TXPayloadFiles parsed = TXPayloadFiles::FromPayload(
      "<version>1.2</version><base_search>s</base_search><base_files>b1;b2</base_files>"
      "<files>f</files>");
  EXPECT_EQ(parsed.FileList(false), (std::vector<std::string>{"b1", "b2", "f"}));
}

}  // namespace
}  // namespace vx
