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
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <fmt/core.h>

#include "core/error.h"
#include "core/strings.h"
#include "lang/lg_filer.h"
#include "lang/lg_source.h"
#include "lang/lg_words.h"
#include "persist/container.h"
#include "persist/file_stream.h"

namespace vx::tools {

namespace {

struct LangOptions {
  std::string file;
  std::string output;
  std::string name;
  std::optional<std::string> author;
  uint32_t lgID = 0, appID = 0, appVer = 0;
  bool appIDGiven = false, appVerGiven = false;
};

int Build(const LangOptions& o) {
  auto project = New<TXLgProject>();
  project->SetName(o.name);
  project->LgID = o.lgID;
  project->AppID = o.appID;
  project->AppVer = o.appVer;
  if (o.author) project->Author = *o.author;
  project->Words.Assign(WordTableFromSource(o.file, ReadFileBytes(o.file), o.lgID));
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
  auto project = New<TXLgProject>();
  if (!o.appIDGiven || !o.appVerGiven) {
    ClearError();
    if (!ReadFileApplication(o.file, project->AppID, project->AppVer)) {
      fmt::print(stderr, "velmora lang: {}: not a language file (error {})\n", o.file,
                 LastErrorCode());
      return 1;
    }
  }
  if (o.appIDGiven) project->AppID = o.appID;
  if (o.appVerGiven) project->AppVer = o.appVer;
  if (!LoadObjectFromFile<TXLgFiler>(*project, kLgFilerProject, o.file)) {
    fmt::print(stderr, "velmora lang: {}: refused (error {})\n", o.file, LastErrorCode());
    return 1;
  }
  TXW words;
  words.LoadWords(project->Words);
  Json j = {{"name", project->GetName()},
            {"lgId", int64_t{project->LgID}},
            {"appId", int64_t{project->AppID}},
            {"appVer", int64_t{project->AppVer}},
            {"author", project->Author}};
  Json& table = j["words"] = Json::object();
  for (int i = 0; i < words.Count(); ++i) {
    const uint32_t key = words.Entries()[static_cast<size_t>(i)].first;
    if (words.Find(key) != i) continue;  // a repeated key reads as its first entry
    table[fmt::format("{:08X}", key)] = words.GetText(key);
  }
  PrintJson(j);
  return 0;
}

// A number option from 0 to 4294967295.
CLI::Option* AddNumber(CLI::App& command, const std::string& name, uint32_t& value,
                       const std::string& help) {
  return command.add_option(name, value, help)->check(CLI::Range(0u, UINT32_MAX));
}

}  // namespace

void AddLangCommand(CLI::App& tool) {
  CLI::App* lang =
      AddCommand(tool, "lang", "build a language file from plain text, or print one as JSON");
  auto o = std::make_shared<LangOptions>();
  CLI::App* build =
      AddCommand(*lang, "build", "build a language file from XXXXXXXX=text lines", [o] {
        RegisterLanguageClasses();
        return Build(*o);
      });
  build->add_option("SOURCE", o->file, "UTF-8 text, one XXXXXXXX=text line per word")->required();
  build->add_option("-o,--output", o->output, "the language file to write")->required();
  build->add_option("--name", o->name, "the language's name")->required();
  AddNumber(*build, "--lgid", o->lgID, "the language identifier")->required();
  AddNumber(*build, "--appid", o->appID, "the application identifier")->required();
  AddNumber(*build, "--appver", o->appVer, "the application version")->required();
  build->add_option("--author", o->author, "the author");

  auto d = std::make_shared<LangOptions>();
  CLI::App* dump =
      AddCommand(*lang, "dump", "print a language file's header and words as JSON", [d] {
        RegisterLanguageClasses();
        return Dump(*d);
      });
  dump->add_option("FILE", d->file, "a language file")->required();
  AddNumber(*dump, "--appid", d->appID, "load it as this application would (with --appver)")
      ->each([d](const std::string&) { d->appIDGiven = true; });
  AddNumber(*dump, "--appver", d->appVer, "load it as this application version would")
      ->each([d](const std::string&) { d->appVerGiven = true; });
}

}  // namespace vx::tools
