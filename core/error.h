// The process-wide error record.
//
// Low-level operations answer false and record a code (with an optional
// sub-code and text) here; when their caller passes a raise flag they throw
// EXError instead. The first code recorded since the last ClearError wins
// when callers use RecordErrorIfNone, so outer layers add a generic code only
// when nothing more specific is known. Threads share one record, the main
// record, unless a thread takes a record of its own (TXThreadErrorRecord) for
// a stretch of work; every access holds the registry's lock.
#pragma once

#include <bitset>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx {

// Error codes recorded by the framework.
enum : int32_t {
  kErrItemSkipped = -1,  // a collection item was skipped by the item filter
  kErrNone = 0,
  kErrUnspecified = 3,      // a raise with no code recorded; also after shut-down
  kErrFileOpen = 4,         // a file could not be opened or created
  kErrInstallItem = 5,      // an install item failed
  kErrCreateFolder = 20,    // a folder could not be created
  kErrWriteFile = 30,       // a file could not be written, or a shortcut made
  kErrFileMissing = 31,     // a file to load does not exist
  kErrChecksum = 40,        // a checksum could not be computed
  kErrSignature = 41,       // wrong record signature or checksum mismatch
  kErrVersion = 42,         // container version or file header not as expected
  kErrRead = 44,            // reading failed
  kErrWrite = 45,           // writing failed
  kErrScan = 46,            // container scan failed; container marked damaged
  kErrNoEndRecord = 47,     // container chain has no end record
  kErrServerStatus = 1003,  // the server answered with status 3
};

// The exception the raise flag turns a recorded failure into. Its message is
// the decimal code, for example "44".
class EXError : public std::runtime_error {
 public:
  explicit EXError(int32_t code);
  int32_t Code() const { return code_; }

 private:
  int32_t code_;
};

// Raised for operations that are not allowed in the object's current state.
class EInvalidOperation : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A set of the codes 0 .. 63.
using TXErrorCodeSet = std::bitset<64>;

struct TXErrorOptions {
  TXErrorCodeSet Raise;   // codes that raise as soon as they are recorded
  TXErrorCodeSet Unused;  // kept for layout compatibility; nothing reads it
  TXErrorCodeSet Seen;    // codes seen since creation; codes outside 0..63 count as 3
};

struct TXErrorData {
  int32_t Code = 0;
  int32_t SubCode = 0;
  std::string Text;
  TXErrorOptions Options;
};

void ClearError();
int32_t LastErrorCode();  // 3 after the registry has been shut down
int32_t LastErrorSubCode();
std::string LastErrorText();
TXErrorData LastErrorData();  // a copy of the whole record

// Overwrites the record. Throws EXError when `raise` is set or the code is in
// the raise set.
void RecordError(int32_t code, int32_t subCode = 0, std::string_view text = {}, bool raise = false);
// Sets the record only when no code is recorded; with `raise` it throws the
// code now recorded (which may be the earlier one).
void RecordErrorIfNone(int32_t code, int32_t subCode = 0, std::string_view text = {},
                       bool raise = false);
// ok: ClearError; not ok: RecordError. Answers ok.
bool CheckResult(bool ok, int32_t code, int32_t subCode = 0, bool raise = false,
                 std::string_view text = {});
// ok: nothing; not ok: RecordErrorIfNone. Answers ok.
bool CheckResultKeep(bool ok, int32_t code, int32_t subCode = 0, bool raise = false,
                     std::string_view text = {});
// Throws EXError with the recorded code; a code of 0 is first set to 3.
[[noreturn]] void RaiseLastError();
// Records `code` unless a code is already recorded, then throws EXError with
// the recorded one: how inner steps hand the most specific failure up to the
// guard of their operation.
[[noreturn]] void RaiseError(int32_t code);
// When a code is recorded: marks it seen and throws it if the raise set selects
// it. Code 0 in the set selects every code below 64; codes of 64 and more (and
// negative codes) are selected by 0 or 3.
void RaiseIfSelected();

// Adds or removes a code of the raise set.
void SelectRaiseCode(int32_t code, bool raise = true);
// The codes marked as seen since the registry was created.
TXErrorCodeSet SeenErrorCodes();

// Start-up and shut-down of the registry. The registry starts by itself on
// first use; after shut-down LastErrorCode answers 3 and records are dropped
// until it is started again. A record made with the raise flag still raises
// (with the code given), so a failing step never carries on after shut-down.
void StartErrorRegistry();
void ShutdownErrorRegistry();

// Gives the calling thread a record of its own while the object lives: the
// install run takes one on its worker, so that the code an item records there
// is the one the run's messages show, whatever the user-interface thread
// records meanwhile. The new record starts empty, with the raise set the
// thread had; the thread returns to its previous record when the object
// goes. Create and destroy it on the same thread.
class TXThreadErrorRecord {
 public:
  TXThreadErrorRecord();
  ~TXThreadErrorRecord();
  TXThreadErrorRecord(const TXThreadErrorRecord&) = delete;
  TXThreadErrorRecord& operator=(const TXThreadErrorRecord&) = delete;

 private:
  TXErrorData own_;
  TXErrorData* previous_;
};

// Hands a failure over to the calling thread's record: code, sub-code and
// text replace what it holds (nothing happens for code 0, and nothing is
// raised). How the failure of work done under its own record reaches the
// thread that waits for it.
void HandOverError(const TXErrorData& failure);

// Runs `body` inside the usual guard of a low-level operation: the record is
// cleared first, an exception becomes false, and a failure without a more
// specific code records `summaryCode`; with `raise` the failure throws EXError.
template <class Body>
bool GuardedOperation(int32_t summaryCode, bool raise, Body&& body) {
  ClearError();
  bool ok = false;
  try {
    ok = body();
  } catch (const std::exception&) {
    ok = false;
  }
  return CheckResultKeep(ok, summaryCode, 0, raise);
}

}  // namespace vx
