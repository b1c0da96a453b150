// The setup's pages, in page order. The first value, spWelcome, is also the
// identifier type's default: the empty previous and next page of a state.
#pragma once

#include <cstdint>

#include "core/enum_info.h"
#include "engine/aspects.h"

namespace vx {

enum TSetupPageID : uint8_t {
  spWelcome,
  spDownload,
  spComponents,
  spFolder,
  spIcons,
  spStart,
  spInstalling,
  spUpgrade,    // no page is created for it
  spUpgrading,  // no page is created for it
  spFinish,
};
inline const TXEnumType& DescribeEnum(TSetupPageID) {
  static const TXEnumType type{"TSetupPageID",
                               {"spWelcome", "spDownload", "spComponents", "spFolder", "spIcons",
                                "spStart", "spInstalling", "spUpgrade", "spUpgrading", "spFinish"}};
  return type;
}

// The page change the setup's page gear announces.
using TXSetupPageChangedAspect = TXWizardPageChangedAspectOf<TSetupPageID>;

}  // namespace vx
