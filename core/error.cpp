#include "core/error.h"

#include <mutex>
#include <string>

namespace vx {

EXError::EXError(int32_t code) : std::runtime_error(std::to_string(code)), code_(code) {}

namespace {

struct Registry {
  std::mutex lock;
  bool alive = true;
  TXErrorData data;  // the main record, shared by every thread without one of its own
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The calling thread's own record while a TXThreadErrorRecord lives on it.
thread_local TXErrorData* tOwnRecord = nullptr;

// The record the calling thread uses. Called with the lock held.
TXErrorData& Record(Registry& r) {
  return tOwnRecord != nullptr ? *tOwnRecord : r.data;
}

bool InRange(int32_t code) {
  return code >= 0 && code < 64;
}

// Marks the code as seen and tells whether the raise set selects it. Called
// with the lock held.
bool MarkAndSelect(TXErrorData& d, int32_t code) {
  d.Options.Seen.set(InRange(code) ? static_cast<size_t>(code) : size_t{kErrUnspecified});
  const TXErrorCodeSet& raise = d.Options.Raise;
  if (InRange(code)) return raise.test(static_cast<size_t>(code)) || raise.test(0);
  return raise.test(0) || raise.test(kErrUnspecified);
}

// Writes the record; answers whether the raise set selects the code.
bool Write(TXErrorData& d, int32_t code, int32_t subCode, std::string_view text) {
  d.Code = code;
  d.SubCode = subCode;
  d.Text.assign(text);
  return code != 0 && MarkAndSelect(d, code);
}

}  // namespace

void ClearError() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  Write(Record(r), 0, 0, {});
}

int32_t LastErrorCode() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return r.alive ? Record(r).Code : kErrUnspecified;
}

int32_t LastErrorSubCode() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return r.alive ? Record(r).SubCode : 0;
}

std::string LastErrorText() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return r.alive ? Record(r).Text : std::string();
}

TXErrorData LastErrorData() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return Record(r);
}

void RecordError(int32_t code, int32_t subCode, std::string_view text, bool raise) {
  Registry& r = TheRegistry();
  bool selected = false;
  {
    std::lock_guard guard(r.lock);
    // After shut-down nothing is recorded, but a caller that asked for the
    // failure as an exception still gets it: it relies on the raise to stop.
    if (r.alive) {
      selected = Write(Record(r), code, subCode, text);
    }
  }
  // The record is written before anything is raised.
  if (raise || selected) throw EXError(code);
}

void RecordErrorIfNone(int32_t code, int32_t subCode, std::string_view text, bool raise) {
  Registry& r = TheRegistry();
  int32_t recorded = code;  // what is raised after shut-down, when nothing is recorded
  bool selected = false;
  {
    std::lock_guard guard(r.lock);
    if (r.alive && Record(r).Code == 0) selected = Write(Record(r), code, subCode, text);
    if (r.alive) recorded = Record(r).Code;
  }
  if (raise || selected) throw EXError(recorded);
}

bool CheckResult(bool ok, int32_t code, int32_t subCode, bool raise, std::string_view text) {
  if (ok) {
    ClearError();
  } else {
    RecordError(code, subCode, text, raise);
  }
  return ok;
}

bool CheckResultKeep(bool ok, int32_t code, int32_t subCode, bool raise, std::string_view text) {
  if (!ok) RecordErrorIfNone(code, subCode, text, raise);
  return ok;
}

void RaiseLastError() {
  Registry& r = TheRegistry();
  int32_t code = kErrUnspecified;
  {
    std::lock_guard guard(r.lock);
    if (r.alive) {
      TXErrorData& d = Record(r);
      if (d.Code == 0) d.Code = kErrUnspecified;
      code = d.Code;
    }
  }
  throw EXError(code);
}

void RaiseError(int32_t code) {
  RecordErrorIfNone(code, 0, {}, true);
  throw EXError(code);  // not reached: the raise flag always raises
}

void RaiseIfSelected() {
  Registry& r = TheRegistry();
  int32_t code = 0;
  bool selected = false;
  {
    std::lock_guard guard(r.lock);
    TXErrorData& d = Record(r);
    if (!r.alive || d.Code == 0) return;
    code = d.Code;
    selected = MarkAndSelect(d, code);
  }
  if (selected) throw EXError(code);
}

void SelectRaiseCode(int32_t code, bool raise) {
  if (!InRange(code)) throw std::out_of_range("raise set holds the codes 0 to 63");
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  Record(r).Options.Raise.set(static_cast<size_t>(code), raise);
}

TXErrorCodeSet SeenErrorCodes() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return Record(r).Options.Seen;
}

void StartErrorRegistry() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  r.alive = true;
  r.data = TXErrorData{};
}

void ShutdownErrorRegistry() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  r.alive = false;
  r.data = TXErrorData{};
}

TXThreadErrorRecord::TXThreadErrorRecord() : previous_(tOwnRecord) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  // The thread keeps the raise set it had.
  own_.Options.Raise = Record(r).Options.Raise;
  tOwnRecord = &own_;
}

TXThreadErrorRecord::~TXThreadErrorRecord() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  tOwnRecord = previous_;
}

void HandOverError(const TXErrorData& failure) {
  if (failure.Code == 0) return;
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  if (!r.alive) return;
  Write(Record(r), failure.Code, failure.SubCode, failure.Text);
}

}  // namespace vx
