#include "host/shell_link.h"

#include <unistd.h>

#include <stdexcept>

#include <fmt/core.h>

#include "core/strings.h"
#include "host/atomic_file.h"
#include "host/paths.h"
#include "host/process.h"
#include "host/shell_notify.h"

namespace vx {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// A value of type string: "\" and control characters escaped.
std::string EscapeValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The Icon key of a program without an icon file: an icon of the target
// (index 0 or more) is the target's icon-theme name, its file name without
// extension; the icon of the target's file type (-1) is what the desktop
// shows without an Icon key.
std::string IconFor(const fs::path& target, int iconIndex) {
  if (iconIndex >= 0) return target.stem().string();
  return {};
}

}  // namespace

fs::path DesktopEntryPath(std::string_view linkPath) {
  fs::path path = HostPathFromScript(linkPath);
  if (SameText(path.extension().string(), ".lnk")) path.replace_extension();
  path += ".desktop";
  return path;
}

std::string QuoteExecArgument(std::string_view argument) {
  std::string plain;
  for (char c : argument) {
    plain += c;
    if (c == '%') plain += '%';
  }
  if (!argument.empty() && argument.find_first_of(kReserved) == std::string_view::npos)
    return plain;
  std::string quoted = "\"";
  for (char c : plain) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string CreateShellLink(std::string_view linkPath, std::string_view description,
                            std::string_view target, int iconIndex, std::string_view iconFile,
                            std::string_view workingFolder, std::string_view parameters) {
  const fs::path path = DesktopEntryPath(linkPath);
  const TXShortcutKind kind = ShortcutKind(target);
  std::string entry = "[Desktop Entry]\n";
  entry += kind == TXShortcutKind::Link ? "Type=Link\n" : "Type=Application\n";
  entry += "Name=" + EscapeValue(fs::path(path).replace_extension().filename().string()) + "\n";
  std::string icon = iconFile.empty() ? std::string() : ToHostPath(iconFile).string();
  if (kind == TXShortcutKind::Link) {
    entry += "URL=" + EscapeValue(target) + "\n";
  } else {
    const fs::path file = ToHostPath(target);
    std::string exec;
    if (kind == TXShortcutKind::Program) {
      exec = QuoteExecArgument(file.string());
      if (!Trim(parameters).empty()) {
        // The first piece stands for the program; the rest are its arguments.
        std::vector<std::string> args = SplitCommandLine("x " + std::string(parameters));
        for (size_t i = 1; i < args.size(); ++i) exec += " " + QuoteExecArgument(args[i]);
      }
      if (icon.empty()) icon = IconFor(file, iconIndex);
    } else {
      // A document or folder opens in the program the desktop chooses for it.
      exec = "xdg-open " + QuoteExecArgument(file.string());
    }
    entry += "Exec=" + EscapeValue(exec) + "\n";
    if (!workingFolder.empty())
      entry += "Path=" + EscapeValue(ToHostPath(workingFolder).string()) + "\n";
  }
  if (!icon.empty()) entry += "Icon=" + EscapeValue(icon) + "\n";
  if (!description.empty()) entry += "Comment=" + EscapeValue(description) + "\n";
  // Desktops start only entries that are executable by their owner.
  if (!WriteFileAtomically(path, entry, 0755))
    throw std::runtime_error(fmt::format("{}: cannot write the shortcut", path.string()));
  SHChangeNotify(SHCNE_CREATE, SHCNF_PATHW, path.string());
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW | SHCNF_FLUSH, path.parent_path().string());
  return path.string();
}

TXShortcutKind ShortcutKind(std::string_view target) {
  if (target.find("://") != std::string_view::npos || target.starts_with("mailto:"))
    return TXShortcutKind::Link;
  const fs::path file = ToHostPath(target);
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (fs::is_directory(status)) return TXShortcutKind::Document;
  if (fs::exists(status))
    return fs::is_regular_file(status) && ::access(file.c_str(), X_OK) == 0
               ? TXShortcutKind::Program
               : TXShortcutKind::Document;
  // Not there (yet): taken as a program, as shortcuts mostly start one.
  return TXShortcutKind::Program;
}

}  // namespace vx
