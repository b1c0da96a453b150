// velmora-setup: the setup program.
#include "app/setup_program.h"

int main(int argc, char** argv) {
  return vx::RunSetup(argc, argv);
}
