#include "engine/observer_list.h"

#include <algorithm>
#include <mutex>

#include "engine/aspects.h"
#include "engine/interfaces.h"
#include "engine/notification.h"

namespace vx {

namespace {

using Guard = std::lock_guard<const XMonitor>;

}  // namespace

// Holds the monitor and counts the dispatch; the outermost dispatch purges
// the entries removed while it ran, whichever way it ends.
class TXObserverDataList::DispatchScope {
 public:
  explicit DispatchScope(TXObserverDataList& list) : list_(list), guard_(list) {
    ++list_.dispatchDepth_;
  }
  ~DispatchScope() {
    if (list_.dispatchDepth_ == 1 && list_.hasDeleted_) list_.Purge();
    --list_.dispatchDepth_;
  }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

 private:
  TXObserverDataList& list_;
  Guard guard_;
};

void TXObserverDataList::Add(const std::string& name, const TXClass& aspectClass,
                             const TXMethod& method) {
  Guard guard(*this);
  const bool present = std::any_of(items_.begin(), items_.end(), [&](const TXObserverData& d) {
    return d.AspectClass == &aspectClass && d.Method == method;
  });
  if (!present) items_.push_back(TXObserverData{&aspectClass, method, name});
}

template <class Match>
void TXObserverDataList::RemoveIf(Match match) {
  Guard guard(*this);
  if (dispatchDepth_ == 0) {
    std::erase_if(items_, match);
    return;
  }
  // A dispatch is running: keep the indexes valid and let the outermost
  // dispatch delete the marked entries.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (it->AspectClass != &TXDeletedObserverAspect::StaticClass() && match(*it)) {
      it->AspectClass = &TXDeletedObserverAspect::StaticClass();
      hasDeleted_ = true;
    }
  }
}

void TXObserverDataList::Remove(const TXClass& aspectClass, const TXMethod& method) {
  RemoveIf(
      [&](const TXObserverData& d) { return d.AspectClass == &aspectClass && d.Method == method; });
}

void TXObserverDataList::RemoveMethod(const TXMethod& method) {
  RemoveIf([&](const TXObserverData& d) { return d.Method == method; });
}

void TXObserverDataList::RemoveObject(const void* object) {
  RemoveIf([&](const TXObserverData& d) { return d.Method.Object() == object; });
}

void TXObserverDataList::Purge() {
  std::erase_if(items_, [](const TXObserverData& d) {
    return d.AspectClass == &TXDeletedObserverAspect::StaticClass();
  });
  hasDeleted_ = false;
}

void TXObserverDataList::Dispatch(IXNotification& notification) {
  DispatchScope scope(*this);
  TObject& argument = notification.GetObject();
  const TXClass& aspectClass = notification.GetAspect().ClassType();
  // Entries appended by a handler are not visited by this dispatch.
  const size_t count = items_.size();
  for (size_t i = 0; i < count; ++i) {
    // Read the entry afresh each time: a handler may have appended (and so
    // moved the array) or marked entries.
    const TXObserverData& entry = items_[i];
    bool call = entry.AspectClass == &aspectClass;
    if (!call && aspectClass.InheritsFrom(*entry.AspectClass)) {
      call = entry.Name.empty() || entry.Name == notification.GetName();
    }
    if (!call) continue;
    const TXMethod method = entry.Method;
    method(argument);
  }
}

int TXObserverDataList::Count() const {
  Guard guard(*this);
  return static_cast<int>(items_.size());
}

}  // namespace vx
