// velmora lang build: the source is UTF-8 text with one "XXXXXXXX=text" line
// per word (8 hexadecimal digits, then the plain text); empty lines are
// skipped. The tool encodes the texts, adds word 1 (the language's LgID)
// when the source has none, and writes the language file.
//
// velmora lang dump: prints the language's header and its words, decoded,
// as JSON. With --appid / --appver the file is loaded as that application
// would load it, and a refused file ends with status 1 and the error code.
#include "tools/lang_command.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <fmt/core.h>

#include "core/error.h"
#include "core/strings.h"
#include "lang/lg_filer.h"
#include "lang/lg_words.h"
#include "persist/container.h"
#include "persist/file_stream.h"
#include "tools/json_writer.h"

namespace vx::tools {

namespace {

constexpr const char* kUsage =
    "usage: velmora lang build SOURCE -o FILE.xlg --name NAME --lgid N --appid N --appver N "
    "[--author TEXT]\n"
    "       velmora lang dump FILE [--appid N] [--appver N]";

struct LangOptions {
  std::string file;
  std::string output;
  std::optional<std::string> name, author;
  std::optional<uint32_t> lgID, appID, appVer;
};

uint32_t ParseNumber(std::string_view option, std::string_view text) {
  const auto n = ParseUInt64(text);
  if (!n || *n > UINT32_MAX) {
    throw std::invalid_argument(fmt::format("{} needs a number from 0 to 4294967295", option));
  }
  return static_cast<uint32_t>(*n);
}

LangOptions ParseLang(std::span<const std::string_view> args) {
  LangOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    auto next = [&]() -> std::string_view {
      if (i + 1 >= args.size()) throw std::invalid_argument(fmt::format("{} needs a value", a));
      return args[++i];
    };
    if (a == "-o") {
      o.output = std::string(next());
    } else if (a == "--name") {
      o.name = std::string(next());
    } else if (a == "--author") {
      o.author = std::string(next());
    } else if (a == "--lgid") {
      o.lgID = ParseNumber(a, next());
    } else if (a == "--appid") {
      o.appID = ParseNumber(a, next());
    } else if (a == "--appver") {
      o.appVer = ParseNumber(a, next());
    } else if (!a.empty() && a.front() == '-') {
      throw std::invalid_argument(fmt::format("unknown option {}", a));
    } else if (o.file.empty()) {
      o.file = std::string(a);
    } else {
      throw std::invalid_argument(kUsage);
    }
  }
  if (o.file.empty()) throw std::invalid_argument(kUsage);
  return o;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(fmt::format("{}: cannot be read", path));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The word table of the source: keys in upper case, values encoded. Word 1
// is added first when the source has none.
std::string WordTableOf(const std::string& source, std::string_view text, uint32_t lgID) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::string table;
  std::map<uint32_t, size_t> seen;  // key → line
  size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    const std::string_view keyText = line.substr(0, eq);
    const std::optional<uint32_t> key =
        eq == std::string_view::npos || keyText.size() != 8 ? std::nullopt : ParseWordKey(keyText);
    if (!key || *key == 0) {
      throw std::runtime_error(
          fmt::format("{}:{}: malformed key '{}' (8 hexadecimal digits, not 00000000, then '=')",
                      source, lineNumber, keyText.substr(0, 40)));
    }
    const auto [at, inserted] = seen.emplace(*key, lineNumber);
    if (!inserted) {
      throw std::runtime_error(fmt::format("{}:{}: duplicate key {:08X} (first on line {})", source,
                                           lineNumber, *key, at->second));
    }
    const std::string_view value = line.substr(eq + 1);
    if (*key == kWordLanguageID && value != std::to_string(lgID)) {
      throw std::runtime_error(fmt::format("{}:{}: word 00000001 is '{}' but --lgid is {}", source,
                                           lineNumber, value.substr(0, 40), lgID));
    }
    table += fmt::format("{:08X}={}\r\n", *key, EncodeWordValue(value));
  }
  if (!seen.contains(kWordLanguageID)) {
    table.insert(
        0, fmt::format("{:08X}={}\r\n", kWordLanguageID, EncodeWordValue(std::to_string(lgID))));
  }
  return table;
}

int Build(const LangOptions& o) {
  if (o.output.empty() || !o.name || !o.lgID || !o.appID || !o.appVer) {
    throw std::invalid_argument(kUsage);
  }
  auto project = New<TXLgProject>();
  project->SetName(*o.name);
  project->LgID = *o.lgID;
  project->AppID = *o.appID;
  project->AppVer = *o.appVer;
  if (o.author) project->Author = *o.author;
  project->Words.Assign(WordTableOf(o.file, ReadFile(o.file), *o.lgID));
  if (!SaveObjectToFile<TXLgFiler>(*project, kLgFilerProject, o.output)) {
    fmt::print(stderr, "velmora lang: {}: cannot be written (error {}) {}\n", o.output,
               LastErrorCode(), LastErrorText());
    return 1;
  }
  return 0;
}

// The application a file names in its file header, for loading it as is.
bool ReadFileApplication(const std::string& path, uint32_t& appID, uint32_t& appVer) {
  try {
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    auto c = New<TXQStream>();
    c->OpenStream(omRead, file, true, nullptr, 0);
    appID = c->Info().AppID;
    appVer = c->Info().AppVer;
    return true;
  } catch (const std::exception&) {
    RecordErrorIfNone(kErrRead);
    return false;
  }
}

int Dump(const LangOptions& o) {
  if (!o.output.empty() || o.name || o.lgID || o.author) throw std::invalid_argument(kUsage);
  auto project = New<TXLgProject>();
  if (!o.appID || !o.appVer) {
    ClearError();
    if (!ReadFileApplication(o.file, project->AppID, project->AppVer)) {
      fmt::print(stderr, "velmora lang: {}: not a language file (error {})\n", o.file,
                 LastErrorCode());
      return 1;
    }
  }
  if (o.appID) project->AppID = *o.appID;
  if (o.appVer) project->AppVer = *o.appVer;
  if (!LoadObjectFromFile<TXLgFiler>(*project, kLgFilerProject, o.file)) {
    fmt::print(stderr, "velmora lang: {}: refused (error {})\n", o.file, LastErrorCode());
    return 1;
  }
  TXW words;
  words.LoadWords(project->Words);
  JsonWriter j;
  j.BeginObject();
  j.Key("name").Value(project->GetName());
  j.Key("lgId").Value(int64_t{project->LgID});
  j.Key("appId").Value(int64_t{project->AppID});
  j.Key("appVer").Value(int64_t{project->AppVer});
  j.Key("author").Value(project->Author);
  j.Key("words").BeginObject();
  for (int i = 0; i < words.Count(); ++i) {
    const uint32_t key = words.Entries()[static_cast<size_t>(i)].first;
    if (words.Find(key) != i) continue;  // a repeated key reads as its first entry
    j.Key(fmt::format("{:08X}", key)).Value(words.GetText(key));
  }
  j.EndObject().EndObject();
  fmt::print("{}\n", j.Text());
  return 0;
}

}  // namespace

int LangCommand(std::span<const std::string_view> args) {
  if (args.empty()) throw std::invalid_argument(kUsage);
  RegisterLanguageClasses();
  const LangOptions o = ParseLang(args.subspan(1));
  if (args.front() == "build") return Build(o);
  if (args.front() == "dump") return Dump(o);
  throw std::invalid_argument(kUsage);
}

}  // namespace vx::tools
