// The languages the setup program carries in itself, and the setup module
// that offers them: the language manager with the built-in language files
// (built from app/lang at build time), English selected.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "lang/app_wizard.h"
#include "persist/memory_stream.h"

namespace vx {

// A file built into the program: its identifier (a language's LgID) and its
// bytes.
struct TXEmbeddedFile {
  uint32_t Id;
  std::span<const unsigned char> Bytes;
};

// The built-in language files, English first. Generated at build time.
std::span<const TXEmbeddedFile> BuiltInLanguageFiles();

// The application every language file must be made for.
inline constexpr uint32_t kSetupAppID = 111;
inline constexpr uint32_t kSetupAppVersion = 510;

class TXSetupModule {
 public:
  // Adds every built-in language to the manager and selects English. The
  // process-wide language must have been started. Raises
  // std::runtime_error when a built-in language does not load.
  TXSetupModule();
  ~TXSetupModule();
  TXSetupModule(const TXSetupModule&) = delete;
  TXSetupModule& operator=(const TXSetupModule&) = delete;

  // Whether the program carries the language `lgID`.
  static bool HasLanguage(uint32_t lgID);

 private:
  std::vector<std::unique_ptr<TMemoryStream>> streams_;  // outlive the manager

 public:
  TXAppWizard Languages;
};

}  // namespace vx
