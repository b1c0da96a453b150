// Feeds arbitrary bytes to the file-version readers (PE version resource,
// ELF version note): they must answer a version or 0.0.0.0, never read
// outside the buffer or loop.
#include <cstddef>
#include <cstdint>

#include "host/file_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::VersionFromBytes({data, size});
  return 0;
}
