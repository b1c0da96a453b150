/*
 * Splits loading and saving into plumbing and a format. TXFiler wraps strings in a raw string
 * stream and opens files, then hands them to virtual stream operations whose base forms only
 * record a failure. TXRStreamFiler opens a container over the stream, checks or sets its header
 * and runs each container group's load or save under a progress part. Inner calls pass raise=false
 * and catch exceptions, so the recorded error reaches the caller once, through the outermost
 * CheckResultKeep. SaveToFile builds a temporary file and renames it over the target.
 */
#include "persist/filer.h"

#include <unistd.h>

#include <atomic>

#include "persist/file_stream.h"
#include "persist/filer_group.h"
#include "persist/progress_part.h"
#include "persist/stream_adapters.h"

namespace vx {

TXFiler::TXFiler() = default;
TXFiler::~TXFiler() = default;

// Replacing the group list drops any groups from an earlier registration, so a descendant adds its
// groups after calling this.
void TXFiler::Register(TObject* object, uint32_t kind, const TXFilerRegisterOptions& options) {
  root_ = object;
  kind_ = kind;
  options_ = options;
  groups_.clear();
}

bool TXFiler::LoadFromString(const std::string& data, bool raise) {
  return LoadFromRawString(data, raise);
}

bool TXFiler::LoadFromRawString(const std::string& data, bool raise) {
  TXRawStringStream stream(data);
  return LoadFromStream(stream, nullptr, raise);
}

// The base filer has no format: it clears the error and reports a read failure.
bool TXFiler::LoadFromStream(TStream&, IXWorker*, bool raise) {
  ClearError();
  return CheckResultKeep(false, kErrRead, 0, raise);
}

bool TXFiler::LoadAltFromString(const std::string& data, bool raise) {
  return LoadAltFromRawString(data, raise);
}

bool TXFiler::LoadAltFromRawString(const std::string& data, bool raise) {
  TXRawStringStream stream(data);
  return LoadAltFromStream(stream, nullptr, raise);
}

bool TXFiler::LoadAltFromStream(TStream&, IXWorker*, bool raise) {
  ClearError();
  return CheckResultKeep(false, kErrRead, 0, raise);
}

bool TXFiler::LoadAutoFromString(const std::string& data, bool raise) {
  return LoadAutoFromRawString(data, raise);
}

bool TXFiler::LoadAutoFromRawString(const std::string& data, bool raise) {
  TXRawStringStream stream(data);
  return LoadAuto(stream, nullptr, raise);
}

std::string TXFiler::SaveToString(bool raise) {
  return SaveToRawString(raise);
}

std::string TXFiler::SaveToRawString(bool raise) {
  TXRawStringStream stream;
  if (!SaveToStream(stream, nullptr, raise)) return {};
  return stream.DataString();
}

bool TXFiler::SaveToStream(TStream&, IXWorker*, bool raise) {
  ClearError();
  return CheckResultKeep(false, kErrWrite, 0, raise);
}

bool TXFiler::SaveIntoFile(const std::filesystem::path&, IXWorker*, bool raise) {
  ClearError();
  return CheckResultKeep(false, kErrWrite, 0, raise);
}

bool TXFiler::AppendToFile(const std::filesystem::path& fileName, IXWorker* progress, bool raise) {
  return SaveIntoFile(fileName, progress, raise);
}

// Any LoadMode outside 0 to 2 leaves ok false, so the result is a read failure.
bool TXFiler::LoadAuto(TStream& stream, IXWorker* progress, bool raise) {
  ClearError();
  bool ok = false;
  switch (LoadMode) {
    case 0:
      ClearGroups();
      ok = LoadFromStream(stream, progress, false);
      break;
    case 1:
      ok = LoadFromStream(stream, progress, false);
      break;
    case 2:
      ok = LoadAltFromStream(stream, progress, false);
      break;
    default:
      break;
  }
  return CheckResultKeep(ok, kErrRead, 0, raise);
}

bool TXFiler::LoadFromFile(const std::filesystem::path& fileName, IXWorker* progress, bool raise) {
  ClearError();
  bool ok = false;
  try {
    // This read-only deny-write open takes a shared flock, so other readers may load at the same
    // time while a file someone holds exclusively cannot be opened.
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    ok = LoadAuto(file, progress, false);
  } catch (const EFOpenError& e) {
    // The open failure is recorded with errno and the system message, so the caller sees it and
    // not only a generic read error.
    RecordError(kErrFileOpen, e.Code(), e.what());
  }
  return CheckResultKeep(ok, kErrRead, 0, raise);
}

bool TXFiler::SaveToFile(const std::filesystem::path& fileName, IXWorker* progress, bool raise) {
  ClearError();
  // The new container is written beside the target and renamed over it only
  // when complete, so a failed save never destroys what was there.
  static std::atomic<uint32_t> serial{0};
  // The process id and a process-wide counter keep concurrent saves to the same target apart, for
  // example "data.vx.tmp1234-1" and "data.vx.tmp1234-2".
  const std::filesystem::path temp =
      fileName.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
  bool ok = false;
  try {
    {
      // The inner scope closes the descriptor and releases the lock before the rename. Flush runs
      // fsync so the renamed file's bytes are already on disk.
      TFileStream file(temp, fmCreate | fmShareExclusive);
      ok = SaveToStream(file, progress, false);
      if (ok) file.Flush();
    }
    // rename throws std::filesystem::filesystem_error on failure, which the general catch below
    // turns into a failed save.
    if (ok) std::filesystem::rename(temp, fileName);
  } catch (const EFOpenError& e) {
    RecordError(kErrFileOpen, e.Code(), e.what());
    ok = false;
  } catch (const std::exception& e) {
    // Keeps an error the save already recorded, since it names the cause better than the exception
    // text.
    RecordErrorIfNone(kErrFileOpen, 0, e.what());
    ok = false;
  }
  if (!ok) {
    // The error_code overload keeps cleanup from throwing when the temporary file was never
    // created.
    std::error_code ec;
    std::filesystem::remove(temp, ec);
  }
  return CheckResultKeep(ok, kErrWrite, 0, raise);
}

void TXFiler::ClearGroups() {
  for (auto& group : groups_) {
    group->ClearHook();
    group->ClearItems();
  }
}

bool CheckFileExists(const std::filesystem::path& fileName, bool raise) {
  std::error_code ec;
  // With the error_code overload, a path that cannot be queried counts as missing.
  const bool exists = std::filesystem::exists(fileName, ec);
  return CheckResult(exists, kErrFileMissing, 0, raise, fileName.string());
}

// --- TXRStreamFiler ----------------------------------------------------------

bool TXRStreamFiler::ExpectsHeader() const {
  // An all-zero ExpectedHeader disables both the header check and the header write.
  const TXRStreamInfo& h = ExpectedHeader;
  return h.Kind != 0 || h.AppID != 0 || h.AppVer != 0 || h.Param1 != 0 || h.Param2 != 0 ||
         !h.Name.empty();
}

bool TXRStreamFiler::CheckHeader(TXRStream& container) {
  if (!ExpectsHeader()) return true;
  const TXRStreamInfo& h = ExpectedHeader;
  // An empty expected name is passed as nullptr, so names are not compared.
  return container.CheckHeaderInfo(h.Kind, h.AppID, h.AppVer, h.Param1, h.Param2,
                                   h.Name.empty() ? nullptr : &h.Name);
}

void TXRStreamFiler::WriteHeader(TXRStream& container) {
  if (!ExpectsHeader()) return;
  container.SetHeaderInfo(ExpectedHeader);
  container.WriteFileHeader();
}

bool TXRStreamFiler::LoadGroups(TXRStream& container, IXWorker* progress) {
  // The whole group pass reports as one part split into one step per group.
  TXProgressPart all(progress, 100);
  all.SetSteps(static_cast<uint32_t>(Groups().size()));
  for (auto& group : Groups()) {
    TXProgressPart step(progress);
    auto* g = dynamic_cast<TXRStreamFilerGroup*>(group.get());
    // Groups of other types are skipped. A failed group is ignored unless GroupsRequired is set;
    // in that case every group's items are cleared so partial data is not kept. A recorded
    // kErrNoEndRecord is dropped so it is not reported as the cause of the failure.
    if (g == nullptr || g->LoadGroup(container, progress) || !GroupsRequired) continue;
    // The tolerated missing end record is not why the load failed.
    if (LastErrorCode() == kErrNoEndRecord) ClearError();
    ClearGroups();
    return false;
  }
  return true;
}

bool TXRStreamFiler::SaveGroups(TXRStream& container, IXWorker* progress) {
  TXProgressPart all(progress, 100);
  all.SetSteps(static_cast<uint32_t>(Groups().size()));
  bool ok = true;
  for (auto& group : Groups()) {
    TXProgressPart step(progress);
    // Unlike loading, a group that failed to save fails the save: reporting
    // success would lose its data silently.
    if (auto* g = dynamic_cast<TXRStreamFilerGroup*>(group.get())) {
      // SaveGroup runs before the && so later groups still save after an earlier one fails.
      ok = g->SaveGroup(container, progress) && ok;
    }
  }
  return ok;
}

bool TXRStreamFiler::LoadFromStream(TStream& stream, IXWorker* progress, bool raise) {
  ClearError();
  bool ok = false;
  try {
    std::unique_ptr<TXRStream> c = NewContainer();
    // Capturing this is enough because the container lives only within this call.
    c->OnCheckHeader = [this](TXRStream& s, bool& accept) { accept = CheckHeader(s); };
    c->OpenStream(omRead, stream, true, progress, BaseOffset);
    // A missing end record is only recorded by the open; a strict filer turns it into an
    // exception, which the catch below turns into a failed load.
    if (Strict && LastErrorCode() == kErrNoEndRecord) RaiseLastError();
    {
      TXProgressPart part(progress, 80);
      ok = LoadGroups(*c, progress);
    }
    c->Close();
  } catch (const std::exception&) {
    ok = false;
  }
  return CheckResultKeep(ok, kErrRead, 0, raise);
}

// The alternate format is not implemented: it fails without recording an error, and LoadAuto then
// records the read failure.
bool TXRStreamFiler::LoadAltFromStream(TStream&, IXWorker*, bool) {
  return false;
}

template <class Open>
bool TXRStreamFiler::SaveWith(IXWorker* progress, bool raise, Open&& open) {
  ClearError();
  bool ok = false;
  try {
    std::unique_ptr<TXRStream> c = NewContainer();
    // The header is set before `open` runs so that a newly created container is given it.
    c->SetHeaderInfo(ExpectedHeader);
    open(*c);
    if (Strict && LastErrorCode() == kErrNoEndRecord) RaiseLastError();
    {
      TXProgressPart part(progress, 80);
      ok = SaveGroups(*c, progress);
    }
    c->Close();
  } catch (const std::exception&) {
    ok = false;
  }
  return CheckResultKeep(ok, kErrWrite, 0, raise);
}

bool TXRStreamFiler::SaveToStream(TStream& stream, IXWorker* progress, bool raise) {
  return SaveWith(progress, raise, [&](TXRStream& c) {
    c.OpenStream(omCreate | omWrite, stream, true, progress, BaseOffset);
  });
}

bool TXRStreamFiler::SaveIntoFile(const std::filesystem::path& fileName, IXWorker* progress,
                                  bool raise) {
  std::error_code ec;
  // A missing file falls back to SaveToFile, which creates a fresh container; an existing one is
  // reopened read-write and its header is checked before the groups are written.
  if (!std::filesystem::exists(fileName, ec)) return SaveToFile(fileName, progress, raise);
  return SaveWith(progress, raise, [&](TXRStream& c) {
    c.OnCheckHeader = [this](TXRStream& s, bool& accept) { accept = CheckHeader(s); };
    c.OpenFile(omWrite | omRead, fileName, true, progress, BaseOffset);
  });
}

bool TXRStreamFiler::AppendToFile(const std::filesystem::path& fileName, IXWorker* progress,
                                  bool raise) {
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec)) return SaveToFile(fileName, progress, raise);
  return SaveWith(progress, raise, [&](TXRStream& c) {
    c.OnCheckHeader = [this](TXRStream& s, bool& accept) { accept = CheckHeader(s); };
    // Same as SaveIntoFile except that the container is opened in append mode.
    c.OpenFileForAppend(omWrite | omRead | omAppend, fileName, true, progress, BaseOffset);
  });
}

}  // namespace vx
