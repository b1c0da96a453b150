// The inverse items that executing items record: a new item of class T that
// undoes `from`. It carries the Section, LgID and Component of the item it
// undoes, is itself an inverse (IsUndo), records no inverse of its own,
// never shows an error and always applies. The caller fills in what the
// inverse acts on.
#pragma once

#include <memory>

#include "core/object.h"
#include "install/items.h"

namespace vx {

template <class T>
std::unique_ptr<T> NewInverse(const TXUICustomItem& from) {
  std::unique_ptr<T> inverse = New<T>();
  inverse->ErrorOptions = eoIgnore;
  inverse->Section = from.Section;
  inverse->LgID = from.LgID;
  inverse->Component = from.Component;
  inverse->IsUndo = true;
  inverse->SaveUndo = false;
  inverse->Condition = TXUIConditions{cdAlways};
  return inverse;
}

}  // namespace vx
