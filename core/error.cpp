#include "core/error.h"

#include <mutex>
#include <string>

namespace vx {

EXError::EXError(int32_t code) : std::runtime_error(std::to_string(code)), code_(code) {}

namespace {

struct Registry {
  std::mutex lock;
  bool alive = true;
  TXErrorData data;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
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

}  // namespace

void ClearError() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  r.data.Code = 0;
  r.data.SubCode = 0;
  r.data.Text.clear();
}

int32_t LastErrorCode() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return r.alive ? r.data.Code : kErrUnspecified;
}

int32_t LastErrorSubCode() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return r.alive ? r.data.SubCode : 0;
}

std::string LastErrorText() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return r.alive ? r.data.Text : std::string();
}

TXErrorData LastErrorData() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return r.data;
}

void RecordError(int32_t code, int32_t subCode, std::string_view text, bool raise) {
  Registry& r = TheRegistry();
  bool selected = false;
  {
    std::lock_guard guard(r.lock);
    // After shut-down nothing is recorded, but a caller that asked for the
    // failure as an exception still gets it: it relies on the raise to stop.
    if (r.alive) {
      r.data.Code = code;
      r.data.SubCode = subCode;
      r.data.Text.assign(text);
      selected = code != 0 && MarkAndSelect(r.data, code);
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
    if (r.alive && r.data.Code == 0) {
      r.data.Code = code;
      r.data.SubCode = subCode;
      r.data.Text.assign(text);
      selected = code != 0 && MarkAndSelect(r.data, code);
    }
    if (r.alive) recorded = r.data.Code;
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
      if (r.data.Code == 0) r.data.Code = kErrUnspecified;
      code = r.data.Code;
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
    if (!r.alive || r.data.Code == 0) return;
    code = r.data.Code;
    selected = MarkAndSelect(r.data, code);
  }
  if (selected) throw EXError(code);
}

void SelectRaiseCode(int32_t code, bool raise) {
  if (!InRange(code)) throw std::out_of_range("raise set holds the codes 0 to 63");
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  r.data.Options.Raise.set(static_cast<size_t>(code), raise);
}

TXErrorCodeSet SeenErrorCodes() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return r.data.Options.Seen;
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

}  // namespace vx
