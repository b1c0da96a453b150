// Downloading 512 MiB from a loopback `velmora serve` into memory with
// TNxHTTP::Get, against the curl command writing the same file to
// /dev/null from the same server in the same run; and the transport alone,
// dropping the bytes as curl does. Throughput is bytes of the file per
// second of wall-clock time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/http.h"
#include "persist/memory_stream.h"

extern char** environ;

namespace vx {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kSize = int64_t{512} << 20;

pid_t Spawn(const std::vector<std::string>& argv, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

// The served folder with one file of 512 MiB, and the server over it,
// for the whole run.
class Site {
 public:
  Site() {
    dir_ = fs::temp_directory_path() / PidName("velmora-bench-download-");
    fs::create_directories(dir_);
    std::ofstream(dir_ / "answer") << "status = 1\n";
    std::string block(1 << 20, '\0');
    std::mt19937 random(7);
    for (char& b : block) b = static_cast<char>(random());
    std::ofstream file(dir_ / "big.dat", std::ios::binary);
    for (int64_t written = 0; written < kSize; written += static_cast<int64_t>(block.size())) {
      file.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    file.close();

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    server_ = Spawn({VELMORA_TOOL, "serve", dir_.string(), "--port", "0"}, pipe[1]);
    ::close(pipe[1]);
    out_ = ::fdopen(pipe[0], "r");
    char line[1024] = {};
    if (std::fgets(line, sizeof line, out_) == nullptr) throw std::runtime_error("no server");
    const std::string first(line);
    url_ = first.substr(first.rfind(" on ") + 4);
    url_.erase(url_.find_last_not_of("\r\n") + 1);
    url_ += "/big.dat";
  }
  ~Site() {
    ::kill(server_, SIGTERM);
    // The request log is read to its end, so the server never blocks on it.
    char line[1024];
    while (std::fgets(line, sizeof line, out_) != nullptr) {
    }
    std::fclose(out_);
    ::waitpid(server_, nullptr, 0);
    fs::remove_all(dir_);
  }
  const std::string& Url() const { return url_; }

 private:
  static std::string PidName(const char* prefix) { return prefix + std::to_string(::getpid()); }

  fs::path dir_;
  pid_t server_ = -1;
  FILE* out_ = nullptr;
  std::string url_;
};

Site& TheSite() {
  static Site site;
  return site;
}

void BM_TNxHTTPGet(benchmark::State& state) {
  const std::string& url = TheSite().Url();
  for (auto _ : state) {
    std::unique_ptr<TMemoryStream> stream = TNxHTTP::Get(url);
    if (!stream || stream->Size() != kSize) state.SkipWithError("download failed");
    benchmark::DoNotOptimize(stream);
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_TNxHTTPGet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The transport alone: the same download into a stream that drops the
// bytes, as curl's /dev/null does.
class TDiscardStream : public TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    size_ += count;
    return count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return size_; }
  void SetSize(int64_t size) override { size_ = size; }
  int64_t Size() override { return size_; }

 private:
  int64_t size_ = 0;
};

void BM_TNxHTTPDiscard(benchmark::State& state) {
  const std::string& url = TheSite().Url();
  for (auto _ : state) {
    TDiscardStream sink;
    TNxHTTP http;
    if (!http.PerformGet(url, sink) || sink.Size() != kSize) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_TNxHTTPDiscard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CurlCommand(benchmark::State& state) {
  const std::string& url = TheSite().Url();
  for (auto _ : state) {
    const pid_t pid = Spawn({"curl", "-sS", "-o", "/dev/null", url}, -1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace vx
