/*
 * Builds weight tables through one process-wide cache whose factory is BuildWeightTable;
 * CachedWeights keys each request by both lengths and by the kernel's class and radius.
 */
#include "graphics/weight_cache.h"

namespace vx {

std::shared_ptr<const TXPixWeightMap> BuildWeightTable(const TXWeightKey& key,
                                                       const TXFilterKernel& kernel) {
  std::shared_ptr<TXPixWeightMap> table = New<TXPixWeightMap>();
  BuildWeights(*table, key.Destination, key.Source, kernel);
  return table;
}

TXWeightCache& WeightCache() {
  // A function-local static, so the cache is made once, on first use, even across threads.
  static TXWeightCache cache(TXCacheLTEComparer{}, &BuildWeightTable);
  return cache;
}

std::shared_ptr<const TXPixWeightMap> CachedWeights(int destination, int source,
                                                    const TXFilterKernel& kernel) {
  const TXWeightKey key{destination, source, &kernel.ClassType(), kernel.Radius()};
  return WeightCache().Get(key, kernel);
}

}  // namespace vx
