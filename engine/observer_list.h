// The observer registry of an observable: registrations matched by aspect
// class and name, dispatch that survives subscribing and unsubscribing from
// inside a handler, and a re-entrant monitor held for a whole dispatch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/method.h"
#include "core/object.h"

namespace vx {

class IXNotification;

// The class a removed registration is marked with while a dispatch runs. No
// aspect descends from it, so a marked entry is never called.
class TXDeletedObserverAspect final : public TObject {
  VX_CLASS(TXDeletedObserverAspect, TObject)
 private:
  TXDeletedObserverAspect() = default;
};

struct TXObserverData {
  const TXClass* AspectClass = nullptr;  // TObject accepts every aspect
  TXMethod Method;
  std::string Name;  // empty accepts every name
};

class TXObserverDataList : public XMonitor {
 public:
  // Appends unless the same method is registered for the same class; the
  // name does not take part in that test.
  void Add(const std::string& name, const TXClass& aspectClass, const TXMethod& method);
  // Removes (or, during a dispatch, marks) the registrations that match.
  void Remove(const TXClass& aspectClass, const TXMethod& method);
  void RemoveMethod(const TXMethod& method);
  void RemoveObject(const void* object);

  // Calls every matching registration present when the dispatch starts.
  void Dispatch(IXNotification& notification);

  int Count() const;
  const TXObserverData& Item(int index) const { return items_.at(static_cast<size_t>(index)); }
  int32_t DispatchDepth() const { return dispatchDepth_; }
  bool HasDeleted() const { return hasDeleted_; }

 private:
  class DispatchScope;
  template <class Match>
  void RemoveIf(Match match);
  void Purge();

  std::vector<TXObserverData> items_;
  int32_t dispatchDepth_ = 0;
  bool hasDeleted_ = false;
};

}  // namespace vx
