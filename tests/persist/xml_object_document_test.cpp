/*
 * Tests the XML object document end to end. ObjectToXML writes an object as nested o, p and i
 * elements, and TXObjectComponent reads such a document either into an existing object or into a
 * new one built from ObjClassName. FilledSample sets every property kind of the test class,
 * kSampleDocument is its exact expected output, and ExpectSameSample compares two samples field by
 * field. Further tests feed hand-written fragments to check defaults, skipping rules, value
 * parsing, encodings and independence from the locale.
 */
#include "persist/xml_object_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/error.h"
#include "doc_test_classes.h"
#include "persist/memory_stream.h"
#include "persist/object_component.h"
#include "persist/persist_classes.h"

namespace vx::test {
namespace {

class XmlDocument : public ::testing::Test {
 protected:
  // Runs once before the suite's first test; reading resolves object and item classes by name, so
  // registration must come first.
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    RegisterDocTestClasses();
  }
};

std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> bytes(n);
  // Byte i is i*7 truncated to 8 bits, so the values wrap past 255 after byte 36 and the hex text
  // is fixed.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  return bytes;
}

std::unique_ptr<TXDocSample> FilledSample() {
  auto s = New<TXDocSample>();
  s->SetName("Sample");
  s->Count = -7;
  s->Kind = dkFancy;
  s->Kinds = {dkPlain, dkOdd};
  s->Enabled = true;
  // With the top bit set, the document shows whether Flags is written as an unsigned number.
  s->Flags = 0x80000001U;
  s->Ratio = 1234.5;
  // The document escapes the &, < and > in element text but leaves the quotes as they are.
  s->Caption = "A & B <c> \"q\"";
  s->Big = -(int64_t{1} << 40);
  // Big and Huge need more than 32 bits; Huge is the largest unsigned 64-bit value.
  s->Huge = 18446744073709551615ULL;
  s->Part->Width = 42;
  s->Part->Label = "inner";
  // The document writes each line followed by CRLF, so this text gains a trailing line break
  // there.
  s->Notes.SetText("one\r\ntwo");
  s->AddTag().Label = "tagged";
  TXDocItem& first = s->Items.Add();
  first.SetDisplayName("First");
  first.Idx = 1;
  first.Text = "x";
  s->Items.Add().SetDisplayName("Second");
  s->Members.AddNew().Label = "m1";
  auto wide = New<TXDocWidePart>();
  wide->Width = 9;
  wide->Span = 3;
  // A derived part in Members is written with its own class name in the i element's type
  // attribute.
  s->Members.Add(std::move(wide));
  s->Extra = "more";
  // 40 bytes give one full 32-byte line and 8 more bytes on the next.
  s->Blob = Counting(40);
  return s;
}

// Whole lines of the document written for FilledSample.
const std::string kSampleDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<objects><o name=\"\"><p name=\"ObjClassName\">TXDocSample</p><o name=\"Obj\">"
    "<p name=\"Name\">Sample</p><p name=\"Count\">-7</p><p name=\"Kind\">dkFancy</p>"
    "<p name=\"Kinds\">[dkPlain,dkOdd]</p><p name=\"Enabled\">True</p>"
    "<p name=\"Flags\">2147483649</p><p name=\"Ratio\">1234.5</p>"
    "<p name=\"Caption\">A &amp; B &lt;c&gt; \"q\"</p><p name=\"Big\">-1099511627776</p>"
    "<p name=\"Huge\">18446744073709551615</p>"
    "<o name=\"Part\"><p name=\"Width\">42</p><p name=\"Label\">inner</p></o>"
    "<p name=\"Notes\">one\r\ntwo\r\n</p><o name=\"Tagged\"><p name=\"Label\">tagged</p></o>"
    "<o name=\"Items\"><i name=\"First\"><p name=\"Idx\">1</p><p name=\"Text\">x</p></i>"
    "<i name=\"Second\"><p name=\"Idx\">0</p></i></o>"
    "<o name=\"Members\"><i type=\"TXDocPart\"><p name=\"Label\">m1</p></i>"
    "<i type=\"TXDocWidePart\"><p name=\"Width\">9</p><p name=\"Span\">3</p></i></o>"
    "<p name=\"Extra\">more</p>"
    "<p name=\"Blob\">00070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D9\r\n"
    "E0E7EEF5FC030A11</p></o></o></objects>\r\n";

void ExpectSameSample(const TXDocSample& a, const TXDocSample& b) {
  EXPECT_EQ(a.GetName(), b.GetName());
  EXPECT_EQ(a.Count, b.Count);
  EXPECT_EQ(a.Kind, b.Kind);
  EXPECT_EQ(a.Kinds, b.Kinds);
  EXPECT_EQ(a.Enabled, b.Enabled);
  EXPECT_EQ(a.Flags, b.Flags);
  EXPECT_EQ(a.Ratio, b.Ratio);
  EXPECT_EQ(a.Caption, b.Caption);
  EXPECT_EQ(a.Big, b.Big);
  EXPECT_EQ(a.Huge, b.Huge);
  EXPECT_EQ(a.Part->Width, b.Part->Width);
  EXPECT_EQ(a.Part->Label, b.Part->Label);
  EXPECT_EQ(a.Notes.Lines(), b.Notes.Lines());
  // Tagged may be null; comparing its Tag text, taken as empty when null, avoids dereferencing it.
  EXPECT_EQ(a.Tagged != nullptr ? a.Tagged->Tag() : "", b.Tagged != nullptr ? b.Tagged->Tag() : "");
  ASSERT_EQ(a.Items.Count(), b.Items.Count());
  for (int i = 0; i < a.Items.Count(); ++i) {
    EXPECT_EQ(a.Items.Items(i).DisplayName(), b.Items.Items(i).DisplayName());
    EXPECT_EQ(a.Items.Items(i).Idx, b.Items.Items(i).Idx);
    EXPECT_EQ(a.Items.Items(i).Text, b.Items.Items(i).Text);
  }
  ASSERT_EQ(a.Members.Count(), b.Members.Count());
  for (int i = 0; i < a.Members.Count(); ++i) {
    EXPECT_EQ(a.Members.Items(i).ClassName(), b.Members.Items(i).ClassName());
    EXPECT_EQ(a.Members.Items(i).Width, b.Members.Items(i).Width);
    EXPECT_EQ(a.Members.Items(i).Label, b.Members.Items(i).Label);
  }
  EXPECT_EQ(a.Extra, b.Extra);
  EXPECT_EQ(a.Blob, b.Blob);
}

std::string DocumentOf(TObject* obj) {
  TMemoryStream stream;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void.
  EXPECT_TRUE(ObjectToXML(obj, stream));
  return std::string(stream.AsText());
}

// Reads a document into a fresh sample whose interface target exists, as the
// reader fills interfaces but never creates their objects.
std::unique_ptr<TXDocSample> ReadSample(const std::string& document) {
  auto sample = New<TXDocSample>();
  sample->AddTag();
  TXObjectComponent wrapper;
  wrapper.SetObj(sample.get());
  TMemoryStream stream(document);
  // LastErrorText goes into the failure message to show why reading stopped.
  EXPECT_TRUE(wrapper.ReadIntoObject(stream, nullptr)) << LastErrorText();
  return sample;
}

TEST_F(XmlDocument, WritesEveryKindByteForByteAndReadsItBack) {
  auto sample = FilledSample();
  const std::string document = DocumentOf(sample.get());
  EXPECT_EQ(document, kSampleDocument);

  auto back = ReadSample(document);
  ExpectSameSample(*sample, *back);
  // Writing the read-back sample again must reproduce the same bytes, so the round trip loses
  // nothing.
  EXPECT_EQ(DocumentOf(back.get()), kSampleDocument);
}

TEST_F(XmlDocument, ObjectAtDefaultsWritesChildlessElementsAndReadsBackUnchanged) {
  auto part = New<TXDocPart>();
  const std::string document = DocumentOf(part.get());
  // A part at its defaults writes no properties, so its Obj element closes itself.
  EXPECT_EQ(document,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<objects><o name=\"\">"
            "<p name=\"ObjClassName\">TXDocPart</p><o name=\"Obj\"/></o></objects>\r\n");

  TXObjectComponent wrapper;
  TMemoryStream stream(document);
  // ReadNewObject builds the object from ObjClassName; with no properties present, Width keeps the
  // class default of 5.
  ASSERT_TRUE(wrapper.ReadNewObject(stream));
  auto* back = dynamic_cast<TXDocPart*>(wrapper.Obj());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Width, 5);
  EXPECT_EQ(back->Label, "");
}

TEST_F(XmlDocument, BooleanWithoutDeclaredDefaultIsAlwaysWritten) {
  auto sample = New<TXDocSample>();
  // Both values are written because Enabled has no declared default to compare against.
  for (bool value : {false, true}) {
    sample->Enabled = value;
    const std::string expected =
        std::string("<p name=\"Enabled\">") + (value ? "True" : "False") + "</p>";
    EXPECT_NE(DocumentOf(sample.get()).find(expected), std::string::npos) << expected;
  }
}

TEST_F(XmlDocument, EmptyCollectionElementEmptiesTheCollection) {
  auto sample = ReadSample(kSampleDocument);
  ASSERT_EQ(sample->Items.Count(), 2);
  TXObjectComponent wrapper;
  wrapper.SetObj(sample.get());
  // An Items element without children clears the collection that held two items.
  TMemoryStream stream("<objects><o><o name=\"Obj\"><o name=\"Items\"></o></o></o></objects>");
  ASSERT_TRUE(wrapper.ReadIntoObject(stream, nullptr));
  EXPECT_EQ(sample->Items.Count(), 0);
  EXPECT_EQ(sample->Members.Count(), 2);  // object lists are not cleared, only appended to
}

TEST_F(XmlDocument, EmptyStringListIsNotWrittenAndLinesSurvive) {
  auto sample = New<TXDocSample>();
  // An empty string list produces no element at all.
  EXPECT_EQ(DocumentOf(sample.get()).find("Notes"), std::string::npos);
  // The blank line and the space-padded line must survive the round trip unchanged.
  sample->Notes.SetText("alpha\r\n\r\n  beta  \r\n");
  auto back = ReadSample(DocumentOf(sample.get()));
  EXPECT_EQ(back->Notes.Lines(), sample->Notes.Lines());
}

TEST_F(XmlDocument, StringsKeepLineBreaksWhiteSpaceAndMarkup) {
  auto sample = New<TXDocSample>();
  // Each kind of line break, a lone space, markup and non-ASCII text must each read back
  // unchanged.
  for (const char* text : {"a\r\nb\nc\rd", " ", "\t<x a='1'>&amp;</x>", "Grüße ✓"}) {
    sample->Caption = text;
    EXPECT_EQ(ReadSample(DocumentOf(sample.get()))->Caption, text);
  }
}

TEST_F(XmlDocument, StoredConditionAndStreamPropertiesAreNotWritten) {
  auto sample = New<TXDocSample>();
  sample->Extra = "secret";
  const std::string document = DocumentOf(sample.get());
  // Extra was written when it held "more" but not with this value, so its stored condition depends
  // on the value; no stream property such as Data appears either.
  EXPECT_EQ(document.find("Extra"), std::string::npos);
  EXPECT_EQ(document.find("Data"), std::string::npos);
}

TEST_F(XmlDocument, BinaryPropertyLines) {
  struct Case {
    size_t size;
    std::string expected;  // the text of the Blob element
  };
  // Each line holds 32 bytes as 64 hex digits.
  const std::string line = "00070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D9";
  const Case cases[] = {
      {1, "00"},
      {31, line.substr(0, 62)},
      {32, line},
      {33, line + "\r\nE0"},
      {64, line + "\r\n" + "E0E7EEF5FC030A11181F262D343B424950575E656C737A81888F969DA4ABB2B9"},
  };
  for (const Case& c : cases) {
    auto sample = New<TXDocSample>();
    sample->Blob = Counting(c.size);
    const std::string document = DocumentOf(sample.get());
    EXPECT_NE(document.find("<p name=\"Blob\">" + c.expected + "</p>"), std::string::npos)
        << c.size;
    // Every wrapped form reads back to the same bytes.
    EXPECT_EQ(ReadSample(document)->Blob, sample->Blob) << c.size;
  }
}

TEST_F(XmlDocument, BinaryPropertyReaderSkipsSpacesAndLineBreaksAndIgnoresCase) {
  auto sample = ReadSample(
      "<objects><o><o name=\"Obj\"><p name=\"blob\"> 0a\r\n0B \n\r 0c\b0D\t</p></o></o></objects>");
  EXPECT_EQ(sample->Blob, (std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}));

  sample = ReadSample("<objects><o><o name=\"Obj\"><p name=\"Blob\">0G</p></o></o></objects>");
  // A non-hex digit makes the reader leave the new sample's empty Blob as it was instead of
  // filling part of it.
  EXPECT_TRUE(sample->Blob.empty());  // not hexadecimal: left alone
}

TEST_F(XmlDocument, PropertyValuesFromText) {
  struct Case {
    const char* name;
    const char* text;
    std::string expected;  // the property's value written back, "-" when absent
  };
  // The sample starts with Count 3, Kind dkFancy, Kinds [dkOdd], Ratio 2.5, Big 4.
  const Case cases[] = {
      {"Count", "12", "12"},
      {"count", " -4 ", "-4"},   // names ignore case, numbers blanks
      {"Count", "twelve", "-"},  // unparsable: 0, the default
      {"Flags", "4294967295", "4294967295"},
      {"Flags", "-1", "4294967295"},
      {"Kind", "dkodd", "dkOdd"},
      {"Kind", "dkNone", "dkFancy"},  // not a member: unchanged
      {"Kinds", "[]", "-"},
      {"Kinds", "[dkFancy,dkPlain]", "[dkPlain,dkFancy]"},
      {"Kinds", "[dkNone]", "[dkOdd]"},
      {"Ratio", "0.125", "0.125"},
      {"Ratio", "1,5", "-"},  // unparsable: 0
      {"Ratio", "1E300", "1E300"},
      {"Big", "-9223372036854775808", "-9223372036854775808"},
      {"Big", "x", "-"},
      {"Huge", "18446744073709551615", "18446744073709551615"},
      {"Enabled", "False", "False"},
      {"Enabled", "yes", "True"},
      {"Unknown", "1", "-"},
  };
  for (const Case& c : cases) {
    auto sample = New<TXDocSample>();
    // Each case starts from a fresh sample with known values, so an unchanged value shows that the
    // text was rejected.
    sample->AddTag();
    sample->Count = 3;
    sample->Kind = dkFancy;
    sample->Kinds = {dkOdd};
    sample->Ratio = 2.5;
    sample->Big = 4;
    sample->Enabled = true;
    TXObjectComponent wrapper;
    wrapper.SetObj(sample.get());
    TMemoryStream stream(std::string("<objects><o><o name=\"Obj\"><p name=\"") + c.name + "\">" +
                         c.text + "</p></o></o></objects>");
    ASSERT_TRUE(wrapper.ReadIntoObject(stream, nullptr)) << c.name;
    const std::string document = DocumentOf(sample.get());
    // FindProperty maps the case's name to the declared spelling, so "count" is looked up as Count
    // in the output; unknown names fall back to the text given.
    const TXPropInfo* p = TXDocSample::StaticClass().FindProperty(c.name);
    const std::string name = p != nullptr ? p->Name() : c.name;
    const size_t at = document.find("<p name=\"" + name + "\">");
    // A "-" expects no element at all: either the value ended at a default that is not written, or
    // the name is unknown.
    if (c.expected == "-") {
      EXPECT_EQ(at, std::string::npos) << c.name << " " << c.text;
    } else {
      EXPECT_NE(document.find("<p name=\"" + name + "\">" + c.expected + "</p>"), std::string::npos)
          << c.name << " " << c.text << "\n"
          << document;
    }
  }
}

TEST_F(XmlDocument, UnknownNamesItemsOfUnknownClassesAndMisplacedElementsAreSkipped) {
  auto sample = ReadSample(
      "<objects><o><o name=\"Obj\">"
      "<p name=\"Nothing\">1</p><o name=\"Nowhere\"><p name=\"Count\">9</p></o>"
      "<i name=\"Count\"/>"                    // items are members, never values
      "<o name=\"Count\"/>"                    // a scalar is not an object
      "<p name=\"Part\">5</p>"                 // an object is not a scalar
      "<p>no name</p><q name=\"Count\">8</q>"  // unknown element
      "<o name=\"Members\"><i type=\"TXNoSuchClass\"><p name=\"Label\">a</p></i>"
      "<i type=\"TXDocTag\"/>"  // registered, but not a part
      "<i type=\"TXDocWidePart\"><p name=\"Span\">2</p></i></o>"
      "<p name=\"Count\">6</p></o></o></objects>");
  // Only the last, valid Count applies; every misplaced or unknown element before it is skipped
  // without failing the read.
  EXPECT_EQ(sample->Count, 6);
  // A p element named Part is not applied to the object property, so Width keeps its default of 5.
  EXPECT_EQ(sample->Part->Width, 5);
  // Of the three items, only the registered part subclass is added.
  ASSERT_EQ(sample->Members.Count(), 1);
  EXPECT_EQ(sample->Members.Items(0).ClassName(), "TXDocWidePart");
}

TEST_F(XmlDocument, ObjectPropertyWithoutCurrentObjectIsSkipped) {
  auto sample = New<TXDocSample>();
  // With Part null, nothing is written for it, and reading the full sample document does not
  // create one.
  sample->Part.reset();
  const std::string document = DocumentOf(sample.get());
  EXPECT_EQ(document.find("Part"), std::string::npos);
  TXObjectComponent wrapper;
  wrapper.SetObj(sample.get());
  TMemoryStream stream(kSampleDocument);
  ASSERT_TRUE(wrapper.ReadIntoObject(stream, nullptr));
  EXPECT_EQ(sample->Part, nullptr);
  // Tagged also stays null, since this sample had no AddTag, while the scalar properties still
  // read in.
  EXPECT_EQ(sample->Tagged, nullptr);
  EXPECT_EQ(sample->Count, -7);
}

TEST_F(XmlDocument, EncodingIsDetectedFromTheDocument) {
  // "Grüße" in ISO-8859-1, declared so.
  TMemoryStream latin1(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
      "<objects><o><o name=\"Obj\"><p name=\"Caption\">Gr\xFC\xDF"
      "e</p></o></o></objects>");
  auto sample = New<TXDocSample>();
  TXObjectComponent wrapper;
  wrapper.SetObj(sample.get());
  ASSERT_TRUE(wrapper.ReadIntoObject(latin1, nullptr));
  EXPECT_EQ(sample->Caption, "Grüße");

  // UTF-16 with a byte-order mark.
  const std::u16string text =
      u"<objects><o><o name=\"Obj\"><p name=\"Caption\">Ω</p></o></o></objects>";
  // FF FE is the little-endian byte-order mark, and each UTF-16 unit follows it low byte first.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  TMemoryStream utf16(bytes);
  // The same wrapper reads a second document into the same sample, replacing Caption.
  ASSERT_TRUE(wrapper.ReadIntoObject(utf16, nullptr));
  EXPECT_EQ(sample->Caption, "Ω");
}

// Builds the de_DE locale into a temporary folder (the machine may not carry
// it) and switches the whole process to it.
class GermanLocale {
 public:
  GermanLocale() {
    // The folder name carries the process id, so concurrent test processes do not share one
    // folder.
    dir_ =
        std::filesystem::temp_directory_path() / ("velmora-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    const std::string cmd =
        "localedef -i de_DE -f UTF-8 '" + (dir_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // If localedef is missing or fails, active_ stays false and the test is skipped.
    if (std::system(cmd.c_str()) != 0) return;
    ::setenv("LOCPATH", dir_.c_str(), 1);
    // LOCPATH points the C library at the freshly built locale, so setlocale can find it by name.
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~GermanLocale() {
    // Restores the C locale before deleting the files, so that later tests are unaffected.
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(dir_);
  }
  bool Active() const { return active_; }

 private:
  std::filesystem::path dir_;
  bool active_ = false;
};

TEST_F(XmlDocument, FloatsUseAPointWhateverTheLocale) {
  GermanLocale german;
  if (!german.Active()) GTEST_SKIP() << "localedef cannot build de_DE here";
  // Confirms the switch took effect: this locale uses a comma as its decimal point.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  auto sample = New<TXDocSample>();
  sample->Ratio = -1234.0625;
  const std::string document = DocumentOf(sample.get());
  // -1234.0625 is exact in binary, so both the written text and the read-back value can be
  // compared exactly.
  EXPECT_NE(document.find("<p name=\"Ratio\">-1234.0625</p>"), std::string::npos);
  EXPECT_EQ(ReadSample(document)->Ratio, -1234.0625);
}

}  // namespace
}  // namespace vx::test
