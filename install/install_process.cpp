/*
 * Constructing TXInstallClasses registers the persist, language and install persistent classes, in
 * that order.
 */
#include "install/install_process.h"

#include "install/script.h"
#include "lang/lg_objects.h"
#include "persist/persist_classes.h"

namespace vx {

TXInstallClasses::TXInstallClasses() {
  RegisterPersistClasses();
  RegisterLanguageClasses();
  RegisterInstallClasses();
}

}  // namespace vx
