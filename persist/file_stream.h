// TFileStream: a stream over an operating-system file.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/stream.h"

namespace vx {

// Open modes: one access mode, optionally combined with one sharing mode.
enum : uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,  // create or truncate, read and write; may carry a sharing mode
};

// Raised when a file cannot be opened or created; Code() is the errno value.
class EFOpenError : public EStreamError {
 public:
  EFOpenError(const std::string& message, int code) : EStreamError(message), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

class TFileStream : public TStream {
  VX_CLASS(TFileStream, TStream)
 public:
  // Sharing is advisory on this host: exclusive and deny modes hold a
  // non-blocking flock (exclusive, or shared for a read-only deny-write
  // open), so two programs of this system honour each other's sharing.
  TFileStream(const std::filesystem::path& path, uint16_t mode);
  ~TFileStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Size() override;

  const std::filesystem::path& Path() const { return path_; }
  // Forces the written bytes to the disk.
  void Flush();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace vx
