// Weight tables for one direction of a resampling: for every destination
// position, the source pixels that contribute to it and their weights.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/persistent.h"

namespace vx {

class TXFilterKernel;

struct TXContributor {
  int32_t Pixel = 0;  // source index, always within the source
  float Weight = 0.0f;
};

class TXPixWeightMap : public TXPersistent {
  VX_CLASS(TXPixWeightMap, TXPersistent)
 public:
  // Number of destination positions; 0 for an empty table.
  int Positions() const { return static_cast<int>(counts_.size()); }
  std::span<const TXContributor> Contributors(int position) const {
    return {contributors_.data() + static_cast<size_t>(position) * room_,
            static_cast<size_t>(counts_[position])};
  }
  // The most contributors any position has.
  int MaxContributors() const { return maxCount_; }
  // All slots, `Room()` per position: a position's contributors first, then
  // empty slots (pixel 0, weight 0).
  const TXContributor* Slots() const { return contributors_.data(); }
  size_t Room() const { return room_; }

  void Clear() override;
  bool IsEmpty() const override { return counts_.empty(); }

 private:
  friend void BuildWeights(TXPixWeightMap& table, int n, int count, const TXFilterKernel& kernel);

  std::vector<TXContributor> contributors_;  // `room_` slots per position
  std::vector<int32_t> counts_;
  size_t room_ = 0;
  int maxCount_ = 0;
};

// Fills `table` for scaling `count` source positions onto `n` destination
// positions with `kernel`. A side of fewer than 2 positions leaves the table
// empty. Source indexes outside the source are mirrored into it, and the
// weights of each position are scaled to sum to 1.
void BuildWeights(TXPixWeightMap& table, int n, int count, const TXFilterKernel& kernel);

}  // namespace vx
