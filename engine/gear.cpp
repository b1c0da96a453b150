/*
 * Sets a gear's owner during Initialize and takes the gear off its engine's list when it is
 * destroyed. Commands run only when they can execute, and notifications go through the owning
 * engine's queue.
 */
#include "engine/gear.h"

#include "core/error.h"
#include "engine/engine.h"

namespace vx {

TXObject* TXCustomGear::Initialize() {
  TXObservable::Initialize();
  if (ownerAtCreation_ != nullptr) SetOwner(ownerAtCreation_);
  return this;
}

TXCustomGear::~TXCustomGear() {
  // A gear that is still listed by its engine leaves the list with its
  // messages.
  if (!OwnedBySelf()) {
    // An engine owns itself, so this is skipped for the engine's own destruction.
    if (auto* engine = dynamic_cast<TXCustomEngine*>(Owner())) engine->RemoveGear(*this);
  }
}

void TXCustomGear::Run(IXCommandMessage& command) {
  if (command.CanExecute()) command.Execute();
}

void TXCustomGear::Run(IXMessage& message) {
  if (auto* command = dynamic_cast<IXCommandMessage*>(&message)) Run(*command);
}

IXEngine* TXCustomGear::OwnerForMessages() const {
  // Posting or sending before an owner is set throws, naming the gear.
  if (Owner() == nullptr) throw EInvalidOperation("gear " + Name + " has no engine");
  return Owner();
}

void TXCustomGear::PostNotification(const XRef<IXNotification>& notification) {
  OwnerForMessages()->Post(this, notification);
}

void TXCustomGear::SendNotification(const XRef<IXNotification>& notification) {
  OwnerForMessages()->Send(this, notification);
}

}  // namespace vx
