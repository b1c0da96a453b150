#include "host/profile.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <fmt/core.h>

#include "core/strings.h"
#include "host/atomic_file.h"
#include "host/host_log.h"
#include "host/host_system.h"
#include "host/paths.h"

namespace vx {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// An INI file as its lines, with the line break it uses and its UTF-8
// byte-order mark, which the lines do not hold.
struct IniFile {
  std::vector<std::string> Lines;
  std::string LineBreak = "\n";
  bool Bom = false;
};

IniFile ReadIni(const fs::path& path) {
  IniFile ini;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ini;
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return ini;  // a folder or an unreadable file: the write reports it
  }
  if (text.starts_with(kUtf8Bom)) {
    ini.Bom = true;
    text.erase(0, kUtf8Bom.size());
  }
  if (text.find("\r\n") != std::string::npos) ini.LineBreak = "\r\n";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ini.Lines.push_back(std::move(line));
    start = end + 1;
  }
  return ini;
}

bool WriteIni(const fs::path& path, const IniFile& ini) {
  std::string text(ini.Bom ? kUtf8Bom : "");
  for (const std::string& line : ini.Lines) text += line + ini.LineBreak;
  return WriteFileAtomically(path, text);
}

// The section named by a header line ("[Name]"); nullopt for other lines.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// The key of a "key=value" line; nullopt for other lines.
std::optional<std::string_view> KeyOf(std::string_view line) {
  const std::string_view text = Trim(line);
  if (text.empty() || text.front() == ';') return std::nullopt;
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(0, eq));
}

struct SectionRange {
  size_t Header = 0;  // index of the header line
  size_t End = 0;     // index of the next header, or the line count
};

// Names are looked up as they are read and written: without surrounding
// blanks and control characters.
std::optional<SectionRange> FindSection(const IniFile& ini, std::string_view section) {
  section = Trim(section);
  for (size_t i = 0; i < ini.Lines.size(); ++i) {
    auto name = SectionOf(ini.Lines[i]);
    if (!name || !SameText(*name, section)) continue;
    size_t end = i + 1;
    while (end < ini.Lines.size() && !SectionOf(ini.Lines[end])) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const IniFile& ini, const SectionRange& range, std::string_view key) {
  key = Trim(key);
  for (size_t i = range.Header + 1; i < range.End; ++i) {
    auto name = KeyOf(ini.Lines[i]);
    if (name && SameText(*name, key)) return i;
  }
  return std::nullopt;
}

// Where a new line of the section goes: after its last non-blank line.
size_t InsertPoint(const IniFile& ini, const SectionRange& range) {
  size_t at = range.End;
  while (at > range.Header + 1 && Trim(ini.Lines[at - 1]).empty()) --at;
  return at;
}

// The section's range, appending its header when it is missing.
SectionRange EnsureSection(IniFile& ini, std::string_view section) {
  if (auto range = FindSection(ini, section)) return *range;
  ini.Lines.push_back("[" + std::string(Trim(section)) + "]");
  return SectionRange{ini.Lines.size() - 1, ini.Lines.size()};
}

bool ValidSection(std::string_view section) {
  return !Trim(section).empty() && section.find_first_of("\r\n]") == std::string_view::npos;
}

// A key that reads back as itself: not blank, no "=" or line break, and not
// starting like a section header or a comment.
bool ValidKey(std::string_view key) {
  const std::string_view name = Trim(key);
  return !name.empty() && name.front() != '[' && name.front() != ';' &&
         key.find_first_of("=\r\n") == std::string_view::npos;
}

}  // namespace

fs::path ProfileFilePath() {
  return CurrentHostLocations().Windows / "win.ini";
}

fs::path PrivateProfilePath(std::string_view file) {
  if (!file.empty() && file.find_first_of("/\\") == std::string_view::npos)
    return CurrentHostLocations().Windows / file;
  return HostPathFromScript(file);
}

namespace {

// What a change did to the lines read: nothing (a deletion of what is not
// there, which succeeds without writing), or something to write.
enum class IniChange { None, Write };

// Runs one read-modify-write `change` of the INI file named `file` under the
// file's update lock, so that writers in other processes neither lose this
// change nor have theirs lost; false when the path is refused or the file
// cannot be written.
template <class Change>
bool UpdateIni(std::string_view file, Change change) {
  fs::path path;
  try {
    path = PrivateProfilePath(file);
  } catch (const EScriptPathError& e) {
    HostLog(fmt::format("INI file: {}", e.what()));
    return false;
  }
  const TXFileUpdateLock lock(path);
  IniFile ini = ReadIni(path);
  return change(ini) == IniChange::None || WriteIni(path, ini);
}

}  // namespace

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view file) {
  if (!ValidSection(section) || file.empty()) return false;
  if (key && !ValidKey(*key)) return false;
  // A line break in the value would start lines of its own.
  if (value && value->find_first_of("\r\n") != std::string_view::npos) return false;
  return UpdateIni(file, [&](IniFile& ini) {
    auto range = FindSection(ini, section);
    if (!key) {
      // A null key deletes the section with its header, every one of that
      // name, in a file that repeats it.
      IniChange change = IniChange::None;
      for (; range; range = FindSection(ini, section)) {
        ini.Lines.erase(ini.Lines.begin() + static_cast<ptrdiff_t>(range->Header),
                        ini.Lines.begin() + static_cast<ptrdiff_t>(range->End));
        change = IniChange::Write;
      }
      return change;
    }
    if (!value) {
      // A null value deletes the key: every line of it, in a file that
      // repeats it, or the next lookup would find it again.
      IniChange change = IniChange::None;
      while (auto at = range ? FindKey(ini, *range, *key) : std::nullopt) {
        ini.Lines.erase(ini.Lines.begin() + static_cast<ptrdiff_t>(*at));
        --range->End;
        change = IniChange::Write;
      }
      return change;
    }
    const SectionRange sectionRange = EnsureSection(ini, section);
    if (auto at = FindKey(ini, sectionRange, *key)) {
      ini.Lines[*at] = std::string(*KeyOf(ini.Lines[*at])) + "=" + std::string(*value);
    } else {
      ini.Lines.insert(ini.Lines.begin() + static_cast<ptrdiff_t>(InsertPoint(ini, sectionRange)),
                       std::string(Trim(*key)) + "=" + std::string(*value));
    }
    return IniChange::Write;
  });
}

bool WritePrivateProfileSection(std::string_view section, std::string_view entries,
                                std::string_view file) {
  if (!ValidSection(section) || file.empty()) return false;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < entries.size()) {
    size_t end = entries.find_first_of(std::string_view("\0\r\n", 3), start);
    if (end == std::string_view::npos) end = entries.size();
    if (end > start) lines.emplace_back(entries.substr(start, end - start));
    start = end + 1;
  }
  return UpdateIni(file, [&](IniFile& ini) {
    const SectionRange range = EnsureSection(ini, section);
    // The old content goes, blank lines before the next section stay.
    const size_t keep = InsertPoint(ini, range);
    ini.Lines.erase(ini.Lines.begin() + static_cast<ptrdiff_t>(range.Header + 1),
                    ini.Lines.begin() + static_cast<ptrdiff_t>(keep));
    ini.Lines.insert(ini.Lines.begin() + static_cast<ptrdiff_t>(range.Header + 1), lines.begin(),
                     lines.end());
    return IniChange::Write;
  });
}

bool WriteProfileString(std::string_view section, std::optional<std::string_view> key,
                        std::optional<std::string_view> value) {
  std::error_code ec;
  fs::create_directories(ProfileFilePath().parent_path(), ec);
  return WritePrivateProfileString(section, key, value, ProfileFilePath().string());
}

bool WriteProfileSection(std::string_view section, std::string_view entries) {
  std::error_code ec;
  fs::create_directories(ProfileFilePath().parent_path(), ec);
  return WritePrivateProfileSection(section, entries, ProfileFilePath().string());
}

std::optional<std::string> GetPrivateProfileString(std::string_view section, std::string_view key,
                                                   std::string_view file) {
  IniFile ini;
  try {
    ini = ReadIni(PrivateProfilePath(file));
  } catch (const EScriptPathError&) {
    return std::nullopt;
  }
  auto range = FindSection(ini, section);
  auto at = range ? FindKey(ini, *range, key) : std::nullopt;
  if (!at) return std::nullopt;
  const std::string& line = ini.Lines[*at];
  return std::string(Trim(std::string_view(line).substr(line.find('=') + 1)));
}

}  // namespace vx
