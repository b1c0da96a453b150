// The names of the words of core/words.h ("WordOK"), for texts that name a
// word rather than hold its identifier: answers files of unattended runs,
// logs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vx {

// The identifier of the word named `name` (exact spelling, for example
// "WordApplicationRunning"); nullopt when no word has that name.
std::optional<uint32_t> WordByName(std::string_view name);
// The name of the word `id`; empty when it has none.
std::string_view WordName(uint32_t id);

}  // namespace vx
