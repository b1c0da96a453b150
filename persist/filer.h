// Filers save an object graph into a container and load it back. A filer is
// registered with one root object and a kind; from them it builds its filer
// groups, each mapping one part of the graph onto one named group of the
// container (filer_group.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/persistent.h"
#include "persist/container.h"

namespace vx {

class IXWorker;
class TXFilerGroup;

// The options block given at registration: stored, not interpreted.
using TXFilerRegisterOptions = std::array<uint8_t, 32>;

class TXFiler : public TPersistent {
  VX_CLASS(TXFiler, TPersistent)
 public:
  TXFiler();
  ~TXFiler() override;

  // Hooks around a class-level load or save; true by default.
  virtual bool BeforeLoad() { return true; }
  virtual bool AfterLoad() { return true; }
  virtual bool BeforeSave() { return true; }
  virtual bool AfterSave() { return true; }

  // Stores the object, kind and options and clears the group list;
  // descendants then add their groups.
  virtual void Register(TObject* object, uint32_t kind, const TXFilerRegisterOptions& options = {});

  // The string variants hand the bytes to the stream operation. This host's
  // 8-bit code page is UTF-8, so the plain and raw forms take the same bytes.
  bool LoadFromString(const std::string& data, bool raise = false);
  bool LoadFromRawString(const std::string& data, bool raise = false);
  virtual bool LoadFromStream(TStream& stream, IXWorker* progress, bool raise);
  bool LoadAltFromString(const std::string& data, bool raise = false);
  bool LoadAltFromRawString(const std::string& data, bool raise = false);
  virtual bool LoadAltFromStream(TStream& stream, IXWorker* progress, bool raise);
  bool LoadAutoFromString(const std::string& data, bool raise = false);
  bool LoadAutoFromRawString(const std::string& data, bool raise = false);
  // The saved bytes; empty when the save failed.
  std::string SaveToString(bool raise = false);
  std::string SaveToRawString(bool raise = false);
  virtual bool SaveToStream(TStream& stream, IXWorker* progress, bool raise);
  virtual bool SaveIntoFile(const std::filesystem::path& fileName, IXWorker* progress, bool raise);
  virtual bool AppendToFile(const std::filesystem::path& fileName, IXWorker* progress, bool raise);

  // By load mode: 0 clears every group and loads, 1 loads without clearing,
  // 2 loads the alternate format; anything else fails with 44.
  bool LoadAuto(TStream& stream, IXWorker* progress = nullptr, bool raise = false);
  // Opens the file read-only, denying others write access; error 4 (with the
  // system's code and message) when it cannot be opened.
  bool LoadFromFile(const std::filesystem::path& fileName, IXWorker* progress = nullptr,
                    bool raise = false);
  // Always makes a new container: creates the file exclusively.
  bool SaveToFile(const std::filesystem::path& fileName, IXWorker* progress = nullptr,
                  bool raise = false);
  // Each group's clear hook, then its items collection emptied.
  void ClearGroups();

  TObject* Root() const { return root_; }
  uint32_t Kind() const { return kind_; }
  const TXFilerRegisterOptions& Options() const { return options_; }
  std::vector<std::unique_ptr<TXFilerGroup>>& Groups() { return groups_; }
  uint8_t LoadMode = 0;    // 0 replace, 1 merge, 2 alternate format
  int64_t BaseOffset = 0;  // where the container starts in the stream

 private:
  TObject* root_ = nullptr;
  uint32_t kind_ = 0;
  TXFilerRegisterOptions options_{};
  std::vector<std::unique_ptr<TXFilerGroup>> groups_;
};

// The filer over the container format.
class TXRStreamFiler : public TXFiler {
  VX_CLASS(TXRStreamFiler, TXFiler)
 public:
  // The file header the filer writes and expects; all zero accepts any.
  TXRStreamInfo ExpectedHeader{0, 0, 0, 0, 0, 0, {}};
  // A strict filer refuses a container whose chain has no end record (47).
  bool Strict = false;
  // By default a container without a group, or a group that fails, still
  // counts as loaded. A filer that requires its groups fails the load (44
  // unless a more specific code was recorded) when any group is missing or
  // does not load whole, and leaves every group's items empty: a partial
  // script must never pass for a whole one.
  bool GroupsRequired = false;

  bool LoadFromStream(TStream& stream, IXWorker* progress, bool raise) override;
  bool LoadAltFromStream(TStream& stream, IXWorker* progress, bool raise) override;
  bool SaveToStream(TStream& stream, IXWorker* progress, bool raise) override;
  // An existing file keeps its records; the new ones follow them.
  bool SaveIntoFile(const std::filesystem::path& fileName, IXWorker* progress, bool raise) override;
  // The same without scanning the existing records.
  bool AppendToFile(const std::filesystem::path& fileName, IXWorker* progress, bool raise) override;

  // The container's header-check callback.
  virtual bool CheckHeader(TXRStream& container);
  virtual void WriteHeader(TXRStream& container);
  virtual bool LoadGroups(TXRStream& container, IXWorker* progress);
  virtual bool SaveGroups(TXRStream& container, IXWorker* progress);

 protected:
  // The container object this filer uses.
  virtual std::unique_ptr<TXRStream> NewContainer() const { return New<TXQStream>(); }

 private:
  bool ExpectsHeader() const;
  // Opens the container with `open`, checks strictness, saves the groups.
  template <class Open>
  bool SaveWith(IXWorker* progress, bool raise, Open&& open);
};

// Class-level operations: a filer of class F lives for one load or save.
template <class F>
bool LoadObject(TObject& object, uint32_t kind, TStream& stream, bool raise = false,
                IXWorker* progress = nullptr, const TXFilerRegisterOptions& options = {}) {
  auto filer = New<F>();
  filer->Register(&object, kind, options);
  const bool ok =
      filer->BeforeLoad() && filer->LoadAuto(stream, progress, false) && filer->AfterLoad();
  return CheckResultKeep(ok, kErrRead, 0, raise);
}

// Records 31 with the file name when the file does not exist.
bool CheckFileExists(const std::filesystem::path& fileName, bool raise);

template <class F>
bool LoadObjectFromFile(TObject& object, uint32_t kind, const std::filesystem::path& fileName,
                        bool raise = false, IXWorker* progress = nullptr,
                        const TXFilerRegisterOptions& options = {}) {
  if (!CheckFileExists(fileName, raise)) return false;
  auto filer = New<F>();
  filer->Register(&object, kind, options);
  const bool ok =
      filer->BeforeLoad() && filer->LoadFromFile(fileName, progress, false) && filer->AfterLoad();
  return CheckResultKeep(ok, kErrRead, 0, raise);
}

template <class F>
bool SaveObjectToFile(TObject& object, uint32_t kind, const std::filesystem::path& fileName,
                      bool raise = false, IXWorker* progress = nullptr,
                      const TXFilerRegisterOptions& options = {}) {
  auto filer = New<F>();
  filer->Register(&object, kind, options);
  const bool ok =
      filer->BeforeSave() && filer->SaveToFile(fileName, progress, false) && filer->AfterSave();
  return CheckResultKeep(ok, kErrWrite, 0, raise);
}

}  // namespace vx
