#include "host/paths.h"

#include <algorithm>

namespace vx {

std::filesystem::path ToHostPath(std::string_view path) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '\\', kPathDelim);
  return std::filesystem::path(text);
}

std::string WithTrailingDelim(const std::filesystem::path& path) {
  std::string text = path.string();
  if (text.empty()) return text;
  while (text.size() > 1 && text.back() == kPathDelim) text.pop_back();
  if (text.back() != kPathDelim) text += kPathDelim;
  return text;
}

}  // namespace vx
