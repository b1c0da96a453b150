// Gears: observables that belong to an engine and send and post through it.
#pragma once

#include <string>

#include "engine/observable.h"

namespace vx {

class TXCustomGear : public TXObservable, public virtual IXGear {
  VX_CLASS(TXCustomGear, TXObservable)
 public:
  // The engine is only stored in ownerAtCreation_; this constructor does not call SetOwner, so
  // Owner() is not set by it.
  TXCustomGear(ConstructKey key, IXEngine* owner) : TXObservable(key), ownerAtCreation_(owner) {}
  ~TXCustomGear() override;

  TXObject* Initialize() override;

  void Run(IXCommandMessage& command) override;
  void Run(IXMessage& message) override;
  void PostNotification(const XRef<IXNotification>& notification) override;
  void SendNotification(const XRef<IXNotification>& notification) override;
  void Start() override {}
  void Stop() override {}
  // Only clears the caller's pointer; no count changes, unlike the parameterless Release.
  void Release(IXInterface*& reference) override { reference = nullptr; }
  const std::string& GetName() const override { return Name; }
  bool GetActive() const override { return Active; }
  void SetActive(bool value) override { Active = value; }

  // Both counting calls go to TXObservable, so every interface path of a gear shares one count.
  int32_t AddRef() override { return TXObservable::AddRef(); }
  int32_t Release() override { return TXObservable::Release(); }

  std::string Name;
  bool Active = false;

 private:
  IXEngine* OwnerForMessages() const;

  // The engine given at construction; not owned.
  IXEngine* ownerAtCreation_;
};

class TXGear : public TXCustomGear {
  VX_CLASS(TXGear, TXCustomGear)
};

}  // namespace vx
