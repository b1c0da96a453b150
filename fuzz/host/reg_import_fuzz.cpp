// Feeds arbitrary bytes to the .reg import, each input into a fresh store
// in memory. A file the import takes must export to a text that imports
// into another fresh store and exports the same again; a file it refuses
// must leave the store as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/reg_file.h"
#include "host/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto store = vx::OpenRegistry(":memory:");
  const std::string empty = vx::ExportRegFile(*store);
  try {
    vx::ImportRegFile(*store, bytes, "fuzz.reg");
  } catch (const vx::ERegistryError&) {
    if (vx::ExportRegFile(*store) != empty) std::abort();
    return 0;
  }
  const std::string exported = vx::ExportRegFile(*store);
  auto copy = vx::OpenRegistry(":memory:");
  vx::ImportRegFile(*copy, exported, "export.reg");
  if (vx::ExportRegFile(*copy) != exported) std::abort();
  return 0;
}
