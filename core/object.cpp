/*
 * Implements the root class descriptor and the counted object's end of life: Release deletes at
 * zero, and Free refuses while the object is still referenced.
 */
#include "core/object.h"

#include "core/error.h"

namespace vx {

const TXClass& TObject::StaticClass() { return TXClass::Of<TObject>("TObject", nullptr); }

void RaiseDestructionError() { throw EInvalidOperation("Interface Destruction Error"); }

int32_t TXManagedObject::Release() {
  const int32_t n = refs_.Decrement();
  if (n == 0) delete this;
  return n;
}

void TXManagedObject::Free() {
  if (!refs_.MayDestroy()) {
    // The state is set to destroying before the throw, and the refused object stays alive.
    state_ = kStateDestroying;
    RaiseDestructionError();
  }
  delete this;
}

void TXManagedObject::AfterConstruction() {
  TXObject::AfterConstruction();
  state_ = kStateConstructed;
  refs_.EndConstruction();
}

}  // namespace vx
