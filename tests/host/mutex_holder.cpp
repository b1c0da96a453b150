// Test helper: holds the named mutex given as its argument, says "held" (or
// "refused") on its output and keeps it until its input is closed.
#include <unistd.h>

#include <cstdio>

#include "host/named_mutex.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  vx::TNxNamedMutex mutex(argv[1]);
  std::printf("%s\n", mutex.Held() ? "held" : "refused");
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  return 0;
}
