// Engines: gears that own a message queue and a hidden window. Send delivers
// the queue at once on the calling thread; Post queues from any thread and
// wakes the user-interface thread through the window, whose procedure
// drains the queue once for a whole burst of posts.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/gear.h"
#include "host/message_loop.h"

namespace vx {

// The wake-up message an engine posts to its window.
inline constexpr uint32_t kMsgEngineWake = kMsgApp + 200;

// First-in first-out pairs of target and message, guarded by the queue's
// monitor, which is held only to enqueue, dequeue and purge.
class TXMessageQueue : public TXObject {
  VX_CLASS(TXMessageQueue, TXObject)
 public:
  void Push(TObject* target, XRef<IXMessage> message);
  // Takes the oldest pair; false when the queue is empty.
  bool Pop(TObject*& target, XRef<IXMessage>& message);
  // Drops every pair addressed to `target`, keeping the order of the rest.
  void Remove(const TObject* target);
  // Drops every pair without delivering it.
  void Clear();
  size_t Count() const;

 private:
  std::deque<std::pair<TObject*, XRef<IXMessage>>> items_;
};

class TXCustomEngine : public TXCustomGear, public virtual IXEngine {
  VX_CLASS(TXCustomEngine, TXCustomGear)
 public:
  explicit TXCustomEngine(ConstructKey key) : TXCustomGear(key, nullptr) {}
  ~TXCustomEngine() override;

  TXObject* Initialize() override;

  void RemoveMessages(const TObject* target) override { queue_->Remove(target); }
  void Send(TObject* target, const XRef<IXMessage>& message) override;
  void Post(TObject* target, const XRef<IXMessage>& message) override;
  IXGear* FindGear(const std::string& name) const override;
  using IXEngine::FindGear;
  const std::vector<IXGear*>& GetGears() const override { return gears_; }
  void Attach(TXObservable& observable) override;
  void Detach(TXObservable& observable) override;
  void Start() override;
  void Stop() override;
  using TXCustomGear::Post;
  using TXCustomGear::Send;

  // Lists a gear; Start and Stop reach the listed gears in list order.
  void AddGear(IXGear& gear) { gears_.push_back(&gear); }
  void RemoveGear(const IXGear& gear);

  int32_t AddRef() override { return TXCustomGear::AddRef(); }
  int32_t Release() override { return TXCustomGear::Release(); }

  virtual IXHandle* GetWindowHandle() const { return windowHandle_; }
  // The procedure of the engine's window; runs on the user-interface thread.
  virtual void WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Delivers queued messages until the queue is empty.
  void Drain();
  const TXMessageQueue& Queue() const { return *queue_; }

 protected:
  void SetWindowHandle(IXHandle* handle) { windowHandle_ = handle; }

 private:
  void Deliver(TObject* target, IXMessage& message);
  // Posts a wake-up to the engine's window, when it has one.
  void Wake();

  IXHandle* windowHandle_ = nullptr;
  std::unique_ptr<TXMessageQueue> queue_;
  std::vector<IXGear*> gears_;
  std::mutex attachedLock_;
  std::unordered_set<TXObservable*> attached_;
};

// Owns one hidden window: a message target of the installed message loop,
// created with the given procedure and destroyed with the manager.
class TXHandleManager : public TXManagedObject, public virtual IXHandle {
  VX_CLASS(TXHandleManager, TXManagedObject)
 public:
  TXHandleManager(ConstructKey key, TXWindowProc proc);
  ~TXHandleManager() override;

  TXWindowHandle GetHandle() const override { return handle_; }
  IXMessageLoop& GetLoop() const override { return loop_; }
  int32_t AddRef() override { return TXManagedObject::AddRef(); }
  int32_t Release() override { return TXManagedObject::Release(); }

 private:
  IXMessageLoop& loop_;
  TXWindowHandle handle_;
};

// The engine with its own hidden window, created on the installed message
// loop's thread.
class TXEngine : public TXCustomEngine {
  VX_CLASS(TXEngine, TXCustomEngine)
 public:
  ~TXEngine() override;
  TXObject* Initialize() override;

 private:
  std::unique_ptr<TXHandleManager> handleManager_;
};

}  // namespace vx
