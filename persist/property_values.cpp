/*
 * Compares and hashes objects by walking their class's published properties and dispatching on
 * each property's kind. Object properties recurse through SameNested, which also compares
 * collection items pairwise, and a depth counter stops the walk beyond kMaxDepth. Hasher walks the
 * same way and folds each value into one seed, so objects compared equal feed it identical values.
 * The public functions catch any standard exception raised while reading a property.
 */
#include "persist/property_values.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "core/class_info.h"
#include "core/collection.h"
#include "core/string_list.h"
#include "persist/memory_stream.h"

namespace vx {
namespace {

// Nested objects deeper than this are taken as a cycle: never equal.
constexpr int kMaxDepth = 256;

bool SameValues(const TObject& a, const TObject& b, int depth);

// Identical pointers, both null included, are equal without a walk. Otherwise the values must
// match and, for collections, the count and each item in order. The class check in SameValues
// makes b a collection whenever a is one.
bool SameNested(const TObject* a, const TObject* b, int depth) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  if (!SameValues(*a, *b, depth + 1)) return false;
  const auto* ca = dynamic_cast<const TCollection*>(a);
  if (ca == nullptr) return true;
  const auto& cb = dynamic_cast<const TCollection&>(*b);
  if (ca->Count() != cb.Count()) return false;
  for (int i = 0; i < ca->Count(); ++i) {
    if (!SameValues(ca->Item(i), cb.Item(i), depth + 1)) return false;
  }
  return true;
}

// Only memory streams compare by content. Two distinct streams of another kind, or one null, are
// unequal even when empty.
bool SameStreams(const TObject* a, const TObject* b) {
  if (a == b) return true;
  const auto* ma = dynamic_cast<const TMemoryStream*>(a);
  const auto* mb = dynamic_cast<const TMemoryStream*>(b);
  if (ma == nullptr || mb == nullptr) return false;
  const auto ba = ma->Bytes();
  const auto bb = mb->Bytes();
  return std::equal(ba.begin(), ba.end(), bb.begin(), bb.end());
}

bool SameProperty(const TXPropInfo& p, const TObject& a, const TObject& b, int depth) {
  switch (p.Kind()) {
    case TXTypeKind::Integer:
    case TXTypeKind::Int64:
    case TXTypeKind::Enumeration:
    case TXTypeKind::Set:
      // The ordinal kinds share GetOrdinal, so enumerations and sets compare by their stored
      // numbers.
      return p.GetOrdinal(a) == p.GetOrdinal(b);
    case TXTypeKind::Float:
      // The comparison is exact: 0.0 equals -0.0, and NaN equals nothing, so an object holding NaN
      // is unequal even to itself.
      return p.GetFloat(a) == p.GetFloat(b);
    case TXTypeKind::String:
      return p.GetString(a) == p.GetString(b);
    case TXTypeKind::StringList: {
      const auto* la = dynamic_cast<const TStrings*>(p.GetObject(a));
      const auto* lb = dynamic_cast<const TStrings*>(p.GetObject(b));
      // Two missing lists are equal; a single missing one is not.
      if (la == nullptr || lb == nullptr) return la == lb;
      return la->Lines() == lb->Lines();
    }
    case TXTypeKind::Object:
      return SameNested(p.GetObject(a), p.GetObject(b), depth);
    case TXTypeKind::Stream:
      return SameStreams(p.GetObject(a), p.GetObject(b));
    case TXTypeKind::Interface:
      return p.GetObject(a) == p.GetObject(b);
  }
  // Only a kind not handled above reaches here, and it makes the objects unequal.
  return false;
}

bool SameValues(const TObject& a, const TObject& b, int depth) {
  // Past kMaxDepth the objects count as unequal, which ends a walk around a cycle.
  if (depth > kMaxDepth) return false;
  // The class records must be identical, so an instance of a subclass never equals one of its
  // base.
  if (&a.ClassType() != &b.ClassType()) return false;
  for (const TXPropInfo* p : a.ClassType().Properties()) {
    if (!SameProperty(*p, a, b, depth)) return false;
  }
  return true;
}

// Folds values into one hash (the boost combination step).
class Hasher {
 public:
  template <class T>
  void Add(const T& value) {
    // The current seed is mixed in through shifts, so the order of the Add calls changes the
    // result.
    seed_ ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed_ << 6) + (seed_ >> 2);
  }
  size_t Value() const { return seed_; }

  void AddObject(const TObject& object, int depth) {
    // The class name goes in first. Beyond kMaxDepth only the name counts, which keeps the walk
    // finite on a cycle.
    Add(std::string_view(object.ClassName()));
    if (depth > kMaxDepth) return;
    for (const TXPropInfo* p : object.ClassType().Properties()) AddProperty(*p, object, depth);
    if (const auto* collection = dynamic_cast<const TCollection*>(&object)) {
      // The count goes in before the items, matching the count check in SameNested.
      Add(collection->Count());
      for (int i = 0; i < collection->Count(); ++i) AddObject(collection->Item(i), depth + 1);
    }
  }

 private:
  void AddProperty(const TXPropInfo& p, const TObject& object, int depth) {
    switch (p.Kind()) {
      case TXTypeKind::Integer:
      case TXTypeKind::Int64:
      case TXTypeKind::Enumeration:
      case TXTypeKind::Set:
        Add(p.GetOrdinal(object));
        break;
      case TXTypeKind::Float: {
        const double value = p.GetFloat(object);
        Add(value == 0 ? 0.0 : value);  // -0.0 equals 0.0
        break;
      }
      case TXTypeKind::String:
        Add(p.GetString(object));
        break;
      case TXTypeKind::StringList:
        // A missing list and an empty list both add nothing; they compare unequal but may hash
        // alike, which a hash allows.
        if (const auto* list = dynamic_cast<const TStrings*>(p.GetObject(object))) {
          for (const std::string& line : list->Lines()) Add(line);
        }
        break;
      case TXTypeKind::Object:
        if (const TObject* nested = p.GetObject(object)) AddObject(*nested, depth + 1);
        break;
      case TXTypeKind::Stream:
        if (const auto* stream = dynamic_cast<const TMemoryStream*>(p.GetObject(object))) {
          const auto bytes = stream->Bytes();
          Add(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
        break;
      case TXTypeKind::Interface:
        // The address is hashed, matching the identity comparison.
        Add(static_cast<const void*>(p.GetObject(object)));
        break;
    }
  }

  size_t seed_ = 0;
};

}  // namespace

bool SamePublishedValues(const TObject& a, const TObject& b) {
  try {
    // Any std::exception from a getter makes the objects unequal.
    return SameValues(a, b, 0);
  } catch (const std::exception&) {
    return false;
  }
}

size_t PublishedValuesHash(const TObject& object) {
  Hasher hasher;
  try {
    hasher.AddObject(object, 0);
  } catch (const std::exception&) {
    // What was read so far still hashes alike for equal objects: a property
    // that cannot be read fails both the same way.
  }
  return hasher.Value();
}

}  // namespace vx
