// What the fuzz targets that end with a script check: the script saves as
// install data, and that data loads again with the same number of items.
// A failure aborts, which the fuzzer reports as a finding.
#pragma once

#include <cstdlib>

#include "install/script.h"
#include "install/script_filer.h"
#include "persist/memory_stream.h"

namespace vx::fuzz {

inline void CheckScriptRoundTrip(TXInstall& script) {
  TMemoryStream saved;
  auto filer = New<TXInstallFiler>();
  filer->Register(&script, 0);
  if (!filer->SaveToStream(saved, nullptr, false)) std::abort();
  auto again = New<TXInstall>();
  if (!LoadScript(*again, saved)) std::abort();
  if (again->Items.Count() != script.Items.Count()) std::abort();
}

}  // namespace vx::fuzz
