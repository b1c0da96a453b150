// Nested progress for long persistence work: a scope opens a part (a
// percentage, or one step) of the worker's current progress level and
// finishes it when it ends. Without a worker nothing is reported.
#pragma once

#include <cstdint>

namespace vx {

class IXWorker;
class IXProgress;

class TXProgressPart {
 public:
  // A part covering `percent` of the current level.
  TXProgressPart(IXWorker* worker, uint32_t percent);
  // One step of the current level.
  explicit TXProgressPart(IXWorker* worker);
  ~TXProgressPart();
  TXProgressPart(const TXProgressPart&) = delete;
  TXProgressPart& operator=(const TXProgressPart&) = delete;

  // Divides this part into `steps` positions.
  void SetSteps(uint32_t steps);

 private:
  IXProgress* progress_ = nullptr;
};

}  // namespace vx
