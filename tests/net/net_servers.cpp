#include "net_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include <fmt/core.h>

#include "core/strings.h"

namespace vx::test {

namespace {

// Reads one request head and its body (by Content-Length); false when the
// client closed first.
bool ReadRequest(int fd, std::string& head, std::string& body) {
  std::string data;
  char buffer[4096];
  // headEnd stays npos until the blank line after the headers arrives; from then on the head and
  // Content-Length are not parsed again.
  size_t headEnd = std::string::npos;
  size_t length = 0;
  for (;;) {
    if (headEnd == std::string::npos) {
      headEnd = data.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        // The head keeps the CRLF of its last header line and drops the blank line, so Header
        // finds an ending for every line.
        head = data.substr(0, headEnd + 2);
        // This connection has fd -1 and is built only to reuse the Header parser; nothing is sent
        // through it.
        RawConnection probe(-1, head, {});
        // A missing or unparsable Content-Length means an empty body.
        length = ParseUInt64(probe.Header("Content-Length")).value_or(0);
      }
    }
    // The body starts 4 bytes past headEnd, after "\r\n\r\n". For example, headEnd 40 and length
    // 10 need 54 bytes, and anything past them is dropped.
    if (headEnd != std::string::npos && data.size() >= headEnd + 4 + length) {
      body = data.substr(headEnd + 4, length);
      return true;
    }
    // recv is reached only while the buffered data is still incomplete, so a fully buffered
    // request never blocks here.
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the peer closed and a negative value is any other error; either ends the read
    // with no request.
    if (n <= 0) return false;
    data.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

RawConnection::RawConnection(int fd, std::string head, std::string body)
    : fd_(fd), head_(std::move(head)), body_(std::move(body)) {}

// Returns the text between the first two spaces of the request line, so "GET /file?x HTTP/1.1"
// gives "/file?x".
std::string RawConnection::Target() const {
  const size_t first = head_.find(' ');
  const size_t second = head_.find(' ', first + 1);
  return head_.substr(first + 1, second - first - 1);
}

std::string RawConnection::Header(std::string_view name) const {
  // at points at the CRLF that ends the previous line; this first one skips the request line.
  size_t at = head_.find("\r\n");
  // The at + 2 < size test stops at the final CRLF, which ReadRequest keeps in the head.
  while (at != std::string::npos && at + 2 < head_.size()) {
    const size_t end = head_.find("\r\n", at + 2);
    const std::string_view line = std::string_view(head_).substr(at + 2, end - at - 2);
    const size_t colon = line.find(':');
    // Names are compared with SameText, the first match wins, and the value is trimmed.
    if (colon != std::string_view::npos && SameText(line.substr(0, colon), name)) {
      return std::string(Trim(line.substr(colon + 1)));
    }
    at = end;
  }
  return {};
}

bool RawConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed socket into an error instead of SIGPIPE, which would
    // kill the test process.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A partial send loops for the rest; zero or an error means the client is gone.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void RawConnection::Hold() {
  char buffer[256];
  for (;;) {
    // Data is read and thrown away until EOF, an error, or the shutdown issued by the destructor.
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
  }
}

RawServer::RawServer(Script script) : script_(std::move(script)) {
  // The zeroed address has port 0, so bind takes a free port, and getsockname reads it back below.
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), size) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    throw std::runtime_error("raw server: cannot listen");
  }
  port_ = ntohs(addr.sin_port);
  // The acceptor starts last, once listener_ and port_ are set.
  acceptor_ = std::thread([this] { Accept(); });
}

RawServer::~RawServer() {
  {
    std::lock_guard guard(lock_);
    // stopping_ is set under lock_, which Accept also holds while it checks, so no connection is
    // added after these shutdowns.
    stopping_ = true;
    // Wakes the acceptor and every connection still held.
    ::shutdown(listener_, SHUT_RDWR);
    for (const int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  // The acceptor is joined first, so threads_ no longer grows while it is joined.
  acceptor_.join();
  for (std::thread& t : threads_) t.join();
  ::close(listener_);
}

std::string RawServer::Url(std::string_view target) const {
  return fmt::format("http://127.0.0.1:{}{}", port_, target);
}

std::vector<std::string> RawServer::Requests() const {
  std::lock_guard guard(lock_);
  return requests_;
}

void RawServer::Accept() {
  for (;;) {
    // accept4 blocks without holding lock_, and the lock is taken only once it returns.
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard guard(lock_);
    if (fd < 0 || stopping_) {
      if (fd >= 0) ::close(fd);
      // EINTR and ECONNABORTED are retried; stopping or any other error ends the acceptor.
      if (stopping_ || (errno != EINTR && errno != ECONNABORTED)) return;
      continue;
    }
    // The fd is registered so the destructor can shut it down to wake a Hold.
    open_.push_back(fd);
    threads_.emplace_back([this, fd] { Serve(fd); });
  }
}

void RawServer::Serve(int fd) {
  std::string head, body;
  if (ReadRequest(fd, head, body)) {
    {
      std::lock_guard guard(lock_);
      // The head is stored before the script runs, so Requests lists it even while the script
      // stalls.
      requests_.push_back(head);
    }
    RawConnection connection(fd, head, body);
    script_(connection);
  }
  std::lock_guard guard(lock_);
  // The fd leaves open_ under the lock before it is closed, so the destructor never shuts down a
  // number that may be reused.
  std::erase(open_, fd);
  ::close(fd);
}

ServeProcess::ServeProcess(const std::filesystem::path& dir, std::vector<std::string> args) {
  // "--port 0" comes before the caller's arguments.
  std::vector<std::string> argv = {VELMORA_TOOL, "serve", dir.string(), "--port", "0"};
  argv.insert(argv.end(), args.begin(), args.end());
  child_ = StartChild(argv);
  // The first line names the address: "velmora serve: DIR on URL".
  const std::string first = ReadLine(child_.Out);
  // The text after the last " on " is taken as the base URL; if it is absent, construction throws.
  const size_t on = first.rfind(" on ");
  if (on == std::string::npos) throw std::runtime_error("velmora serve did not start: " + first);
  base_ = first.substr(on + 4);
  reader_ = std::thread([this] {
    for (;;) {
      std::string line = ReadLine(child_.Out);
      std::lock_guard guard(lock_);
      // An empty line ends collection: it is not stored and the thread exits after notifying.
      if (line.empty()) ended_ = true;  // the end of the output
      if (!ended_) lines_.push_back(std::move(line));
      changed_.notify_all();
      if (ended_) return;
    }
  });
}

ServeProcess::~ServeProcess() {
  ::kill(child_.Pid, SIGTERM);
  // The reader returns only after reading an empty line, so this join waits for that after
  // SIGTERM.
  reader_.join();
  FinishChild(child_);
}

bool ServeProcess::WaitForLog(std::string_view text) {
  std::unique_lock guard(lock_);
  const auto found = [&] {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& line) { return line.find(text) != line.npos; });
  };
  // The wait ends early once the output has ended or a match exists. found() is checked again
  // below, so a timeout without a match returns false.
  changed_.wait_for(guard, std::chrono::seconds(30), [&] { return ended_ || found(); });
  return found();
}

std::vector<std::string> ServeProcess::Log() {
  std::lock_guard guard(lock_);
  return lines_;
}

TestCertificates MakeTestCertificates(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  WriteFile(dir / "ext.cnf", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
  const std::string commands = fmt::format(
      "cd '{0}' && "
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
      "-keyout ca.key -out ca.pem -days 2 -subj '/CN=Velmora Test CA' && "
      "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
      "-keyout server.key -out server.csr -subj '/CN=127.0.0.1' && "
      "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
      "-out server.pem -days 2 -extfile ext.cnf",
      dir.string());
  // Output is discarded, and any nonzero exit of the chain throws.
  if (std::system(("(" + commands + ") >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("openssl could not make the certificates");
  }
  return {dir / "ca.pem", dir / "server.pem", dir / "server.key"};
}

HTTPSettingsScope::HTTPSettingsScope(std::chrono::milliseconds timeout, std::string caBundle)
    : previous_(HTTPSettings()) {
  // previous_ is copied first so the destructor restores exactly the settings that were in force
  // before.
  TNxHTTPSettings settings = previous_;
  settings.ConnectTimeout = settings.SendTimeout = settings.ResponseTimeout = timeout;
  settings.CaBundle = std::move(caBundle);
  SetHTTPSettings(settings);
}

HTTPSettingsScope::~HTTPSettingsScope() {
  SetHTTPSettings(previous_);
}

std::string ResponseHead(int status, std::string_view reason, int64_t contentLength,
                         std::string_view extraHeaders) {
  std::string head = fmt::format("HTTP/1.1 {} {}\r\nConnection: close\r\n", status, reason);
  // A negative length leaves out Content-Length. For example, (200, "OK", 5) gives "HTTP/1.1 200
  // OK\r\nConnection: close\r\nContent-Length: 5\r\n\r\n". extraHeaders must carry their own
  // CRLFs.
  if (contentLength >= 0) head += fmt::format("Content-Length: {}\r\n", contentLength);
  return head + std::string(extraHeaders) + "\r\n";
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string PatternBytes(size_t size, uint32_t seed) {
  // A fixed seed gives the same bytes on every run; each byte is the low 8 bits of one engine
  // output.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  return bytes;
}

}  // namespace vx::test
