/*
 * Performs HTTP GETs and form POSTs with libcurl, one request per TNxHTTP object, which owns a
 * Transfer holding an easy handle driven through a multi handle. Perform sets up the request and
 * loops over attempts. RunAttempt pumps the multi handle and ends an attempt after too long
 * without activity, while the header, write and progress callbacks record status and validators,
 * append the body to the output stream and refresh the activity clock. A GET that breaks mid-body
 * is retried from the received byte count with Range and If-Range. Get, PostForm and Post wrap a
 * one-shot object and log failures instead of raising them.
 */
#include "net/http.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <exception>
#include <mutex>

#include <fmt/core.h>

#include "core/string_list.h"
#include "core/strings.h"
#include "host/host_log.h"
#include "net/future.h"
#include "net/net_data_filer.h"
#include "persist/memory_stream.h"

namespace vx {

namespace {

using Clock = std::chrono::steady_clock;

// Function-local statics are built on first use without a race; the settings are only read or
// replaced while this lock is held, and readers get a copy.
std::mutex& SettingsLock() {
  static std::mutex lock;
  return lock;
}

TNxHTTPSettings& SettingsStore() {
  static TNxHTTPSettings settings;
  return settings;
}

void InitCurl() {
  static std::once_flag once;
  // Runs curl_global_init once per process, whichever thread creates the first Transfer.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The receive buffer: large reads keep bulk downloads cheap.
constexpr long kReceiveBuffer = 512 * 1024;
// The longest the transfer loop waits before it looks at the clock again.
constexpr std::chrono::milliseconds kPollSlice{1000};

// Adds the certificates of the PEM file `data` names to the store that
// verifies the connection, the store libcurl loads the system's authorities
// into as well: the file's are trusted besides the system's, not instead.
CURLcode AddCaBundle(CURL*, void* context, void* data) {
  // data is the CaBundle string inside the TNxHTTP's own settings, so it lives as long as the
  // transfer; context is the connection's SSL_CTX.
  const std::string& file = *static_cast<const std::string*>(data);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
  BIO* bio = BIO_new_file(file.c_str(), "r");
  if (bio == nullptr || store == nullptr) {
    if (bio != nullptr) BIO_free(bio);
    ERR_clear_error();
    return CURLE_SSL_CACERT_BADFILE;
  }
  int added = 0;
  while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    // The store takes its own reference, so each certificate read is freed here whether it was
    // added or not.
    if (X509_STORE_add_cert(store, certificate) == 1) ++added;
    X509_free(certificate);
  }
  BIO_free(bio);
  // The end of the file reads as an error.
  ERR_clear_error();
  // A file that adds no certificate fails the connection, rather than leaving it with the system's
  // authorities alone.
  return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

bool FormUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
         c == '-' || c == '.' || c == '_';
}

void AppendFormEncoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Letters, digits and * - . _ pass unchanged, a space becomes '+', and every other byte is
    // percent-escaped: "a b&c" becomes "a+b%26c", and UTF-8 é becomes %C3%A9.
    if (FormUnreserved(c)) {
      out.push_back(ch);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
}

// Failures after which a GET that has received body bytes is resumed: the
// connection broke or stalled.
bool BrokenTransfer(CURLcode code) {
  switch (code) {
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return true;
    default:
      return false;
  }
}

// The value of header line `line` when its name is `name` (any case).
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name) {
  // The colon must follow the name directly: for "ETag: abc" the value is "abc", while "ETag :
  // abc" does not match.
  if (line.size() <= name.size() || line[name.size()] != ':') return std::nullopt;
  if (!SameText(line.substr(0, name.size()), name)) return std::nullopt;
  return Trim(line.substr(name.size() + 1));
}

// The first byte position of "Content-Range: bytes FIRST-LAST/TOTAL".
int64_t ContentRangeStart(std::string_view value) {
  // "bytes 500-999/2000" gives 500; any other form gives -1, which never equals the positive
  // offset of a resumed request.
  if (!value.starts_with("bytes ")) return -1;
  value.remove_prefix(6);
  const size_t dash = value.find('-');
  if (dash == std::string_view::npos) return -1;
  const std::optional<int64_t> first = ParseInt64(value.substr(0, dash));
  return first.value_or(-1);
}

}  // namespace

TNxHTTPSettings HTTPSettings() {
  std::lock_guard guard(SettingsLock());
  return SettingsStore();
}

void SetHTTPSettings(const TNxHTTPSettings& settings) {
  std::lock_guard guard(SettingsLock());
  SettingsStore() = settings;
}

std::string EncodeFormBody(const TStrings& fields) {
  std::string body;
  for (const std::string& line : fields.Lines()) {
    const size_t eq = line.find('=');
    // Lines without '=' or with an empty name are skipped; an empty value is kept, as in "name=".
    if (eq == std::string::npos || eq == 0) continue;
    if (!body.empty()) body.push_back('&');
    AppendFormEncoded(body, std::string_view(line).substr(0, eq));
    body.push_back('=');
    AppendFormEncoded(body, std::string_view(line).substr(eq + 1));
  }
  return body;
}

// The libcurl handles of one request and the state of its current attempt.
struct TNxHTTP::Transfer {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  char error[CURL_ERROR_SIZE] = {};

  TNxHTTP* owner = nullptr;
  TStream* out = nullptr;
  int64_t outBase = 0;  // where the body starts in `out`

  // The resource.
  int64_t received = 0;     // body bytes now in `out`
  bool resourceOk = false;  // its response had a success status
  std::string validator;    // its strong ETag or Last-Modified, for If-Range

  // The attempt.
  int64_t rangeFrom = 0;
  int64_t total = 0;  // length of the whole body; 0 when not known
  long status = 0;
  int64_t contentRangeStart = -1;
  std::string etag, lastModified;
  bool bodyStarted = false;
  bool rejected = false;  // the response cannot continue the body
  int64_t maxBody = 0;    // the most body bytes the request accepts
  bool tooLarge = false;  // the body went beyond the limit
  bool uploadDone = false;
  // Moved by every header line, every body chunk and the end of the upload; RunAttempt measures
  // idleness from it.
  Clock::time_point lastActivity;

  Transfer() {
    InitCurl();
    easy = curl_easy_init();
    multi = curl_multi_init();
    if (easy == nullptr || multi == nullptr) throw std::runtime_error("libcurl: out of memory");
  }
  ~Transfer() {
    curl_slist_free_all(headers);
    if (multi != nullptr) curl_multi_cleanup(multi);
    if (easy != nullptr) curl_easy_cleanup(easy);
  }

  void SetHeaders(std::initializer_list<std::string> lines) {
    curl_slist_free_all(headers);
    headers = nullptr;
    for (const std::string& line : lines) {
      // libcurl keeps a pointer to the list, so the list lives until the next SetHeaders or the
      // destructor; an empty line adds nothing, so {""} clears all headers.
      if (!line.empty()) headers = curl_slist_append(headers, line.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  }

  // Decides, at the first body byte of an attempt, whether the response
  // continues the body.
  bool StartBody() {
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const bool success = status >= 200 && status < 300;
    // On a resumed attempt, only a 206 starting exactly at the requested offset continues the
    // body; a 206 from elsewhere, or any other status such as 416, is refused.
    if (rangeFrom > 0) {
      if (status == 200) {
        // The server sent the whole resource again: start over.
        HostLog(fmt::format("http: the server sent the whole of {} again", Url()));
        out->SetSize(outBase);
        out->SetPosition(outBase);
        received = 0;
        rangeFrom = 0;
      } else if (status != 206 || contentRangeStart != rangeFrom) {
        return false;
      }
    }
    if (rangeFrom == 0) {
      resourceOk = success;
      // Only a fresh body records success and validator; a weak ETag cannot serve If-Range, so
      // Last-Modified, possibly empty, is used instead.
      validator = !etag.empty() && !etag.starts_with("W/") ? etag : lastModified;
    }
    // Content-Length covers only the remaining part: resuming at 500 with 1500 announced gives a
    // total of 2000; -1 (no length) gives 0.
    total = length >= 0 ? rangeFrom + length : 0;
    // A body announced larger than the limit is refused before it arrives.
    if (total > maxBody) {
      tooLarge = true;
      return false;
    }
    // A body of known length is received without growing the stream.
    if (auto* memory = dynamic_cast<TMemoryStream*>(out); memory != nullptr && total > 0) {
      memory->Reserve(static_cast<size_t>(outBase + total));
    }
    return true;
  }

  std::string Url() const {
    const char* url = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
    return url != nullptr ? url : "";
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const size_t n = size * count;
    t.lastActivity = Clock::now();
    const std::string_view line = Trim(std::string_view(data, n));
    if (line.starts_with("HTTP/")) {
      // A new response (after an interim one or a redirect).
      const size_t space = line.find(' ');
      // "HTTP/1.1 206 Partial Content" and "HTTP/2 206" both give 206, and a line without a space
      // gives 0. The per-response header state is reset because redirects and interim responses
      // pass through here too.
      t.status = space == std::string_view::npos
                     ? 0
                     : static_cast<long>(ParseInt64(line.substr(space + 1, 3)).value_or(0));
      t.contentRangeStart = -1;
      t.etag.clear();
      t.lastModified.clear();
    } else if (auto range = HeaderValue(line, "Content-Range")) {
      t.contentRangeStart = ContentRangeStart(*range);
    } else if (auto etag = HeaderValue(line, "ETag")) {
      t.etag = *etag;
    } else if (auto modified = HeaderValue(line, "Last-Modified")) {
      t.lastModified = *modified;
    }
    return n;
  }

  static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const size_t n = size * count;
    t.lastActivity = Clock::now();
    try {
      if (!t.bodyStarted) {
        t.bodyStarted = true;
        if (!t.StartBody()) {
          t.rejected = true;
          // Taking fewer bytes than offered makes libcurl abort with a write error, which
          // BrokenTransfer does not list, so a rejected body is never resumed.
          return 0;
        }
      }
      // Checked per chunk before writing: with a limit of 1000 and 900 bytes received, a 200-byte
      // chunk is refused whole.
      if (t.received + static_cast<int64_t>(n) > t.maxBody) {
        t.tooLarge = true;
        t.rejected = true;
        return 0;
      }
      t.out->WriteBuffer(data, static_cast<int64_t>(n));
    } catch (const std::exception& e) {
      HostLog(fmt::format("http: cannot keep the response of {}: {}", t.Url(), e.what()));
      t.rejected = true;
      return 0;
    }
    t.received += static_cast<int64_t>(n);
    // Progress is reported only after the bytes are stored, with the total from StartBody, which
    // is 0 when unknown.
    t.owner->ReceiveData(t.total, t.received);
    return n;
  }

  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t ulTotal, curl_off_t ulNow) {
    auto& t = *static_cast<Transfer*>(self);
    // For a GET both upload counts are 0, so the first call already switches RunAttempt to the
    // response time-out.
    if (!t.uploadDone && ulNow >= ulTotal) {
      t.uploadDone = true;
      t.lastActivity = Clock::now();
    }
    return 0;
  }

  // Runs one attempt to its end, or until no byte moved for the time-out of
  // its phase.
  CURLcode RunAttempt(const TNxHTTPSettings& settings) {
    // Only per-attempt state is reset; received, validator and resourceOk carry over between the
    // attempts of one Perform.
    status = 0;
    contentRangeStart = -1;
    bodyStarted = false;
    rejected = false;
    uploadDone = false;
    error[0] = '\0';
    lastActivity = Clock::now();
    curl_multi_add_handle(multi, easy);
    CURLcode code = CURLE_OK;
    for (;;) {
      int running = 0;
      curl_multi_perform(multi, &running);
      if (running == 0) {
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
          // The attempt's result is taken from the DONE message libcurl queues when the transfer
          // ends.
          if (msg->msg == CURLMSG_DONE) code = msg->data.result;
        }
        break;
      }
      const auto now = Clock::now();
      curl_off_t connected = 0;
      curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
      // Until connected, the connect time-out of libcurl applies.
      if (connected == 0) lastActivity = now;
      const auto limit = uploadDone ? settings.ResponseTimeout : settings.SendTimeout;
      const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastActivity);
      if (idle >= limit) {
        // The message is truncated to fit the error buffer and zero-terminated, so Reason reports
        // it instead of libcurl's text.
        fmt::format_to_n(error, sizeof error - 1, "no data for {} ms", idle.count()).out[0] = '\0';
        code = CURLE_OPERATION_TIMEDOUT;
        break;
      }
      // Waits at most until the limit would be reached, clamped between 1 ms and one second: a
      // limit of 30 s with 29.5 s idle waits 500 ms.
      const auto wait = std::clamp(limit - idle, std::chrono::milliseconds(1), kPollSlice);
      curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    return code;
  }

  std::string Reason(CURLcode code) const {
    if (tooLarge) {
      return fmt::format("the answer of {} is larger than the limit of {} bytes", Url(), maxBody);
    }
    return error[0] != '\0' ? std::string(error) : curl_easy_strerror(code);
  }
};

TNxHTTP::TNxHTTP(const TNxHTTPSettings& settings)
    : settings_(settings), transfer_(std::make_unique<Transfer>()) {
  Transfer& t = *transfer_;
  t.owner = this;
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
  // Only http and https are allowed, on the first request and on every redirect.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(settings_.MaxRedirects));
  // An empty file name enables the cookie engine without reading a file, so cookies set by a
  // response are sent on its redirects and on later attempts of this handle.
  curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");  // cookies within this request only
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(settings_.ConnectTimeout.count()));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.CaBundle.empty()) {
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &AddCaBundle);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &settings_.CaBundle);
    // The store the file's authorities are added to is this transfer's own,
    // not one cached for the transfers that trust only the system.
    curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  }
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
}

TNxHTTP::~TNxHTTP() = default;

void TNxHTTP::ReceiveData(int64_t contentLength, int64_t readCount) {
  if (contentLength <= 0) return;
  // Permille rounds half to even: 1 of 2000 bytes is 0.5 and gives 0, while 3 of 2000 is 1.5 and
  // gives 2.
  const int64_t scaled = readCount * 1000;
  int64_t p = scaled / contentLength;
  const int64_t twice = 2 * (scaled % contentLength);
  if (twice > contentLength || (twice == contentLength && p % 2 != 0)) ++p;
  // Progress never decreases, so a restart of the body after a 200 does not move it back.
  Permille = static_cast<int32_t>(std::max<int64_t>(Permille, std::min<int64_t>(p, INT32_MAX)));
  if (ProgressSink) ProgressSink(Permille);
}

bool TNxHTTP::Perform(std::string_view url, TStream& out, const std::string* formBody) {
  Transfer& t = *transfer_;
  const std::string target(url);
  curl_easy_setopt(t.easy, CURLOPT_URL, target.c_str());
  // libcurl does not copy POSTFIELDS, so formBody must outlive the call; PerformPost keeps it on
  // its stack.
  if (formBody != nullptr) {
    curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(formBody->size()));
    curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, formBody->c_str());
    t.SetHeaders({fmt::format("Content-Type: {}", kFormContentType)});
  }
  t.out = &out;
  // The body is appended from the stream's current position, and a restart truncates back to that
  // position.
  t.outBase = out.Position();
  t.received = 0;
  t.resourceOk = false;
  t.validator.clear();
  t.maxBody = formBody != nullptr ? settings_.MaxAnswer : settings_.MaxDownload;
  t.tooLarge = false;
  for (int resumes = 0;; ++resumes) {
    // Each attempt asks for the bytes not yet received: after 4096 bytes, the next one sends
    // "Range: 4096-".
    t.rangeFrom = t.received;
    const std::string range = t.rangeFrom > 0 ? fmt::format("{}-", t.rangeFrom) : "";
    curl_easy_setopt(t.easy, CURLOPT_RANGE, range.empty() ? nullptr : range.c_str());
    if (formBody == nullptr) {
      t.SetHeaders({t.rangeFrom > 0 && !t.validator.empty()
                        ? fmt::format("If-Range: {}", t.validator)
                        : std::string()});
    }
    const CURLcode code = t.RunAttempt(settings_);
    // A resumed attempt must have continued the body.
    if (code == CURLE_OK && (t.rangeFrom == 0 || t.bodyStarted)) return true;
    // Only GETs that broke mid-transfer after a success status and at least one stored byte are
    // resumed; refused and oversized bodies and POSTs fail at once.
    const bool resumable = formBody == nullptr && code != CURLE_OK && BrokenTransfer(code) &&
                           !t.rejected && t.resourceOk && t.received > 0;
    // With MaxResumes at 3, there are at most four attempts in all.
    if (!resumable || resumes >= settings_.MaxResumes) {
      HostLog(
          fmt::format("http: {} {} failed: {}", formBody ? "POST" : "GET", target,
                      code == CURLE_OK ? "the server did not continue the body" : t.Reason(code)));
      return false;
    }
    HostLog(fmt::format("http: GET {} broke after {} bytes ({}); resuming ({} of {})", target,
                        t.received, t.Reason(code), resumes + 1, settings_.MaxResumes));
  }
}

bool TNxHTTP::PerformGet(std::string_view url, TStream& out) {
  curl_easy_setopt(transfer_->easy, CURLOPT_HTTPGET, 1L);
  return Perform(url, out, nullptr);
}

bool TNxHTTP::PerformPost(std::string_view url, const TStrings& fields, TStream& out) {
  const std::string body = EncodeFormBody(fields);
  return Perform(url, out, &body);
}

std::unique_ptr<TMemoryStream> TNxHTTP::Get(std::string_view url, TNxProgressSink sink) {
  try {
    TNxHTTP http;
    http.ProgressSink = std::move(sink);
    auto stream = std::make_unique<TMemoryStream>();
    if (!http.PerformGet(url, *stream)) return nullptr;
    return stream;
  } catch (const std::exception& e) {
    HostLog(fmt::format("http: GET {} failed: {}", url, e.what()));
    return nullptr;
  }
}

std::optional<std::string> TNxHTTP::PostForm(std::string_view url, const TStrings& fields,
                                             TNxProgressSink sink) {
  try {
    TNxHTTP http;
    http.ProgressSink = std::move(sink);
    std::unique_ptr<TXNetDataFiler> filer = New<TXNetDataFiler>();
    // The answer is read into the filer's buffer and then parsed; if either step fails, there is
    // no value.
    if (!http.PerformPost(url, fields, *filer->Buffer)) return std::nullopt;
    if (!filer->Parse()) return std::nullopt;
    return std::move(filer->Data);
  } catch (const std::exception& e) {
    HostLog(fmt::format("http: POST {} failed: {}", url, e.what()));
    return std::nullopt;
  }
}

XRef<INxFuture> TNxHTTP::Post(std::string_view url, const TStrings& fields, TNxProgressSink sink) {
  // The whole request runs on the calling thread, so the returned promise is already settled; the
  // detail of a failure goes only to the log.
  XRef<INxPromise> promise = NewPromise();
  if (std::optional<std::string> payload = PostForm(url, fields, std::move(sink))) {
    promise->SetValue(TNxValue(std::move(*payload)));
  } else {
    promise->SetError(std::string(kFailureHTTP));
  }
  return promise;
}

}  // namespace vx
