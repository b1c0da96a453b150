// The stream abstraction of the persistence stack: 64-bit size and position,
// read, write, seek and set size. Memory and file streams and the adapters
// live with the persistence code; the object layer only needs the interface.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "core/object.h"

namespace vx {

enum class TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class TStream : public TObject {
  VX_CLASS(TStream, TObject)
 public:
  TStream() = default;

  // Reads up to `count` bytes; answers the number read (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes up to `count` bytes; answers the number written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position; answers the new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual void SetSize(int64_t size) = 0;
  virtual int64_t Size();

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

  // Exactly `count` bytes or EReadError / EWriteError.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies `count` bytes from the source's position; count 0 copies the
  // whole source from its start. Answers the number of bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);
};

}  // namespace vx
