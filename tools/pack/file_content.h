// A file read into a stream object the way a script carries it.
#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace vx {
class TXStreamObject;
}

namespace vx::tools {

// The file's status, following links; raises std::runtime_error ("PATH:
// reason") when it cannot be had or the file is not a regular file.
struct stat RegularFileStatus(const std::filesystem::path& file);

// Fills `data` from the file (after links): its bytes, its extension as
// DataClass, Size, the version it carries (a PE version resource or an ELF
// version note; empty when it carries none) and its last-write time as
// TimeStamp, the host's local time as a date-time value. Raises
// std::runtime_error ("PATH: reason") when the file cannot be read.
void LoadFileContent(TXStreamObject& data, const std::filesystem::path& file);

}  // namespace vx::tools
