// Resampling pictures with alpha: the dialog icons (64 to 48, 32 and 16
// pixels) and the main window's background (624 × 410 to twice its size),
// against stb_image_resize on the same RGBA bytes. Ours runs with its weight
// tables cached, as it does after the first call for a size; stb builds its
// tables on every call, which is how it is used. Both weight the colours by
// alpha and mirror at the edges; stb uses its default filters (Mitchell when
// reducing, Catmull-Rom when enlarging, both of radius 2), ours Lanczos of
// radius 3.
#include <benchmark/benchmark.h>
#include <stb_image_resize.h>

#include <cmath>
#include <cstdint>

#include "graphics/filter_kernel.h"
#include "graphics/resample.h"
#include "graphics/weight_cache.h"

namespace vx {
namespace {

// An icon-like picture: a shaded disc with a soft edge on a transparent
// background whose colour is black, plus some fine detail.
TXRGBAImage TestPicture(int width, int height) {
  TXRGBAImage picture(width, height);
  uint32_t noise = 12345;
  const float cx = width / 2.0f, cy = height / 2.0f, radius = 0.45f * std::fmin(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      const float coverage = std::fmin(1.0f, std::fmax(0.0f, radius - d + 0.5f));
      uint8_t* p = picture.Pixel(x, y);
      if (coverage > 0.0f) {
        p[0] = static_cast<uint8_t>(255 * x / width);
        p[1] = static_cast<uint8_t>(255 * y / height);
        p[2] = static_cast<uint8_t>(noise >> 24);
      }
      p[3] = static_cast<uint8_t>(255.0f * coverage);
    }
  }
  return picture;
}

void SetLabels(benchmark::State& state) {
  state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) + " -> " +
                 std::to_string(state.range(2)) + "x" + std::to_string(state.range(3)));
}

void BM_ResampleTransparent(benchmark::State& state) {
  const TXRGBAImage source = TestPicture(state.range(0), state.range(1));
  const int w = state.range(2), h = state.range(3);
  TXRGBAImage target;
  ResampleTransparent(source, target, w, SharedLanczosKernel(), h);  // tables into the cache
  for (auto _ : state) {
    ResampleTransparent(source, target, w, SharedLanczosKernel(), h);
    benchmark::DoNotOptimize(target.Row(0));
  }
  SetLabels(state);
}

// The same with the tables built on every call, as on a first call.
void BM_ResampleTransparentCold(benchmark::State& state) {
  const TXRGBAImage source = TestPicture(state.range(0), state.range(1));
  const int w = state.range(2), h = state.range(3);
  TXRGBAImage target;
  for (auto _ : state) {
    WeightCache().Clear();
    ResampleTransparent(source, target, w, SharedLanczosKernel(), h);
    benchmark::DoNotOptimize(target.Row(0));
  }
  SetLabels(state);
}

void BM_StbResize(benchmark::State& state) {
  const TXRGBAImage source = TestPicture(state.range(0), state.range(1));
  const int w = state.range(2), h = state.range(3);
  TXRGBAImage target(w, h);
  for (auto _ : state) {
    const int ok = stbir_resize_uint8_generic(
        source.Row(0), source.Width(), source.Height(), 0, target.Row(0), w, h, 0, 4, 3, 0,
        STBIR_EDGE_REFLECT, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr);
    if (!ok) state.SkipWithError("stb_image_resize failed");
    benchmark::DoNotOptimize(target.Row(0));
  }
  SetLabels(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({64, 64, 48, 48})
      ->Args({64, 64, 32, 32})
      ->Args({64, 64, 16, 16})
      ->Args({624, 410, 1248, 820})
      ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ResampleTransparent)->Apply(Sizes);
BENCHMARK(BM_StbResize)->Apply(Sizes);
BENCHMARK(BM_ResampleTransparentCold)->Apply(Sizes);

}  // namespace
}  // namespace vx
