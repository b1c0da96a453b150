// The time from starting velmora-setup to its first painted welcome page,
// against the smallest Qt Widgets program showing one window, in the same
// run and on the same platform (offscreen). Both end once they have
// painted: velmora-setup through VELMORA_QUIT_AFTER_PAINT. Each iteration
// is a fresh process, timed from its start to its exit.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

int Spawn(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Prepare() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("VELMORA_QUIT_AFTER_PAINT", "1", 1);
  // The setup's wizard stays on its welcome page: nothing is asked of the
  // server before Next.
}

void BM_SetupFirstPaint(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    if (Spawn({VELMORA_SETUP, "--server", "http://127.0.0.1:9/"}) < 0) {
      state.SkipWithError("velmora-setup did not run");
      return;
    }
  }
}
BENCHMARK(BM_SetupFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_MinimalQtWindow(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    if (Spawn({MINIMAL_WINDOW}) != 0) {
      state.SkipWithError("the minimal window did not run");
      return;
    }
  }
}
BENCHMARK(BM_MinimalQtWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
