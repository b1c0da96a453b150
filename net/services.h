// The network library's services: the service manager with its two tables
// (interfaces by identity, objects by class), the server list, and the
// library's start-up and shut-down, which register them.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/collection.h"
#include "core/ref.h"

namespace vx {

class TXServerItem : public TXCollectionItem {
  VX_CLASS(TXServerItem, TXCollectionItem)
 public:
  std::string Domain;

  // Copies Domain from another server item, then the inherited fields.
  bool AssignFrom(const TPersistent* source) override;

  static void Describe(ClassBuilder<TXServerItem>& c) {
    c.Property("Domain", &TXServerItem::Domain);
  }
};

class TXServers : public TXCollection<TXServerItem> {
  VX_CLASS(TXServers, TXCollection<TXServerItem>)
 public:
  // Adds an entry from digit-coded bytes (radix 8) holding UTF-8 text.
  TXServerItem& AddEncoded(std::string_view digits);
  // Every Domain followed by CR LF, in collection order.
  std::string ToString() const;
};

class TXServiceManager {
 public:
  TXServiceManager() = default;
  TXServiceManager(const TXServiceManager&) = delete;
  TXServiceManager& operator=(const TXServiceManager&) = delete;

  void RegisterInterface(std::string_view iid, XRef<IXInterface> service);
  // The service registered under `iid`, or null.
  XRef<IXInterface> Interface(std::string_view iid) const;
  template <class I>
  XRef<I> Get(std::string_view iid) const {
    return XRef<I>(dynamic_cast<I*>(Interface(iid).get()));
  }

  // Takes `object` and registers it under its class; one registered earlier
  // under the same class is removed and freed.
  void RegisterObject(std::unique_ptr<TObject> object);
  // The object registered under that class, or null.
  TObject* Object(const TXClass& cls) const;
  template <class T>
  T* Object() const {
    return static_cast<T*>(Object(T::StaticClass()));
  }

 private:
  mutable std::mutex lock_;
  std::map<std::string, XRef<IXInterface>, std::less<>> interfaces_;
  std::map<const TXClass*, std::unique_ptr<TObject>> objects_;
};

// Creates the service manager and registers, in this order: an empty server
// list, the parameter-writer service under IXHTTPParamsService's identity,
// and the configured server list in place of the empty one.
void StartNetLibrary();
// Frees the service manager and everything it holds.
void ShutdownNetLibrary();
// The live service manager, or null before start-up and after shut-down.
TXServiceManager* NetServices();

// Registers the network library's persistent classes.
void RegisterNetClasses();

}  // namespace vx
