// Declaring a class's reflection table, and the single construction path.
//
// Every framework class carries one registration line and, when it publishes
// anything, a static Describe function next to its fields:
//
//   class TXUIRegValItem : public TXUICustomRegValItem {
//     VX_CLASS(TXUIRegValItem, TXUICustomRegValItem)
//    public:
//     std::string Value;
//     TXUIRegValues ValueType = optrBoolean;
//     static void Describe(ClassBuilder<TXUIRegValItem>& c) {
//       c.Property("Value", &TXUIRegValItem::Value);
//       c.Property("ValueType", &TXUIRegValItem::ValueType);  // no default: always stored
//     }
//   };
//
// The property's kind follows from the member's C++ type: bool and described
// enumerations are enumerations, XSet<E> a set, integers up to 32 bits
// Integer, 64-bit integers Int64, floating point Float, std::string String;
// a TStrings descendant, a TStream descendant or another TObject descendant
// held by value, raw pointer, std::unique_ptr or XRef is a string list, a
// stream or a nested object; a pointer to any other polymorphic type is an
// interface.
//
// Objects are created with New<T>(...), which runs the construction hooks
// (Initialize, Reset, ...); framework classes cannot be constructed any other
// way, so a half-initialised object cannot exist.
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/class_info.h"
#include "core/enum_info.h"
#include "core/xset.h"

namespace vx {

class TPersistent;
class TCollection;
class TCollectionItem;
class TXCustomObjectList;
class TComponent;
class TStrings;
class TStream;
template <class T>
class XRef;

// The key only the construction path can make: framework classes take it as
// their first constructor argument, so `New` is the only way to build them.
class ConstructKey {
  ConstructKey() = default;
  friend struct Factory;
};

struct Factory {
  // Builds T and runs its construction hooks. A failing hook marks the object
  // as being destroyed, frees it and re-raises.
  template <class T, class... A>
  static std::unique_ptr<T> Make(A&&... args) {
    std::unique_ptr<T> obj;
    if constexpr (std::is_constructible_v<T, ConstructKey, A...>) {
      obj.reset(new T(ConstructKey{}, std::forward<A>(args)...));
    } else {
      obj.reset(new T(std::forward<A>(args)...));
    }
    try {
      obj->AfterConstruction();
    } catch (...) {
      obj->ConstructionFailed();
      throw;
    }
    return obj;
  }
};

template <class T, class... A>
std::unique_ptr<T> New(A&&... args) {
  return Factory::Make<T>(std::forward<A>(args)...);
}

namespace detail {

template <class V>
struct IsXSet : std::false_type {};
template <class E, std::size_t N>
struct IsXSet<XSet<E, N>> : std::true_type {};

template <class M>
struct Pointee {
  using type = M;  // held by value
};
template <class U>
struct Pointee<U*> {
  using type = U;
};
template <class U, class D>
struct Pointee<std::unique_ptr<U, D>> {
  using type = U;
};
template <class U>
struct Pointee<XRef<U>> {
  using type = U;
};

// The object a member of type M refers to.
template <class M>
auto* PointerOf(const M& m) {
  if constexpr (std::is_pointer_v<M>) {
    return m;
  } else if constexpr (requires { m.get(); }) {
    return m.get();
  } else {
    return const_cast<M*>(&m);
  }
}

template <class V>
constexpr bool kIsValueKind = std::is_arithmetic_v<V> || std::is_enum_v<V> ||
                              IsXSet<V>::value || std::is_same_v<V, std::string>;

template <class V>
constexpr TXTypeKind ValueKind() {
  if constexpr (std::is_same_v<V, bool> || std::is_enum_v<V>) {
    return TXTypeKind::Enumeration;
  } else if constexpr (IsXSet<V>::value) {
    return TXTypeKind::Set;
  } else if constexpr (std::is_integral_v<V> && sizeof(V) <= 4) {
    return TXTypeKind::Integer;
  } else if constexpr (std::is_integral_v<V>) {
    return TXTypeKind::Int64;
  } else if constexpr (std::is_floating_point_v<V>) {
    return TXTypeKind::Float;
  } else {
    static_assert(std::is_same_v<V, std::string>, "unsupported published property type");
    return TXTypeKind::String;
  }
}

template <class U>
constexpr TXTypeKind ObjectKind() {
  if constexpr (std::is_base_of_v<TStrings, U>) {
    return TXTypeKind::StringList;
  } else if constexpr (std::is_base_of_v<TStream, U>) {
    return TXTypeKind::Stream;
  } else if constexpr (std::is_base_of_v<TObject, U>) {
    return TXTypeKind::Object;
  } else {
    static_assert(std::is_polymorphic_v<U>, "interface properties need a polymorphic type");
    return TXTypeKind::Interface;
  }
}

template <class V>
const TXEnumType* EnumTypeFor() {
  if constexpr (std::is_same_v<V, bool>) {
    return &BooleanType();
  } else if constexpr (std::is_enum_v<V>) {
    static_assert(DescribedEnum<V>, "enumeration without a DescribeEnum name table");
    return &EnumTypeOf<V>();
  } else if constexpr (IsXSet<V>::value) {
    return EnumTypeFor<typename V::Element>();
  } else {
    return nullptr;
  }
}

// Typed access to a scalar property of class T with value type V.
template <class T, class V>
class ValueProp final : public TXPropInfo {
 public:
  using Getter = std::function<V(const T&)>;
  using Setter = std::function<void(T&, V)>;
  ValueProp(Getter get, Setter set) : get_(std::move(get)), set_(std::move(set)) {}

  int64_t GetOrdinal(const TObject& obj) const override {
    if constexpr (IsXSet<V>::value) {
      return static_cast<int64_t>(Get(obj).Mask());
    } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
      return static_cast<int64_t>(Get(obj));
    } else {
      WrongKind("GetOrdinal");
    }
  }
  void SetOrdinal(TObject& obj, int64_t value) const override {
    if constexpr (IsXSet<V>::value) {
      Set(obj, V::FromMask(static_cast<uint64_t>(value)));
    } else if constexpr (std::is_same_v<V, bool>) {
      Set(obj, value != 0);
    } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
      Set(obj, static_cast<V>(value));
    } else {
      WrongKind("SetOrdinal");
    }
  }
  double GetFloat(const TObject& obj) const override {
    if constexpr (std::is_floating_point_v<V>) return Get(obj);
    WrongKind("GetFloat");
  }
  void SetFloat(TObject& obj, double value) const override {
    if constexpr (std::is_floating_point_v<V>) {
      Set(obj, static_cast<V>(value));
    } else {
      WrongKind("SetFloat");
    }
  }
  std::string GetString(const TObject& obj) const override {
    if constexpr (std::is_same_v<V, std::string>) return Get(obj);
    WrongKind("GetString");
  }
  void SetString(TObject& obj, const std::string& value) const override {
    if constexpr (std::is_same_v<V, std::string>) {
      Set(obj, value);
    } else {
      WrongKind("SetString");
    }
  }

 private:
  V Get(const TObject& obj) const { return get_(static_cast<const T&>(obj)); }
  void Set(TObject& obj, V value) const {
    if (!set_) throw std::logic_error("property " + Name() + " is read-only");
    set_(static_cast<T&>(obj), std::move(value));
  }
  Getter get_;
  Setter set_;
};

// Access to an object-valued property (nested object, string list, stream or
// interface) of class T.
template <class T>
class ObjectProp final : public TXPropInfo {
 public:
  using Getter = std::function<TObject*(const T&)>;
  explicit ObjectProp(Getter get) : get_(std::move(get)) {}
  TObject* GetObject(const TObject& obj) const override {
    return get_(static_cast<const T&>(obj));
  }

 private:
  Getter get_;
};

template <class U>
TObject* AsObject(U* p) {
  if constexpr (std::is_base_of_v<TObject, U>) {
    return p;
  } else {
    return dynamic_cast<TObject*>(p);
  }
}

}  // namespace detail

// Options of one property being declared.
template <class T>
class TXPropBuilder {
 public:
  explicit TXPropBuilder(TXPropInfo& info) : info_(info) {}
  // The declared default of an ordinal property: the value is written only
  // when it differs.
  TXPropBuilder& Default(int64_t value) {
    info_.default_ = value;
    return *this;
  }
  TXPropBuilder& Stored(bool stored) {
    info_.stored_ = [stored](const TObject&) { return stored; };
    return *this;
  }
  TXPropBuilder& Stored(bool (T::*condition)() const) {
    info_.stored_ = [condition](const TObject& o) {
      return (static_cast<const T&>(o).*condition)();
    };
    return *this;
  }
  // The class copies this property by hand in AssignFrom (names, for
  // example, which a data-only assignment must leave alone).
  TXPropBuilder& NotCopied() {
    info_.copied_ = false;
    return *this;
  }

 private:
  TXPropInfo& info_;
};

// Collects the published properties and methods of class T.
template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(TXClass& cls) : cls_(cls) {}

  // A published field.
  template <class C, class M>
    requires(!std::is_function_v<M> && std::is_base_of_v<C, T>)
  TXPropBuilder<T> Property(std::string_view name, M C::*field) {
    if constexpr (detail::kIsValueKind<M>) {
      auto info = std::make_unique<detail::ValueProp<T, M>>(
          [field](const T& o) { return o.*field; },
          [field](T& o, M v) { o.*field = std::move(v); });
      return Add<M>(name, std::move(info), false);
    } else {
      using U = typename detail::Pointee<M>::type;
      auto info = std::make_unique<detail::ObjectProp<T>>(
          [field](const T& o) { return detail::AsObject(detail::PointerOf(o.*field)); });
      return AddObject<U>(name, std::move(info));
    }
  }

  // A published property with a getter and a setter.
  template <class C, class R, class P>
    requires std::is_base_of_v<C, T>
  TXPropBuilder<T> Property(std::string_view name, R (C::*get)() const, void (C::*set)(P)) {
    using V = std::remove_cvref_t<R>;
    static_assert(detail::kIsValueKind<V>, "setter properties must be scalar");
    auto info = std::make_unique<detail::ValueProp<T, V>>(
        [get](const T& o) -> V { return (o.*get)(); },
        [set](T& o, V v) { (o.*set)(std::move(v)); });
    return Add<V>(name, std::move(info), false);
  }

  // A read-only published property given by a getter: a scalar, or a pointer
  // to an object the class owns.
  template <class C, class R>
    requires std::is_base_of_v<C, T>
  TXPropBuilder<T> Property(std::string_view name, R (C::*get)() const) {
    using V = std::remove_cvref_t<R>;
    if constexpr (detail::kIsValueKind<V>) {
      auto info = std::make_unique<detail::ValueProp<T, V>>(
          [get](const T& o) -> V { return (o.*get)(); }, nullptr);
      return Add<V>(name, std::move(info), true);
    } else {
      static_assert(std::is_pointer_v<V>, "object getters answer a pointer");
      using U = std::remove_cv_t<std::remove_pointer_t<V>>;
      auto info = std::make_unique<detail::ObjectProp<T>>(
          [get](const T& o) { return detail::AsObject(const_cast<U*>((o.*get)())); });
      return AddObject<U>(name, std::move(info));
    }
  }

  // A published method `void T::Fn(A&)`, found by name at run time.
  template <class C, class A>
    requires std::is_base_of_v<C, T>
  void Method(std::string_view name, void (C::*fn)(A&)) {
    auto info = std::make_unique<TXMethodInfo>();
    info->Name = std::string(name);
    info->Bind = [fn](TObject& o) { return TXMethod(static_cast<C*>(&static_cast<T&>(o)), fn); };
    cls_.methods_.push_back(info.get());
    cls_.ownMethods_.push_back(std::move(info));
  }

 private:
  template <class V>
  TXPropBuilder<T> Add(std::string_view name, std::unique_ptr<TXPropInfo> info, bool readOnly) {
    info->name_ = std::string(name);
    info->kind_ = detail::ValueKind<V>();
    info->enumType_ = detail::EnumTypeFor<V>();
    info->unsigned_ = std::is_unsigned_v<V>;
    info->readOnly_ = readOnly;
    return Push(std::move(info));
  }

  template <class U>
  TXPropBuilder<T> AddObject(std::string_view name, std::unique_ptr<TXPropInfo> info) {
    info->name_ = std::string(name);
    info->kind_ = detail::ObjectKind<U>();
    info->readOnly_ = true;
    if constexpr (requires { U::StaticClass(); }) info->objectClass_ = &U::StaticClass;
    return Push(std::move(info));
  }

  TXPropBuilder<T> Push(std::unique_ptr<TXPropInfo> info) {
    info->owner_ = &cls_;
    TXPropInfo& ref = *info;
    cls_.properties_.push_back(info.get());
    cls_.ownProperties_.push_back(std::move(info));
    return TXPropBuilder<T>(ref);
  }

  TXClass& cls_;
};

namespace detail {

template <class T>
TObject* Create() {
  return Factory::Make<T>().release();
}

template <class T>
constexpr TXClass::Factory FactoryFor() {
  if constexpr (std::is_abstract_v<T>) {
    return nullptr;
  } else if constexpr (std::is_constructible_v<T, ConstructKey> ||
                       std::is_default_constructible_v<T>) {
    return &Create<T>;
  } else {
    return nullptr;
  }
}

template <class T>
uint32_t FlagsFor() {
  uint32_t f = 0;
  auto set = [&f](bool on, TXClassFlag flag) {
    if (on) f |= 1U << flag;
  };
  set(std::is_base_of_v<TPersistent, T>, cfPersistent);
  set(std::is_base_of_v<TCollection, T>, cfCollection);
  set(std::is_base_of_v<TCollectionItem, T>, cfCollectionItem);
  set(std::is_base_of_v<TXCustomObjectList, T>, cfObjectList);
  set(std::is_base_of_v<TComponent, T>, cfComponent);
  set(std::is_base_of_v<TStrings, T>, cfStringList);
  set(std::is_base_of_v<TStream, T>, cfStream);
  return f;
}

}  // namespace detail

template <class T>
const TXClass& TXClass::Of(std::string_view name, const TXClass* parent) {
  // Built once, on the heap so that the property table's back-pointers stay
  // valid; it lives as long as the process.
  static const TXClass* const cls = [&] {
    const TXClass* item = nullptr;
    if constexpr (requires { T::DeclaredItemClass(); }) item = &T::DeclaredItemClass();
    auto* c = new TXClass(name, parent, detail::FactoryFor<T>(), detail::FlagsFor<T>(), item);
    if constexpr (requires(ClassBuilder<T>& b) { T::Describe(b); }) {
      ClassBuilder<T> builder(*c);
      T::Describe(builder);
    }
    return c;
  }();
  return *cls;
}

}  // namespace vx

// The one registration line of a framework class: names the class and its
// parent, inherits the parent's constructors (with the construction key) and
// answers the class descriptor. Leaves the access at public.
#define VX_CLASS(Self, Parent)                                          \
 public:                                                                \
  using Inherited = Parent;                                             \
  using Inherited::Inherited;                                           \
  static const ::vx::TXClass& StaticClass() {                           \
    return ::vx::TXClass::Of<Self>(#Self, &Inherited::StaticClass());   \
  }                                                                     \
  const ::vx::TXClass& ClassType() const override { return StaticClass(); }
