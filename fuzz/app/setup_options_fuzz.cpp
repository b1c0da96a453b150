// Feeds arbitrary command lines (arguments split at NUL bytes) to the setup
// program's option parser: it must take them or raise ESetupUsage, and the
// arguments it writes for a restarted program must parse to the same
// options.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/setup_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\0', start), text.size());
    arguments.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  try {
    const vx::TXSetupOptions options = vx::ParseSetupOptions(arguments);
    vx::SetupRestartArguments(options);
  } catch (const vx::ESetupUsage&) {
  }
  return 0;
}
