/*
 * Turns the setup program's arguments into TXSetupOptions and back into a command line for a
 * restarted program. Each long option is a row of kOptions holding its name, value label, help
 * text and a setter. ParseSetupOptions finds the row, takes the value from after '=' or from the
 * next argument, and calls the setter, which checks the value and raises ESetupUsage on a mistake.
 * Single-dash restart pieces are kept aside for the engine. SetupRestartArguments writes most
 * options back for the successor, and SetupHelp prints the same table.
 */
#include "app/setup_options.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string_view>

#include <fmt/core.h>

#include "app/setup_languages.h"
#include "core/strings.h"
#include "host/params.h"

namespace vx {

namespace {

namespace fs = std::filesystem;

using Apply = void (*)(TXSetupOptions& options, const std::string& value);

struct Option {
  std::string_view Name;
  // An empty Value marks a flag: the parser then refuses "=value" and does not consume the next
  // argument.
  std::string_view Value;  // what the value is; empty for a flag
  std::string_view Help;
  Apply Set;
};

[[noreturn]] void Usage(std::string_view option, const std::string& problem) {
  throw ESetupUsage(fmt::format("{}: {}", option, problem));
}

std::string AbsolutePath(const std::string& path) {
  // lexically_normal drops "." and ".." pieces without touching the file system; for example,
  // "a/../b" in /home/u becomes "/home/u/b".
  return fs::absolute(fs::path(path)).lexically_normal().string();
}

// A file the program reads: it must be there.
std::string ExistingFile(std::string_view option, const std::string& path) {
  // With an error_code, a path that cannot be examined counts as not a regular file instead of
  // throwing. A directory is reported as "not a file", and a missing path as "no such file".
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    Usage(option,
          fmt::format("{}: {}", path, fs::exists(path, ec) ? "not a file" : "no such file"));
  }
  return AbsolutePath(path);
}

std::string NotEmpty(std::string_view option, const std::string& value) {
  // Only a blank value fails; the value is returned untrimmed.
  if (Trim(value).empty()) Usage(option, "needs a value");
  return value;
}

std::vector<std::string> ComponentList(const std::string& value) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    // On the last item comma is npos, so comma - start wraps to a huge count, which substr clamps
    // to the rest of the string. For example, "a, b" gives "a" and then "b", while "a," ends with
    // an empty item and a usage error.
    const std::string item(Trim(std::string_view(value).substr(start, comma - start)));
    if (item.empty()) Usage("--components", fmt::format("an empty item in \"{}\"", value));
    items.push_back(item);
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

// The table's order is the order of the help text, and FindOption searches it by exact name, so a
// prefix such as "--hel" is unknown.
constexpr Option kOptions[] = {
    {"--headless",
     {},
     "run without a window, printing what the wizard shows (the answering options below imply it)",
     [](TXSetupOptions& o, const std::string&) { o.Headless = true; }},
    {"--yes",
     {},
     "answer every question with its default",
     [](TXSetupOptions& o, const std::string&) { o.Yes = true; }},
    {"--answers", "FILE", "answer questions from FILE (WORD=ANSWER lines)",
     [](TXSetupOptions& o, const std::string& v) { o.Answers = ExistingFile("--answers", v); }},
    {"--mode", "MODE", "typical (download and install) or advanced (choose what and where)",
     [](TXSetupOptions& o, const std::string& v) {
       if (v != "typical" && v != "advanced") {
         Usage("--mode", fmt::format("expected typical or advanced, not \"{}\"", v));
       }
       // Typical stays unset unless --mode is given, which lets ParseSetupOptions tell "not given"
       // from "typical".
       o.Choices.Typical = v == "typical";
     }},
    {"--lang", "N", "the language: 9 English (the default), 26 Croatian",
     [](TXSetupOptions& o, const std::string& v) {
       const std::optional<int64_t> id = ParseInt64(v);
       // The range is checked before the cast, so 4294967305 is refused instead of wrapping to 9.
       if (!id || *id < 0 || *id > UINT32_MAX ||
           !TXSetupModule::HasLanguage(static_cast<uint32_t>(*id))) {
         Usage("--lang", fmt::format("no language \"{}\" (9 English, 26 Croatian)", v));
       }
       o.Choices.LgID = static_cast<uint32_t>(*id);
     }},
    {"--folder", "DIR", "install into DIR (advanced mode)",
     [](TXSetupOptions& o, const std::string& v) {
       o.Choices.Folder = AbsolutePath(NotEmpty("--folder", v));
     }},
    {"--group", "NAME", "the program group (advanced mode)",
     [](TXSetupOptions& o, const std::string& v) { o.Choices.Group = NotEmpty("--group", v); }},
    {"--components", "LIST", "what to install: titles or indexes, comma-separated (advanced mode)",
     [](TXSetupOptions& o, const std::string& v) { o.Choices.Components = ComponentList(v); }},
    {"--desktop-shortcut",
     {},
     "create the desktop shortcut (advanced mode)",
     [](TXSetupOptions& o, const std::string&) { o.Choices.DesktopShortcut = true; }},
    {"--server", "URL", "ask the setup script at URL instead of the product's server",
     [](TXSetupOptions& o, const std::string& v) {
       // The scheme is checked case-insensitively, but the address is stored as given.
       if (!LowerCase(v).starts_with("https://") && !LowerCase(v).starts_with("http://")) {
         Usage("--server", fmt::format("expected an http or https address, not \"{}\"", v));
       }
       o.Server = v;
     }},
    {"--ca", "FILE", "trust the certificate authorities in FILE (PEM) besides the system's",
     [](TXSetupOptions& o, const std::string& v) { o.Ca = ExistingFile("--ca", v); }},
    {"--launch",
     {},
     "start the installed program at the end",
     [](TXSetupOptions& o, const std::string&) { o.Choices.Launch = true; }},
    {"--log", "FILE", "write the run's log to FILE",
     [](TXSetupOptions& o, const std::string& v) { o.Log = AbsolutePath(NotEmpty("--log", v)); }},
    {"--help", {}, "show this help", [](TXSetupOptions& o, const std::string&) { o.Help = true; }},
    {"--version",
     {},
     "show the version",
     [](TXSetupOptions& o, const std::string&) { o.Version = true; }},
};

const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.Name == name) return &option;
  }
  return nullptr;
}

// The pieces a restart writes: -mode:t, -lg:9, -d:"path".
bool IsRestartPiece(std::string_view piece) {
  // Only the name before the first ':' or '=' is compared, so "-mode:t" and "-d:\"path\"" are both
  // kept whatever their values.
  const std::string_view name = piece.substr(0, piece.find_first_of(":="));
  const std::string normalized = NormalizeParamName(name);
  return normalized == "mode" || normalized == "lg" || normalized == "d";
}

// One argument as the shell's open operation splits command lines: as it
// is when it has no blank and no quote, else in double quotes with quotes
// and the backslashes before them escaped.
std::string Quoted(std::string_view argument) {
  // An empty argument falls through and becomes "" so that it still counts as one argument.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string quoted = "\"";
  size_t slashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes are doubled only before a quote (plus one more to escape the quote) and are kept
    // as they are elsewhere; for example, a\"b becomes "a\\\"b".
    quoted.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
    quoted += c;
    slashes = 0;
  }
  quoted.append(2 * slashes, '\\');
  return quoted + '"';
}

}  // namespace

TXSetupOptions ParseSetupOptions(std::span<const std::string> arguments) {
  TXSetupOptions options;
  // The set holds names from the table rather than from the argument, so "--log=x" and "--log y"
  // count as the same option given twice.
  std::set<std::string_view> given;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!argument.starts_with("--")) {
      // Only restart pieces may start with a single dash; any other single-dash argument is an
      // unknown option, and one with no dash is an unknown argument.
      if (argument.starts_with("-") && IsRestartPiece(argument)) {
        options.RestartPieces.push_back(argument);
        continue;
      }
      throw ESetupUsage(fmt::format("{}: unknown {}", argument,
                                    argument.starts_with("-") ? "option" : "argument"));
    }
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const Option* option = FindOption(name);
    if (option == nullptr) throw ESetupUsage(fmt::format("{}: unknown option", name));
    if (!given.insert(option->Name).second) Usage(option->Name, "given more than once");
    std::string value;
    if (option->Value.empty()) {
      if (equals != std::string::npos) Usage(option->Name, "takes no value");
    } else if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken even when it starts with "--", so "--log --yes" logs to a file
      // named --yes.
      value = arguments[++i];
    } else {
      Usage(option->Name, fmt::format("needs a value ({})", option->Value));
    }
    // Setters run in argument order; flags get an empty value.
    option->Set(options, value);
  }
  // The option pages' answers are for advanced mode, which they imply.
  const TXConsoleChoices& c = options.Choices;
  const bool pageAnswers = c.Folder || c.Group || c.Components || c.DesktopShortcut;
  // Only an explicit typical mode conflicts with the page answers; an unset or advanced mode is
  // accepted, and the next step makes it advanced.
  if (pageAnswers && c.Typical.value_or(false)) {
    throw ESetupUsage(
        "--mode typical: --folder, --group, --components and --desktop-shortcut need advanced "
        "mode");
  }
  if (pageAnswers) options.Choices.Typical = false;
  return options;
}

std::string SetupRestartArguments(const TXSetupOptions& options) {
  std::vector<std::string> pieces;
  // The successor is made headless whenever this run is, including when answering options alone
  // made it headless.
  if (options.Headless || options.Answering()) pieces.push_back("--headless");
  const auto add = [&pieces](std::string_view option, const std::string& value) {
    // Empty values are skipped, so unset files, server and log add nothing.
    if (value.empty()) return;
    pieces.push_back(std::string(option));
    pieces.push_back(Quoted(value));
  };
  if (options.Yes) pieces.push_back("--yes");
  add("--answers", options.Answers);
  add("--server", options.Server);
  add("--ca", options.Ca);
  add("--log", options.Log);
  const TXConsoleChoices& c = options.Choices;
  add("--folder", c.Folder.value_or(""));
  add("--group", c.Group.value_or(""));
  if (c.Components) {
    std::string list;
    // The items are joined with commas and the whole list is quoted once; ComponentList trims the
    // items again when the successor parses them.
    for (const std::string& item : *c.Components) list += (list.empty() ? "" : ",") + item;
    add("--components", list);
  }
  // --mode and --lang are never written, because the restart's own pieces carry the mode and the
  // language.
  if (c.DesktopShortcut) pieces.push_back("--desktop-shortcut");
  if (c.Launch) pieces.push_back("--launch");
  std::string text;
  for (const std::string& piece : pieces) text += (text.empty() ? "" : " ") + piece;
  return text;
}

std::string SetupHelp() {
  std::string help =
      "usage: velmora-setup [--headless] [OPTION...]\n"
      "\n"
      "Installs Corvessa: asks the setup server what to install, downloads it and runs the\n"
      "installation. The wizard shows its window on the display; with --headless, with any\n"
      "option that answers it (--yes, --answers, --folder, --group, --components,\n"
      "--desktop-shortcut, --launch), or without a display, it runs on the console instead: it\n"
      "prints each page and answers it from the options below; questions are asked on the\n"
      "terminal, or answered by --yes or --answers.\n"
      "\n"
      "options:\n";
  for (const Option& option : kOptions) {
    const std::string left = option.Value.empty() ? std::string(option.Name)
                                                  : fmt::format("{} {}", option.Name, option.Value);
    // The left column is padded to 20 characters, and a longer entry pushes its help text to the
    // right.
    help += fmt::format("  {:<20} {}\n", left, option.Help);
  }
  help +=
      "\n"
      "exit status:\n"
      "  0  the product was installed\n"
      "  1  the setup did not complete (the reason is printed)\n"
      "  2  a mistake on the command line, or an option's file cannot be used\n"
      "  3  a question was answered with cancel\n"
      "  4  a newer setup program was started in this one's place; it goes on by itself\n";
  return help;
}

}  // namespace vx
