/*
 * Works out where the host keeps its folders, from the environment, the password database and the
 * XDG user-dirs file, and builds the environment handed to started programs. ComputeHostLocations
 * first asks SandboxRoot whether a sandbox root is set, and every later choice branches on that:
 * in a sandbox, home, temporary and run-time folders lie under the root, XDG variables are
 * ignored, and user-dirs entries count only when they stay inside home. ChildEnvironment takes the
 * computed locations back and, in a sandbox, swaps the inherited variables that name those folders
 * for ones pointing into the root.
 */
#include "host/locations.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "core/strings.h"
#include "host/environment.h"

// The process environment, walked entry by entry by ChildEnvironment.
extern char** environ;

namespace vx {
namespace fs = std::filesystem;

namespace {

// An environment variable holding an absolute path; relative or empty values
// are ignored, as the XDG rules ask.
std::optional<fs::path> AbsoluteEnv(std::string_view name) {
  auto value = GetEnv(name);
  // Unset, empty and relative values all count as absent: TMPDIR=tmp is skipped like an unset
  // TMPDIR.
  if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
  // Normalised so that "/home//u/./x" becomes "/home/u/x"; IsWithin relies on this form.
  return fs::path(*value).lexically_normal();
}

// HOME when absolute, then the password entry of the real user, then "/", so the answer is never
// empty.
fs::path RealHome() {
  if (auto home = AbsoluteEnv("HOME")) return *home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
    return fs::path(pw->pw_dir);
  return fs::path("/");
}

// The XDG variable when not sandboxed and set, else the default under home.
fs::path XdgHome(bool sandboxed, std::string_view variable, const fs::path& fallback) {
  if (!sandboxed) {
    if (auto value = AbsoluteEnv(variable)) return *value;
  }
  return fallback;
}

// Whether `path` (lexically normal) lies inside `folder`.
bool IsWithin(const fs::path& path, const fs::path& folder) {
  // Example: /r/home/x against /r/home gives "x" (inside); /r/etc gives "../etc" (outside). The
  // folder itself gives ".", which counts as inside.
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// One entry of user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop"). Only values
// relative to $HOME that stay inside the home folder are taken in a sandbox
// ("$HOME/../../x" is not), so it cannot point outside.
std::optional<fs::path> UserDirEntry(const fs::path& file, std::string_view key,
                                     const fs::path& home, bool sandboxed) {
  std::ifstream in(file);
  std::string line;
  std::optional<fs::path> found;
  // Every line is read, and a later valid entry for the key replaces an earlier one, so the last
  // one wins; a missing or unreadable file yields no lines and nullopt.
  while (std::getline(in, line)) {
    std::string_view text = Trim(line);
    if (text.empty() || text[0] == '#') continue;
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos || Trim(text.substr(0, eq)) != key) continue;
    std::string_view value = Trim(text.substr(eq + 1));
    // Quotes are removed only when they enclose the whole value; a lone quote stays part of it.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    constexpr std::string_view kHome = "$HOME";
    if (value.substr(0, kHome.size()) == kHome) {
      std::string_view rest = value.substr(kHome.size());
      while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
      const fs::path path = (home / fs::path(rest)).lexically_normal();
      // In a sandbox, "$HOME/../../x" normalises outside home and is skipped, leaving any earlier
      // entry in place.
      if (!sandboxed || IsWithin(path, home)) found = path;
    } else if (!sandboxed && !value.empty() && value[0] == '/') {
      found = fs::path(value).lexically_normal();
    }
  }
  return found;
}

fs::path UserDir(const fs::path& configHome, std::string_view key, std::string_view fallback,
                 const fs::path& home, bool sandboxed) {
  // In a sandbox ConfigHome is <root>/home/.config, so the user's own user-dirs file is not read.
  auto entry = UserDirEntry(configHome / "user-dirs.dirs", key, home, sandboxed);
  return entry ? *entry : home / fallback;
}

fs::path TempFolder() {
  // The first absolute value among the three wins.
  for (std::string_view name : {"TMPDIR", "TMP", "TEMP"}) {
    if (auto value = AbsoluteEnv(name)) return *value;
  }
  return fs::path("/tmp");
}

}  // namespace

TXHostLocations ComputeHostLocations() {
  TXHostLocations l;
  l.Root = SandboxRoot();
  // A non-empty root is the only sign of a sandbox here and in ChildEnvironment.
  const bool sandboxed = !l.Root.empty();
  // Paths below the root keep their system layout: <root>/opt, <root>/tmp, ...
  const fs::path top = sandboxed ? l.Root : fs::path("/");

  l.Home = sandboxed ? l.Root / "home" : RealHome();
  l.DataHome = XdgHome(sandboxed, "XDG_DATA_HOME", l.Home / ".local/share");
  l.ConfigHome = XdgHome(sandboxed, "XDG_CONFIG_HOME", l.Home / ".config");
  l.StateHome = XdgHome(sandboxed, "XDG_STATE_HOME", l.Home / ".local/state");
  l.Desktop = UserDir(l.ConfigHome, "XDG_DESKTOP_DIR", "Desktop", l.Home, sandboxed);
  l.Documents = UserDir(l.ConfigHome, "XDG_DOCUMENTS_DIR", "Documents", l.Home, sandboxed);
  l.Music = UserDir(l.ConfigHome, "XDG_MUSIC_DIR", "Music", l.Home, sandboxed);
  l.Pictures = UserDir(l.ConfigHome, "XDG_PICTURES_DIR", "Pictures", l.Home, sandboxed);
  // An effective uid of 0 gets the shared folder, e.g. <root>/opt in a sandbox; everyone else a
  // folder under home.
  l.ProgramFiles = ::geteuid() == 0 ? top / "opt" : l.Home / ".local/opt";
  l.CommonApplications = top / "usr/local/share/applications";
  l.CommonAutostart = top / "etc/xdg/autostart";
  l.CommonData = top / "var/lib";
  l.Windows = l.DataHome / "velmora/compat/windows";
  l.System = l.Windows / "system32";
  l.Temp = sandboxed ? l.Root / "tmp" : TempFolder();
  if (sandboxed) {
    l.RunTime = l.Root / "run";
  } else if (auto runtime = AbsoluteEnv("XDG_RUNTIME_DIR")) {
    l.RunTime = *runtime;
  } else {
    // Example: with uid 1000 and Temp /tmp this is /tmp/velmora-1000.
    l.RunTime = l.Temp / ("velmora-" + std::to_string(::getuid()));
  }
  return l;
}

std::vector<std::string> ChildEnvironment(const TXHostLocations& l) {
  std::vector<std::string> env;
  const bool sandboxed = !l.Root.empty();
  constexpr std::string_view kReplaced[] = {
      "HOME",           "XDG_DATA_HOME",   "XDG_CONFIG_HOME", "XDG_STATE_HOME",
      "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR",          "TMP",
      "TEMP",           "DISPLAY",         "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // The name is the text before the first '='; an entry without '=' is taken whole as its name.
    const std::string_view name = entry.substr(0, entry.find('='));
    if (sandboxed &&
        std::find(std::begin(kReplaced), std::end(kReplaced), name) != std::end(kReplaced))
      continue;
    env.emplace_back(entry);
  }
  // Outside a sandbox the inherited environment passes unchanged.
  if (!sandboxed) return env;
  const std::pair<std::string_view, fs::path> sandbox[] = {
      {"HOME", l.Home},
      {"XDG_DATA_HOME", l.DataHome},
      {"XDG_CONFIG_HOME", l.ConfigHome},
      {"XDG_STATE_HOME", l.StateHome},
      {"XDG_CACHE_HOME", l.Home / ".cache"},
      {"XDG_RUNTIME_DIR", l.RunTime},
      {"TMPDIR", l.Temp},
      {"TMP", l.Temp},
      {"TEMP", l.Temp},
  };
  // Appended after the inherited entries, replacing those dropped above.
  for (const auto& [name, path] : sandbox) env.push_back(std::string(name) + "=" + path.string());
  // DISPLAY comes back only when WindowDisplay answers one; WAYLAND_DISPLAY and
  // DBUS_SESSION_BUS_ADDRESS never do.
  if (auto display = WindowDisplay()) env.push_back("DISPLAY=" + *display);
  return env;
}

}  // namespace vx
