// The hexadecimal text of binary properties in the object document: two
// upper-case digits per byte, 64 digits (32 bytes) per line, lines separated
// by CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

std::string BytesToHexLines(const uint8_t* data, size_t size);

// Decodes hexadecimal text, either case. Spaces, tabs, CR, LF and backspace
// characters between the digits are skipped; nullopt for any other character
// or an odd number of digits.
std::optional<std::vector<uint8_t>> HexTextToBytes(std::string_view text);

}  // namespace vx
