// Installs about 200 MB in about 3 000 files (program binaries, libraries,
// text, data; sizes from a few hundred bytes to several megabytes) from an
// install-data container held in memory, against `tar -xzf` of the same
// payload into the same kind of folder, in the same run.
//
// Each iteration is a process of its own, so that its peak memory is its
// own: this program started again with --install-from CONTAINER FOLDER
// reads the container into memory, loads the script from it (the container
// is freed once the script is loaded, as the download flow frees it), and
// runs the install run into FOLDER; tar gets the .tar.gz and the folder.
// Both are timed from start to exit. Reported: files per second, peak
// resident memory, and the peak against the container's size.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/persist/mixed_data.h"
#include "host/console_dialogs.h"
#include "host/dialogs.h"
#include "host/host_system.h"
#include "install/engine_macros.h"
#include "install/install_run.h"
#include "install/items.h"
#include "install/run_context.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "persist/memory_stream.h"
#include "persist/persist_classes.h"

extern char** environ;

namespace vx {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 3000;

// Deterministic pseudo-random numbers.
struct Random {
  uint32_t x;
  uint32_t Next() { return x = x * 1664525U + 1013904223U; }
  size_t Between(size_t lo, size_t hi) { return lo + Next() % (hi - lo + 1); }
};

// Text a person would read: words in lines.
std::string TextData(size_t size, Random& r) {
  static const char* const kWords[] = {
      "setup",   "folder", "registry", "value",  "the",      "install", "program", "file",
      "version", "and",    "of",       "window", "Corvessa", "data",    "is",      "user",
      "options", "a",      "to",       "menu",   "license",  "update",  "library", "with"};
  std::string out;
  out.reserve(size + 16);
  int column = 0;
  while (out.size() < size) {
    const char* word = kWords[r.Next() % std::size(kWords)];
    out += word;
    column += static_cast<int>(std::strlen(word)) + 1;
    if (column > 72) {
      out += "\n";
      column = 0;
    } else {
      out += ' ';
    }
  }
  out.resize(size);
  return out;
}

// Machine code as it compresses: chunks of noise (immediates, addresses),
// padding, and instruction sequences repeated from a small set; about 2.5
// to 1 under DEFLATE, as program files are.
std::string BinaryData(size_t size, Random& r) {
  std::vector<std::string> sequences;
  for (int i = 0; i < 64; ++i) {
    std::string seq;
    for (size_t j = 0, n = r.Between(6, 24); j < n; ++j) seq += static_cast<char>(r.Next() >> 24);
    sequences.push_back(std::move(seq));
  }
  std::string out =
      "\x7f"
      "ELF";
  out.reserve(size + 64);
  while (out.size() < size) {
    const uint32_t kind = r.Next() % 10;
    if (kind < 4) {
      for (int i = 0; i < 8; ++i) out += static_cast<char>(r.Next() >> 24);
    } else if (kind < 5) {
      out.append(r.Between(8, 48), '\0');
    } else {
      out += sequences[r.Next() % sequences.size()];
    }
  }
  out.resize(size);
  return out;
}

struct PayloadFile {
  std::string Folder;  // relative, "/"-separated, no trailing "/"
  std::string Name;
  std::string Bytes;
};

// About 200 MB: 20 program binaries of 2 to 5 MB, 280 libraries of 80 to
// 500 KB, 2 000 small text files of 300 bytes to 16 KB, 700 data files of 1
// to 120 KB (half of them text, half records mixed with text).
std::vector<PayloadFile> MakePayload() {
  Random r{12345};
  std::vector<PayloadFile> files;
  const std::vector<std::string> docFolders = {"share/doc", "share/doc/en", "share/doc/hr",
                                               "share/help", "share/licenses"};
  for (int i = 0; i < kFiles; ++i) {
    PayloadFile f;
    if (i < 20) {
      f.Folder = "bin";
      f.Name = "corvessa-tool" + std::to_string(i);
      f.Bytes = BinaryData(r.Between(2 << 20, 5 << 20), r);
    } else if (i < 300) {
      f.Folder = "lib/corvessa/plugins" + std::to_string(i % 12);
      f.Name = "libplugin" + std::to_string(i) + ".so";
      f.Bytes = BinaryData(r.Between(80 << 10, 500 << 10), r);
    } else if (i < 2300) {
      f.Folder = docFolders[i % docFolders.size()] + "/part" + std::to_string(i % 40);
      f.Name = "page" + std::to_string(i) + ".txt";
      f.Bytes = TextData(r.Between(300, 16 << 10), r);
    } else {
      f.Folder = "share/data/set" + std::to_string(i % 25);
      f.Name = "item" + std::to_string(i) + ".dat";
      f.Bytes = i % 2 == 0 ? TextData(r.Between(1 << 10, 120 << 10), r)
                           : bench::MixedData(r.Between(1 << 10, 120 << 10), r.Next());
    }
    files.push_back(std::move(f));
  }
  return files;
}

// Where everything of the benchmark lives, on the same disk as the
// installations: the payload as files (for tar), the .tar.gz, the container
// and the target folders.
struct Workspace {
  fs::path Root;
  fs::path Container;
  fs::path Archive;
  int Files = 0;
  double PayloadMiB = 0;
  double ContainerMiB = 0;
  double ArchiveMiB = 0;
  int Runs = 0;

  fs::path NextTarget() {
    const fs::path target = Root / ("target" + std::to_string(++Runs));
    fs::remove_all(target);
    return target;
  }
};

// The script: one folder item per folder, one file item per file, an
// application with its undo log, as a maker's setup data holds them.
std::unique_ptr<TXInstall> MakeScript(const std::vector<PayloadFile>& files) {
  auto script = New<TXInstall>();
  script->Title = "Corvessa";
  script->UIExt = "Corvessa";
  TXUIAppItem& app = script->AppItems.Add();
  app.Title = "Corvessa";
  app.optSaveLog = true;
  app.Folder = "<install>";
  app.UIExe = "<install>uninstall";
  app.UILog = "<ui>Corvessa.log";
  auto folder = [&](const std::string& name) {
    auto item = New<TXUIFolderItem>();
    item->FolderName = name;
    item->SaveUndo = true;
    script->Items.Add(std::move(item));
  };
  folder("<wpf>Uninstall Information");
  folder("<ui>");
  std::string lastFolder;
  for (const PayloadFile& f : files) {
    std::string scriptFolder = f.Folder;
    std::replace(scriptFolder.begin(), scriptFolder.end(), '/', '\\');
    if (f.Folder != lastFolder) {
      folder("<install>" + scriptFolder);
      lastFolder = f.Folder;
    }
    auto item = New<TXUIFileItem>();
    item->FileName = "<install>" + scriptFolder + "\\" + f.Name;
    item->SaveUndo = true;
    item->ErrorOptions = eoShow;
    item->Data->DataStream.WriteBuffer(f.Bytes.data(), static_cast<int64_t>(f.Bytes.size()));
    script->Items.Add(std::move(item));
  }
  return script;
}

int Spawn(const std::vector<std::string>& argv, rusage* usage) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  ::wait4(pid, &status, 0, usage);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string gSelf;

// Writes the payload as files, the container and the .tar.gz into `root`,
// and "FILES BYTES" into root/sizes. Runs in a process of its own, so that
// the measuring process never holds the payload: a started program's peak
// memory counts that of the process it was started from.
int Prepare(const fs::path& root) {
  RegisterPersistClasses();
  RegisterInstallClasses();
  std::vector<PayloadFile> files = MakePayload();
  size_t bytes = 0;
  for (const PayloadFile& f : files) {
    const fs::path folder = root / "payload" / f.Folder;
    fs::create_directories(folder);
    std::ofstream(folder / f.Name, std::ios::binary) << f.Bytes;
    bytes += f.Bytes.size();
  }
  std::ofstream(root / "sizes") << files.size() << ' ' << bytes;
  auto script = MakeScript(files);
  files.clear();
  if (!SaveObjectToFile<TXInstallFiler>(*script, 0, root / "setup.dat")) return 1;
  return Spawn(
      {"tar", "-czf", (root / "payload.tar.gz").string(), "-C", (root / "payload").string(), "."},
      nullptr);
}

Workspace& TheWorkspace() {
  static Workspace* w = [] {
    auto* ws = new Workspace;
    ws->Root = fs::temp_directory_path() / ("velmora-install-bench-" + std::to_string(::getpid()));
    fs::create_directories(ws->Root);
    ::setenv("VELMORA_ROOT", (ws->Root / "sandbox").c_str(), 1);
    if (Spawn({gSelf, "--prepare", ws->Root.string()}, nullptr) != 0) std::abort();
    size_t bytes = 0;
    std::ifstream(ws->Root / "sizes") >> ws->Files >> bytes;
    ws->PayloadMiB = static_cast<double>(bytes) / (1 << 20);
    ws->Container = ws->Root / "setup.dat";
    ws->Archive = ws->Root / "payload.tar.gz";
    ws->ContainerMiB = static_cast<double>(fs::file_size(ws->Container)) / (1 << 20);
    ws->ArchiveMiB = static_cast<double>(fs::file_size(ws->Archive)) / (1 << 20);
    return ws;
  }();
  return *w;
}

void Report(benchmark::State& state, const Workspace& w, double peakMiB) {
  state.counters["files_per_second"] =
      benchmark::Counter(static_cast<double>(w.Files) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["payload_MiB"] = w.PayloadMiB;
  state.counters["container_MiB"] = w.ContainerMiB;
  state.counters["tar_gz_MiB"] = w.ArchiveMiB;
  state.counters["peak_MiB"] = peakMiB;
  state.counters["peak_per_container"] = peakMiB / w.ContainerMiB;
}

void BM_InstallRun(benchmark::State& state) {
  Workspace& w = TheWorkspace();
  double peak = 0;
  for (auto _ : state) {
    rusage usage{};
    const int status =
        Spawn({gSelf, "--install-from", w.Container.string(), w.NextTarget().string()}, &usage);
    if (status != 0) state.SkipWithError("the install run failed");
    peak = std::max(peak, static_cast<double>(usage.ru_maxrss) / 1024.0);
  }
  Report(state, w, peak);
}
BENCHMARK(BM_InstallRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_TarExtract(benchmark::State& state) {
  Workspace& w = TheWorkspace();
  double peak = 0;
  for (auto _ : state) {
    const fs::path target = w.NextTarget();
    fs::create_directories(target);
    rusage usage{};
    if (Spawn({"tar", "-xzf", w.Archive.string(), "-C", target.string()}, &usage) != 0)
      state.SkipWithError("tar failed");
    peak = std::max(peak, static_cast<double>(usage.ru_maxrss) / 1024.0);
  }
  Report(state, w, peak);
}
BENCHMARK(BM_TarExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The measured process: reads the container into memory, loads the script,
// frees the container and installs into `folder`.
int InstallFrom(const char* container, const char* folder) {
  RegisterPersistClasses();
  RegisterInstallClasses();
  TXHostSystem host;
  TXEngineMacros macros;
  TXScriptedDialogs dialogs;
  InstallDialogs(&dialogs);
  RunContext().InstallFolder = std::string(folder) + "/";
  auto script = New<TXInstall>();
  {
    std::ifstream in(container, std::ios::binary | std::ios::ate);
    const auto size = static_cast<size_t>(in.tellg());
    in.seekg(0);
    auto stream = std::make_unique<TMemoryStream>();
    in.read(reinterpret_cast<char*>(stream->WriteSpace(size)), static_cast<std::streamsize>(size));
    stream->CommitWrite(size);
    if (!LoadScript(*script, *stream)) return 2;
  }
  return InstallRun(*script, {}) ? 0 : 1;
}

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--install-from")
    return vx::InstallFrom(argv[2], argv[3]);
  if (argc == 3 && std::string(argv[1]) == "--prepare") return vx::Prepare(argv[2]);
  vx::gSelf = std::filesystem::canonical("/proc/self/exe").string();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(vx::TheWorkspace().Root);
  return 0;
}
