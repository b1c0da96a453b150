// The process-wide cache of weight tables, so that scaling between the same
// two lengths builds its table once.
#pragma once

#include <cstdint>
#include <memory>

#include "core/class_info.h"
#include "graphics/filter_kernel.h"
#include "graphics/object_cache.h"
#include "graphics/weight_map.h"

namespace vx {

// A table is fixed by the two lengths and by the kernel it was built with
// (its class and radius), so that a kernel of another size never gets a
// table built for a different one.
struct TXWeightKey {
  int32_t Destination = 0;
  int32_t Source = 0;
  const TXClass* KernelClass = nullptr;
  float Radius = 0.0f;

  bool operator==(const TXWeightKey&) const = default;
};

using TXWeightCache = TXObjectCache<TXWeightKey, TXPixWeightMap, TXFilterKernel>;

// Builds the table for `key` with `kernel`: the cache's factory.
std::shared_ptr<const TXPixWeightMap> BuildWeightTable(const TXWeightKey& key,
                                                       const TXFilterKernel& kernel);

// The cache the resampling uses, built on first use with the default
// capacity.
TXWeightCache& WeightCache();

// The table for scaling `source` positions onto `destination` positions with
// `kernel`, from the process-wide cache.
std::shared_ptr<const TXPixWeightMap> CachedWeights(int destination, int source,
                                                    const TXFilterKernel& kernel);

}  // namespace vx
