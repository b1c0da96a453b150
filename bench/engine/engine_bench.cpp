// Dispatch cost per notification by number of observers, and the throughput
// of notifications posted from worker threads to one engine and delivered on
// the loop thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/notification.h"

namespace {

// Counts heap allocations, to show that a dispatch makes none.
std::atomic<long> allocations{0};

}  // namespace

// Not inlined, so that the compiler does not pair the malloc and free inside
// with the new and delete expressions of the program.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace vx {
namespace {

class TXCounter : public TObject {
 public:
  long Calls = 0;
  void OnAny(AXNotification&) { ++Calls; }
};

void BM_Dispatch(benchmark::State& state) {
  const auto observers = static_cast<size_t>(state.range(0));
  auto subject = New<TXObservable>();
  std::vector<TXCounter> counters(observers);
  // Registered for the base class, so every entry walks the class test.
  for (auto& c : counters) {
    subject->Subscribe(TXChangedAspect::StaticClass(), TXMethod(&c, &TXCounter::OnAny));
  }
  auto notification = MakeNotification<TXShownAspect>();
  const long before = allocations.load();
  for (auto _ : state) subject->Notify(*notification);
  state.counters["allocs_per_dispatch"] = benchmark::Counter(
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
  state.counters["ns_per_observer"] =
      benchmark::Counter(static_cast<double>(state.iterations() * static_cast<long>(observers)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dispatch)->Arg(1)->Arg(10)->Arg(100);

class TXSink : public TObject {
 public:
  long Delivered = 0;
  void OnAny(AXNotification&) { ++Delivered; }
};

// Worker threads post kPerThread notifications each to a gear of one engine;
// the loop thread delivers them. Measures from the first post to the last
// delivery.
void BM_PostToDelivery(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  constexpr int kPerThread = 20000;
  TXMessageLoop loop;
  TXMessageLoopScope scope(loop);
  auto engine = New<TXEngine>();
  auto gear = New<TXGear>(engine.get());
  TXSink sink;
  gear->Subscribe(TXMethod(&sink, &TXSink::OnAny));
  for (auto _ : state) {
    std::atomic<int> running{threads};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&] {
        for (int i = 0; i < kPerThread; ++i) {
          gear->PostNotification(MakeNotification<TXProgressChangedAspect>());
        }
        if (running.fetch_sub(1) == 1) loop.PostQuit(0);
      });
    }
    loop.Run();
    for (auto& w : workers) w.join();
  }
  if (sink.Delivered != state.iterations() * threads * kPerThread) {
    state.SkipWithError("notifications lost");
  }
  state.SetItemsProcessed(state.iterations() * threads * kPerThread);
}
BENCHMARK(BM_PostToDelivery)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vx
