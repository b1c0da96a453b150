#include "engine/engine.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>

namespace vx {

namespace {
using Guard = std::lock_guard<const XMonitor>;
}  // namespace

void TXMessageQueue::Push(TObject* target, XRef<IXMessage> message) {
  Guard guard(*this);
  items_.emplace_back(target, std::move(message));
}

bool TXMessageQueue::Pop(TObject*& target, XRef<IXMessage>& message) {
  Guard guard(*this);
  if (items_.empty()) return false;
  target = items_.front().first;
  message = std::move(items_.front().second);
  items_.pop_front();
  return true;
}

void TXMessageQueue::Remove(const TObject* target) {
  // Released outside the monitor: releasing a message may free objects
  // whose destructors use this queue again.
  std::deque<std::pair<TObject*, XRef<IXMessage>>> dropped;
  {
    Guard guard(*this);
    auto keep = std::stable_partition(items_.begin(), items_.end(),
                                      [target](const auto& item) { return item.first != target; });
    std::move(keep, items_.end(), std::back_inserter(dropped));
    items_.erase(keep, items_.end());
  }
}

void TXMessageQueue::Clear() {
  std::deque<std::pair<TObject*, XRef<IXMessage>>> dropped;
  Guard guard(*this);
  dropped.swap(items_);
}

size_t TXMessageQueue::Count() const {
  Guard guard(*this);
  return items_.size();
}

TXObject* TXCustomEngine::Initialize() {
  TXCustomGear::Initialize();
  queue_ = New<TXMessageQueue>();
  // Notifications sent or posted through the engine's own observable pass
  // through its own queue.
  SetOwner(this);
  return this;
}

TXCustomEngine::~TXCustomEngine() {
  // Gears and other observables created for the engine may outlive it,
  // whether they were listed or not: they forget it, so that they do not
  // reach for it when they are freed.
  std::unordered_set<TXObservable*> attached;
  {
    std::lock_guard lock(attachedLock_);
    attached.swap(attached_);
  }
  for (TXObservable* observable : attached) observable->OwnerDestroyed();
  gears_.clear();
  if (queue_) queue_->Clear();
}

void TXCustomEngine::Attach(TXObservable& observable) {
  std::lock_guard lock(attachedLock_);
  attached_.insert(&observable);
}

void TXCustomEngine::Detach(TXObservable& observable) {
  std::lock_guard lock(attachedLock_);
  attached_.erase(&observable);
}

void TXCustomEngine::Send(TObject* target, const XRef<IXMessage>& message) {
  queue_->Push(target, message);
  Drain();
}

void TXCustomEngine::Post(TObject* target, const XRef<IXMessage>& message) {
  queue_->Push(target, message);
  Wake();
}

void TXCustomEngine::Wake() {
  if (IXHandle* window = windowHandle_) {
    window->GetLoop().PostMessage(window->GetHandle(), kMsgEngineWake);
  }
}

void TXCustomEngine::Drain() {
  TObject* target = nullptr;
  XRef<IXMessage> message;
  while (queue_->Pop(target, message)) {
    // Delivered outside the queue's monitor, so other threads can post while
    // a handler runs.
    try {
      Deliver(target, *message);
    } catch (...) {
      // The exception leaves the drain (the message loop reports it); the
      // messages still queued must not wait for somebody else's post.
      if (queue_->Count() > 0) Wake();
      throw;
    }
    message.reset();
  }
}

void TXCustomEngine::Deliver(TObject* target, IXMessage& message) {
  if (auto* notification = dynamic_cast<IXNotification*>(&message)) {
    if (auto* observable = dynamic_cast<IXObservable*>(target)) {
      observable->Notify(*notification);
      return;
    }
  }
  if (auto* command = dynamic_cast<IXCommandMessage*>(&message)) {
    if (auto* gear = dynamic_cast<IXGearable*>(target)) gear->Run(*command);
  }
}

IXGear* TXCustomEngine::FindGear(const std::string& name) const {
  auto it = std::find_if(gears_.begin(), gears_.end(),
                         [&name](const IXGear* g) { return g->GetName() == name; });
  return it == gears_.end() ? nullptr : *it;
}

void TXCustomEngine::RemoveGear(const IXGear& gear) {
  std::erase(gears_, &gear);
}

void TXCustomEngine::Start() {
  TXCustomGear::Start();
  for (IXGear* gear : gears_) gear->Start();
}

void TXCustomEngine::Stop() {
  TXCustomGear::Stop();
  for (IXGear* gear : gears_) gear->Stop();
}

void TXCustomEngine::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  (void)wParam;
  (void)lParam;
  if (message != kMsgEngineWake) return;
  // One drain serves every wake-up waiting for this window; the loop keeps a
  // quit request met on the way.
  if (IXHandle* window = windowHandle_) {
    window->GetLoop().RemoveMessages(window->GetHandle(), kMsgEngineWake);
  }
  Drain();
}

TXHandleManager::TXHandleManager(ConstructKey key, TXWindowProc proc)
    : TXManagedObject(key), loop_(MessageLoop()), handle_(loop_.CreateTarget(std::move(proc))) {}

TXHandleManager::~TXHandleManager() {
  loop_.DestroyTarget(handle_);
}

TXObject* TXEngine::Initialize() {
  TXCustomEngine::Initialize();
  handleManager_ =
      New<TXHandleManager>([this](uint32_t message, uintptr_t wParam, intptr_t lParam) {
        WindowProc(message, wParam, lParam);
      });
  SetWindowHandle(handleManager_.get());
  return this;
}

TXEngine::~TXEngine() {
  SetWindowHandle(nullptr);
  handleManager_.reset();
}

}  // namespace vx
