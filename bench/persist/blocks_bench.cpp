// Block write and read of 64 MiB of mixed data, stored and compressed,
// against zlib's compress2/uncompress on the same bytes, and the CRC-32
// against zlib's crc32. Throughput is reported as bytes of uncompressed data
// per second; `stored_bytes` compares the compressed sizes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "bench/persist/mixed_data.h"
#include "persist/crc.h"
#include "persist/memory_stream.h"

namespace vx {
namespace {

// 64 << 20 is 67,108,864 bytes (64 MiB). It stays below 2^31, so the int shift cannot overflow.
constexpr size_t kSize = 64 << 20;

// Built on the first call and kept for the process, so every benchmark here sees the same
// seed-12345 bytes. Each benchmark calls this before its timed loop, which keeps generation cost
// out of the measurement.
const std::string& Payload() {
  static const std::string data = bench::MixedData(kSize, 12345);
  return data;
}

void BM_BlockWrite(benchmark::State& state) {
  const std::string& data = Payload();
  // The runs come from Arg(0) and Arg(2) at the registration below; level carries that argument
  // into the write.
  const int level = static_cast<int>(state.range(0));
  TMemoryStream target;
  for (auto _ : state) {
    // Empties the target on each pass, so the stream does not grow across iterations and the size
    // read after the loop reflects one block.
    target.SetSize(0);
    TXBlockInfo block;
    WriteCrcBlockFromBuffer(target, data.data(), kSize, level, block, true);
    benchmark::DoNotOptimize(block);
  }
  // Counts uncompressed input per pass. For example, 10 iterations report 671,088,640 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
  // Taken from the last pass only; every pass writes the same bytes at the same level.
  state.counters["stored_bytes"] = static_cast<double>(target.Size());
}
BENCHMARK(BM_BlockWrite)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_BlockRead(benchmark::State& state) {
  const std::string& data = Payload();
  const int level = static_cast<int>(state.range(0));
  TMemoryStream container;
  TXBlockInfo block;
  // The block is written once, outside the timed loop. Its StoredSize, Start and Crc are what each
  // read below needs to locate and check it.
  WriteCrcBlockFromBuffer(container, data.data(), kSize, level, block, true);
  TMemoryStream out;
  for (auto _ : state) {
    // The flag is true only for the Arg(2) run.
    ReadCrcBlockToStream(container, out, level > 0, block.StoredSize, block.Start, block.Crc, true);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_BlockRead)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The same work done by zlib directly: checksum plus compress2 / uncompress.
void BM_RawZlibCompress(benchmark::State& state) {
  const std::string& data = Payload();
  // compressBound is zlib's worst-case output size, so compress2 always has room, even for noise
  // that does not shrink.
  std::string out(compressBound(kSize), '\0');
  uLongf outSize = 0;
  for (auto _ : state) {
    // The checksum is timed alongside compress2 so that the work matches the block write.
    benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(data.data()), kSize));
    // compress2 overwrites outSize with the produced length, so it must be reset to the buffer
    // capacity before every call.
    outSize = out.size();
    compress2(reinterpret_cast<Bytef*>(out.data()), &outSize,
              reinterpret_cast<const Bytef*>(data.data()), kSize, Z_DEFAULT_COMPRESSION);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
  // Reports the compressed length from the final pass.
  state.counters["stored_bytes"] = static_cast<double>(outSize);
}
BENCHMARK(BM_RawZlibCompress)->Unit(benchmark::kMillisecond);

void BM_RawZlibUncompress(benchmark::State& state) {
  const std::string& data = Payload();
  // Compressed once in setup, so the loop times only uncompress; packedSize ends up holding the
  // real compressed length.
  std::string packed(compressBound(kSize), '\0');
  uLongf packedSize = packed.size();
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef*>(data.data()), kSize, Z_DEFAULT_COMPRESSION);
  std::string out(kSize, '\0');
  for (auto _ : state) {
    // Reset on every pass because uncompress also treats outSize as in/out.
    uLongf outSize = kSize;
    uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
               reinterpret_cast<const Bytef*>(packed.data()), packedSize);
    benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(out.data()), kSize));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_RawZlibUncompress)->Unit(benchmark::kMillisecond);

void BM_Crc(benchmark::State& state) {
  const std::string& data = Payload();
  // The project's CRC over the same 64 MiB, to compare with zlib's crc32 below.
  for (auto _ : state) benchmark::DoNotOptimize(CrcOfBuffer(data.data(), kSize));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_Crc)->Unit(benchmark::kMillisecond);

void BM_RawZlibCrc32(benchmark::State& state) {
  const std::string& data = Payload();
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(data.data()), kSize));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_RawZlibCrc32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
