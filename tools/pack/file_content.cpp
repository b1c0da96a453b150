/*
 * Turns a path on disk into the content a script carries. RegularFileStatus stats the path after
 * links and rejects anything that is not a regular file. LoadFileContent calls it first, then has
 * the stream object read the bytes, and derives the version text and the timestamp from those
 * bytes and the stat result.
 */
#include "tools/pack/file_content.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fmt/core.h>

#include "host/date_time.h"
#include "host/file_version.h"
#include "persist/stream_object.h"

namespace vx::tools {

struct stat RegularFileStatus(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    throw std::runtime_error(fmt::format("{}: {}", file.string(), std::strerror(errno)));
  }
  if (!S_ISREG(st.st_mode)) {
    throw std::runtime_error(fmt::format("{}: not a regular file", file.string()));
  }
  return st;
}

void LoadFileContent(TXStreamObject& data, const std::filesystem::path& file) {
  const struct stat st = RegularFileStatus(file);
  if (!data.LoadFromFile(file)) {
    throw std::runtime_error(fmt::format("{}: cannot be read", file.string()));
  }
  const VersionRecord version = VersionFromBytes(data.DataStream.Bytes());
  // A zero version record is stored as an empty string, not as its text.
  data.Version = version.IsZero() ? std::string() : version.ToText();
  data.TimeStamp = EncodeDateTime(LocalDateTimeOf(st.st_mtim));
}

}  // namespace vx::tools
