// Resampling pictures with alpha: against the two-pass definition on an
// opaque picture, constant pictures, alpha edges, sharp edges, the rounding
// of sums and the stretching of small sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "graphics/filter_kernel.h"
#include "graphics/pixel_rows.h"
#include "graphics/resample.h"
#include "graphics/stretch.h"
#include "graphics/weight_cache.h"

namespace vx {
namespace {

TXRGBAImage Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  TXRGBAImage picture(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = picture.Pixel(x, y);
      p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
  }
  return picture;
}

// An opaque picture with detail in every channel.
TXRGBAImage Patterned(int w, int h) {
  TXRGBAImage picture(w, h);
  uint32_t noise = 7;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      noise = noise * 1103515245u + 12345u;
      uint8_t* p = picture.Pixel(x, y);
      p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
      p[1] = static_cast<uint8_t>((x / 4 + y / 4) % 2 ? 230 : 20);
      p[2] = static_cast<uint8_t>(noise >> 24);
      p[3] = 255;
    }
  }
  return picture;
}

double Lanczos3(double x) {
  if (x == 0) return 1;
  if (std::fabs(x) >= 3) return 0;
  const double y = std::fabs(x) * std::numbers::pi;
  return std::sin(y) * 3 * std::sin(y / 3) / (y * y);
}

// One direction of the definition: every destination position's normalised
// weights over mirrored source indexes.
std::vector<std::vector<std::pair<int, double>>> Weights(int n, int count) {
  std::vector<std::vector<std::pair<int, double>>> table(n);
  const double scale = double(n - 1) / (count - 1);
  const double support = scale >= 1 ? 3 : 3 / scale;
  for (int i = 0; i < n; ++i) {
    const double centre = i / scale;
    double sum = 0;
    for (int j = int(std::floor(centre - support)); j <= int(std::ceil(centre + support)); ++j) {
      const double w = scale >= 1 ? Lanczos3(centre - j) : scale * Lanczos3(scale * (centre - j));
      if (w == 0) continue;
      table[i].push_back({j < 0 ? -j : (j >= count ? 2 * count - 1 - j : j), w});
      sum += w;
    }
    for (auto& c : table[i]) c.second /= sum;
  }
  return table;
}

uint8_t RoundClamp(double v) {
  return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

// The two passes of the definition for an opaque picture (where weighting
// colours by alpha changes nothing): horizontal into bytes, then vertical.
TXRGBAImage ReferenceResample(const TXRGBAImage& src, int w, int h) {
  const auto across = Weights(w, src.Width());
  const auto down = Weights(h, src.Height());
  TXRGBAImage between(w, src.Height()), out(w, h);
  for (int y = 0; y < src.Height(); ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (auto [pixel, weight] : across[x]) sum += weight * src.Pixel(pixel, y)[c];
        between.Pixel(x, y)[c] = RoundClamp(sum);
      }
    }
  }
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (auto [pixel, weight] : down[y]) sum += weight * between.Pixel(x, pixel)[c];
        out.Pixel(x, y)[c] = RoundClamp(sum);
      }
    }
  }
  return out;
}

TEST(ResampleTransparent, OpaquePicturesFollowTheTwoPassDefinition) {
  const struct {
    int sw, sh, w, h;
  } cases[] = {{64, 64, 48, 48}, {64, 64, 16, 16}, {40, 30, 97, 61}, {50, 20, 20, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h);
    const TXRGBAImage source = Patterned(c.sw, c.sh);
    TXRGBAImage target;
    ResampleTransparent(source, target, c.w, SharedLanczosKernel(), c.h);
    ASSERT_EQ(target.Width(), c.w);
    ASSERT_EQ(target.Height(), c.h);
    const TXRGBAImage expected = ReferenceResample(source, c.w, c.h);
    // Float sums may land on the other side of a half than double ones.
    int off = 0;
    for (size_t i = 0; i < target.Bytes().size(); ++i) {
      const int d = std::abs(int(target.Bytes()[i]) - int(expected.Bytes()[i]));
      ASSERT_LE(d, 1) << "byte " << i;
      off += d;
    }
    EXPECT_LT(off, int(target.Bytes().size() / 100));
  }
}

TEST(ResampleTransparent, ConstantPicturesStayConstant) {
  const struct {
    int sw, sh, w, h;
  } sizes[] = {{64, 64, 48, 48}, {64, 64, 32, 32}, {64, 64, 16, 16}, {48, 64, 64, 48},
               {10, 7, 93, 5},   {64, 64, 3, 3},   {2, 50, 40, 40}};
  const uint8_t colours[][4] = {{200, 100, 50, 255}, {255, 255, 255, 128}, {3, 250, 77, 1}};
  for (const auto& s : sizes) {
    for (const auto& c : colours) {
      SCOPED_TRACE(testing::Message()
                   << s.sw << "x" << s.sh << " -> " << s.w << "x" << s.h << " alpha " << int(c[3]));
      const TXRGBAImage source = Filled(s.sw, s.sh, c[0], c[1], c[2], c[3]);
      TXRGBAImage target;
      ResampleTransparent(source, target, s.w, SharedLanczosKernel(), s.h);
      EXPECT_EQ(target, Filled(s.w, s.h, c[0], c[1], c[2], c[3]));
    }
  }
}

TEST(ResampleTransparent, AlphaEdgesDoNotBleedColour) {
  // Opaque red beside transparent pixels whose colour is green: no pixel
  // that shows at all may take on any green.
  TXRGBAImage source = Filled(64, 64, 0, 255, 0, 0);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 29; ++x) {
      uint8_t* p = source.Pixel(x, y);
      p[0] = 255, p[1] = 0, p[3] = 255;
    }
  }
  for (int size : {48, 32, 16, 100}) {
    TXRGBAImage target;
    ResampleTransparent(source, target, size, SharedLanczosKernel(), size);
    int partly = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const uint8_t* p = target.Pixel(x, y);
        if (p[3] == 0) {
          EXPECT_EQ(p[0] + p[1] + p[2], 0) << x << "," << y;  // transparent black
          continue;
        }
        EXPECT_EQ(p[0], 255) << size << ": " << x << "," << y;
        EXPECT_EQ(p[1], 0) << size << ": " << x << "," << y;
        partly += p[3] < 255;
      }
    }
    EXPECT_GT(partly, 0) << size;  // the edge itself is soft
  }
}

TEST(ResampleTransparent, SharpEdgesHaveNoBrightSpecklesOnTheDarkSide) {
  // The kernel's negative lobes overshoot below 0 beside a black-to-white
  // edge; clamped, the dark side stays dark.
  TXRGBAImage source = Filled(64, 64, 0, 0, 0, 255);
  for (int y = 0; y < 64; ++y) {
    for (int x = 32; x < 64; ++x) std::fill_n(source.Pixel(x, y), 3, uint8_t{255});
  }
  for (int size : {48, 16, 150}) {
    TXRGBAImage target;
    ResampleTransparent(source, target, size, SharedLanczosKernel(), size);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size * 3 / 8; ++x) {
        EXPECT_LE(target.Pixel(x, y)[0], 8) << size << ": " << x << "," << y;
      }
      for (int x = size * 5 / 8; x < size; ++x) {
        EXPECT_GE(target.Pixel(x, y)[0], 247) << size << ": " << x << "," << y;
      }
    }
  }
}

TEST(FinishRow, RoundsHalvesToEvenAndClamps) {
  const struct {
    float sum;
    uint8_t expected;
  } cases[] = {{0.5f, 0},     {1.5f, 2},  {2.5f, 2},  {3.49f, 3},   {254.5f, 254},  {255.4f, 255},
               {300.0f, 255}, {-0.4f, 0}, {-5.0f, 0}, {-200.0f, 0}, {1000.0f, 255}, {127.5f, 128}};
  for (const auto& c : cases) {
    // Alpha 1, so the premultiplied sums are the colours themselves.
    float sums[4] = {c.sum, 10.0f, 0.0f, 1.0f};
    uint8_t out[4];
    FinishRow(sums, 1, out);
    EXPECT_EQ(out[0], c.expected) << "sum " << c.sum;
    EXPECT_EQ(out[1], 10);
    EXPECT_EQ(out[3], 1);
  }
  // Alpha rounds like the colours; a pixel whose alpha rounds to 0 drops its
  // colour, and one past 255 is clamped.
  const struct {
    float alpha;
    uint8_t expected;
  } alphas[] = {{0.5f, 0}, {0.51f, 1}, {1.5f, 2}, {-3.0f, 0}, {260.0f, 255}};
  for (const auto& a : alphas) {
    float sums[4] = {50.0f * a.alpha, 50.0f * a.alpha, 50.0f * a.alpha, a.alpha};
    uint8_t out[4];
    FinishRow(sums, 1, out);
    EXPECT_EQ(out[3], a.expected) << "alpha " << a.alpha;
    EXPECT_EQ(out[0], a.expected == 0 ? 0 : 50) << "alpha " << a.alpha;
  }
}

TEST(ResampleTransparent, SmallSidesAreStretched) {
  const TXRGBAImage big = Patterned(64, 64);
  const TXRGBAImage narrow = Patterned(3, 64);
  const struct {
    const TXRGBAImage* source;
    int w, h;
  } cases[] = {{&big, 3, 3}, {&big, 40, 2}, {&big, 1, 64}, {&narrow, 40, 40}, {&narrow, 3, 64}};
  WeightCache().Clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source->Width() << " -> " << c.w << "x" << c.h);
    TXRGBAImage target, stretched(c.w, c.h);
    ResampleTransparent(*c.source, target, c.w, SharedLanczosKernel(), c.h);
    StretchPicture(*c.source, stretched);
    EXPECT_EQ(target, stretched);
  }
  EXPECT_EQ(WeightCache().Count(), 0u);  // no table was asked for
}

TEST(ResampleTransparent, EmptyPicturesAndTargetsInPlace) {
  TXRGBAImage target(5, 5);
  ResampleTransparent(TXRGBAImage(), target, 10, SharedLanczosKernel(), 8);
  EXPECT_EQ(target, TXRGBAImage(10, 8));  // transparent
  ResampleTransparent(Patterned(20, 20), target, 0, SharedLanczosKernel(), 7);
  EXPECT_EQ(target.Width(), 0);
  EXPECT_TRUE(target.Bytes().empty());

  // The source may be the target itself.
  TXRGBAImage picture = Patterned(40, 30);
  TXRGBAImage expected;
  ResampleTransparent(picture, expected, 25, SharedLanczosKernel(), 50);
  ResampleTransparent(picture, picture, 25, SharedLanczosKernel(), 50);
  EXPECT_EQ(picture, expected);
}

}  // namespace
}  // namespace vx
