/*
 * Holds one process-wide TXRunContext, which Reset clears for each new setup while keeping the
 * language; MappedRegistryRoot reads its MachineWide flag.
 */
#include "install/run_context.h"

namespace vx {

void TXRunContext::Reset() {
  // The language is saved before the whole context is replaced, so it survives.
  const int32_t lgID = CurrentLgID;
  *this = TXRunContext{};
  CurrentLgID = lgID;
}

TXRunContext& RunContext() {
  // A function-local static, created on the first call.
  static TXRunContext context;
  return context;
}

uint32_t MappedRegistryRoot(uint32_t root) {
  if (root == kHKeyLocalMachine && !RunContext().MachineWide) return kHKeyCurrentUser;
  return root;
}

}  // namespace vx
