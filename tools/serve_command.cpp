#include "tools/serve_command.h"

#include <memory>

#include "tools/commands.h"

#include <fcntl.h>
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

#include <fmt/core.h>

#include "net/protocol.h"

namespace vx::tools {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAnswerFile = "answer";
// Bytes a file response reads and sends at a time.
constexpr size_t kFileChunk = 256 * 1024;
// The largest POST body the server accepts.
constexpr size_t kMaxPostBody = 64 * 1024;

// A field value as it may appear in an answer: letters, digits, ".", "-"
// and "_" only, so that a client cannot put tags into its own envelope.
std::string SafeField(std::string_view value) {
  for (const char c : value) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_';
    if (!ok) return {};
  }
  return std::string(value);
}

std::string ErrorPage(int status) {
  return fmt::format(
      "<!DOCTYPE html>\n<html><head><title>{0}</title></head><body><h1>{0}</h1></body></html>\n",
      status);
}

// Whether a file of DIR is an answer file: "answer", or "answer.VER", the
// answer for the setups of version VER.
bool IsAnswerFile(const fs::path& rel) {
  const std::string name = rel.string();
  return name == kAnswerFile || name.starts_with(std::string(kAnswerFile) + ".");
}

// The answer file for a request: "answer.VER" when there is one for the
// request's (safe) version, else "answer".
fs::path AnswerFileFor(const fs::path& root, const std::string& version) {
  std::error_code ec;
  if (!version.empty()) {
    const fs::path own = root / (std::string(kAnswerFile) + "." + version);
    if (fs::is_regular_file(own, ec)) return own;
  }
  return root / kAnswerFile;
}

// The file of DIR that a GET path names: no "..", no answer file, and
// within DIR after symbolic links are resolved. Empty when there is none.
fs::path FileOf(const fs::path& root, const std::string& requestPath) {
  const fs::path rel = fs::path(requestPath).relative_path();
  if (rel.empty() || IsAnswerFile(rel)) return {};
  for (const fs::path& part : rel) {
    if (part == "..") return {};
  }
  std::error_code ec;
  const fs::path file = fs::canonical(root / rel, ec);
  if (ec || !fs::is_regular_file(file, ec)) return {};
  const auto [end, unused] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  (void)unused;
  return end == root.end() ? file : fs::path();
}

// Serves one file with a content provider, which lets the server answer
// range requests and send large files without holding them in memory.
bool ServeFile(const fs::path& file, httplib::Response& res) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    ::close(fd);
    return false;
  }
  struct Reader {
    explicit Reader(int file) : fd(file) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() { ::close(fd); }
    int fd;
    std::vector<char> buffer = std::vector<char>(kFileChunk);
  };
  auto reader = std::make_shared<Reader>(fd);
  res.set_content_provider(static_cast<size_t>(size), "application/octet-stream",
                           [reader](size_t offset, size_t length, httplib::DataSink& sink) {
                             const size_t want = std::min(length, reader->buffer.size());
                             const ssize_t n = ::pread(reader->fd, reader->buffer.data(), want,
                                                       static_cast<off_t>(offset));
                             if (n <= 0) return false;
                             return sink.write(reader->buffer.data(), static_cast<size_t>(n));
                           });
  return true;
}

}  // namespace

int RunServe(const TXServeOptions& options) {
  std::error_code ec;
  const fs::path root = fs::canonical(options.Dir, ec);
  if (ec || !fs::is_directory(root)) {
    fmt::print(stderr, "velmora serve: {} is not a folder\n", options.Dir);
    return 1;
  }
  const bool tls = options.Tls.size() == 2;
  const std::string cert = tls ? options.Tls[0] : std::string();
  const std::string key = tls ? options.Tls[1] : std::string();
  std::unique_ptr<httplib::Server> server;
  if (tls) {
    server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
  } else {
    server = std::make_unique<httplib::Server>();
  }
  if (!server->is_valid()) {
    fmt::print(stderr, "velmora serve: the certificate or key cannot be used\n");
    return 1;
  }
  std::string base;  // the server's own address, for requests without a Host header
  const std::string scheme = tls ? "https" : "http";

  server->set_payload_max_length(kMaxPostBody);
  server->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(ErrorPage(res.status), "text/html; charset=utf-8");
  });
  server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::string line = fmt::format("{} {} {} {} {}", req.remote_addr, req.method, req.path,
                                   res.status, res.get_header_value("Content-Length"));
    if (req.has_header("Range")) line += " range=" + req.get_header_value("Range");
    if (req.method == "POST") {
      line += fmt::format(" app={} ver={}", req.get_param_value(std::string(kFieldApp)),
                          req.get_param_value(std::string(kFieldVersion)));
    }
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
  });
  server->Post(".*", [&](const httplib::Request& req, httplib::Response& res) {
    try {
      const std::string version = SafeField(req.get_param_value(std::string(kFieldVersion)));
      const TXServeAnswer answer = TXServeAnswer::Read(AnswerFileFor(root, version));
      if (req.path != answer.Path) {
        res.status = 404;
        return;
      }
      const std::string host = req.get_header_value("Host");
      const std::string envelope =
          answer.Envelope(host.empty() ? base : scheme + "://" + host,
                          SafeField(req.get_param_value(std::string(kFieldApp))), version);
      res.set_content(envelope, "text/plain; charset=utf-8");
    } catch (const std::exception& e) {
      fmt::print(stderr, "velmora serve: {}\n", e.what());
      res.status = 500;
    }
  });
  server->Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    const fs::path file = FileOf(root, req.path);
    if (file.empty() || !ServeFile(file, res)) res.status = 404;
  });

  int port = options.Port;
  if (port == 0) {
    port = server->bind_to_any_port(options.Bind);
  } else if (!server->bind_to_port(options.Bind, port)) {
    port = -1;
  }
  if (port <= 0) {
    fmt::print(stderr, "velmora serve: cannot listen on {}:{}\n", options.Bind, options.Port);
    return 1;
  }
  const bool v6 = options.Bind.find(':') != std::string::npos;
  base = fmt::format("{}://{}{}{}:{}", scheme, v6 ? "[" : "", options.Bind, v6 ? "]" : "", port);

  // SIGINT and SIGTERM stop the server through a thread that waits for
  // them; every thread of the server inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A stop asked for before the server listens does nothing, so a signal
  // that comes that early (a client done at once) is repeated until the
  // server has ended.
  std::atomic<bool> ended{false};
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    while (!ended.load()) {
      server->stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });

  fmt::print("velmora serve: {} on {}\n", root.string(), base);
  std::fflush(stdout);
  const bool ok = server->listen_after_bind();
  ended = true;
  ::kill(::getpid(), SIGTERM);  // ends the stopper when the server ended by itself
  stopper.join();
  return ok ? 0 : 1;
}

void AddServeCommand(CLI::App& tool) {
  auto o = std::make_shared<TXServeOptions>();
  CLI::App* serve = AddCommand(tool, "serve", "run a reference setup server over a folder",
                               [o] { return RunServe(*o); });
  serve->add_option("DIR", o->Dir, "the folder with the answer file and the files to serve")
      ->required();
  serve->add_option("--port", o->Port, "the port to listen on (0: any free port)")
      ->check(CLI::Range(0, 65535));
  serve->add_option("--bind", o->Bind, "the address to listen on")->capture_default_str();
  serve->add_option("--tls", o->Tls, "serve https with this certificate and key")
      ->expected(2)
      ->type_name("CERT KEY");
}

}  // namespace vx::tools
