// A small cache of objects that are costly to build, keyed by value. Each
// entry carries a usage record; when the cache is full, a new object replaces
// the entry that took longest to build, unless the new one took longer still,
// in which case it is answered without being kept.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vx {

// The usage record of one cache entry.
struct TXCacheAlgorithm {
  int64_t fCount = 0;                                    // retrievals
  std::chrono::system_clock::time_point fRequestTime{};  // the last retrieval
  int64_t fRetreiveTime = 0;  // stopwatch ticks it took to build the object
  int64_t fSize = 0;

  void Retrieved() {
    ++fCount;
    fRequestTime = std::chrono::system_clock::now();
  }
};

// Orders usage records by build time, ascending.
struct TXCacheLTEComparer {
  // Negative, 0 or positive as `a` took less, as long or more time to build
  // than `b`.
  int Compare(const TXCacheAlgorithm& a, const TXCacheAlgorithm& b) const {
    return a.fRetreiveTime < b.fRetreiveTime ? -1 : (a.fRetreiveTime > b.fRetreiveTime ? 1 : 0);
  }
};

// Objects are shared read-only: a caller keeps the object it was answered
// even when the entry is replaced meanwhile. `Context` is handed to the
// factory on a miss (what the object is built with, beyond its key). One lock
// guards the entries; an object is built under it, so two threads asking for
// the same key build it once.
template <class Key, class Object, class Context>
class TXObjectCache {
 public:
  using Factory = std::function<std::shared_ptr<const Object>(const Key&, const Context&)>;
  // Stopwatch ticks; steady-clock nanoseconds unless a test supplies its own.
  using Stopwatch = std::function<int64_t()>;
  static constexpr size_t kDefaultCapacity = 6;

  TXObjectCache(TXCacheLTEComparer comparer, Factory factory, Stopwatch stopwatch = {})
      : comparer_(comparer), factory_(std::move(factory)), stopwatch_(std::move(stopwatch)) {
    if (!stopwatch_) {
      stopwatch_ = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
      };
    }
  }

  // Answers the object for `key`, building it with `context` on a miss.
  std::shared_ptr<const Object> Get(const Key& key, const Context& context) {
    std::lock_guard lock(mutex_);
    for (Entry& e : entries_) {
      if (e.key == key) {
        e.usage.Retrieved();
        return e.object;
      }
    }
    const int64_t start = stopwatch_();
    std::shared_ptr<const Object> object = factory_(key, context);
    Entry entry{key, object, {}};
    entry.usage.fRetreiveTime = stopwatch_() - start;
    entry.usage.Retrieved();
    if (entries_.size() < capacity_) {
      entries_.push_back(std::move(entry));
    } else if (capacity_ > 0) {
      SortByBuildTime();
      if (comparer_.Compare(entries_.back().usage, entry.usage) >= 0) {
        entries_.back() = std::move(entry);
      }
    }
    return object;
  }

  size_t Capacity() const {
    std::lock_guard lock(mutex_);
    return capacity_;
  }
  // Lowering the capacity drops the entries that took longest to build.
  void SetCapacity(size_t capacity) {
    std::lock_guard lock(mutex_);
    capacity_ = capacity;
    if (entries_.size() <= capacity_) return;
    SortByBuildTime();
    entries_.resize(capacity_);
  }

  size_t Count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }
  // The usage record of `key`'s entry; false when the key is not kept.
  bool Usage(const Key& key, TXCacheAlgorithm& usage) const {
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_) {
      if (e.key == key) {
        usage = e.usage;
        return true;
      }
    }
    return false;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  struct Entry {
    Key key;
    std::shared_ptr<const Object> object;
    TXCacheAlgorithm usage;
  };

  void SortByBuildTime() {
    std::stable_sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
      return comparer_.Compare(a.usage, b.usage) < 0;
    });
  }

  mutable std::mutex mutex_;
  TXCacheLTEComparer comparer_;
  Factory factory_;
  Stopwatch stopwatch_;
  size_t capacity_ = kDefaultCapacity;
  std::vector<Entry> entries_;
};

}  // namespace vx
