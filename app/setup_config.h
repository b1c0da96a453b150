// The product's configuration: what the setup data module writes into the
// wizard engine, and the texts it writes again after every switch of the
// user-interface language.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/object.h"

namespace vx {

class TXInstallWizardEngine;

// The application's title: the caption of the main window and the header
// of the welcome and download pages.
inline constexpr std::string_view kSetupApplicationTitle = "Velmora Software Installer";

// The version of this setup program, sent to the setup server.
inline constexpr std::string_view kSetupVersion = "5.3";

// The setup server the program asks; its path is the setup script's.
inline constexpr std::string_view kSetupServerUrl =
    "https://setup.corvessa.example/cgi/esetup/qlmsetup.php";

class TXSetupData : public TObject {
 public:
  // Writes the configuration into the engine, with `setupVersion` as the
  // program's version, and registers the language texts, which are written
  // at once. The engine must outlive this object.
  explicit TXSetupData(TXInstallWizardEngine& engine,
                       std::string_view setupVersion = kSetupVersion);
  ~TXSetupData() override;

 private:
  static void InitializeLg(TObject* data);
  // The product's texts in English; the Croatian ones are the same.
  void InitializeEn();

  TXInstallWizardEngine* engine_;
};

}  // namespace vx
