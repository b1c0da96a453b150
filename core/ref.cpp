/*
 * Steps an XRefCount up or down according to its mode; rmNone answers -1 and never touches the
 * count.
 */
#include "core/ref.h"

namespace vx {

int32_t XRefCount::Increment() {
  switch (mode_) {
    case rmNone: return -1;
    case rmPlain: {
      // A separate relaxed load and store rather than one atomic step, matching rmPlain's rule
      // that its object stays on one thread.
      const int32_t n = count_.load(std::memory_order_relaxed) + 1;
      count_.store(n, std::memory_order_relaxed);
      return n;
    }
    case rmAtomic: return count_.fetch_add(1, std::memory_order_acq_rel) + 1;
  }
  return -1;
}

int32_t XRefCount::Decrement() {
  switch (mode_) {
    case rmNone: return -1;
    case rmPlain: {
      const int32_t n = count_.load(std::memory_order_relaxed) - 1;
      count_.store(n, std::memory_order_relaxed);
      return n;
    }
    case rmAtomic: return count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  }
  return -1;
}

}  // namespace vx
