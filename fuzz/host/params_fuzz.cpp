// Feeds arbitrary text to the command-line parameter set, as one command
// line and as pieces split at NUL bytes: every piece after the program must
// be found again under the name it was given with.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vx::TNxParams line(text);
  if (line.Values.size() >= std::max<size_t>(line.Items.size(), 1)) std::abort();

  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\0', start);
    pieces.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  const vx::TNxParams split(pieces);
  if (split.Items.size() != pieces.size()) std::abort();
  for (size_t i = 1; i < pieces.size(); ++i) {
    const std::string_view piece = pieces[i];
    if (!split.HasParam(piece.substr(0, piece.find_first_of(":=")))) std::abort();
  }
  return 0;
}
