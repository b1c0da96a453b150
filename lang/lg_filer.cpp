/*
 * Defines the filer and groups for language files and the functions that read a language's header
 * and make a language active. Register sets the expected container header from the object's AppID
 * and AppVer before adding the group. ReadLanguageHeader and ReadLanguageHeaderFromFile load only
 * the header and record where it came from. ActivateLanguage later loads the whole project from
 * that place and copies its binary items and words into the process-wide TXLg while listener
 * notifications are suspended.
 */
#include "lang/lg_filer.h"

#include "core/error.h"
#include "lang/lg_language.h"

namespace vx {

TXLgFilerGroup::TXLgFilerGroup() {
  Name = "Header";
  ItemHeaderKind = 4;
}

// Only a TXLgProject root gets the index entry "Words", bound to the project's word bytes; any
// other root gets no entry.
void TXLgFilerGroup::AddRootData() {
  if (auto* project = dynamic_cast<TXLgProject*>(Root)) {
    DataIndex->AddIndexEntry(kWordsEntryName).Bind(&project->Words);
  }
}

void TXLgFilerGroup::BindRootData() {
  auto* project = dynamic_cast<TXLgProject*>(Root);
  if (project == nullptr) return;
  // Emptied first so a file without a "Words" entry leaves the project with no words rather than
  // earlier ones.
  project->Words.Clear();
  const int i = DataIndex->DataIndex->IndexOfEntry(kWordsEntryName);
  if (i >= 0) DataIndex->DataIndex->Items(i).Bind(&project->Words);
}

TXLgsFilerGroup::TXLgsFilerGroup() {
  Name = "Languages";
}

void TXLgFiler::Register(TObject* object, uint32_t kind, const TXFilerRegisterOptions& options) {
  Inherited::Register(object, kind, options);
  // Reset on every Register, so AppID and AppVer stay 0 for an object that is not a TXLgHeader.
  ExpectedHeader = TXRStreamInfo{0, kLanguageFileKind, 0, 0, 0, 0, std::string(kLanguageFileName)};
  auto* header = dynamic_cast<TXLgHeader*>(object);
  if (header == nullptr) return;
  ExpectedHeader.AppID = header->AppID;
  ExpectedHeader.AppVer = header->AppVer;
  // A project group takes the project's BItems collection as its items; a header group is given
  // none.
  if (kind == kLgFilerProject) {
    if (auto* project = dynamic_cast<TXLgProject*>(header)) {
      AddFilerGroup<TXLgFilerGroup>(*this, project->BItems.get(), project, kLanguageGroupName);
    }
  } else if (kind == kLgFilerHeader) {
    auto& group = AddFilerGroup<TXLgFilerGroup>(*this, nullptr, header, kLanguageGroupName);
    group.LoadOptions.Exclude(2);
  }
}

namespace {

// The AppID and AppVer set here are what Register copies into the expected header.
std::unique_ptr<TXLgHeader> NewHeaderFor(uint32_t appID, uint32_t appVer) {
  auto header = New<TXLgHeader>();
  header->AppID = appID;
  header->AppVer = appVer;
  return header;
}

std::unique_ptr<TXLgProject> NewProjectFor(uint32_t appID, uint32_t appVer) {
  auto project = New<TXLgProject>();
  project->AppID = appID;
  project->AppVer = appVer;
  return project;
}

bool LoadProject(TXLgProject& project, const TXLgHeader& from) {
  // The stream takes precedence over the file name; a header with neither cannot be loaded.
  if (from.Stream != nullptr) return LoadObject<TXLgFiler>(project, kLgFilerProject, *from.Stream);
  if (from.FileName.empty()) return false;
  return LoadObjectFromFile<TXLgFiler>(project, kLgFilerProject, from.FileName);
}

// Ends the suspension of notifications however activation ends.
class NotifySuspension {
 public:
  NotifySuspension() { SuspendLanguageNotify(); }
  ~NotifySuspension() {
    // Without Resume, on an early return or an exception, the suspension ends without calling the
    // listeners.
    if (!resumed_) ResumeLanguageNotify(false);
  }
  void Resume() {
    resumed_ = true;
    ResumeLanguageNotify(true);
  }

 private:
  bool resumed_ = false;
};

}  // namespace

std::unique_ptr<TXLgHeader> ReadLanguageHeader(TStream& stream, uint32_t appID, uint32_t appVer) {
  auto header = NewHeaderFor(appID, appVer);
  if (!LoadObject<TXLgFiler>(*header, kLgFilerHeader, stream)) return nullptr;
  // Set only after a successful load; on failure the header is discarded.
  header->Stream = &stream;
  return header;
}

std::unique_ptr<TXLgHeader> ReadLanguageHeaderFromFile(const std::filesystem::path& fileName,
                                                       uint32_t appID, uint32_t appVer) {
  auto header = NewHeaderFor(appID, appVer);
  if (!LoadObjectFromFile<TXLgFiler>(*header, kLgFilerHeader, fileName)) return nullptr;
  header->FileName = fileName;
  return header;
}

const TXLgHeader* ActivateLanguage(const TXLgHeader& header, const TXLgHeaderList& languages,
                                   uint32_t appID, uint32_t appVer) {
  // Suspended first, so the Changed call inside lg->LoadWords does not notify; Resume notifies
  // once at the end.
  NotifySuspension suspension;
  auto project = NewProjectFor(appID, appVer);
  const TXLgHeader* used = &header;
  if (!LoadProject(*project, header)) {
    // The failed load may have left words and items in the project; they are discarded before the
    // fallback loads into the same project.
    project->Words.Clear();
    project->BItems->Clear();
    const int fallback = languages.FirstWithStream();
    used = fallback >= 0 ? &languages.Items(fallback) : nullptr;
    if (used == nullptr || !LoadProject(*project, *used)) return nullptr;
  }
  TXLg* lg = TXLg::Current();
  // Without a process-wide language (before StartLanguage or after ShutdownLanguage) nothing is
  // copied, but the header is still answered and listeners are still notified.
  if (lg != nullptr) {
    lg->Clear();
    for (const TXBI& item : *project->BItems) {
      // Each item's data stream is rewound so AddBinaryItem reads it from the start.
      item.Data->DataStream.SetPosition(0);
      lg->AddBinaryItem(item.Data->DataClass, item.Data->DataStream, item.DisplayName());
    }
    // true rewinds the project's word stream before reading, whatever position loading left it at.
    lg->LoadWords(project->Words, true);
  }
  project.reset();
  suspension.Resume();
  return used;
}

}  // namespace vx
