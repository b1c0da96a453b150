/*
 * Implements the reflection descriptors: property kind names and typed-access fallbacks, class
 * descriptors that inherit their parent's property and method lists when built, and a process-wide
 * name registry guarded by a mutex. A TXClass links upward through parent pointers, which
 * InheritsFrom and CommonAncestor walk. TXPropInfo subclasses override only the accessors their
 * kind supports; the rest end in WrongKind. Registry calls lower-case the name first, so
 * registration, lookup and removal agree on one key per name, ignoring case.
 */
#include "core/class_info.h"

#include <map>
#include <mutex>

#include "core/object.h"
#include "core/string_list.h"
#include "core/strings.h"

namespace vx {

std::string_view KindName(TXTypeKind kind) {
  switch (kind) {
    case TXTypeKind::Integer: return "Integer";
    case TXTypeKind::Enumeration: return "Enumeration";
    case TXTypeKind::Set: return "Set";
    case TXTypeKind::Float: return "Float";
    case TXTypeKind::String: return "String";
    case TXTypeKind::Int64: return "Int64";
    case TXTypeKind::Object: return "Object";
    case TXTypeKind::StringList: return "StringList";
    case TXTypeKind::Stream: return "Stream";
    case TXTypeKind::Interface: return "Interface";
  }
  // Reached only for a value outside the listed enumerators, such as one cast from an integer.
  return "?";
}

bool TXPropInfo::IsDefault(const TObject& obj) const {
  switch (kind_) {
    case TXTypeKind::Integer:
    case TXTypeKind::Enumeration:
    case TXTypeKind::Set:
      // Ordinal kinds without a declared default are never default, so they are always written.
      return default_.has_value() && GetOrdinal(obj) == *default_;
    case TXTypeKind::Int64: return GetOrdinal(obj) == 0;
    case TXTypeKind::Float: return GetFloat(obj) == 0.0;
    case TXTypeKind::String: return GetString(obj).empty();
    case TXTypeKind::StringList: {
      // The static cast assumes StringList properties hold a TStrings; a null list counts as
      // empty.
      const auto* list = static_cast<const TStrings*>(GetObject(obj));
      return list == nullptr || list->Count() == 0;
    }
    case TXTypeKind::Object:
    case TXTypeKind::Stream:
    case TXTypeKind::Interface: return false;
  }
  return false;
}

void TXPropInfo::WrongKind(std::string_view access) const {
  throw std::logic_error(std::string(access) + " on property " + name_ + " of kind " +
                         std::string(KindName(kind_)));
}

// Each base accessor throws through the noreturn WrongKind, so none needs a return value; a
// property class overrides only the accessors of its kind.
int64_t TXPropInfo::GetOrdinal(const TObject&) const { WrongKind("GetOrdinal"); }
void TXPropInfo::SetOrdinal(TObject&, int64_t) const { WrongKind("SetOrdinal"); }
double TXPropInfo::GetFloat(const TObject&) const { WrongKind("GetFloat"); }
void TXPropInfo::SetFloat(TObject&, double) const { WrongKind("SetFloat"); }
std::string TXPropInfo::GetString(const TObject&) const { WrongKind("GetString"); }
void TXPropInfo::SetString(TObject&, const std::string&) const { WrongKind("SetString"); }
TObject* TXPropInfo::GetObject(const TObject&) const { WrongKind("GetObject"); }

TXClass::TXClass(std::string_view name, const TXClass* parent, Factory factory, uint32_t flags,
                 const TXClass* itemClass)
    : name_(name), parent_(parent), factory_(factory), flags_(flags), itemClass_(itemClass) {
  if (parent_ != nullptr) {
    // The parent's lists are copied now, so the parent must already be fully described. The copied
    // pointers stay owned by the parent's own vectors.
    properties_ = parent_->properties_;
    methods_ = parent_->methods_;
    // An item class not given here is inherited, so a derived collection keeps its parent's item
    // class.
    if (itemClass_ == nullptr) itemClass_ = parent_->itemClass_;
  }
}

bool TXClass::InheritsFrom(const TXClass& other) const {
  // The walk starts at this, so a class inherits from itself.
  for (const TXClass* c = this; c != nullptr; c = c->parent_) {
    if (c == &other) return true;
  }
  return false;
}

std::unique_ptr<TObject> TXClass::Create() const {
  if (factory_ == nullptr) return nullptr;
  return std::unique_ptr<TObject>(factory_());
}

const TXPropInfo* TXClass::FindProperty(std::string_view name) const {
  // Searches in declaration order, ancestors first, so an ancestor's property wins over a later
  // one with the same name.
  for (const TXPropInfo* p : properties_) {
    if (SameText(p->Name(), name)) return p;
  }
  return nullptr;
}

const TXMethodInfo* TXClass::FindMethod(std::string_view name) const {
  for (const TXMethodInfo* m : methods_) {
    if (SameText(m->Name, name)) return m;
  }
  return nullptr;
}

const TXClass* TXClass::CommonAncestor(const TXClass& a, const TXClass& b) {
  // Walks a's chain upward, so the first match is the most derived. For a = C : B : A and b = D :
  // B, C fails and B is returned.
  for (const TXClass* c = &a; c != nullptr; c = c->parent_) {
    if (b.InheritsFrom(*c)) return c;
  }
  return nullptr;
}

namespace {

struct ClassRegistry {
  std::mutex lock;
  std::map<std::string, const TXClass*> byName;  // key: lower-case name
};

ClassRegistry& Registry() {
  // A function-local static is built on first use, so registration from other units' static
  // initialisation finds it ready.
  static ClassRegistry registry;
  return registry;
}

}  // namespace

void RegisterClass(const TXClass& cls) {
  ClassRegistry& r = Registry();
  std::lock_guard guard(r.lock);
  auto [it, inserted] = r.byName.emplace(LowerCase(cls.Name()), &cls);
  // Registering the same descriptor again is a no-op; only a different descriptor whose name
  // matches ignoring case throws.
  if (!inserted && it->second != &cls) {
    throw std::logic_error("class " + std::string(cls.Name()) + " is already registered");
  }
}

void UnregisterClass(const TXClass& cls) {
  ClassRegistry& r = Registry();
  std::lock_guard guard(r.lock);
  auto it = r.byName.find(LowerCase(cls.Name()));
  // Only the registered descriptor itself is removed, so passing another class of the same name
  // leaves the entry.
  if (it != r.byName.end() && it->second == &cls) r.byName.erase(it);
}

const TXClass* FindClass(std::string_view name) {
  ClassRegistry& r = Registry();
  std::lock_guard guard(r.lock);
  auto it = r.byName.find(LowerCase(name));
  return it == r.byName.end() ? nullptr : it->second;
}

const TXClass& GetClass(std::string_view name) {
  const TXClass* cls = FindClass(name);
  if (cls == nullptr) throw EClassNotFound("Class " + std::string(name) + " not found");
  return *cls;
}

std::vector<const TXClass*> RegisteredClasses() {
  ClassRegistry& r = Registry();
  std::lock_guard guard(r.lock);
  std::vector<const TXClass*> classes;
  classes.reserve(r.byName.size());
  // The map is keyed by the lower-cased name, so the result comes out sorted by name ignoring
  // case.
  for (const auto& [name, cls] : r.byName) classes.push_back(cls);
  return classes;
}

}  // namespace vx
