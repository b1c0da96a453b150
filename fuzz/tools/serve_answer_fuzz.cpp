// Feeds arbitrary answer files to velmora serve's reader and builds the
// envelope of whatever it takes, as plain text and digit-coded: the reader
// takes a file or names the bad line, and the setup program's envelope
// parser reads back the status the file set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "core/object.h"
#include "net/net_data_filer.h"
#include "tools/serve_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vx::tools::TXServeAnswer answer;
  try {
    answer = vx::tools::TXServeAnswer::Parse(text, "answer");
  } catch (const std::runtime_error&) {
    return 0;
  }
  std::string envelope;
  try {
    envelope = answer.Envelope("http://127.0.0.1:8080", "111", "510");
  } catch (const std::invalid_argument&) {
    return 0;  // a digit-coded payload with a character the groups cannot carry
  }
  auto filer = vx::New<vx::TXNetDataFiler>();
  filer->Buffer->Write(envelope.data(), static_cast<int64_t>(envelope.size()));
  filer->Parse();
  const bool known = answer.Status >= vx::kStatusSuccess && answer.Status <= vx::kStatusRefused;
  if (filer->Status != (known ? answer.Status : vx::kStatusInvalid)) std::abort();
  return 0;
}
