// The install engine's path macros: "<install>", "<group>", "<old>" and
// "<ui>" take the folders and the group name of the run context
// (RunContext()); an empty value removes the macro. The provider is
// registered at start-up after the host system's and the host application's,
// so it is applied third, and stays registered until shut-down.
#pragma once

namespace vx {

void RegisterEngineMacros();
void UnregisterEngineMacros();

// Keeps the provider registered while it lives: from start-up to shut-down
// of a program, or for a test.
class TXEngineMacros {
 public:
  TXEngineMacros() { RegisterEngineMacros(); }
  ~TXEngineMacros() { UnregisterEngineMacros(); }
  TXEngineMacros(const TXEngineMacros&) = delete;
  TXEngineMacros& operator=(const TXEngineMacros&) = delete;
};

}  // namespace vx
