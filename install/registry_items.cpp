// Registry keys and values. Every item opens the registry store for its own
// call; a store that cannot be opened or fails while it is used raises
// ERegistryError, which the creating items answer as a failure and the
// deleting items let through to the run.
#include <exception>
#include <string_view>

#include "core/error.h"
#include "core/strings.h"
#include "host/registry.h"
#include "install/inverse.h"
#include "install/items.h"
#include "install/reg_values.h"
#include "install/run_context.h"

namespace vx {

namespace {

// The key name without surrounding blanks and control characters; empty
// names no key the items may touch.
std::string_view ItemKeyName(const std::string& keyName) {
  return Trim(keyName);
}

}  // namespace

bool TXUIRegKeyItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  RootID = MappedRegistryRoot(RootID);
  const std::string_view key = ItemKeyName(KeyName);
  if (key.empty()) return false;
  try {
    if (!OpenRegistry()->CreateKey(RootID, key)) return false;
  } catch (const std::exception&) {
    return false;
  }
  if (SaveUndo) {
    auto undo = NewInverse<TXUIDelRegKeyItem>(*this);
    undo->RootID = RootID;
    undo->Options = Options;
    undo->KeyName = KeyName;
    inverse = std::move(undo);
  }
  return true;
}

bool TXUIDelRegKeyItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  const std::string_view key = ItemKeyName(KeyName);
  if (key.empty()) return false;
  return OpenRegistry()->DeleteKey(MappedRegistryRoot(RootID), key);
}

bool TXUIRegValItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  RootID = MappedRegistryRoot(RootID);
  const std::string_view keyName = ItemKeyName(KeyName);
  if (keyName.empty()) return false;
  try {
    const std::unique_ptr<INxRegistry> registry = OpenRegistry();
    std::optional<TNxRegKey> key = TNxRegKey::Open(*registry, RootID, keyName, true);
    if (!key) return false;
    if (Options == optrFailIfExists && key->ValueExists(ValueName)) return false;
    // The key may vanish between opening and writing (another process).
    if (!key->WriteValue(ValueName, RegValueFromText(ValueType, Value))) return false;
  } catch (const std::exception&) {
    return false;
  }
  if (SaveUndo) {
    auto undo = NewInverse<TXUIDelRegValItem>(*this);
    undo->RootID = RootID;
    undo->Options = optrNone;
    undo->KeyName = KeyName;
    undo->ValueName = ValueName;
    inverse = std::move(undo);
  }
  return true;
}

bool TXUIDelRegValItem::Execute(std::unique_ptr<TXUICustomItem>& inverse) {
  ClearError();
  inverse.reset();
  const std::string_view keyName = ItemKeyName(KeyName);
  if (keyName.empty()) return false;
  const std::unique_ptr<INxRegistry> registry = OpenRegistry();
  std::optional<TNxRegKey> key =
      TNxRegKey::Open(*registry, MappedRegistryRoot(RootID), keyName, false);
  if (!key) return true;
  return key->DeleteValue(ValueName);
}

}  // namespace vx
