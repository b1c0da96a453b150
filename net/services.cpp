/*
 * Keeps the network library's shared services in one manager, reached through a function-local
 * static pointer. StartNetLibrary builds and fills a manager before storing it, and
 * ShutdownNetLibrary frees it together with everything it owns. One mutex guards both tables, and
 * objects are keyed by the address of their class descriptor, one object per class.
 */
#include "net/services.h"

#include "core/class_info.h"
#include "net/params.h"
#include "net/protocol.h"

namespace vx {

namespace {

// The server list's host names, digit-coded (radix 8, four digits a byte):
// "setup.corvessa.example", "setup-eu.corvessa.example",
// "setup-us.corvessa.example", "mirror1.corvessa.example",
// "mirror2.corvessa.example".
constexpr std::string_view kServerEntries[] = {
    "0163014501640165016000560143015701620166014501630163014100560145017001410155016001540145",
    "0163014501640165016000550145016500560143015701620166014501630163014100560145017001410155"
    "016001540145",
    "0163014501640165016000550165016300560143015701620166014501630163014100560145017001410155"
    "016001540145",
    "0155015101620162015701620061005601430157016201660145016301630141005601450170014101550160"
    "01540145",
    "0155015101620162015701620062005601430157016201660145016301630141005601450170014101550160"
    "01540145",
};

std::unique_ptr<TXServiceManager>& Manager() {
  static std::unique_ptr<TXServiceManager> manager;
  return manager;
}

}  // namespace

bool TXServerItem::AssignFrom(const TPersistent* source) {
  // A source of another class skips Domain and goes straight to the inherited copy.
  if (const auto* other = dynamic_cast<const TXServerItem*>(source)) Domain = other->Domain;
  return Inherited::AssignFrom(source);
}

TXServerItem& TXServers::AddEncoded(std::string_view digits) {
  TXServerItem& item = Add();
  item.Domain = DecodeDigits(digits, 8);
  return item;
}

std::string TXServers::ToString() const {
  std::string text;
  // Every entry, the last one included, ends with CR LF; an empty list gives an empty string.
  for (const TXServerItem& item : *this) text.append(item.Domain).append("\r\n");
  return text;
}

void TXServiceManager::RegisterInterface(std::string_view iid, XRef<IXInterface> service) {
  std::lock_guard guard(lock_);
  interfaces_.insert_or_assign(std::string(iid), std::move(service));
}

XRef<IXInterface> TXServiceManager::Interface(std::string_view iid) const {
  std::lock_guard guard(lock_);
  // The transparent std::less<> comparator lets the string_view be looked up without building a
  // std::string.
  const auto it = interfaces_.find(iid);
  return it == interfaces_.end() ? XRef<IXInterface>() : it->second;
}

void TXServiceManager::RegisterObject(std::unique_ptr<TObject> object) {
  std::unique_ptr<TObject> previous;
  {
    std::lock_guard guard(lock_);
    // object must not be null, because its class is read to find the slot. operator[] creates an
    // empty slot for a class not seen before.
    std::unique_ptr<TObject>& slot = objects_[&object->ClassType()];
    // previous is destroyed after lock_ is released, so a destructor that calls back into the
    // manager does not block on lock_.
    previous = std::exchange(slot, std::move(object));
  }
  // The replaced object is freed outside the lock.
}

TObject* TXServiceManager::Object(const TXClass& cls) const {
  std::lock_guard guard(lock_);
  const auto it = objects_.find(&cls);
  // The raw pointer stays valid only until that class is registered again or the manager is freed.
  return it == objects_.end() ? nullptr : it->second.get();
}

void StartNetLibrary() {
  RegisterNetClasses();
  auto manager = std::make_unique<TXServiceManager>();
  manager->RegisterObject(New<TXServers>());
  manager->RegisterInterface(kIID_IXHTTPParamsService,
                             XRef<IXInterface>(NewRef<TXHTTPParamsService>(rmAtomic).get()));
  auto servers = New<TXServers>();
  for (const std::string_view entry : kServerEntries) servers->AddEncoded(entry);
  // This is the same class as the empty list registered above, so it replaces and frees that list.
  manager->RegisterObject(std::move(servers));
  Manager() = std::move(manager);
}

void ShutdownNetLibrary() {
  Manager().reset();
}

TXServiceManager* NetServices() {
  return Manager().get();
}

void RegisterNetClasses() {
  RegisterClass(TXServerItem::StaticClass());
  RegisterClass(TXServers::StaticClass());
}

}  // namespace vx
