// Replacing a file's content so that a crash at any moment leaves either the
// old content or the new one: the bytes go to a temporary file in the same
// folder, are flushed to disk, and the temporary file is renamed over the
// target.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace vx {

// Writes `bytes` to `path`. The new file gets `mode` when given, else the
// mode of the file it replaces, else 0644. The folder must exist. Answers
// false (leaving the target as it was) when anything fails.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::optional<mode_t> mode = std::nullopt);

}  // namespace vx
