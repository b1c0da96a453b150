/*
 * Fills the engine's path macros from the run context, and registers and unregisters the provider
 * that does it.
 */
#include "install/engine_macros.h"

#include "host/path_macros.h"
#include "install/run_context.h"

namespace vx {

namespace {

void ExpandEngineMacros(const void* owner, TXMacroText& text) {
  // The owner is &RunContext(), as registered below.
  const auto& context = *static_cast<const TXRunContext*>(owner);
  const TXMacroValue values[] = {
      {"<install>", context.InstallFolder},
      {"<group>", context.GroupName},
      {"<old>", context.OldFolder},
      {"<ui>", context.UndoFolder},
  };
  text.Replace(values);
}

}  // namespace

void RegisterEngineMacros() {
  RegisterMacroProvider(&ExpandEngineMacros, &RunContext());
}

void UnregisterEngineMacros() {
  UnregisterMacroProvider(&ExpandEngineMacros, &RunContext());
}

}  // namespace vx
