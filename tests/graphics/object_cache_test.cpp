// The weight-table cache: hits, the capacity of six, the replacement rule
// by build time, and the process-wide cache of weight tables.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "graphics/filter_kernel.h"
#include "graphics/object_cache.h"
#include "graphics/weight_cache.h"

namespace vx {
namespace {

// A cache of texts whose build times are set by the test: the factory
// advances a fake stopwatch by the cost given for the key.
class CostedCache : public testing::Test {
 protected:
  using Cache = TXObjectCache<int, std::string, std::map<int, int64_t>>;

  std::shared_ptr<const std::string> Get(int key, int64_t cost) {
    return cache_.Get(key, {{key, cost}});
  }
  bool Kept(int key) const {
    TXCacheAlgorithm usage;
    return cache_.Usage(key, usage);
  }

  int64_t ticks_ = 1000;
  int builds_ = 0;
  Cache cache_{TXCacheLTEComparer{},
               [this](const int& key, const std::map<int, int64_t>& costs) {
                 ++builds_;
                 ticks_ += costs.at(key);
                 return std::make_shared<const std::string>("table " + std::to_string(key));
               },
               [this] { return ticks_; }};
};

TEST_F(CostedCache, AHitCountsARetrievalAndBuildsNothing) {
  const auto first = Get(1, 40);
  TXCacheAlgorithm usage;
  ASSERT_TRUE(cache_.Usage(1, usage));
  EXPECT_EQ(usage.fCount, 1);
  EXPECT_EQ(usage.fRetreiveTime, 40);
  EXPECT_EQ(usage.fSize, 0);
  const auto requested = usage.fRequestTime;

  const auto second = Get(1, 999);
  EXPECT_EQ(second, first);
  EXPECT_EQ(builds_, 1);
  ASSERT_TRUE(cache_.Usage(1, usage));
  EXPECT_EQ(usage.fCount, 2);
  EXPECT_EQ(usage.fRetreiveTime, 40);
  EXPECT_GE(usage.fRequestTime, requested);
}

TEST_F(CostedCache, SevenPairsKeepSixAndASlowOneIsAnsweredButNotKept) {
  EXPECT_EQ(cache_.Capacity(), 6u);
  for (int key = 1; key <= 6; ++key) Get(key, 10 * key);
  EXPECT_EQ(cache_.Count(), 6u);

  // Slower to build than every kept table: answered, not kept.
  const auto slow = Get(7, 100);
  ASSERT_NE(slow, nullptr);
  EXPECT_EQ(*slow, "table 7");
  EXPECT_EQ(cache_.Count(), 6u);
  EXPECT_FALSE(Kept(7));
  for (int key = 1; key <= 6; ++key) EXPECT_TRUE(Kept(key)) << key;

  // No slower than the slowest kept table (60): it takes that one's place.
  Get(8, 60);
  EXPECT_EQ(cache_.Count(), 6u);
  EXPECT_TRUE(Kept(8));
  EXPECT_FALSE(Kept(6));
  for (int key = 1; key <= 5; ++key) EXPECT_TRUE(Kept(key)) << key;
}

TEST_F(CostedCache, LoweringTheCapacityDropsTheSlowestEntries) {
  const int64_t costs[] = {30, 10, 50, 20, 40};
  for (int key = 0; key < 5; ++key) Get(key, costs[key]);
  cache_.SetCapacity(2);
  EXPECT_EQ(cache_.Count(), 2u);
  EXPECT_TRUE(Kept(1));  // 10
  EXPECT_TRUE(Kept(3));  // 20
  cache_.SetCapacity(0);
  EXPECT_EQ(cache_.Count(), 0u);
  EXPECT_EQ(*Get(9, 1), "table 9");  // still answers
  EXPECT_EQ(cache_.Count(), 0u);
}

TEST(WeightCache, SharesTablesPerLengthsAndKernelSize) {
  WeightCache().Clear();
  const TXFilterKernel& shared = SharedLanczosKernel();
  const auto table = CachedWeights(48, 64, shared);
  ASSERT_EQ(table->Positions(), 48);
  EXPECT_EQ(CachedWeights(48, 64, shared), table);
  EXPECT_NE(CachedWeights(64, 48, shared), table);

  // Another kernel of the same size shares the table; one of another size
  // gets its own.
  auto same = New<TXLanczosKernel>();
  EXPECT_EQ(CachedWeights(48, 64, *same), table);
  auto narrow = New<TXLanczosKernel>();
  narrow->SetRadius(2.0f);
  const auto narrowTable = CachedWeights(48, 64, *narrow);
  EXPECT_NE(narrowTable, table);
  EXPECT_LT(narrowTable->MaxContributors(), table->MaxContributors());
  EXPECT_EQ(WeightCache().Count(), 3u);
}

}  // namespace
}  // namespace vx
