/*
 * Splits script paths as text at their last "\", "/" or ":", so FolderPart and FileNamePart of one
 * path join back to it. SameFileName compares the host-path forms after lexical normalisation,
 * using SameText.
 */
#include "install/path_text.h"

#include <filesystem>

#include "core/strings.h"
#include "host/paths.h"

namespace vx {
namespace {

size_t AfterLastSeparator(std::string_view path) {
  // Example: "C:\a\b.txt" gives 5, so the folder is "C:\a\" and the name "b.txt"; "C:x" splits
  // after the drive colon into "C:" and "x".
  const size_t at = path.find_last_of("\\/:");
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace

std::string FolderPart(std::string_view path) {
  return std::string(path.substr(0, AfterLastSeparator(path)));
}

std::string FileNamePart(std::string_view path) {
  return std::string(path.substr(AfterLastSeparator(path)));
}

std::string WithTrailingSeparator(std::string_view folder) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return std::string(folder);
  return std::string(folder) + kPathDelim;
}

bool SameFileName(std::string_view a, std::string_view b) {
  return SameText(ToHostPath(a).lexically_normal().string(),
                  ToHostPath(b).lexically_normal().string());
}

}  // namespace vx
