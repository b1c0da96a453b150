// The HTTP transport over libcurl: TNxHTTP performs one GET into memory or
// one form POST whose answer is unpacked from the server envelope.
//
// Settings: connect, send and response time-outs (60 s each), at most five
// redirects (http and https only), cookies kept within one request, the
// proxy from the environment (http_proxy, https_proxy, no_proxy), TLS
// certificates always verified against the system's store and a given CA
// bundle, no automatic decompression and no header of the program's own.
// The HTTP status is not consulted: an error page is delivered as data.
//
// A response body larger than the request's limit (an answer to a POST at
// most MaxAnswer bytes, a GET's download at most MaxDownload) is refused as
// soon as its announced length or the bytes that arrived exceed it, so a
// hostile or broken server cannot fill the memory the body is kept in; the
// host log says "the answer of URL is larger than the limit of N bytes".
//
// A GET whose connection breaks or stalls after body bytes began to arrive
// is resumed with a range request from where it stopped, up to three times;
// refused connections, TLS failures, too many redirects and error statuses
// are not retried. Resumptions are written to the host log.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/ref.h"

namespace vx {

class INxFuture;

class TStream;
class TStrings;
class TMemoryStream;

struct TNxHTTPSettings {
  std::chrono::milliseconds ConnectTimeout{60000};
  // The longest a request may wait while sending, and while waiting for or
  // receiving the response, without a byte moving.
  std::chrono::milliseconds SendTimeout{60000};
  std::chrono::milliseconds ResponseTimeout{60000};
  int MaxRedirects = 5;
  // How often a broken or stalled GET is resumed before it counts as failed.
  int MaxResumes = 3;
  // The largest body a POST's answer (a server envelope) may have.
  int64_t MaxAnswer = int64_t{1} << 20;
  // The largest body a GET may download (the whole resource, resumptions
  // included).
  int64_t MaxDownload = int64_t{1} << 30;
  // A file of CA certificates (PEM) trusted besides the system's store;
  // empty: the system's store alone. A file without a certificate fails
  // every https request.
  std::string CaBundle;
};

// The settings new requests take; process-wide, thread-safe.
TNxHTTPSettings HTTPSettings();
void SetHTTPSettings(const TNxHTTPSettings& settings);

// Receives the transfer progress in thousandths (not capped at 1000).
using TNxProgressSink = std::function<void(int32_t permille)>;

// The form body of a POST: for each line "name=value" (a "=" after at
// least one character; other lines are skipped), name and value
// percent-encoded as UTF-8 with a space as "+", pairs joined by "&".
std::string EncodeFormBody(const TStrings& fields);
// The error text of a failed server request.
inline constexpr std::string_view kFailureHTTP = "HTTP";

// The content type the form body is sent with.
inline constexpr std::string_view kFormContentType =
    "application/x-www-form-urlencoded; charset=utf-8";

// One request. The sink runs on the thread that performs the request.
class TNxHTTP {
 public:
  explicit TNxHTTP(const TNxHTTPSettings& settings = HTTPSettings());
  ~TNxHTTP();
  TNxHTTP(const TNxHTTP&) = delete;
  TNxHTTP& operator=(const TNxHTTP&) = delete;

  // Last reported progress in thousandths; starts at 10 and never falls.
  int32_t Permille = 10;
  TNxProgressSink ProgressSink;

  // GET with the body written into `out` from its position; resumed as
  // above. True when the whole body arrived, whatever the HTTP status.
  bool PerformGet(std::string_view url, TStream& out);
  // POST of the form body of `fields` with the response body written into
  // `out`. True when the response arrived, whatever the HTTP status.
  bool PerformPost(std::string_view url, const TStrings& fields, TStream& out);

  // The progress event: the greater of Permille and readCount /
  // contentLength in thousandths (to the nearest, a half to the even
  // neighbour) becomes Permille and goes to the sink. Nothing happens
  // without a content length.
  void ReceiveData(int64_t contentLength, int64_t readCount);

  // A GET into a new memory stream positioned at the end of the data; null
  // on any transport error.
  static std::unique_ptr<TMemoryStream> Get(std::string_view url, TNxProgressSink sink = {});
  // A POST whose response envelope is parsed: the payload (empty for
  // status 2), or nullopt when the transport or the envelope fails.
  static std::optional<std::string> PostForm(std::string_view url, const TStrings& fields,
                                             TNxProgressSink sink = {});
  // PostForm on the calling thread, answered as a future that is settled
  // before it is returned: with the payload as a byte string, or with the
  // error text "HTTP".
  static XRef<INxFuture> Post(std::string_view url, const TStrings& fields,
                              TNxProgressSink sink = {});

 private:
  struct Transfer;
  bool Perform(std::string_view url, TStream& out, const std::string* formBody);

  TNxHTTPSettings settings_;
  std::unique_ptr<Transfer> transfer_;
};

}  // namespace vx
