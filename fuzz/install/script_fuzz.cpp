// Feeds arbitrary bytes to script loading (install data fetched from a
// server or read from a setup's folder) and to undo-log loading, whose
// files lie in a folder a user can write to. A load ends in success or a
// recorded code and leaves a refused script empty; a script it takes must
// save and load again. Inputs are also read as the XML document of a
// script's root or of an item.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/install/script_round_trip.h"
#include "install/install_process.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "persist/memory_stream.h"
#include "persist/object_component.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vx::TXInstallClasses classes;
  vx::TMemoryStream source;
  source.Assign(std::span(data, size));

  auto script = vx::New<vx::TXInstall>();
  if (vx::LoadScript(*script, source)) {
    vx::fuzz::CheckScriptRoundTrip(*script);
  } else if (script->Items.Count() != 0) {
    std::abort();
  }

  auto log = vx::New<vx::TXUndo>();
  vx::LoadObject<vx::TXUninstallFiler>(*log, 0, source);

  // The XML documents of a script's root and items, which the container's
  // checksums keep most mutations of a whole file from reaching, read as
  // the objects they name.
  vx::TXObjectComponent document;
  document.ReadNewObjectFromText({reinterpret_cast<const char*>(data), size});
  return 0;
}
