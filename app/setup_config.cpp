/*
 * Fills the wizard engine with the product's fixed settings (images, window and panel colours,
 * title colour and font size, setup version, product id and server address) and registers a
 * language listener that writes the product name. The destructor removes that listener with the
 * same function and object, so it cannot call into a freed TXSetupData.
 */
#include "app/setup_config.h"

#include "app/setup_artwork.h"
#include "lang/lg_language.h"
#include "wizard/install_engine.h"

namespace vx {

namespace {

// The system colour of button faces: the system-colour flag with index 15.
constexpr uint32_t kButtonFaceColor = 0xFF00000F;

}  // namespace

TXSetupData::TXSetupData(TXInstallWizardEngine& engine, std::string_view setupVersion)
    : engine_(&engine) {
  engine.Images = &SetupImages();
  engine.WindowColor = kButtonFaceColor;
  engine.PanelColor = kButtonFaceColor;
  engine.TitleColor = 0x333333;
  engine.TitleFontSize = 14;
  engine.SetupVersion = std::string(setupVersion);
  engine.ProductId = "qlm";
  engine.ServerUrl = std::string(kSetupServerUrl);
  AddLanguageListener(&TXSetupData::InitializeLg, this);
}

TXSetupData::~TXSetupData() {
  RemoveLanguageListener(&TXSetupData::InitializeLg, this);
}

void TXSetupData::InitializeLg(TObject* data) {
  static_cast<TXSetupData*>(data)->InitializeEn();
}

void TXSetupData::InitializeEn() {
  engine_->ProductName = "Corvessa";
}

}  // namespace vx
