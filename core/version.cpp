/*
 * Hands out the version macro's text as a non-owning string_view.
 */
#include "core/version.h"

namespace vx {

std::string_view VelmoraVersion() { return VELMORA_VERSION; }

}  // namespace vx
