// velmora-setup: the setup program.
#include "app/setup_program.h"

int main(int argc, char** argv) {
#ifdef VELMORA_SETUP_VERSION
  // A build of the tests that plays a newer setup program.
  return vx::RunSetup(argc, argv, VELMORA_SETUP_VERSION);
#else
  return vx::RunSetup(argc, argv);
#endif
}
