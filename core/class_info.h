// Run-time class descriptors: the reflection table every persistent class
// publishes.
//
// A TXClass names a class, links its parent, knows how to create an instance
// through the single construction path, carries flags (persistent, collection,
// collection item, object list, component, ...), and lists the published
// properties in declaration order, ancestors first, and the published methods.
// The XML object document, the filers and the generic Assign are driven by
// this table alone. Classes declare it with VX_CLASS and a static Describe
// function (see class_builder.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/enum_info.h"
#include "core/method.h"

namespace vx {

class TObject;
class TXClass;

// The kinds of published properties.
enum class TXTypeKind : uint8_t {
  Integer,      // 8-, 16- and 32-bit integers, signed or not
  Enumeration,  // enumerations, Boolean included
  Set,          // sets of enumeration members
  Float,        // floating point, date-time included
  String,       // text (8-bit, Unicode and wide strings all hold UTF-8 here)
  Int64,        // 64-bit integers
  Object,       // an object property: a nested object
  StringList,   // an object property holding a string list
  Stream,       // an object property holding a stream (never written)
  Interface,    // an interface implemented by an object
};

std::string_view KindName(TXTypeKind kind);

// Class flags, derived from the class's place in the hierarchy.
enum TXClassFlag : uint8_t {
  cfPersistent,      // descends from TPersistent
  cfCollection,      // descends from TCollection
  cfCollectionItem,  // descends from TCollectionItem
  cfObjectList,      // descends from TXCustomObjectList
  cfComponent,       // descends from TComponent
  cfStringList,      // descends from TStrings
  cfStream,          // descends from TStream
};

// One published property. Typed access goes through the virtual accessors; a
// call that does not fit the property's kind throws std::logic_error.
class TXPropInfo {
 public:
  virtual ~TXPropInfo() = default;

  const std::string& Name() const { return name_; }
  TXTypeKind Kind() const { return kind_; }
  // The class that declares the property.
  const TXClass& Owner() const { return *owner_; }
  // Member names of enumeration and set properties.
  const TXEnumType* EnumType() const { return enumType_; }
  // The declared class of object properties, when it is reflected. Looked up
  // on demand, so that a class can publish a property of its own class.
  const TXClass* ObjectClass() const { return objectClass_ ? &objectClass_() : nullptr; }
  // Integer properties: whether the storage is unsigned (Byte, Cardinal, ...).
  bool IsUnsigned() const { return unsigned_; }
  // The declared default of an ordinal property; none means always written.
  const std::optional<int64_t>& DeclaredDefault() const { return default_; }
  bool IsReadOnly() const { return readOnly_; }
  // False when the class copies the property by hand in AssignFrom.
  bool IsCopied() const { return copied_; }
  // The stored condition for this object.
  bool IsStored(const TObject& obj) const { return stored_ ? stored_(obj) : true; }
  // Whether the value equals the default: the declared default for ordinal
  // kinds (never, without one), zero for Float and Int64, empty for String
  // and StringList; objects, streams and interfaces are never default.
  bool IsDefault(const TObject& obj) const;

  // Integer, Enumeration, Set (as a bit mask) and Int64.
  virtual int64_t GetOrdinal(const TObject& obj) const;
  virtual void SetOrdinal(TObject& obj, int64_t value) const;
  virtual double GetFloat(const TObject& obj) const;
  virtual void SetFloat(TObject& obj, double value) const;
  virtual std::string GetString(const TObject& obj) const;
  virtual void SetString(TObject& obj, const std::string& value) const;
  // Object, StringList, Stream: the current object (may be null); Interface:
  // the object implementing the current interface (may be null).
  virtual TObject* GetObject(const TObject& obj) const;

 protected:
  [[noreturn]] void WrongKind(std::string_view access) const;

 private:
  template <class T>
  friend class TXPropBuilder;
  template <class T>
  friend class ClassBuilder;

  std::string name_;
  TXTypeKind kind_ = TXTypeKind::Integer;
  const TXClass* owner_ = nullptr;
  const TXEnumType* enumType_ = nullptr;
  const TXClass& (*objectClass_)() = nullptr;
  bool unsigned_ = false;
  bool readOnly_ = false;
  bool copied_ = true;
  std::optional<int64_t> default_;
  std::function<bool(const TObject&)> stored_;
};

// One published method: binds the method of a given object to a TXMethod.
struct TXMethodInfo {
  std::string Name;
  std::function<TXMethod(TObject&)> Bind;
};

class TXClass {
 public:
  using Factory = TObject* (*)();

  TXClass(std::string_view name, const TXClass* parent, Factory factory, uint32_t flags,
          const TXClass* itemClass);
  TXClass(const TXClass&) = delete;
  TXClass& operator=(const TXClass&) = delete;

  // The descriptor of T, built once on first use.
  template <class T>
  static const TXClass& Of(std::string_view name, const TXClass* parent);

  std::string_view Name() const { return name_; }
  const TXClass* Parent() const { return parent_; }
  bool InheritsFrom(const TXClass& other) const;
  bool Has(TXClassFlag flag) const { return (flags_ >> flag) & 1U; }
  bool IsAbstract() const { return factory_ == nullptr; }
  // The declared item class of a collection, or member class of an object list.
  const TXClass* ItemClass() const { return itemClass_; }

  // Creates an instance through the class's construction path: a collection
  // item without a collection, a component without an owner, a framework
  // object with its hooks run. Null for abstract classes.
  std::unique_ptr<TObject> Create() const;

  // Published properties in declaration order, ancestors first.
  const std::vector<const TXPropInfo*>& Properties() const { return properties_; }
  // The published property of that name (compared ignoring case), or null.
  const TXPropInfo* FindProperty(std::string_view name) const;
  // Published methods of this class and its ancestors.
  const std::vector<const TXMethodInfo*>& Methods() const { return methods_; }
  const TXMethodInfo* FindMethod(std::string_view name) const;

  // The most derived class that both classes inherit from, or null.
  static const TXClass* CommonAncestor(const TXClass& a, const TXClass& b);

 private:
  template <class T>
  friend class ClassBuilder;

  std::string name_;
  const TXClass* parent_;
  Factory factory_;
  uint32_t flags_;
  const TXClass* itemClass_;
  std::vector<std::unique_ptr<TXPropInfo>> ownProperties_;
  std::vector<const TXPropInfo*> properties_;
  std::vector<std::unique_ptr<TXMethodInfo>> ownMethods_;
  std::vector<const TXMethodInfo*> methods_;
};

// The process-wide registry of classes by name, filled by explicit
// registration calls at start-up (RegisterPersistClasses, ...).
void RegisterClass(const TXClass& cls);
// Removes a class; used by tests that register throw-away classes.
void UnregisterClass(const TXClass& cls);
// Case-insensitive lookup; null when the name is not registered.
const TXClass* FindClass(std::string_view name);
// Like FindClass, but an unregistered name throws EClassNotFound.
const TXClass& GetClass(std::string_view name);
// Every registered class, ordered by name ignoring case.
std::vector<const TXClass*> RegisteredClasses();

class EClassNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vx
