// Scans arbitrary bytes as a container and reads every resource it finds.
// Damage must fail with a recorded code: never a crash, an endless scan or an
// allocation sized by a hostile field.
#include <cstddef>
#include <cstdint>

#include "persist/container.h"
#include "persist/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::TMemoryStream source;
  source.Assign(std::span(data, size));
  auto c = vx::New<vx::TXQStream>();
  c->OpenStream(vx::omRead, source, false, nullptr);
  if (!c->IsOpen()) return 0;
  for (int g = 0; g < c->Groups().Count(); ++g) {
    for (const auto& header : c->Groups().Items(g).Headers) {
      for (uint16_t r = 0; r < header->Count && r < 64; ++r) {
        vx::TMemoryStream out;
        c->ReadResource(*header, r, nullptr, out);
      }
    }
  }
  return 0;
}
