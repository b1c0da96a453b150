// A test double of the file layer: it passes every call to another layer
// (normally the host's own) and makes chosen calls fail the way a real
// system does, for the failures a test cannot produce on this host as an
// ordinary user or as root: a disk that fills up, a read-only folder, a file
// another program holds open, or simply the n-th call. A failing call does
// not reach the wrapped layer, so the disk stays as the real layer leaves it
// after such a failure (the old file intact, no temporary file); the real
// layer's own guarantee is tested on the real disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/file_layer.h"

namespace vx {

class TXFaultInjectingFileLayer final : public IXFileLayer {
 public:
  explicit TXFaultInjectingFileLayer(IXFileLayer& inner) : inner_(inner) {}

  // The disk is full once `bytes` more bytes have been written (by writes
  // and copies): a write that would go beyond fails with ENOSPC, and every
  // write after it too.
  void FailWritesAfter(uint64_t bytes);
  // Nothing may be created, changed or removed below `folder` (EACCES).
  void AddReadOnlyFolder(std::string_view folder);
  // The file is held open by another program: writing, copying, moving,
  // deleting it or setting its time fails with EBUSY.
  void AddFileInUse(std::string_view path);
  // The n-th call from now (1: the next one), of any operation, fails with
  // EIO.
  void FailCall(uint64_t n);
  // Calls made so far, failed ones included.
  uint64_t Calls() const;

  bool CreateFolders(std::string_view folder) override;
  bool RemoveFolder(std::string_view folder) override;
  std::vector<std::string> SubFolders(std::string_view folder) override;
  std::vector<std::string> FindFiles(std::string_view folder, std::string_view masks) override;
  bool WriteFile(std::string_view path, std::string_view bytes) override;
  bool CopyFile(std::string_view source, std::string_view target) override;
  bool MoveFile(std::string_view source, std::string_view target, bool replace) override;
  bool DeleteFile(std::string_view path) override;
  bool Exists(std::string_view path) override;
  bool IsFolder(std::string_view path) override;
  bool IsReadOnly(std::string_view path) override;
  bool SetReadOnly(std::string_view path, bool readOnly) override;
  std::optional<double> LastWriteTime(std::string_view path) override;
  bool SetLastWriteTime(std::string_view path, double localDateTime) override;
  VersionRecord Version(std::string_view path) override;
  bool Flush() override { return inner_.Flush(); }

 private:
  // Counts the call; false (failure recorded) when it is the one to fail.
  bool Count(std::string_view path);
  // Whether a read-only folder or a file in use refuses the call for
  // `path`: a call that `changes` the entry, or one that `opens` the file
  // (failure recorded).
  bool Refuses(std::string_view path, bool changes, bool opens);
  // Takes `bytes` from the room left on the disk; false (ENOSPC recorded)
  // when they do not fit.
  bool TakeRoom(uint64_t bytes, std::string_view path);

  IXFileLayer& inner_;
  mutable std::mutex lock_;
  uint64_t calls_ = 0;
  uint64_t failingCall_ = 0;  // 0: none
  std::optional<uint64_t> room_;
  std::vector<std::filesystem::path> readOnlyFolders_;
  std::vector<std::filesystem::path> filesInUse_;
};

}  // namespace vx
