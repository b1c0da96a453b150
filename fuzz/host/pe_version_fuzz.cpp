// Feeds arbitrary bytes to the PE version reader alone (the file-version
// target reaches it only through the ELF check): it must answer a version
// or nothing, never read outside the buffer or follow a resource directory
// round in circles.
#include <cstddef>
#include <cstdint>

#include "host/byte_reader.h"
#include "host/pe_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vx::TXByteReader bytes({data, size});
  vx::ReadPeVersion(bytes);
  return 0;
}
