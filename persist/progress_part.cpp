/*
 * Scopes a part of a worker's progress. Construction begins a percentage part or one step,
 * destruction finishes it, and every call is skipped when no worker was given.
 */
#include "persist/progress_part.h"

#include "engine/progress.h"
#include "engine/worker.h"

namespace vx {

TXProgressPart::TXProgressPart(IXWorker* worker, uint32_t percent) {
  if (worker == nullptr) return;
  progress_ = &worker->GetProgress();
  progress_->BeginPart(percent);
}

TXProgressPart::TXProgressPart(IXWorker* worker) {
  if (worker == nullptr) return;
  progress_ = &worker->GetProgress();
  progress_->BeginStep();
}

TXProgressPart::~TXProgressPart() {
  if (progress_ != nullptr) progress_->Finish();
}

void TXProgressPart::SetSteps(uint32_t steps) {
  if (progress_ != nullptr && steps > 0) progress_->SetMax(steps);
}

}  // namespace vx
