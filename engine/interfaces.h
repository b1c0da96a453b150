// The interfaces of the notification engine: messages and notifications,
// observables, gears and engines.
#pragma once

#include <string>
#include <vector>

#include "core/method.h"
#include "core/object.h"
#include "core/ref.h"
#include "host/message_loop.h"

namespace vx {

class TXCustomAspect;
class AXNotification;
class IXEngine;
class TXObservable;

// Interfaces derive virtually, so that a class implementing an interface
// and its base (an engine is also a gear) has one copy of each.

// Anything an engine's queue can carry.
class IXMessage : public virtual IXInterface {};

// A notification: one aspect with an optional name and sender.
class IXNotification : public virtual IXMessage {
 public:
  virtual const std::string& GetName() const = 0;
  virtual TObject* GetSender() const = 0;
  virtual TXCustomAspect& GetAspect() const = 0;
  // The notification object handlers receive.
  virtual AXNotification& GetObject() = 0;
};

// A command carried by the queue to a gear: it is asked whether it may run
// (CanExecute) and, when it may, run (Execute). No class of the program
// implements it; engines only deliver it.
class IXCommandMessage : public virtual IXMessage {
 public:
  virtual bool CanExecute() = 0;
  virtual int32_t GetCommand() const = 0;
  virtual void Execute() = 0;
};

// Observer handlers have the form `void T::Handler(AXNotification&)`.
class IXObservable : public virtual IXInterface {
 public:
  virtual void Subscribe(const std::string& name, const TXClass& aspectClass,
                         const TXMethod& method) = 0;
  virtual void Subscribe(const TXClass& aspectClass, const TXMethod& method) = 0;
  // Every aspect.
  virtual void Subscribe(const TXMethod& method) = 0;
  virtual void Unsubscribe(const TXClass& aspectClass, const TXMethod& method) = 0;
  // Every registration of the method, whatever its class.
  virtual void Unsubscribe(const TXMethod& method) = 0;
  // Every registration whose method belongs to the object.
  virtual void UnsubscribeObject(const TObject* object) = 0;
  virtual void UnsubscribeObject(const IXInterface* object) = 0;
  // Dispatches to this observable's observers at once.
  virtual void Notify(IXNotification& notification) = 0;
  // Through the owner engine's queue when there is one, else at once.
  virtual void Send(const XRef<IXNotification>& notification) = 0;
  virtual void Post(const XRef<IXNotification>& notification) = 0;
  virtual TComponent* GetContainer() const = 0;
};

class IXGearable : public virtual IXObservable {
 public:
  // Runs the command when it may run.
  virtual void Run(IXCommandMessage& command) = 0;
  // The same for a queued message that carries a command.
  virtual void Run(IXMessage& message) = 0;
  virtual void PostNotification(const XRef<IXNotification>& notification) = 0;
  virtual void SendNotification(const XRef<IXNotification>& notification) = 0;
};

class IXGear : public virtual IXGearable {
 public:
  virtual void Start() = 0;
  virtual void Stop() = 0;
  // Clears the given interface reference.
  virtual void Release(IXInterface*& reference) = 0;
  virtual const std::string& GetName() const = 0;
  virtual bool GetActive() const = 0;
  virtual void SetActive(bool value) = 0;
};

class IXEngine : public virtual IXGear {
 public:
  // Drops every queued message addressed to `target`.
  virtual void RemoveMessages(const TObject* target) = 0;
  // Queues the message and delivers the queue on the calling thread.
  virtual void Send(TObject* target, const XRef<IXMessage>& message) = 0;
  // Queues the message and wakes the user-interface thread; any thread.
  virtual void Post(TObject* target, const XRef<IXMessage>& message) = 0;
  virtual IXGear* FindGear(const std::string& name) const = 0;
  template <class I>
  I* FindGear(const std::string& name) const {
    return dynamic_cast<I*>(FindGear(name));
  }
  virtual const std::vector<IXGear*>& GetGears() const = 0;
  // Every observable that names this engine as its owner is attached to it,
  // listed as a gear or not, so that the engine can detach them all when it
  // goes; SetOwner calls these.
  virtual void Attach(TXObservable& observable) = 0;
  virtual void Detach(TXObservable& observable) = 0;
  using IXGear::Post;
  using IXGear::Send;
};

// The owner of a hidden window.
class IXHandle : public virtual IXInterface {
 public:
  virtual TXWindowHandle GetHandle() const = 0;
  // The message loop the window belongs to.
  virtual IXMessageLoop& GetLoop() const = 0;
};

}  // namespace vx
