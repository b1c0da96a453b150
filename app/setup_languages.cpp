/*
 * Builds the setup module's language manager from the built-in language files. Each file's bytes
 * are wrapped in a memory stream, the stream is kept in streams_ and then added to the manager,
 * and the language whose LgID equals kDefaultLgID is selected.
 */
#include "app/setup_languages.h"

#include <stdexcept>
#include <string_view>

#include <fmt/core.h>

#include "core/error.h"
#include "core/localized.h"

namespace vx {

TXSetupModule::TXSetupModule() {
  Languages.AppID = kSetupAppID;
  Languages.AppVer = kSetupAppVersion;
  for (const TXEmbeddedFile& file : BuiltInLanguageFiles()) {
    // The stream is owned by streams_ before it is handed to the manager, so it stays alive for as
    // long as the manager may read it.
    auto& stream = *streams_.emplace_back(std::make_unique<TMemoryStream>(
        std::string_view(reinterpret_cast<const char*>(file.Bytes.data()), file.Bytes.size())));
    if (!Languages.AddLanguageStream(stream)) {
      throw std::runtime_error(fmt::format("the built-in language {} does not load (error {})",
                                           file.Id, LastErrorCode()));
    }
  }
  const std::vector<TXLgHeader*>& available = Languages.Available();
  for (size_t i = 0; i < available.size(); ++i) {
    // There is no break, so when several languages match, the last one is selected; when none
    // matches, nothing is selected here.
    if (available[i]->LgID == kDefaultLgID) Languages.SelectLanguage(static_cast<int>(i));
  }
}

TXSetupModule::~TXSetupModule() = default;

bool TXSetupModule::HasLanguage(uint32_t lgID) {
  for (const TXEmbeddedFile& file : BuiltInLanguageFiles()) {
    if (file.Id == lgID) return true;
  }
  return false;
}

}  // namespace vx
