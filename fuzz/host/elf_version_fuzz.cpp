// Feeds arbitrary bytes to the ELF version-note reader alone, in both byte
// orders: it must answer a version or nothing, never read outside the buffer
// or walk a section table of hostile size for long.
#include <cstddef>
#include <cstdint>

#include "host/byte_reader.h"
#include "host/elf_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vx::TXByteReader bytes({data, size});
  vx::ReadElfVersion(bytes);
  return 0;
}
