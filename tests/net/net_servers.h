// The servers of the network tests, all on 127.0.0.1: `velmora serve` run as
// a process, and a raw socket server whose script misbehaves on purpose
// (stalls, cut connections, redirects, captured requests).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/http.h"
#include "test_support.h"

namespace vx::test {

// One request a raw server has read, and its connection.
class RawConnection {
 public:
  RawConnection(int fd, std::string head, std::string body);

  const std::string& Head() const { return head_; }
  const std::string& Body() const { return body_; }
  // The request target ("/file?x").
  std::string Target() const;
  // The first value of a header (any case), empty when missing.
  std::string Header(std::string_view name) const;

  // Sends bytes; false once the client has gone.
  bool Send(std::string_view bytes);
  // Waits until the client closes the connection or the server stops: how
  // a stalled server looks to the client.
  void Hold();

 private:
  int fd_;
  std::string head_, body_;
};

class RawServer {
 public:
  // Runs `script` for every request, one request per connection, each on a
  // thread of its own; the connection is closed when the script returns.
  using Script = std::function<void(RawConnection&)>;
  explicit RawServer(Script script);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::string Url(std::string_view target) const;
  // The heads of the requests read so far, in order.
  std::vector<std::string> Requests() const;

 private:
  void Accept();
  void Serve(int fd);

  Script script_;
  int listener_ = -1;
  uint16_t port_ = 0;
  mutable std::mutex lock_;
  std::vector<std::string> requests_;
  std::vector<int> open_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

// `velmora serve DIR ARGS...` on a free port; stopped with SIGTERM.
class ServeProcess {
 public:
  explicit ServeProcess(const std::filesystem::path& dir, std::vector<std::string> args = {});
  ~ServeProcess();
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  // "http://127.0.0.1:PORT" (or https).
  const std::string& Base() const { return base_; }
  // Waits (up to 30 s) for a request log line containing `text`.
  bool WaitForLog(std::string_view text);
  // The request log lines read so far.
  std::vector<std::string> Log();

 private:
  Child child_;
  std::string base_;
  std::thread reader_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool ended_ = false;
};

// A certificate authority and a server certificate for 127.0.0.1 signed by
// it, made with openssl in `dir`: ca.pem, server.pem and server.key.
// Raises std::runtime_error when openssl fails.
struct TestCertificates {
  std::filesystem::path Ca, Certificate, Key;
};
TestCertificates MakeTestCertificates(const std::filesystem::path& dir);

// Sets short time-outs (and a CA bundle) for the requests of one test and
// restores the settings afterwards.
class HTTPSettingsScope {
 public:
  explicit HTTPSettingsScope(std::chrono::milliseconds timeout, std::string caBundle = {});
  ~HTTPSettingsScope();

 private:
  TNxHTTPSettings previous_;
};

// A simple HTTP response head with a Content-Length and "Connection: close".
std::string ResponseHead(int status, std::string_view reason, int64_t contentLength,
                         std::string_view extraHeaders = {});

// Writes a file, creating its folders.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// `size` bytes of a fixed pseudo-random pattern.
std::string PatternBytes(size_t size, uint32_t seed = 1);

}  // namespace vx::test
