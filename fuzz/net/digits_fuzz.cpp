// Feeds arbitrary digit-coded text to the decoders; the first byte picks
// the radix. Decoding must stay inside the text whatever its length and
// characters, and the encoder's output must decode to what it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "net/protocol.h"
#include "net/services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int radix = 2 + data[0] % 35;
  const std::string_view digits(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string text = vx::DecodeDigitText(digits, radix);
  vx::DecodeDigits(digits, radix);
  try {
    const std::string coded = vx::EncodeDigitText(text, radix);
    if (vx::DecodeDigitText(coded, radix) != text) std::abort();
  } catch (const std::invalid_argument&) {
    // A code unit the groups of this radix cannot carry.
  }

  vx::TXServers servers;
  servers.AddEncoded(digits);
  servers.ToString();
  return 0;
}
