// Saves and loads a script of 20 000 items (a realistic mix; 5 % are file
// items carrying 64 KiB each) with the install filer. Reports items per
// second, and the peak resident memory against the payload (the script
// itself is built before measuring).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "bench/persist/mixed_data.h"
#include "install/items.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "persist/persist_classes.h"

namespace vx {
namespace {

// Every twentieth item is a file item, so 1 000 of the 20 000 items carry kFileSize (64 KiB) of
// data each.
constexpr int kItems = 20000;
constexpr size_t kFileSize = 64 << 10;

// ru_maxrss is the highest resident size so far and never falls, so a later reading minus an
// earlier one shows only how far a run pushed past the earlier peak.
double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Built once, on the first call, and held through a released static pointer for the whole process;
// the classes are registered before any item is made.
TXInstall& Script() {
  static TXInstall* script = [] {
    RegisterPersistClasses();
    RegisterInstallClasses();
    auto* s = New<TXInstall>().release();
    for (int i = 0; i < kItems; ++i) {
      const std::string n = std::to_string(i);
      // i % 20 picks the kind: 0 gives a file item, 1 to 3 a folder, 4 to 7 an icon, 8 to 19 a
      // registry value; for example i = 25 gives 5, an icon.
      switch (i % 20) {
        case 0: {
          auto& file = s->Items.Add(New<TXUIFileItem>());
          file.FileName = "<install>bin\\file" + n + ".dat";
          // The item's index seeds the data, so no two file items carry the same bytes.
          file.Data->DataStream.Assign(bench::MixedData(kFileSize, static_cast<uint32_t>(i)));
          break;
        }
        case 1:
        case 2:
        case 3: {
          auto& folder = s->Items.Add(New<TXUIFolderItem>());
          folder.FolderName = "<install>data\\" + n;
          break;
        }
        case 4:
        case 5:
        case 6:
        case 7: {
          auto& icon = s->Items.Add(New<TXUIIconItem>());
          icon.LinkName = "Corvessa " + n + ".lnk";
          icon.FileName = "<install>corvessa.exe";
          break;
        }
        default: {
          auto& reg = s->Items.Add(New<TXUIRegValItem>());
          reg.KeyName = "Software\\Maker\\Corvessa\\Key" + n;
          reg.ValueName = "Value" + n;
          reg.Value = "data " + n;
        }
      }
    }
    return s;
  }();
  return *script;
}

// The script is registered under index 0 with a new filer, and the saved bytes are returned as a
// string.
std::string Save() {
  auto filer = New<TXInstallFiler>();
  filer->Register(&Script(), 0);
  return filer->SaveToRawString(true);
}

void Report(benchmark::State& state, double before) {
  // 20 000 / 20 = 1 000 file items × 65 536 bytes = 62.5 MiB.
  const double payload = kItems / 20.0 * kFileSize / (1024.0 * 1024.0);
  state.counters["items_per_second"] =
      benchmark::Counter(static_cast<double>(kItems) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["payload_MiB"] = payload;
  state.counters["peak_growth_MiB"] = PeakRssMiB() - before;
}

void BM_ScriptSave(benchmark::State& state) {
  // Builds the script before the first reading, so its memory is not counted as growth.
  Script();
  const double before = PeakRssMiB();
  for (auto _ : state) benchmark::DoNotOptimize(Save());
  Report(state, before);
}
BENCHMARK(BM_ScriptSave)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ScriptLoad(benchmark::State& state) {
  // Saved once, outside the timing; the bytes exist before the first reading, so they are not
  // counted as growth.
  const std::string bytes = Save();
  const double before = PeakRssMiB();
  for (auto _ : state) {
    // A fresh script and filer on each pass, so every load starts from an empty script.
    auto script = New<TXInstall>();
    auto filer = New<TXInstallFiler>();
    filer->Register(script.get(), 0);
    filer->LoadFromRawString(bytes, true);
    benchmark::DoNotOptimize(script->Items.Count());
  }
  Report(state, before);
}
BENCHMARK(BM_ScriptLoad)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace vx
