// The Lanczos kernel, its radius rules and the weight tables built from it,
// checked against the formulas evaluated independently in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "graphics/filter_kernel.h"
#include "graphics/weight_map.h"

namespace vx {
namespace {

double Lanczos(double x, double r) {
  if (x == 0) return 1;
  if (std::fabs(x) >= r) return 0;
  const double y = std::fabs(x) * std::numbers::pi;
  return std::sin(y) * r * std::sin(y / r) / (y * y);
}

TEST(LanczosKernel, RadiusRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float set;
    float expected;
  } cases[] = {{0.0f, 1.0f}, {10.0f, 4.0f}, {nan, 4.0f},    {4.0f, 4.0f},
               {2.5f, 2.5f}, {1.0f, 1.0f},  {4.0001f, 4.0f}};
  auto kernel = New<TXLanczosKernel>();
  EXPECT_EQ(kernel->Radius(), 3.0f);
  for (const auto& c : cases) {
    kernel->SetRadius(c.set);
    EXPECT_EQ(kernel->Radius(), c.expected) << "set " << c.set;
  }
  kernel->Reset();
  EXPECT_EQ(kernel->Radius(), 3.0f);
  EXPECT_EQ(SharedLanczosKernel().Radius(), 3.0f);
}

TEST(LanczosKernel, ValuesFollowTheFormula) {
  auto kernel = New<TXLanczosKernel>();
  for (float r : {1.0f, 2.0f, 3.0f, 4.0f}) {
    kernel->SetRadius(r);
    for (float x : {0.0f, 0.25f, 0.5f, -0.5f, 1.0f, 1.3f, -2.7f, 2.999f, 3.0f, -3.0f, 3.5f, 5.0f}) {
      EXPECT_NEAR(kernel->Filter(x), Lanczos(x, r), 2e-6) << "x " << x << " r " << r;
    }
  }
  kernel->SetRadius(3.0f);
  EXPECT_EQ(kernel->Filter(0.0f), 1.0f);
  EXPECT_EQ(kernel->Filter(3.0f), 0.0f);
  EXPECT_EQ(kernel->Filter(-3.0f), 0.0f);
}

// Every index inside the source and every position's weights summing to 1.
void ExpectSound(const TXPixWeightMap& table, int n, int count) {
  ASSERT_EQ(table.Positions(), n);
  for (int i = 0; i < n; ++i) {
    double sum = 0;
    for (const TXContributor& c : table.Contributors(i)) {
      EXPECT_GE(c.Pixel, 0) << "position " << i;
      EXPECT_LT(c.Pixel, count) << "position " << i;
      EXPECT_NE(c.Weight, 0.0f);
      sum += c.Weight;
    }
    EXPECT_NEAR(sum, 1.0, 1e-5) << "position " << i;
  }
}

struct RefContributor {
  int pixel;
  double weight;
};

// The table by its definition: scale, step and centres in 32-bit floats as
// the definition has them, the kernel and the sums in double precision.
std::vector<std::vector<RefContributor>> ReferenceWeights(int n, int count, double r) {
  std::vector<std::vector<RefContributor>> table(n);
  const float scale = float(n - 1) / float(count - 1);
  const float step = 1.0f / scale;
  const double support = scale >= 1 ? r : r * step;
  for (int i = 0; i < n; ++i) {
    const double centre = float(i) * step;
    double sum = 0;
    for (int j = int(std::floor(centre - support)); j <= int(std::ceil(centre + support)); ++j) {
      const double w =
          scale >= 1 ? Lanczos(centre - j, r) : scale * Lanczos(scale * (centre - j), r);
      if (w == 0) continue;
      const int pixel = j < 0 ? -j : (j >= count ? 2 * count - 1 - j : j);
      table[i].push_back({pixel, w});
      sum += w;
    }
    for (RefContributor& c : table[i]) c.weight /= sum;
  }
  return table;
}

TEST(BuildWeights, MatchesTheDefinition) {
  const struct {
    int n, count;
  } cases[] = {{48, 64}, {32, 64}, {16, 64}, {64, 16}, {1248, 624}, {820, 410}, {5, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " -> " << c.n);
    auto table = New<TXPixWeightMap>();
    BuildWeights(*table, c.n, c.count, SharedLanczosKernel());
    ExpectSound(*table, c.n, c.count);
    const auto expected = ReferenceWeights(c.n, c.count, 3.0);
    // A distance exactly at the radius may come out just inside it in one
    // precision and not in the other; such a weight is next to 0 either way.
    for (int i = 0; i < c.n; ++i) {
      std::vector<std::pair<int, double>> got, want;
      for (const TXContributor& e : table->Contributors(i)) {
        if (std::fabs(e.Weight) > 1e-6) got.push_back({e.Pixel, e.Weight});
      }
      for (const RefContributor& e : expected[i]) {
        if (std::fabs(e.weight) > 1e-6) want.push_back({e.pixel, e.weight});
      }
      ASSERT_EQ(got.size(), want.size()) << "position " << i;
      for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].first, want[k].first) << "position " << i;
        EXPECT_NEAR(got[k].second, want[k].second, 1e-5) << "position " << i;
      }
    }
  }
}

TEST(BuildWeights, SixtyFourToFortyEightMirrorsAtBothEnds) {
  auto table = New<TXPixWeightMap>();
  BuildWeights(*table, 48, 64, SharedLanczosKernel());
  // Scale 47/63, support 3 · 63/47 ≈ 4.02: the first column reaches 4
  // pixels before the picture, mirrored about pixel 0; the last reaches 4
  // past pixel 63, mirrored about the last pixel.
  std::vector<int32_t> first, last;
  for (const TXContributor& c : table->Contributors(0)) first.push_back(c.Pixel);
  for (const TXContributor& c : table->Contributors(47)) last.push_back(c.Pixel);
  EXPECT_EQ(first, (std::vector<int32_t>{4, 3, 2, 1, 0, 1, 2, 3, 4}));
  EXPECT_EQ(last, (std::vector<int32_t>{59, 60, 61, 62, 63, 63, 62, 61, 60}));
  const auto c0 = table->Contributors(0);
  EXPECT_EQ(c0[0].Weight, c0[8].Weight);  // symmetric about the centre
  EXPECT_GT(c0[4].Weight, c0[3].Weight);
}

TEST(BuildWeights, KernelsWiderThanTheSourceStayInside) {
  // Enlarging 2 or 3 pixels, or reducing onto 2 or 3, reaches past both ends
  // of the source; the mirroring repeats until the index is inside.
  const struct { int n, count; } cases[] = {{10, 2}, {10, 3}, {2, 100}, {3, 100}, {2, 2}, {4, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " -> " << c.n);
    auto table = New<TXPixWeightMap>();
    BuildWeights(*table, c.n, c.count, SharedLanczosKernel());
    ExpectSound(*table, c.n, c.count);
  }
}

TEST(BuildWeights, SidesBelowTwoLeaveTheTableEmpty) {
  auto table = New<TXPixWeightMap>();
  BuildWeights(*table, 4, 8, SharedLanczosKernel());
  ASSERT_FALSE(table->IsEmpty());
  for (auto [n, count] : {std::pair{1, 10}, {10, 1}, {0, 0}, {-3, 5}}) {
    BuildWeights(*table, n, count, SharedLanczosKernel());
    EXPECT_TRUE(table->IsEmpty()) << count << " -> " << n;
    EXPECT_EQ(table->Positions(), 0);
  }
}

TEST(BuildWeights, RadiusSetsTheSupport) {
  auto kernel = New<TXLanczosKernel>();
  auto table = New<TXPixWeightMap>();
  for (float r : {1.0f, 2.0f, 3.0f, 4.0f}) {
    kernel->SetRadius(r);
    // Enlarging: fewer than 2r + 1 contributors; reducing by 4: the support
    // grows to 4r, so fewer than 8r + 1.
    BuildWeights(*table, 640, 100, *kernel);
    EXPECT_LE(table->MaxContributors(), int(2 * r)) << "r " << r;
    BuildWeights(*table, 25, 97, *kernel);
    EXPECT_LE(table->MaxContributors(), int(8 * r + 1)) << "r " << r;
    EXPECT_GE(table->MaxContributors(), int(8 * r - 1)) << "r " << r;
  }
}

}  // namespace
}  // namespace vx
