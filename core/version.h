// The product version, set in one place: the project() line of the build.
#pragma once

#include <string_view>

namespace vx {

std::string_view VelmoraVersion();

}  // namespace vx
