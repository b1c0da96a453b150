// Language files made in memory for the language tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lang/lg_filer.h"
#include "lang/lg_words.h"
#include "persist/memory_stream.h"

namespace vx::test {

// Defaults match the AppID 111 and AppVer 510 that the tests load with; name has no default.
struct LanguageSpec {
  std::string name;
  uint32_t lgID = 9;
  uint32_t appID = 111;
  uint32_t appVer = 510;
  std::vector<std::pair<uint32_t, std::string>> words;  // plain texts, encoded here
};

// The word table text of the plain texts, in the order given.
inline std::string WordTable(const std::vector<std::pair<uint32_t, std::string>>& words) {
  std::string table;
  for (const auto& [key, text] : words) {
    char hex[9];
    // Keys are written as eight uppercase hex digits; the nine-char buffer fits any uint32_t plus
    // the terminator.
    std::snprintf(hex, sizeof hex, "%08X", key);
    table += std::string(hex) + "=" + EncodeWordValue(text) + "\r\n";
  }
  return table;
}

inline std::unique_ptr<TXLgProject> MakeProject(const LanguageSpec& spec) {
  auto project = New<TXLgProject>();
  project->SetName(spec.name);
  project->LgID = spec.lgID;
  project->AppID = spec.appID;
  project->AppVer = spec.appVer;
  // Words gets the encoded table text, as a saved project stores it.
  project->Words.Assign(WordTable(spec.words));
  return project;
}

inline void SaveProject(TXLgProject& project, TStream& stream) {
  auto filer = New<TXLgFiler>();
  filer->Register(&project, kLgFilerProject);
  // An ASSERT failure here returns only from this helper; the caller goes on with whatever the
  // stream holds.
  ASSERT_TRUE(filer->SaveToStream(stream, nullptr, false)) << LastErrorCode();
}

inline std::string LanguageFile(const LanguageSpec& spec) {
  TMemoryStream stream;
  SaveProject(*MakeProject(spec), stream);
  // Returned as a string so a test can build several streams from one saved file.
  return std::string(stream.AsText());
}

}  // namespace vx::test
