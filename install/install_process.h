// What a program that runs install scripts sets up before anything else, in
// the start-up order the path macros need: the persistent classes of every
// layer, the host system, the host application and the install engine's
// macros (applied in that order). All of it ends with the object.
#pragma once

#include "host/host_app.h"
#include "host/host_system.h"
#include "install/engine_macros.h"

namespace vx {

// Registers the persistent classes on construction (before its members).
class TXInstallClasses {
 public:
  TXInstallClasses();
};

class TXInstallProcess {
 public:
  TXInstallProcess() = default;
  TXInstallProcess(const TXInstallProcess&) = delete;
  TXInstallProcess& operator=(const TXInstallProcess&) = delete;

 private:
  TXInstallClasses classes_;
  TXHostSystem host_;
  TXHostApp app_;
  TXEngineMacros macros_;
};

}  // namespace vx
