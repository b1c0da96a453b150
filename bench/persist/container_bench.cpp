// A container of 1 000 compressed resources totalling 256 MiB of mixed data:
// writing it, reading every resource back, and opening it (the scan), which
// must cost one pass over the record headers, not over the data. Raw zlib on
// the same bytes (compress2 / uncompress at the default level, plus crc32) is
// the yardstick; `stored_bytes` compares what each stores.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/persist/mixed_data.h"
#include "persist/container.h"
#include "persist/memory_stream.h"
#include "persist/stream_adapters.h"

namespace vx {
namespace {

constexpr int kResources = 1000;
// Integer division: 268,435,456 / 1000 gives 268,435 bytes per resource. The total is 268,435,000,
// which is 456 short of 256 MiB, and each size fits the int32_t cast used when adding.
constexpr size_t kResourceSize = (256u << 20) / kResources;

const std::vector<std::string>& Payloads() {
  // Built once; resource i uses seed 99 + i, so resource 0 uses 99 and resource 999 uses 1098, and
  // no two payloads are alike.
  static const std::vector<std::string> payloads = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kResources; ++i) {
      out.push_back(bench::MixedData(kResourceSize, 99 + static_cast<uint32_t>(i)));
    }
    return out;
  }();
  return payloads;
}

// Ten headers of 100 resources each in one group.
void WriteContainer(TStream& out) {
  auto c = New<TXQStream>();
  c->OpenStream(omCreate | omWrite, out, true, nullptr);
  c->AddGroupByName("Data", nullptr, true, nullptr);
  const auto& payloads = Payloads();
  // Header h takes payloads h*100 through h*100+99. For example, h = 3 and r = 7 selects payload
  // 307.
  for (int h = 0; h < 10; ++h) {
    c->BeginHeaderByName("Data", 4, 100, true, nullptr);
    for (int r = 0; r < 100; ++r) {
      const std::string& p = payloads[static_cast<size_t>(h * 100 + r)];
      c->AddResourceFromBuffer(-2, p.data(), nullptr, static_cast<int32_t>(p.size()));
    }
    c->EndHeader(nullptr);
  }
}

// Allocated once and never deleted, so the shared container stays valid for every benchmark until
// the process exits.
const TMemoryStream& Container() {
  static TMemoryStream* container = [] {
    auto* m = new TMemoryStream();
    WriteContainer(*m);
    return m;
  }();
  return *container;
}

void BM_ContainerWrite(benchmark::State& state) {
  TMemoryStream out;
  for (auto _ : state) {
    // Truncates the output before each write so successive containers do not pile up in one
    // stream.
    out.SetSize(0);
    WriteContainer(out);
  }
  // Converting to int64_t first makes the product 64-bit. For example, 2 iterations report
  // 536,870,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kResources * kResourceSize);
  state.counters["stored_bytes"] = static_cast<double>(out.Size());
}
BENCHMARK(BM_ContainerWrite)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ContainerReadAll(benchmark::State& state) {
  TMemoryStream in;
  // A private copy of the shared bytes, because the shared container is const and reading moves a
  // stream's position.
  in.Assign(Container().Bytes());
  auto c = New<TXQStream>();
  // Opened once outside the loop, so the timed part covers only resource reads, not the scan.
  c->OpenStream(omRead, in, true, nullptr);
  TMemoryStream out;
  for (auto _ : state) {
    // Group 0 is the single "Data" group that WriteContainer adds; its headers hold all 1,000
    // resources.
    for (const auto& header : c->Groups().Items(0).Headers) {
      for (uint16_t r = 0; r < header->Count; ++r) c->ReadResource(*header, r, nullptr, out);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kResources * kResourceSize);
}
BENCHMARK(BM_ContainerReadAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// Counts the bytes the scan reads.
class CountingStream : public TXStreamWrapper {
 public:
  using TXStreamWrapper::TXStreamWrapper;
  int64_t Read(void* buffer, int64_t count) override {
    // Adds the count actually returned rather than the count asked for, so short reads are tallied
    // correctly.
    const int64_t n = TXStreamWrapper::Read(buffer, count);
    bytesRead += n;
    return n;
  }
  int64_t bytesRead = 0;
};

void BM_ContainerOpen(benchmark::State& state) {
  TMemoryStream in;
  in.Assign(Container().Bytes());
  int64_t bytesRead = 0;
  for (auto _ : state) {
    // A new wrapper per pass restarts the tally at zero.
    CountingStream counted(&in, false);
    auto c = New<TXQStream>();
    c->OpenStream(omRead, counted, true, nullptr);
    // Keeps the last pass's tally. Set beside container_bytes, it shows how much of the container
    // the open touched.
    bytesRead = counted.bytesRead;
  }
  state.counters["bytes_read"] = static_cast<double>(bytesRead);
  state.counters["container_bytes"] = static_cast<double>(in.Size());
}
BENCHMARK(BM_ContainerOpen)->Unit(benchmark::kMicrosecond);

void BM_RawZlibSameBytes(benchmark::State& state) {
  const auto& payloads = Payloads();
  std::string packed(compressBound(kResourceSize), '\0');
  std::string plain(kResourceSize, '\0');
  // Arg(1) times crc32 plus compress2; Arg(0) times uncompress plus crc32.
  const bool compress = state.range(0) == 1;
  std::vector<std::string> stored;
  double storedBytes = 0;
  // Compresses every payload once in setup. This gives the uncompress mode its input and gives
  // both modes the same stored_bytes figure.
  for (const auto& p : payloads) {
    // Reset to capacity because compress2 replaces n with the output length.
    uLongf n = packed.size();
    compress2(reinterpret_cast<Bytef*>(packed.data()), &n, reinterpret_cast<const Bytef*>(p.data()),
              p.size(), Z_DEFAULT_COMPRESSION);
    stored.emplace_back(packed.data(), n);
    storedBytes += static_cast<double>(n);
  }
  for (auto _ : state) {
    for (size_t i = 0; i < payloads.size(); ++i) {
      if (compress) {
        const auto& p = payloads[i];
        benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(p.data()), p.size()));
        uLongf n = packed.size();
        compress2(reinterpret_cast<Bytef*>(packed.data()), &n,
                  reinterpret_cast<const Bytef*>(p.data()), p.size(), Z_DEFAULT_COMPRESSION);
      } else {
        uLongf n = plain.size();
        uncompress(reinterpret_cast<Bytef*>(plain.data()), &n,
                   reinterpret_cast<const Bytef*>(stored[i].data()), stored[i].size());
        // Checksums only the n bytes that uncompress reported.
        benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(plain.data()), n));
      }
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kResources * kResourceSize);
  state.counters["stored_bytes"] = storedBytes;
}
BENCHMARK(BM_RawZlibSameBytes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace vx
