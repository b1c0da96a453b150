#include "net/guardian.h"

#include <utility>

#include "host/message_loop.h"

namespace vx {

void TNxGuardian::Queue(std::function<void()> proc) {
  if (!proc) return;
  IXMessageLoop& loop = MessageLoop();
  if (loop.IsUIThread()) {
    if (!IsTerminated()) proc();
    return;
  }
  // The closure keeps the guardian alive until it has run or was dropped.
  loop.Queue([self = XRef<INxGuardian>(this), proc = std::move(proc)] {
    if (!self->IsTerminated()) proc();
  });
}

}  // namespace vx
