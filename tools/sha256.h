// SHA-256 of bytes as lower-case hexadecimal, for the tool's reports.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vx::tools {

std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace vx::tools
