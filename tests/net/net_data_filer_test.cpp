/*
 * Checks TXRawStringStream's seek, read, write and size rules and TXNetDataFiler::Parse, which
 * reads the server envelope written to Buffer into Status, Format and Data, records an error code,
 * and empties Buffer.
 */
#include "net/net_data_filer.h"

#include <gtest/gtest.h>

#include "core/error.h"

namespace vx {
namespace {

using net::TXRawStringStream;

TEST(RawStringStream, WritingCutsOffWhatLayBeyond) {
  TXRawStringStream s(std::string("abcdef"));
  EXPECT_EQ(s.Seek(2, TSeekOrigin::soBeginning), 2);
  s.WriteBuffer("XY", 2);
  EXPECT_EQ(s.DataString(), "abXY");  // "ef" is gone
  EXPECT_EQ(s.Position(), 4);

  // Worked: the content is "abXY", length 4, so seeking 1 from the end gives 3 and a read of up to
  // 10 bytes returns only 'Y'.
  EXPECT_EQ(s.Seek(1, TSeekOrigin::soEnd), 3);  // from the end: length minus offset
  char c = 0;
  EXPECT_EQ(s.Read(&c, 10), 1);
  EXPECT_EQ(c, 'Y');
  EXPECT_EQ(s.Read(&c, 1), 0);

  EXPECT_EQ(s.Seek(-10, TSeekOrigin::soCurrent), 0);  // clamped
  // Seeking past the end stops at the size, 4; shrinking to 1 then pulls the position back to 1.
  EXPECT_EQ(s.Seek(99, TSeekOrigin::soBeginning), 4);
  s.SetSize(1);
  EXPECT_EQ(s.Position(), 1);  // pulled back
  EXPECT_EQ(s.DataString(), "a");
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

// ok is the expected result of Parse, status, format and data the expected fields, and recorded
// the expected LastErrorCode: code 1 succeeds, code 2 succeeds with empty Data and
// kErrServerNoData, code 3 fails with kErrServerStatus, and any other or unreadable code, or one
// outside the status block, fails with kErrRead and Status 0.
struct EnvelopeCase {
  const char* name;
  std::string body;
  bool ok;
  uint8_t status;
  uint8_t format;
  std::string data;
  int32_t recorded;
};

class ParseEnvelope : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(ParseEnvelope, FollowsTheStatusAndFormat) {
  const EnvelopeCase& c = GetParam();
  auto filer = New<TXNetDataFiler>();
  filer->Buffer->WriteBuffer(c.body.data(), static_cast<int64_t>(c.body.size()));
  // Clearing first makes LastErrorCode reflect only this Parse call.
  ClearError();
  EXPECT_EQ(filer->Parse(), c.ok);
  EXPECT_EQ(filer->Status, c.status);
  EXPECT_EQ(filer->Format, c.format);
  EXPECT_EQ(filer->Data, c.data);
  EXPECT_EQ(LastErrorCode(), c.recorded);
  EXPECT_EQ(filer->Buffer->Size(), 0);  // the body is released
}

// Envelopes written by hand, as a server sends them.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, ParseEnvelope,
    ::testing::Values(
        EnvelopeCase{"Success",
                     "<cgi_status><code>1</code><format>0</format></cgi_status>"
                     "<cgi_data><title>T</title></cgi_data>",
                     true, 1, 0, "<title>T</title>", 0},
        EnvelopeCase{"DataBeforeStatus",
                     "<cgi_data><msg>M</msg></cgi_data><cgi_status><code>1</code></cgi_status>",
                     true, 1, 0, "<msg>M</msg>", 0},
        EnvelopeCase{"DigitCoded",
                     "<cgi_status><code>1</code><format>1</format></cgi_status>"
                     "<cgi_data>1C 1C</cgi_data>",
                     true, 1, 1, "% %", 0},
        EnvelopeCase{"UnknownFormatIsTwo",
                     "<cgi_status><code>1</code><format>7</format></cgi_status>"
                     "<cgi_data>1C</cgi_data>",
                     true, 1, 2, "1C", 0},
        EnvelopeCase{"NestedDataElementKept",
                     "<cgi_status><code>1</code></cgi_status>"
                     "<cgi_data><a>x</a><cgi_data>inner</cgi_data><b>y</b></cgi_data>",
                     true, 1, 0, "<a>x</a><cgi_data>inner</cgi_data><b>y</b>", 0},
        EnvelopeCase{"NoData", "<cgi_status><code>2</code></cgi_status><cgi_data>x</cgi_data>",
                     true, 2, 0, "", kErrServerNoData},
        EnvelopeCase{"Refused", "<cgi_status><code>3</code></cgi_status>", false, 3, 0, "",
                     kErrServerStatus},
        EnvelopeCase{"StatusZero", "<cgi_status><code>0</code></cgi_status>", false, 0, 0, "",
                     kErrRead},
        EnvelopeCase{"OtherStatus", "<cgi_status><code>4</code></cgi_status>", false, 0, 0, "",
                     kErrRead},
        EnvelopeCase{"NotAnInteger", "<cgi_status><code>one</code></cgi_status>", false, 0, 0, "",
                     kErrRead},
        EnvelopeCase{"CodeOutsideTheStatusBlock",
                     "<code>1</code><cgi_status></cgi_status><cgi_data>x</cgi_data>", false, 0, 0,
                     "", kErrRead},
        EnvelopeCase{"ErrorPage",
                     "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>", false, 0,
                     0, "", kErrRead},
        EnvelopeCase{"Empty", "", false, 0, 0, "", kErrRead}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vx
