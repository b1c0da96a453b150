/*
 * Carries out the shell's open and explore verbs on Linux. The file text is normalised through
 * QuoteShellFile and UnquoteShellFile, mapped to a host path and, unless it is a link, required to
 * exist. Executables are spawned directly; anything else goes to the opener kept in a
 * mutex-guarded global.
 */
#include "host/shell.h"

#include <unistd.h>

#include <mutex>
#include <vector>

#include <fmt/core.h>

#include "core/strings.h"
#include "host/host_log.h"
#include "host/paths.h"
#include "host/process.h"

namespace vx {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kVerbs[] = {"open", "print", "install", "explore"};

std::mutex gOpenerLock;
std::string gOpener = "xdg-open";

std::string Opener() {
  std::lock_guard lock(gOpenerLock);
  return gOpener;
}

// The quoted file as the shell reads it back: the text inside the leading
// quote up to its closing quote, doubled quotes made single.
std::string UnquoteShellFile(std::string_view quoted) {
  // Text not starting with a quote is returned unchanged, and so is a lone quote.
  if (quoted.size() < 2 || quoted.front() != '"') return std::string(quoted);
  std::string out;
  for (size_t i = 1; i < quoted.size(); ++i) {
    if (quoted[i] != '"') {
      out += quoted[i];
    } else if (i + 1 < quoted.size() && quoted[i + 1] == '"') {
      out += '"';
      ++i;
    } else {
      // The first unpaired quote ends the name and drops whatever follows, so "a b" -x gives a b
      // and "a""b" gives a"b.
      break;
    }
  }
  return out;
}

bool IsExecutableFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// True once the spawn succeeds; the child is handed to ReapInBackground, so its exit status never
// reaches the caller.
bool Start(std::vector<std::string> argv, const fs::path& directory, bool searchPath) {
  int error = 0;
  const pid_t pid = SpawnProcess(argv, directory, searchPath, error);
  if (pid < 0) return false;
  ReapInBackground(pid);
  return true;
}

}  // namespace

std::string_view ShellVerb(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kVerbs))) return {};
  return kVerbs[index];
}

std::string QuoteShellFile(std::string_view file) {
  if (file.empty() || file.front() == '"') return std::string(file);
  std::string out = "\"";
  for (char c : file) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

bool ShellExecuteByIndex(int verbIndex, std::string_view file, std::string_view directory,
                         std::string_view parameters) {
  const std::string_view verb = ShellVerb(verbIndex);
  return !verb.empty() && ShellExecuteVerb(verb, file, directory, parameters);
}

bool ShellExecuteVerb(std::string_view verb, std::string_view file, std::string_view directory,
                      std::string_view parameters) {
  const bool open = verb.empty() || SameText(verb, "open");
  if (!open && !SameText(verb, "explore")) return false;
  // Round trip: plain a"b is quoted to "a""b" and read back as a"b, while a text already starting
  // with a quote keeps only its first quoted part.
  const std::string target = UnquoteShellFile(QuoteShellFile(file));
  if (target.empty()) return false;
  // Links keep their text; anything else is a local path, which must exist.
  const bool link = target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
  fs::path path, folder;
  try {
    if (!link) path = HostPathFromScript(target);
    if (!directory.empty()) folder = HostPathFromScript(directory);
  } catch (const EScriptPathError& e) {
    HostLog(fmt::format("ShellExecute: {}", e.what()));
    return false;
  }
  std::error_code ec;
  if (!link && !fs::exists(path, ec)) return false;
  if (open && IsExecutableFile(path)) {
    // The placeholder x fills the program slot of the split so the parameters come out as
    // arguments; argv[0] is then replaced by the path.
    std::vector<std::string> argv = SplitCommandLine("x " + std::string(parameters));
    argv[0] = path.string();
    return Start(std::move(argv), folder, false);
  }
  // The opener is searched in PATH; a link goes as its own text, a local target as its host path.
  return Start({Opener(), link ? target : path.string()}, folder, true);
}

bool OpenDocument(std::string_view file) {
  return ShellExecuteByIndex(0, file, {}, {});
}

std::string SetDocumentOpener(std::string program) {
  std::lock_guard lock(gOpenerLock);
  std::swap(gOpener, program);
  return program;
}

}  // namespace vx
