// Saves and loads 10 000 small items, each with one indexed stream, through
// the container filer; reports items per second.
#include <benchmark/benchmark.h>

#include <string>

#include "persist/filer.h"
#include "persist/filer_group.h"
#include "persist/persist_classes.h"
#include "persist/stream_object.h"

namespace vx {
namespace {

// The number of items in the collection, used for the items-per-second rate.
constexpr int kItems = 10000;

TXStreamCollection<>& Items() {
  // Built once and kept for the process. RegisterPersistClasses runs before the first item is
  // created.
  static TXStreamCollection<>* items = [] {
    RegisterPersistClasses();
    auto* c = new TXStreamCollection<>();
    for (int i = 0; i < kItems; ++i) {
      TXStreamItem& item = c->Add();
      item.SetDisplayName("item" + std::to_string(i));
      item.Data->DataClass = ".txt";
      item.Data->FileName = "file" + std::to_string(i) + ".txt";
      // Each stream holds about 220 bytes. Item 0 gets 17 + 1 + 200 = 218 bytes, and item 9999
      // gets 221.
      item.Data->DataStream.Assign("contents of file " + std::to_string(i) + std::string(200, 'x'));
    }
    return c;
  }();
  return *items;
}

std::string Save(TXStreamCollection<>& items) {
  // A fresh filer per save: it is registered and given the items group before SaveToRawString is
  // called.
  auto filer = New<TXRStreamFiler>();
  filer->Register(nullptr, 0);
  AddFilerGroup<TXRStreamItemsFilerGroup>(*filer, &items, nullptr);
  return filer->SaveToRawString(true);
}

void BM_FilerSave(benchmark::State& state) {
  TXStreamCollection<>& items = Items();
  for (auto _ : state) benchmark::DoNotOptimize(Save(items));
  // kIsRate divides by elapsed time. For example, 3 iterations in 0.5 s report 60,000 items per
  // second.
  state.counters["items_per_second"] =
      benchmark::Counter(static_cast<double>(kItems) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilerSave)->Unit(benchmark::kMillisecond);

void BM_FilerLoad(benchmark::State& state) {
  // Saved once before the loop, so only loading is timed.
  const std::string bytes = Save(Items());
  for (auto _ : state) {
    // Each pass loads into a new, empty collection, so items never accumulate across iterations.
    TXStreamCollection<> back;
    auto filer = New<TXRStreamFiler>();
    filer->Register(nullptr, 0);
    AddFilerGroup<TXRStreamItemsFilerGroup>(*filer, &back, nullptr);
    filer->LoadFromRawString(bytes, true);
    // Reading Count keeps the load from being treated as dead code.
    benchmark::DoNotOptimize(back.Count());
  }
  state.counters["items_per_second"] =
      benchmark::Counter(static_cast<double>(kItems) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilerLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
