/*
 * Keeps one process-wide set of document functions behind a mutex and forwards each call to it.
 * When a function is not registered, writes record 45 and reads record 44, and the call answers
 * false or empty text.
 */
#include "core/object_document.h"

#include <mutex>

#include "core/error.h"

namespace vx {

namespace {

struct Registration {
  std::mutex lock;
  TXObjectDocumentFunctions functions;
};

Registration& Registered() {
  static Registration r;
  return r;
}

// The functions are copied under the lock, so each call runs without holding it and a concurrent
// registration cannot swap a function partway through a call.
TXObjectDocumentFunctions Current() {
  Registration& r = Registered();
  std::lock_guard guard(r.lock);
  return r.functions;
}

bool NotRegistered(int32_t code, bool raise) {
  RecordError(code, 0, "no object document is registered", raise);
  return false;
}

}  // namespace

void RegisterObjectDocument(const TXObjectDocumentFunctions& functions) {
  Registration& r = Registered();
  std::lock_guard guard(r.lock);
  r.functions = functions;
}

bool WriteObjectDocument(TComponent& wrapper, TStream& stream, bool raise) {
  const auto f = Current().WriteStream;
  return f != nullptr ? f(wrapper, stream, raise) : NotRegistered(kErrWrite, raise);
}

bool ReadObjectDocument(TComponent& wrapper, TStream& stream, bool raise) {
  const auto f = Current().ReadStream;
  return f != nullptr ? f(wrapper, stream, raise) : NotRegistered(kErrRead, raise);
}

std::string ObjectDocumentText(TComponent& wrapper) {
  const auto f = Current().WriteText;
  if (f == nullptr) {
    // Text writing has no raise flag, so a missing registration only records the error and never
    // throws.
    NotRegistered(kErrWrite, false);
    return {};
  }
  return f(wrapper);
}

bool ReadObjectDocumentText(TComponent& wrapper, std::string_view text, bool raise) {
  const auto f = Current().ReadText;
  return f != nullptr ? f(wrapper, text, raise) : NotRegistered(kErrRead, raise);
}

}  // namespace vx
