/*
 * Tests TNxHTTP against local RawServer instances that script each answer: form encoding, progress
 * reports, POST envelopes, redirects with cookies, refused schemes and connections, time-outs,
 * resuming cut bodies with range requests, and size limits. HTTPTest installs short time-outs
 * through HTTPSettingsScope and records the host log, so the number of "resuming", "failed" and
 * refusal lines can be counted. Servers keep every request they receive, so request counts show
 * whether the client retried.
 */
#include "net/http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

#include <fmt/core.h>

#include "core/error.h"
#include "host/host_log.h"
#include "net/net_data_filer.h"
#include "net/params.h"
#include "net/services.h"
#include "net_servers.h"
#include "persist/memory_stream.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
using test::RawConnection;
using test::RawServer;
using test::ResponseHead;

// Time-outs short enough for stalls to end quickly, long enough for a
// loaded machine.
constexpr auto kTimeout = 1000ms;

std::string Text(const TMemoryStream& s) {
  return std::string(s.AsText());
}

// Collects the host log while alive.
class LogRecorder {
 public:
  LogRecorder() {
    // The previous sink is saved and restored by the destructor; the lock guards lines_ because
    // log lines and Count calls need not come from the same thread.
    previous_ = SetHostLogSink([this](std::string_view line) {
      std::lock_guard guard(lock_);
      lines_.emplace_back(line);
    });
  }
  ~LogRecorder() { SetHostLogSink(previous_); }
  // Counts lines that contain text anywhere, so "resuming" also matches lines such as "resuming (1
  // of 3)".
  int Count(std::string_view text) {
    std::lock_guard guard(lock_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const auto& l) {
      return l.find(text) != std::string::npos;
    }));
  }

 private:
  TXHostLogSink previous_;
  std::mutex lock_;
  std::vector<std::string> lines_;
};

TEST(FormBody, EncodesNamesAndValuesAsAnHtmlForm) {
  struct Case {
    std::vector<std::string> lines;
    std::string_view body;
  };
  // Spaces become '+', '&' and '=' inside a value are percent-encoded, non-ASCII text is
  // percent-encoded as its UTF-8 bytes, and '*', '-', '.', '_' stay while '~' and '/' are encoded;
  // a line without '=' or with an empty name is dropped, but an empty value is kept.
  const Case cases[] = {
      {{"app=qlm", "ver=5.3"}, "app=qlm&ver=5.3"},
      {{"q=a b", "x=1&2=3"}, "q=a+b&x=1%262%3D3"},
      {{"name=Škoda čaj"}, "name=%C5%A0koda+%C4%8Daj"},
      {{"keep=*-._~/"}, "keep=*-._%7E%2F"},
      {{"no separator", "=no name", "empty="}, "empty="},
      {{}, ""},
  };
  for (const Case& c : cases) {
    TStringList list;
    for (const auto& line : c.lines) list.Add(line);
    EXPECT_EQ(EncodeFormBody(list), c.body);
  }
}

TEST(Progress, ReportsThousandthsThatNeverFall) {
  struct Step {
    int64_t length, read;
    std::vector<int32_t> reported;
  };
  // Worked: the value is read times 1000 over length, rounded half to even, so 25 of 2000 gives 12
  // and 27 of 2000 gives 14; a zero or negative length reports nothing.
  const Step steps[] = {
      {0, 500, {}},          // no content length: no call
      {-1, 500, {}},         //
      {1000, 1, {10}},       // the start value, not 1
      {2000, 25, {12}},      // 12.5 goes to the even neighbour
      {2000, 27, {14}},      // 13.5 as well
      {1000, 500, {500}},    //
      {1000, 200, {500}},    // a smaller count again: the value stays
      {1000, 1000, {1000}},  //
      {1000, 1500, {1500}},  // not capped here
  };
  // One TNxHTTP serves every step, so the highest value carries over and a smaller count later
  // reports 500 again; the step order matters.
  TNxHTTP http;
  std::vector<int32_t> seen;
  http.ProgressSink = [&](int32_t p) { seen.push_back(p); };
  for (const Step& s : steps) {
    seen.clear();
    http.ReceiveData(s.length, s.read);
    EXPECT_EQ(seen, s.reported) << s.read << " of " << s.length;
  }
}

class HTTPTest : public ::testing::Test {
 protected:
  test::HTTPSettingsScope settings_{kTimeout};
  LogRecorder log_;
};

TEST_F(HTTPTest, PostSendsTheFormOfTheServerRequest) {
  RawServer server([](RawConnection& c) {
    const std::string body = "<cgi_status><code>1</code></cgi_status><cgi_data>ok</cgi_data>";
    c.Send(ResponseHead(200, "OK", static_cast<int64_t>(body.size())) + body);
  });
  StartNetLibrary();
  TStringList fields;
  // The fields are written through the params service while the library runs; the POST itself is
  // made after ShutdownNetLibrary.
  NetServices()
      ->Get<IXHTTPParamsService>(kIID_IXHTTPParamsService)
      ->NewPostWriter(fields)
      ->Add("app", "qlm")
      .Add("ver", "5.3");
  ShutdownNetLibrary();

  // The envelope has status 1, so PostForm returns the cgi_data text "ok".
  EXPECT_EQ(TNxHTTP::PostForm(server.Url("/cgi/esetup/qlmsetup.php"), fields), "ok");
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // A RawConnection with descriptor -1 over the recorded text is used only to parse the headers.
  RawConnection request(-1, requests[0], {});
  EXPECT_TRUE(requests[0].starts_with("POST /cgi/esetup/qlmsetup.php HTTP/1.1\r\n"));
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
  // The encoded body "app=qlm&ver=5.3" is 15 bytes long.
  EXPECT_EQ(request.Header("Content-Length"), "15");
  EXPECT_EQ(request.Header("Accept-Encoding"), "");
  EXPECT_EQ(request.Header("Cookie"), "");
}

TEST_F(HTTPTest, PostCapturesTheBodyExactly) {
  std::string body;
  std::mutex lock;
  RawServer server([&](RawConnection& c) {
    {
      std::lock_guard guard(lock);
      // The server handler runs on another thread, so the captured body is written and read under
      // the lock.
      body = c.Body();
    }
    c.Send(ResponseHead(200, "OK", 0));
  });
  TStringList fields;
  fields.Add("app=qlm");
  fields.Add("ver=5.3");
  // An empty 200 answer carries no envelope, so PostForm returns no payload.
  EXPECT_EQ(TNxHTTP::PostForm(server.Url("/"), fields), std::nullopt);  // no envelope
  std::lock_guard guard(lock);
  EXPECT_EQ(body, "app=qlm&ver=5.3");
}

TEST_F(HTTPTest, GetDeliversErrorPagesAsData) {
  const std::string page = "<html><body>404 Not Found</body></html>";
  RawServer server([&](RawConnection& c) {
    c.Send(ResponseHead(404, "Not Found", static_cast<int64_t>(page.size())) + page);
  });
  auto stream = TNxHTTP::Get(server.Url("/missing.dat"));
  ASSERT_TRUE(stream);
  EXPECT_EQ(Text(*stream), page);
  // The whole 404 page is returned as data, with the stream left at its end.
  EXPECT_EQ(stream->Position(), stream->Size());
}

TEST_F(HTTPTest, RedirectsAreFollowedFiveTimes) {
  // /hop/N redirects to /hop/N-1; /hop/0 answers. Cookies set on the way
  // come back within the same request.
  RawServer server([](RawConnection& c) {
    const std::string target = c.Target();
    const int n = std::atoi(target.substr(target.rfind('/') + 1).c_str());
    if (n > 0) {
      c.Send(ResponseHead(
          302, "Found", 0,
          fmt::format("Location: /hop/{}\r\nSet-Cookie: hop{}=1; Path=/\r\n", n - 1, n)));
    } else {
      const std::string body = "arrived cookie=" + c.Header("Cookie");
      c.Send(ResponseHead(200, "OK", static_cast<int64_t>(body.size())) + body);
    }
  });
  auto five = TNxHTTP::Get(server.Url("/hop/5"));
  ASSERT_TRUE(five);
  EXPECT_TRUE(Text(*five).starts_with("arrived cookie=hop"));
  EXPECT_NE(Text(*five).find("hop5=1"), std::string::npos);
  // Five redirects plus the final answer make six requests, and the cookie set on the first hop
  // comes back on the last.
  EXPECT_EQ(server.Requests().size(), 6u);

  EXPECT_FALSE(TNxHTTP::Get(server.Url("/hop/6")));
  // /hop/6 needs six redirects, so the client sends six more requests and stops at the sixth
  // redirect.
  EXPECT_EQ(server.Requests().size(), 12u);  // the sixth redirect is not followed

  // A later request starts without the cookies of the earlier one.
  auto fresh = TNxHTTP::Get(server.Url("/hop/0"));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(Text(*fresh), "arrived cookie=");
}

TEST_F(HTTPTest, RedirectsToOtherSchemesAreRefused) {
  RawServer server([](RawConnection& c) {
    c.Send(ResponseHead(302, "Found", 0, "Location: file:///etc/passwd\r\n"));
  });
  // A redirect to a file URL fails, as does asking for one directly.
  EXPECT_FALSE(TNxHTTP::Get(server.Url("/")));
  EXPECT_FALSE(TNxHTTP::Get("file:///etc/passwd"));
}

TEST_F(HTTPTest, AServerThatSendsNothingFailsWithinTheTimeOut) {
  RawServer server([](RawConnection& c) { c.Hold(); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(TNxHTTP::Get(server.Url("/silent.dat")));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Hold keeps the connection open without sending, so only the client's time-out ends the
  // request; ten times the time-out leaves slack for a loaded machine.
  EXPECT_LT(elapsed, 10 * kTimeout);        // the configured time-out, not the default minute
  EXPECT_EQ(server.Requests().size(), 1u);  // nothing had arrived: not resumed
  EXPECT_EQ(log_.Count("resuming"), 0);
}

TEST_F(HTTPTest, RefusedConnectionsAndErrorStatusesAreNotRetried) {
  // A port that nobody listens on.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&addr), size), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &size), 0);
  ::close(probe);
  EXPECT_FALSE(TNxHTTP::Get(fmt::format("http://127.0.0.1:{}/x", ntohs(addr.sin_port))));

  // An error page cut in the middle.
  RawServer server([](RawConnection& c) {
    // Content-Length promises 1000 bytes but 400 arrive; the error status means the cut body is
    // neither resumed nor retried.
    c.Send(ResponseHead(503, "Service Unavailable", 1000) + std::string(400, 'e'));
  });
  EXPECT_FALSE(TNxHTTP::Get(server.Url("/busy.dat")));
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(log_.Count("resuming"), 0);
}

// A body cut at 60 %, then served on by a range request (or, by a server
// that ignores ranges, sent whole again).
struct CutCase {
  const char* name;
  bool honoursRanges;
  bool sendsValidator;
};

class CutConnection : public HTTPTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutConnection, IsResumedAndTheBytesAreIdentical) {
  const CutCase& param = GetParam();
  const std::string data = test::PatternBytes(1'000'000);
  // Worked: 1,000,000 bytes cut at 600,000, so the second request must ask for "bytes=600000-".
  const size_t cut = data.size() * 6 / 10;
  const std::string validator = param.sendsValidator ? "ETag: \"v1\"\r\n" : "";
  std::atomic<int> served{0};
  RawServer server([&](RawConnection& c) {
    const std::string range = c.Header("Range");
    if (served++ == 0) {
      c.Send(ResponseHead(200, "OK", static_cast<int64_t>(data.size()), validator) +
             data.substr(0, cut));
      return;  // the connection closes here
    }
    // A server that ignores ranges, or a request without Range, gets the whole body with 200,
    // which the client must still turn into identical bytes.
    if (!param.honoursRanges || range.empty()) {
      c.Send(ResponseHead(200, "OK", static_cast<int64_t>(data.size())) + data);
      return;
    }
    // substr(6) skips the "bytes=" prefix to read the starting offset.
    const size_t from = std::stoul(range.substr(6));
    c.Send(ResponseHead(206, "Partial Content", static_cast<int64_t>(data.size() - from),
                        fmt::format("Content-Range: bytes {}-{}/{}\r\n", from, data.size() - 1,
                                    data.size())) +
           data.substr(from));
  });
  std::vector<int32_t> progress;
  auto stream = TNxHTTP::Get(server.Url("/base.dat"), [&](int32_t p) { progress.push_back(p); });
  ASSERT_TRUE(stream);
  EXPECT_TRUE(Text(*stream) == data) << "the resumed body differs";
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  RawConnection second(-1, requests[1], {});
  EXPECT_EQ(second.Header("Range"), fmt::format("bytes={}-", cut));
  // If-Range echoes the ETag only when the first answer sent one.
  EXPECT_EQ(second.Header("If-Range"), param.sendsValidator ? "\"v1\"" : "");
  EXPECT_EQ(log_.Count("resuming (1 of 3)"), 1);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // Progress never falls, even when the body is sent whole again, and ends at 1000 thousandths.
  EXPECT_EQ(progress.back(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Servers, CutConnection,
                         ::testing::Values(CutCase{"RangeRequest", true, false},
                                           CutCase{"RangeRequestWithETag", true, true},
                                           CutCase{"WholeAgain", false, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(HTTPTest, AServerThatStallsEachTimeFailsAfterThreeResumptions) {
  const std::string data = test::PatternBytes(100'000);
  RawServer server([&](RawConnection& c) {
    const std::string range = c.Header("Range");
    const size_t from = range.empty() ? 0 : std::stoul(range.substr(6));
    std::string head =
        from == 0 ? ResponseHead(200, "OK", static_cast<int64_t>(data.size()))
                  : ResponseHead(206, "Partial Content", static_cast<int64_t>(data.size() - from),
                                 fmt::format("Content-Range: bytes {}-{}/{}\r\n", from,
                                             data.size() - 1, data.size()));
    // Each answer carries 1000 more bytes, so request i asks for bytes from 1000 times i.
    c.Send(head + data.substr(from, 1000));
    c.Hold();  // stalls until the client gives up
  });
  EXPECT_FALSE(TNxHTTP::Get(server.Url("/stall.dat")));
  const std::vector<std::string> requests = server.Requests();
  // The first request plus three resumptions make four requests before the client gives up and
  // logs one failure.
  ASSERT_EQ(requests.size(), 4u);
  for (size_t i = 1; i < requests.size(); ++i) {
    EXPECT_EQ(RawConnection(-1, requests[i], {}).Header("Range"),
              fmt::format("bytes={}-", 1000 * i));
  }
  EXPECT_EQ(log_.Count("resuming"), 3);
  EXPECT_EQ(log_.Count("failed"), 1);
}

TEST_F(HTTPTest, AResumptionAnsweredWithAnotherRangeFails) {
  const std::string data = test::PatternBytes(10'000);
  std::atomic<int> served{0};
  RawServer server([&](RawConnection& c) {
    if (served++ == 0) {
      c.Send(ResponseHead(200, "OK", static_cast<int64_t>(data.size())) + data.substr(0, 5000));
      return;
    }
    // Answers with bytes from the start while claiming a range.
    c.Send(ResponseHead(206, "Partial Content", 5000, "Content-Range: bytes 0-4999/10000\r\n") +
           data.substr(0, 5000));
  });
  EXPECT_FALSE(TNxHTTP::Get(server.Url("/odd.dat")));
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(HTTPTest, NoProgressWithoutAContentLength) {
  RawServer server([](RawConnection& c) {
    // Without Content-Length the body runs until the connection closes: 5000 bytes arrive and no
    // progress is reported.
    c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'x'));
  });
  int calls = 0;
  auto stream = TNxHTTP::Get(server.Url("/"), [&](int32_t) { ++calls; });
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Size(), 5000);
  EXPECT_EQ(calls, 0);
}

// Bodies beyond the request's limit are refused, whether the server
// announces their length (refused before they arrive; a hostile length is
// never reserved) or just sends them; a body of exactly the limit passes.
TEST_F(HTTPTest, AnswersAndDownloadsBeyondTheirLimitAreRefused) {
  TNxHTTPSettings settings = HTTPSettings();
  // POST answers are limited to 1000 bytes and downloads to 4000.
  settings.MaxAnswer = 1000;
  settings.MaxDownload = 4000;
  SetHTTPSettings(settings);
  const std::string envelope = "<cgi_status><code>1</code></cgi_status><cgi_data>";
  struct Case {
    const char* Name;
    bool Post;
    size_t Size;       // bytes sent
    bool Announced;    // with a Content-Length
    int64_t Declared;  // the Content-Length sent (the size when 0)
    bool Delivered;
  } cases[] = {
      {"answer at the limit", true, 1000, true, 0, true},
      {"answer one byte over", true, 1001, true, 0, false},
      {"answer over, no length", true, 1500, false, 0, false},
      {"download at the limit", false, 4000, true, 0, true},
      {"download one byte over", false, 4001, true, 0, false},
      {"download over, no length", false, 9000, false, 0, false},
      {"download announcing 64 GiB", false, 100, true, int64_t{64} << 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Builds a body of exactly Size bytes: the 49-byte envelope, filler, and the 11-byte closing
    // tag; for Size 1000 the filler is 940 bytes, which is the payload PostForm returns.
    std::string body = envelope + std::string(c.Size - envelope.size() - 11, 'x') + "</cgi_data>";
    RawServer server([&](RawConnection& connection) {
      // A nonzero Declared overrides the real size, so a 100-byte body can announce 64 GiB and be
      // refused from the header alone.
      const int64_t length = c.Declared != 0 ? c.Declared : static_cast<int64_t>(body.size());
      connection.Send(c.Announced ? ResponseHead(200, "OK", length)
                                  : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
      connection.Send(body);
    });
    const std::string url = server.Url("/answer");
    const std::string refusal =
        fmt::format("the answer of {} is larger than the limit of {} bytes", url,
                    c.Post ? settings.MaxAnswer : settings.MaxDownload);
    // log_ spans every case, so refusals are counted as the change since this case began.
    const int before = log_.Count(refusal);
    if (c.Post) {
      TStringList fields;
      fields.Add("app=qlm");
      const std::optional<std::string> payload = TNxHTTP::PostForm(url, fields);
      EXPECT_EQ(payload.has_value(), c.Delivered);
      if (payload) EXPECT_EQ(payload->size(), c.Size - envelope.size() - 11);
    } else {
      auto stream = TNxHTTP::Get(url);
      EXPECT_EQ(stream != nullptr, c.Delivered);
      if (stream) EXPECT_EQ(Text(*stream), body);
    }
    EXPECT_EQ(log_.Count(refusal) - before, c.Delivered ? 0 : 1);
    EXPECT_EQ(server.Requests().size(), 1u);  // a refusal is not retried
  }
}

}  // namespace
}  // namespace vx
