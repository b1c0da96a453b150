/*
 * Turns script paths, which may use "\", into host paths. ToHostPath only swaps separators.
 * HostPathFromScript checks the path, throws EScriptPathError through Refuse for each case it
 * refuses, and otherwise rebuilds the path one component at a time. The remaining functions work
 * on text alone and split at the last "\" or "/" without touching the file system.
 */
#include "host/paths.h"

#include <algorithm>

#include <fmt/core.h>

namespace vx {

namespace {

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

[[noreturn]] void Refuse(std::string_view path, std::string_view reason) {
  throw EScriptPathError(fmt::format("\"{}\": {}", path, reason));
}

}  // namespace

std::filesystem::path ToHostPath(std::string_view path) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '\\', kPathDelim);
  return std::filesystem::path(text);
}

std::filesystem::path HostPathFromScript(std::string_view path) {
  if (path.empty()) Refuse(path, "a script path may not be empty");
  // Only the first two characters are checked, on the raw text, so "C:x" is refused as well as
  // "C:\x".
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':')
    Refuse(path, "a script path may not name a drive");
  // Checked before conversion, since \\server\share would otherwise become //server/share and pass
  // as absolute.
  if (path.starts_with("\\\\")) Refuse(path, "a script path may not name a network share");
  const std::filesystem::path host = ToHostPath(path);
  if (!host.is_absolute())
    Refuse(path, "a script path must be absolute (it starts with a folder macro)");
  std::filesystem::path out;
  // Iteration gives the root and then each name. Repeated separators add nothing, and a trailing
  // one gives an empty element, which is skipped.
  for (const std::filesystem::path& part : host) {
    if (part == "..") Refuse(path, "a script path may not climb with \"..\"");
    if (part != "." && !part.empty()) out /= part;
  }
  // A trailing separator names a folder; keep it.
  if (path.back() == '\\' || path.back() == '/') out /= "";
  return out;
}

std::string WithTrailingDelim(const std::filesystem::path& path) {
  std::string text = path.string();
  if (text.empty()) return text;
  while (text.size() > 1 && text.back() == kPathDelim) text.pop_back();
  if (text.back() != kPathDelim) text += kPathDelim;
  return text;
}

namespace {

size_t NameStart(std::string_view path) {
  const size_t delim = path.find_last_of("\\/");
  return delim == std::string_view::npos ? 0 : delim + 1;
}

}  // namespace

std::string_view ScriptFolder(std::string_view path) {
  return path.substr(0, NameStart(path));
}

std::string_view ScriptFileName(std::string_view path) {
  return path.substr(NameStart(path));
}

std::string_view ScriptExtension(std::string_view path) {
  const std::string_view name = ScriptFileName(path);
  const size_t dot = name.rfind('.');
  // A leading dot counts: ".profile" gives ".profile" as its extension, and the dot is part of the
  // result.
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string ChangeScriptExtension(std::string_view path, std::string_view extension) {
  const std::string_view old = ScriptExtension(path);
  // "x\a.txt" with ".log" gives "x\a.log"; a name without a dot simply gets the extension
  // appended.
  std::string out(path.substr(0, path.size() - old.size()));
  out += extension;
  return out;
}

std::string WithScriptDelim(std::string_view folder) {
  std::string out(folder);
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
  return out;
}

}  // namespace vx
