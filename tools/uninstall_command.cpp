/*
 * Implements two commands. "velmora uninstall" loads an undo log, asks before acting unless --yes
 * is given, runs the uninstaller with a progress line and reports what remains. "velmora
 * installed" lists the Uninstall entries of the registry store as a table or as JSON. The log path
 * comes either from the /file:"LOG" form that an Uninstall entry passes or from --file, and the
 * CLI lets only one of them be given. Uninstall returns 0 only when the report is complete; a
 * declined prompt, leftover items or an entry that stayed all return 1.
 */
#include "tools/uninstall_command.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "core/error.h"
#include "core/strings.h"
#include "host/paths.h"
#include "host/registry.h"
#include "install/script.h"
#include "install/uninstall_entry.h"
#include "install/uninstaller.h"
#include "persist/persist_classes.h"

namespace vx::tools {
namespace {

namespace fs = std::filesystem;

// The FILE validator requires this prefix, and LogPath cuts it off.
constexpr std::string_view kFilePrefix = "/file:";

struct UninstallArguments {
  std::string command;  // /file:"LOG", as the Uninstall entry passes it
  std::string file;     // --file LOG
  bool yes = false;
};

// The log's path from the arguments; the quotes of /file:"LOG" are gone when
// a shell split the command line, and are dropped when they are not.
fs::path LogPath(const UninstallArguments& a) {
  std::string text = a.file;
  if (!a.command.empty()) {
    // The validator has already required the prefix, so command is at least as long as it.
    text = a.command.substr(kFilePrefix.size());
    // Quotes are dropped only in a matching pair, so /file:"/opt/x.log" gives /opt/x.log and a
    // lone quote stays.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
      text = text.substr(1, text.size() - 2);
    }
  }
  if (text.empty())
    throw CLI::ValidationError("LOG", "name the undo log: /file:\"LOG\" or --file LOG");
  // The host-form path is made absolute and normalized, so a relative "a/../u.log" becomes u.log
  // in the working folder; messages show this form.
  return fs::absolute(ToHostPath(text)).lexically_normal();
}

bool Confirmed(const std::string& title) {
  fmt::print("Remove {} and everything its setup installed? [y/N] ", title);
  std::fflush(stdout);
  std::string answer;
  // End of input counts as an empty answer, which means no.
  if (!std::getline(std::cin, answer)) answer.clear();
  // Case and surrounding blanks are ignored, so " YES " is accepted; every other answer, including
  // an empty one, means no.
  answer = LowerCase(Trim(answer));
  return answer == "y" || answer == "yes";
}

// One line per item, rewritten in place on a terminal.
TXRunCallback ProgressLine(bool terminal) {
  // The section is ignored; only the percentage and the target are shown.
  return [terminal](TXUISection, int32_t percent, const std::string& target) {
    if (terminal) {
      // "\r" returns to the start of the line and ESC[K clears the rest of it, so each item
      // overwrites the one before.
      fmt::print("\r\033[K[{:3}%] {}", percent, target);
      std::fflush(stdout);
    } else {
      fmt::print("[{:3}%] {}\n", percent, target);
    }
  };
}

int Uninstall(const UninstallArguments& a) {
  RegisterPersistClasses();
  RegisterInstallClasses();
  const fs::path path = LogPath(a);
  auto log = New<TXUndo>();
  if (!LoadUndoLog(*log, path)) {
    // The last error code tells a missing file apart from a file that cannot be read as a log.
    const bool missing = LastErrorCode() == kErrFileMissing;
    throw std::runtime_error(
        fmt::format("{}: {}", path.string(), missing ? "no such file" : "not a readable undo log"));
  }
  // The title is that of the first application item, or the log's file name when it has none or it
  // is empty.
  std::string title = log->AppItems.Count() > 0 ? log->AppItems.Items(0).Title : std::string();
  if (title.empty()) title = path.filename().string();
  if (!a.yes && !Confirmed(title)) {
    fmt::print("Nothing was removed.\n");
    return 1;
  }

  const bool terminal = ::isatty(STDOUT_FILENO) != 0;
  const TXUninstallReport report = vx::Uninstall(*log, path, ProgressLine(terminal));
  // Ends the progress line that was rewritten in place.
  if (terminal) fmt::print("\n");
  for (const std::string& target : report.NotUndone) {
    fmt::print(stderr, "velmora uninstall: could not undo: {}\n", target);
  }
  if (report.Complete) {
    fmt::print("{} was removed.\n", title);
    return 0;
  }
  // Three outcomes are possible: leftover items kept in a rewritten log (so running again can
  // retry them), leftover items the log could not record, or no leftovers but an Uninstall entry
  // that stayed.
  if (!report.NotUndone.empty() && report.LogRewritten) {
    fmt::print(stderr, "velmora uninstall: {} item(s) left in {}; run the uninstaller again\n",
               report.NotUndone.size(), path.string());
  } else if (!report.NotUndone.empty()) {
    fmt::print(stderr, "velmora uninstall: {}: the items left could not be written: {}\n",
               path.string(), LastErrorText());
  } else {
    fmt::print(stderr, "velmora uninstall: the Uninstall entry of {} could not be removed: {}\n",
               path.string(), LastErrorText());
  }
  return 1;
}

struct Entry {
  std::string root, key, name, version, publisher, uninstall;
};

std::vector<Entry> InstalledEntries() {
  std::vector<Entry> entries;
  // Without a store file the list is empty and the registry is never opened.
  if (!fs::exists(DefaultRegistryPath())) return entries;
  auto registry = OpenRegistry({}, TXRegistryAccess::ReadOnly);
  for (TXRegRoot root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (const std::string& name : ExistingUninstallEntries(root)) {
      const std::string key = UninstallEntryKey(name);
      auto text = [&](std::string_view value) {
        auto read = registry->ReadValue(root, key, value);
        // A missing value, or one that is not a string, reads as empty text.
        return read ? read->AsString().value_or("") : std::string();
      };
      entries.push_back({std::string(RegRootName(root)), name, text("DisplayName"),
                         text("DisplayVersion"), text("Publisher"), text("UninstallString")});
    }
  }
  return entries;
}

int Installed(bool json) {
  const std::vector<Entry> entries = InstalledEntries();
  if (json) {
    Json list = Json::array();
    for (const Entry& e : entries) {
      list.push_back({{"root", e.root},
                      {"entry", e.key},
                      {"name", e.name},
                      {"version", e.version},
                      {"publisher", e.publisher},
                      {"uninstall", e.uninstall}});
    }
    PrintJson(list);
    return 0;
  }
  // The header is the first row, so the column widths also cover the header names.
  std::vector<std::vector<std::string>> rows{{"NAME", "VERSION", "PUBLISHER", "UNINSTALL"}};
  for (const Entry& e : entries) {
    // An entry without a DisplayName is listed under its key name.
    rows.push_back({e.name.empty() ? e.key : e.name, e.version, e.publisher, e.uninstall});
  }
  // Only the first three columns are padded; the last one is printed as it is.
  std::vector<size_t> widths(3, 0);
  for (const auto& row : rows) {
    for (size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (const auto& row : rows) {
    fmt::print("{:<{}}  {:<{}}  {:<{}}  {}\n", row[0], widths[0], row[1], widths[1], row[2],
               widths[2], row[3]);
  }
  return 0;
}

}  // namespace

void AddUninstallCommands(CLI::App& tool) {
  auto a = std::make_shared<UninstallArguments>();
  CLI::App* uninstall = AddCommand(tool, "uninstall",
                                   "undo what a setup recorded in its undo log and remove its "
                                   "Uninstall entry",
                                   [a] { return Uninstall(*a); });
  CLI::Option* command =
      uninstall->add_option("FILE", a->command, "/file:\"LOG\", as the Uninstall entry names it")
          ->check(CLI::Validator(
              [](const std::string& text) {
                // The validator returns an empty string to accept the argument and a message to
                // reject it.
                return text.starts_with(kFilePrefix) ? std::string()
                                                     : "expected /file:\"LOG\", not '" + text + "'";
              },
              "/file:\"LOG\""));
  uninstall->add_option("--file", a->file, "the undo log")->excludes(command);
  uninstall->add_flag("-y,--yes", a->yes, "do not ask for confirmation");

  // The flag lives in a shared bool so that it outlives this function for the action that reads
  // it.
  auto json = std::make_shared<bool>(false);
  AddCommand(tool, "installed", "list the applications registered for uninstalling", [json] {
    return Installed(*json);
  })->add_flag("--json", *json, "print JSON");
}

}  // namespace vx::tools
