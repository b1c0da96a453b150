// The server request and downloads against `velmora serve` on 127.0.0.1.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <fmt/core.h>

#include "core/error.h"
#include "core/string_list.h"
#include "net/future.h"
#include "net/http.h"
#include "net/net_data_filer.h"
#include "net/protocol.h"
#include "net_servers.h"
#include "persist/memory_stream.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The path the setup program posts to; a request to any other path gets the server's 404 page
// instead of an answer.
constexpr std::string_view kServerPath = "/cgi/esetup/qlmsetup.php";

// The fields of the setup program's request.
const TStringList& RequestFields() {
  // Built once on first use and kept for the whole run. The two fields reach the server log
  // ("app=qlm ver=5.3"), pick the "answer.5.3" file, and fill "{app}" and "{ver}" inside an
  // answer.
  static const auto* fields = [] {
    auto* f = new TStringList;
    f->Add("app=qlm");
    f->Add("ver=5.3");
    return f;
  }();
  return *fields;
}

// Each test gets a fresh sandbox. The server serves its "site" folder, and the "answer" file
// written there decides how the server replies to a POST of the setup request.
class ServeTest : public ::testing::Test {
 protected:
  fs::path Dir() const { return sandbox_.Root() / "site"; }
  void WriteAnswer(std::string_view text) { test::WriteFile(Dir() / "answer", text); }
  // The server request as the download flow makes it: a future, already
  // settled, with the payload or the error text "HTTP".
  std::optional<std::string> Post(const test::ServeProcess& server,
                                  std::string_view path = kServerPath) {
    // Both callbacks capture these locals by reference. They are read right after the chain, so
    // Post depends on the returned future already being settled when TNxHTTP::Post returns.
    std::optional<std::string> payload, error;
    TNxHTTP::Post(server.Base() + std::string(path), RequestFields())
        ->OnSuccess([&](const TNxValue& value) { payload = value.AsBytes(); })
        ->OnError([&](const std::string& text) { error = text; });
    // Exactly one of the two callbacks must have fired. Neither or both would mean the future was
    // not settled once.
    EXPECT_NE(payload.has_value(), error.has_value());
    if (error) {
      // Every failure this fixture expects, whether a refusing status, a 404 or a TLS refusal,
      // reports the same text; the details show up only in LastErrorCode.
      EXPECT_EQ(*error, "HTTP");
    }
    // A failed request comes back as nullopt, which is what the parameterized cases and the TLS
    // test compare against.
    return payload;
  }

  test::Sandbox sandbox_;
  // The HTTP settings hold five seconds for every test in the fixture. TLSServe nests a second
  // scope that also names the CA.
  test::HTTPSettingsScope settings_{5s};
};

// One row of the answer table. The name becomes the test name, answer is the file text, and
// payload uses "{base}" for the server address. recorded is the LastErrorCode expected after the
// request.
struct AnswerCase {
  const char* name;
  std::string answer;
  std::optional<std::string> payload;  // nullopt: the request fails
  int32_t recorded;
};

class ServerAnswers : public ServeTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ServerAnswers, DecideTheOutcomeOfTheRequest) {
  const AnswerCase& c = GetParam();
  WriteAnswer(c.answer);
  test::ServeProcess server(Dir());
  // Cleared first so that LastErrorCode reflects only this request; successful cases expect 0.
  ClearError();
  std::optional<std::string> payload = Post(server);
  if (payload) {
    // "{base}" stands for the server's own address.
    for (size_t at; (at = payload->find(server.Base())) != std::string::npos;) {
      payload->replace(at, server.Base().size(), "{base}");
    }
  }
  EXPECT_EQ(payload, c.payload);
  EXPECT_EQ(LastErrorCode(), c.recorded);
  // The server logs 200 even for the Refused and Invalid cases, so the outcome comes from the
  // answer's status line, not from the HTTP status.
  EXPECT_TRUE(server.WaitForLog(fmt::format("POST {} 200", kServerPath)));
  EXPECT_TRUE(server.WaitForLog("app=qlm ver=5.3"));
}

// In these rows, status 1 gives tags and status 2 gives an empty payload with kErrServerNoData.
// Status 3 fails with kErrServerStatus and status 0 fails with kErrRead. "#" lines, "status" and
// "format" never become tags. "format = 1" and an unknown format both pass the text as written,
// and "{app}"/"{ver}" take the request's field values.
INSTANTIATE_TEST_SUITE_P(
    Answers, ServerAnswers,
    ::testing::Values(
        AnswerCase{"Success",
                   "# the answer of the tests\nstatus = 1\ntitle = Corvessa\n"
                   "files = {base}/data/a.dat;;{base}/data/b.dat\n",
                   "<title>Corvessa</title><files>{base}/data/a.dat;;{base}/data/b.dat</files>", 0},
        AnswerCase{"NoData", "status = 2\ntitle = ignored\n", "", kErrServerNoData},
        AnswerCase{"Refused", "status = 3\n", std::nullopt, kErrServerStatus},
        AnswerCase{"Invalid", "status = 0\n", std::nullopt, kErrRead},
        AnswerCase{"DigitCoded", "status = 1\nformat = 1\nmsg = Čast 100%\n",
                   "<msg>Čast 100%</msg>", 0},
        AnswerCase{"UnknownFormat", "status = 1\nformat = 7\nmsg = as sent\n", "<msg>as sent</msg>",
                   0},
        AnswerCase{"NestedDataElement", "status = 1\ntitle = T\ncgi_data = inner\nfiles = f\n",
                   "<title>T</title><cgi_data>inner</cgi_data><files>f</files>", 0},
        AnswerCase{"FieldsInTheAnswer", "status = 1\nmsg = {app} {ver}\n", "<msg>qlm 5.3</msg>",
                   0}),
    [](const auto& param) { return std::string(param.param.name); });

// The answer file would say status 1, but the 404 page for the other path fails the POST and
// records kErrRead.
TEST_F(ServeTest, AnErrorPageFailsTheRequest) {
  WriteAnswer("status = 1\ntitle = T\n");
  test::ServeProcess server(Dir());
  ClearError();
  EXPECT_EQ(Post(server, "/cgi/other.php"), std::nullopt);
  EXPECT_EQ(LastErrorCode(), kErrRead);
  EXPECT_TRUE(server.WaitForLog("POST /cgi/other.php 404"));
}

// "answer.VER" answers the setups of version VER, "answer" every other one;
// neither is served as a file.
TEST_F(ServeTest, AnAnswerFileForOneSetupVersion) {
  WriteAnswer("status = 1\ntitle = any\n");
  test::WriteFile(Dir() / "answer.5.3", "status = 1\ntitle = five three\n");
  test::ServeProcess server(Dir());
  // "5.4" has no file of its own and falls back to "answer". "../answer" also gets the plain
  // answer rather than reaching outside the folder.
  const struct {
    std::string version, title;
  } cases[] = {{"5.3", "five three"}, {"5.4", "any"}, {"../answer", "any"}};
  for (const auto& c : cases) {
    TStringList fields;
    fields.Add("app=qlm");
    fields.Add("ver=" + c.version);
    // PostForm returns the payload directly, so a failure shows as an empty optional here.
    const std::optional<std::string> payload =
        TNxHTTP::PostForm(server.Base() + std::string(kServerPath), fields);
    ASSERT_TRUE(payload) << c.version;
    EXPECT_EQ(ExtractTagValue("title", *payload), c.title) << c.version;
  }
  // Get succeeds with the error page as its body, so the check looks for "404" in the text.
  auto page = TNxHTTP::Get(server.Base() + "/answer.5.3");
  ASSERT_TRUE(page);
  EXPECT_NE(page->AsText().find("404"), std::string_view::npos);
}

// A stop asked for as soon as the server has said where it listens (a
// client that needed nothing) ends it; before, it could keep listening.
TEST_F(ServeTest, StopsOnASignalRightAfterStarting) {
  WriteAnswer("status = 1\n");
  // There is no expectation here. Each pass starts a server and destroys it at once, and the loop
  // only has to finish all twenty passes.
  for (int i = 0; i < 20; ++i) {
    test::ServeProcess server(Dir());
  }
}

TEST_F(ServeTest, LanguageVariantsReachTheLocalizedText) {
  // "#13#10" in the answer comes back as "\r\n", as the English expectation shows.
  WriteAnswer(
      "status = 1\nmsg.en = Please restart#13#10the setup\nmsg.hr = Molimo ponovo pokrenite\n");
  test::ServeProcess server(Dir());
  const std::optional<std::string> payload = Post(server);
  ASSERT_TRUE(payload);
  // The expectations show that both 26 and 1050 select the "msg.hr" variant while 1033 selects
  // "msg.en".
  EXPECT_EQ(PickLocalizedText("msg", *payload, 26), "Molimo ponovo pokrenite");
  EXPECT_EQ(PickLocalizedText("msg", *payload, 1050), "Molimo ponovo pokrenite");
  EXPECT_EQ(PickLocalizedText("msg", *payload, 1033), "Please restart\r\nthe setup");
}

TEST_F(ServeTest, FilesAreServedWholeAndByRange) {
  const std::string data = test::PatternBytes(300'000, 7);
  test::WriteFile(Dir() / "data" / "base.dat", data);
  WriteAnswer("status = 1\n");
  test::ServeProcess server(Dir());

  // The callback collects every progress value reported during the download. The last one must be
  // 1000 for a finished file.
  std::vector<int32_t> progress;
  auto whole =
      TNxHTTP::Get(server.Base() + "/data/base.dat", [&](int32_t p) { progress.push_back(p); });
  ASSERT_TRUE(whole);
  EXPECT_TRUE(whole->AsText() == data);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1000);

  EXPECT_TRUE(server.WaitForLog("GET /data/base.dat 200 300000"));

  // A range request, as a resumption sends it.
  std::string tail;
  // curl_easy_getinfo with CURLINFO_RESPONSE_CODE writes a long, so status must be long rather
  // than int.
  long status = 0;
  CURL* curl = curl_easy_init();
  const std::string url = server.Base() + "/data/base.dat";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // This is an open range from byte 180000 to the end: 300000 − 180000 = 120000 bytes, which is
  // the size the server log must report with status 206.
  curl_easy_setopt(curl, CURLOPT_RANGE, "180000-");
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &tail);
  // The unary plus turns the captureless lambda into a plain function pointer, which the variadic
  // curl_easy_setopt needs. libcurl passes size 1, so n is the byte count. Returning n tells
  // libcurl that every byte was taken.
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION, +[](char* p, size_t, size_t n, void* out) {
        static_cast<std::string*>(out)->append(p, n);
        return n;
      });
  EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  EXPECT_EQ(status, 206);
  EXPECT_TRUE(tail == data.substr(180000));
  EXPECT_TRUE(server.WaitForLog("GET /data/base.dat 206 120000 range=bytes=180000-"));

  // Neither the answer file nor anything outside the folder is served; a
  // missing file is an error page, delivered as data.
  for (const char* path : {"/answer", "/../answer", "/data/../../site/answer", "/nothing.dat"}) {
    auto page = TNxHTTP::Get(server.Base() + path);
    ASSERT_TRUE(page) << path;
    EXPECT_NE(page->AsText().find("404"), std::string_view::npos) << path;
  }
}

// A CA and a server certificate for 127.0.0.1, made by the test.
class TLSServe : public ServeTest {
 protected:
  // The CA, certificate and key are created under the sandbox before each test. TLSServe tests
  // therefore need nothing outside the sandbox.
  void SetUp() override { tls_ = test::MakeTestCertificates(sandbox_.Root() / "tls"); }
  test::TestCertificates tls_;
};

TEST_F(TLSServe, HttpsIsVerifiedAgainstTheGivenCA) {
  test::WriteFile(Dir() / "data" / "a.dat", "secure bytes");
  WriteAnswer("status = 1\nfiles = {base}/data/a.dat\n");
  // With "--tls" the server takes the certificate and key paths and reports an https base, which
  // the next line checks.
  test::ServeProcess server(Dir(), {"--tls", tls_.Certificate.string(), tls_.Key.string()});
  ASSERT_TRUE(server.Base().starts_with("https://127.0.0.1:"));
  {
    // This scope adds the test CA to the HTTP settings only until the closing brace. Everything
    // inside it must verify against that CA.
    test::HTTPSettingsScope trusted(5s, tls_.Ca.string());
    const std::optional<std::string> payload = Post(server);
    ASSERT_TRUE(payload);
    const std::vector<std::string> files = SplitList(ExtractTagValue("files", *payload));
    ASSERT_EQ(files.size(), 1u);
    // "{base}" in the answer became the server's https address, so the file download goes through
    // TLS as well.
    EXPECT_TRUE(files[0].starts_with("https://"));
    auto file = TNxHTTP::Get(files[0]);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->AsText(), "secure bytes");
  }
  // Without the CA the same server is refused.
  EXPECT_EQ(Post(server), std::nullopt);
  // Unlike a 404 page, a refused TLS connection gives no data at all, so Get comes back empty.
  EXPECT_FALSE(TNxHTTP::Get(server.Base() + "/data/a.dat"));
}

}  // namespace
}  // namespace vx
