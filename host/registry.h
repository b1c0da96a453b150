// The registry: keys under four roots, each key holding named, typed values.
// Key paths use "\" as separator and are compared without regard to case
// (Unicode simple case folding, so "KÜCHE" finds "küche"); a key keeps the
// spelling it was created with. Keys lie at most 512 levels below their
// root. The value named "" is the key's default value.
//
// INxRegistry is the interface the install items use; OpenRegistry() gives
// the real store, an SQLite database under the data home that the setup, an
// uninstaller and the product can use at the same time (docs/host.md).
// Failures of the store itself (a damaged or read-only database, a full
// disk) raise ERegistryError with the file and the reason; a key or value
// that is simply not there is an answer, not an error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The deepest a key may lie below its root, as on the platform.
inline constexpr size_t kMaxRegKeyDepth = 512;

// The predefined roots, by their 32-bit handle values.
using TXRegRoot = uint32_t;
inline constexpr TXRegRoot HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr TXRegRoot HKEY_CURRENT_USER = 0x80000001;
inline constexpr TXRegRoot HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr TXRegRoot HKEY_USERS = 0x80000003;

// The full name of a root ("HKEY_CURRENT_USER"); empty for an unknown one.
std::string_view RegRootName(TXRegRoot root);
// A root by its full or short name ("HKEY_CURRENT_USER", "HKCU"), any case.
std::optional<TXRegRoot> RegRootByName(std::string_view name);

// Value types, with the numbers the registry gives them.
enum TXRegType : uint32_t {
  REG_NONE = 0,
  REG_SZ = 1,
  REG_EXPAND_SZ = 2,
  REG_BINARY = 3,
  REG_DWORD = 4,
  REG_MULTI_SZ = 7,
  REG_QWORD = 11,
};

// The type's name ("REG_SZ"); empty for a type the store does not hold.
std::string_view RegTypeName(TXRegType type);

// A typed value. `Data` holds the bytes as stored: UTF-8 text for REG_SZ
// and REG_EXPAND_SZ, the strings each followed by a NUL for REG_MULTI_SZ,
// 4 or 8 little-endian bytes for REG_DWORD and REG_QWORD, raw bytes for
// REG_BINARY.
struct TXRegValue {
  TXRegType Type = REG_NONE;
  std::string Data;

  static TXRegValue String(std::string_view text, TXRegType type = REG_SZ);
  static TXRegValue MultiString(const std::vector<std::string>& lines);
  static TXRegValue Dword(uint32_t value);
  static TXRegValue Qword(uint64_t value);
  static TXRegValue Binary(std::string_view bytes);

  // The text of a string value; nullopt for other types.
  std::optional<std::string> AsString() const;
  std::optional<std::vector<std::string>> AsMultiString() const;
  std::optional<uint32_t> AsDword() const;
  std::optional<uint64_t> AsQword() const;

  bool operator==(const TXRegValue&) const = default;
};

struct TXRegNamedValue {
  std::string Name;
  TXRegValue Value;
};

// A failure of the store: the message names the database and the reason.
class ERegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One key met by INxRegistry::VisitTree: its path below the root and its
// values in the order they were first written.
struct TXRegKeyVisit {
  std::string_view Key;
  const std::vector<TXRegNamedValue>& Values;
};

class INxRegistry {
 public:
  virtual ~INxRegistry() = default;

  // Creates the key and every missing parent; an existing key counts as
  // created. An empty path names the root itself. False for an unknown root,
  // a path with an empty component ("a\\b") or one deeper than
  // kMaxRegKeyDepth.
  virtual bool CreateKey(TXRegRoot root, std::string_view key) = 0;
  virtual bool KeyExists(TXRegRoot root, std::string_view key) = 0;
  // Deletes the key with all its sub-keys and values. False when it does
  // not exist; a root itself cannot be deleted.
  virtual bool DeleteKey(TXRegRoot root, std::string_view key) = 0;
  // The names of the key's direct sub-keys, in their stored spelling,
  // sorted without regard to case; empty when the key does not exist.
  virtual std::vector<std::string> SubKeys(TXRegRoot root, std::string_view key) = 0;

  virtual std::optional<TXRegValue> ReadValue(TXRegRoot root, std::string_view key,
                                              std::string_view name) = 0;
  // Writes into an existing key (false when it does not exist); a value of
  // the same name, in any case, is replaced and keeps its first spelling.
  virtual bool WriteValue(TXRegRoot root, std::string_view key, std::string_view name,
                          const TXRegValue& value) = 0;
  // False when the key or the value does not exist.
  virtual bool DeleteValue(TXRegRoot root, std::string_view key, std::string_view name) = 0;
  // The key's values in the order they were first written.
  virtual std::vector<TXRegNamedValue> Values(TXRegRoot root, std::string_view key) = 0;
  // Visits the key and every key below it, each before its sub-keys, sub-keys
  // in the order of SubKeys, with one lookup per key however deep it lies.
  // Nothing is visited when the key does not exist.
  virtual void VisitTree(TXRegRoot root, std::string_view key,
                         const std::function<void(const TXRegKeyVisit&)>& visit) = 0;
  // Runs `body`, and every call it makes, as one transaction: when it raises,
  // nothing it changed is kept, and other users of the store see all of it
  // or none.
  virtual void InTransaction(const std::function<void()>& body) = 0;

  bool ValueExists(TXRegRoot root, std::string_view key, std::string_view name) {
    return ReadValue(root, key, name).has_value();
  }
};

// An open key: a root and a path in a store, as the items hold one while
// they work on it.
class TNxRegKey {
 public:
  TNxRegKey(INxRegistry& registry, TXRegRoot root, std::string key)
      : registry_(&registry), root_(root), key_(std::move(key)) {}

  // Opens the key, creating it (with its parents) when `create` is set;
  // nullopt when it does not exist or cannot be created.
  static std::optional<TNxRegKey> Open(INxRegistry& registry, TXRegRoot root, std::string_view key,
                                       bool create);

  TXRegRoot Root() const { return root_; }
  const std::string& Key() const { return key_; }

  bool ValueExists(std::string_view name) { return registry_->ValueExists(root_, key_, name); }
  std::optional<TXRegValue> ReadValue(std::string_view name) {
    return registry_->ReadValue(root_, key_, name);
  }
  // The value read as text: a string value's text, a number in decimal;
  // nullopt when it is missing or of another type.
  std::optional<std::string> ReadString(std::string_view name);
  bool WriteValue(std::string_view name, const TXRegValue& value) {
    return registry_->WriteValue(root_, key_, name, value);
  }
  bool DeleteValue(std::string_view name) { return registry_->DeleteValue(root_, key_, name); }
  std::vector<std::string> SubKeys() { return registry_->SubKeys(root_, key_); }

 private:
  INxRegistry* registry_;
  TXRegRoot root_;
  std::string key_;
};

// The store's file: <data home>/velmora/registry.db (under VELMORA_ROOT
// when set).
std::filesystem::path DefaultRegistryPath();

enum class TXRegistryAccess { ReadWrite, ReadOnly };

// Opens the SQLite store at `path` (the default one when empty), creating
// it for read-write access when missing. Raises ERegistryError when the
// file cannot be opened or is not a registry store.
std::unique_ptr<INxRegistry> OpenRegistry(const std::filesystem::path& path = {},
                                          TXRegistryAccess access = TXRegistryAccess::ReadWrite);

}  // namespace vx
