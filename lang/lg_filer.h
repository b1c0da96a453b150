// Language files: containers of kind 100 named "Language", holding the group
// "Language" whose root header carries the project (XML), its data index
// (one entry "Words") and the word table, and one header per binary item.
// The filer, its groups, reading a language's header and activating a
// language.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "lang/lg_objects.h"
#include "persist/filer.h"
#include "persist/filer_group.h"

namespace vx {

inline constexpr uint32_t kLanguageFileKind = 100;
inline constexpr std::string_view kLanguageFileName = "Language";
inline constexpr std::string_view kLanguageGroupName = "Language";
inline constexpr std::string_view kWordsEntryName = "Words";

// Filer kinds: the whole project, or only its header.
enum : uint32_t { kLgFilerProject = 0, kLgFilerHeader = 1 };

// The group of a language: the project (or header) as root, the word table
// as the root's entry "Words", the binary items as items (header kind 4).
class TXLgFilerGroup : public TXRStreamItemsFilerGroup {
  VX_CLASS(TXLgFilerGroup, TXRStreamItemsFilerGroup)
 public:
  TXLgFilerGroup();
  void AddRootData() override;
  void BindRootData() override;
};

// A group of complete language files held as stream items.
class TXLgsFilerGroup : public TXRStreamItemsFilerGroup {
  VX_CLASS(TXLgsFilerGroup, TXRStreamItemsFilerGroup)
 public:
  TXLgsFilerGroup();
};

// Reads and writes language files. Register takes a TXLgProject (kind 0) or
// a TXLgHeader (kind 1, the word table is not read) and expects a file of
// the header's AppID and AppVer: any other is refused with error 42. A
// missing end record is accepted.
class TXLgFiler : public TXRStreamFiler {
  VX_CLASS(TXLgFiler, TXRStreamFiler)
 public:
  void Register(TObject* object, uint32_t kind,
                const TXFilerRegisterOptions& options = {}) override;
};

// The header of the language in `stream` for the application, or null when
// it does not load (the error record says why). The header keeps the stream.
std::unique_ptr<TXLgHeader> ReadLanguageHeader(TStream& stream, uint32_t appID, uint32_t appVer);
// The same for a file; the header keeps the file name.
std::unique_ptr<TXLgHeader> ReadLanguageHeaderFromFile(const std::filesystem::path& fileName,
                                                       uint32_t appID, uint32_t appVer);

// Loads the project of `header` (from its stream, else its file) for the
// application. When that fails, loads the first language of `languages`
// held in a stream instead. Then the process-wide language gets the
// project's binary items and words, and every listener re-reads its texts.
// Answers the header whose language is now active, or null when none loaded.
const TXLgHeader* ActivateLanguage(const TXLgHeader& header, const TXLgHeaderList& languages,
                                   uint32_t appID, uint32_t appVer);

}  // namespace vx
