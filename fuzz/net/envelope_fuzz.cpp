// Feeds arbitrary server answers to the envelope parser, then reads the
// payload as the setup does: its localized texts in both languages and the
// list of install-data files. Nothing may crash, and an envelope refused as
// invalid carries no payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/object.h"
#include "net/net_data_filer.h"
#include "net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto filer = vx::New<vx::TXNetDataFiler>();
  filer->Buffer->Write(data, static_cast<int64_t>(size));
  const bool ok = filer->Parse();
  if (!ok && !filer->Data.empty()) std::abort();
  if (filer->Buffer->Size() != 0) std::abort();

  const std::string& payload = filer->Data;
  for (const std::string_view key : {vx::kKeyMessage, vx::kKeyTitle, vx::kKeySubtitle}) {
    vx::PickLocalizedText(key, payload, 9);
    vx::PickLocalizedText(key, payload, 1050);
  }
  const auto files = vx::TXPayloadFiles::FromPayload(payload);
  files.FileList(false);
  files.FileList(true);
  vx::SplitList(vx::ExtractTagValue(vx::kKeyLink, payload));
  return 0;
}
