/*
 * Writes TOML values into published properties through the reflection table. SetProperties walks a
 * table's keys in written order, finds each property by name on the object's class and hands it to
 * SetProperty. SetProperty builds a ValueSetter, whose Set dispatches on the property's type kind.
 * Nested objects and collections recurse back into SetProperties. Every failure goes through
 * TXManifestSource::Fail, which throws a one-line EManifestError at the value, so the first
 * mistake stops reading while properties already set keep their values.
 */
#include "tools/pack/manifest_values.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "core/class_info.h"
#include "core/collection.h"
#include "core/string_list.h"
#include "core/strings.h"
#include "host/date_time.h"
#include "persist/file_stream.h"
#include "persist/stream_object.h"
#include "tools/pack/file_content.h"

namespace vx::tools {

namespace {

// What a TOML value is, for messages.
std::string_view TypeName(const toml::node& value) {
  // Date, time and date-time share one phrase, and any other node type reads "nothing".
  switch (value.type()) {
    case toml::node_type::string:
      return "a string";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a float";
    case toml::node_type::boolean:
      return "a boolean";
    case toml::node_type::date:
    case toml::node_type::time:
    case toml::node_type::date_time:
      return "a date or time";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::table:
      return "a table";
    default:
      return "nothing";
  }
}

// 1 January 1970 as a day since 30 December 1899.
constexpr int64_t kUnixEpochDay = 25'569;

// The member names of an enumeration, for messages.
std::string MemberList(const TXEnumType& type) {
  // Names follow ordinal order from 0 to Count-1, separated by ", ".
  std::string names;
  for (int i = 0; i < type.Count(); ++i) {
    if (i > 0) names += ", ";
    names += type.NameOf(i);
  }
  return names;
}

// Reads one value; every failure raises EManifestError at the value.
class ValueSetter {
 public:
  // The setter keeps references only, so it lives just for one SetProperty call.
  ValueSetter(TObject& obj, const TXPropInfo& p, const toml::node& value,
              const TXManifestSource& source)
      : obj_(obj), p_(p), value_(value), source_(source) {}

  void Set() {
    // Object-like properties are filled in place through the object their getter returns, so being
    // read-only does not stop them; a read-only plain value is refused.
    if (p_.IsReadOnly() && !IsObjectKind()) Fail("is read-only");
    switch (p_.Kind()) {
      case TXTypeKind::Integer:
      case TXTypeKind::Int64:
        return SetInteger();
      case TXTypeKind::Enumeration:
        return SetEnumeration();
      case TXTypeKind::Set:
        return SetSet();
      case TXTypeKind::Float:
        return SetFloat();
      case TXTypeKind::String:
        return p_.SetString(obj_, Expect<std::string>("a string"));
      case TXTypeKind::StringList:
        return SetStringList();
      case TXTypeKind::Object:
        return SetObject();
      case TXTypeKind::Stream:
        return SetStream();
      case TXTypeKind::Interface:
        Fail("cannot be written in a manifest");
    }
  }

 private:
  bool IsObjectKind() const {
    return p_.Kind() == TXTypeKind::Object || p_.Kind() == TXTypeKind::StringList ||
           p_.Kind() == TXTypeKind::Stream || p_.Kind() == TXTypeKind::Interface;
  }

  // The message reads "PROPERTY of CLASS what" and points at the value's line.
  [[noreturn]] void Fail(std::string_view what) const {
    source_.Fail(value_.source(), fmt::format("{} of {} {}", p_.Name(), obj_.ClassName(), what));
  }
  [[noreturn]] void WrongType(std::string_view expected) const {
    Fail(fmt::format("takes {}, not {}", expected, TypeName(value_)));
  }

  // value_exact does no conversion, so an integer given for a string, or 1 given for a Boolean, is
  // a wrong-type error.
  template <class T>
  T Expect(std::string_view expected) const {
    const std::optional<T> v = value_.value_exact<T>();
    if (!v) WrongType(expected);
    return *v;
  }

  void SetInteger() {
    const auto v = Expect<int64_t>("an integer");
    // The value is written, then read back; narrower storage gives back a different number, and
    // that fails.
    p_.SetOrdinal(obj_, v);
    // Storage narrower than the value changes it on the way in.
    if (p_.GetOrdinal(obj_) != v) Fail(fmt::format("cannot hold {}", v));
  }

  void SetEnumeration() {
    const TXEnumType& type = *p_.EnumType();
    // Boolean is recognised by identity with BooleanType(); it takes true or false and stores
    // ordinal 1 or 0.
    if (&type == &BooleanType()) {
      p_.SetOrdinal(obj_, Expect<bool>("true or false") ? 1 : 0);
      return;
    }
    const std::string name = Expect<std::string>(fmt::format("one of {}", MemberList(type)));
    // Surrounding spaces are trimmed before the lookup, but the message shows the text as written.
    const std::optional<int> ordinal = type.ValueOf(Trim(name));
    if (!ordinal) Fail(fmt::format("takes one of {}, not '{}'", MemberList(type), name));
    p_.SetOrdinal(obj_, *ordinal);
  }

  void SetSet() {
    const TXEnumType& type = *p_.EnumType();
    const std::string expected = fmt::format("an array of {} names", type.Name());
    uint64_t mask = 0;
    // A string is parsed as the stored set text by TextToSet; an array sets one bit per member
    // name.
    if (const auto* text = value_.as_string()) {
      const std::optional<uint64_t> parsed = TextToSet(type, text->get());
      if (!parsed)
        Fail(fmt::format("takes members of {}, not '{}'", MemberList(type), text->get()));
      mask = *parsed;
    } else if (const auto* members = value_.as_array()) {
      for (const toml::node& member : *members) {
        const auto* name = member.as_string();
        if (name == nullptr) {
          source_.Fail(member.source(),
                       fmt::format("{} of {} takes {}, not {} in the array", p_.Name(),
                                   obj_.ClassName(), expected, TypeName(member)));
        }
        const std::optional<int> ordinal = type.ValueOf(Trim(name->get()));
        if (!ordinal) {
          source_.Fail(member.source(),
                       fmt::format("{} of {} takes members of {}, not '{}'", p_.Name(),
                                   obj_.ClassName(), MemberList(type), name->get()));
        }
        // Ordinals 0 and 2 give 1 | 4 = 5; a repeated name sets the same bit again, so it changes
        // nothing.
        mask |= uint64_t{1} << *ordinal;
      }
    } else {
      WrongType(expected);
    }
    p_.SetOrdinal(obj_, static_cast<int64_t>(mask));
  }

  void SetFloat() {
    // Only integer and float nodes count as plain numbers; any other node goes on to the date and
    // time forms.
    if (const std::optional<double> number = value_.value<double>();
        number && (value_.is_floating_point() || value_.is_integer())) {
      p_.SetFloat(obj_, *number);
      return;
    }
    TXLocalDateTime at;
    if (const auto* dt = value_.as_date_time()) {
      const toml::date_time& v = dt->get();
      if (v.offset) {
        // A moment given with its offset: read on the host's clock.
        at = LocalDateTimeOf(Moment(v.date, v.time, v.offset->minutes));
      } else {
        // Without an offset the fields are taken as the local time written.
        at = Fields(v.date, v.time);
      }
    } else if (const auto* d = value_.as_date()) {
      // A date alone means midnight of that day.
      at = Fields(d->get(), {});
    } else if (const auto* t = value_.as_time()) {
      // A time alone sits on day 0, 30 December 1899, so it encodes as the time of day only.
      at = Fields({1899, 12, 30}, t->get());
    } else {
      WrongType("a number or a date-time");
    }
    p_.SetFloat(obj_, EncodeDateTime(at));
  }

  // Nanoseconds are cut to milliseconds: 123456789 ns gives 123.
  static TXLocalDateTime Fields(const toml::date& d, const toml::time& t) {
    return {d.year,
            d.month,
            d.day,
            t.hour,
            t.minute,
            t.second,
            static_cast<int>(t.nanosecond / 1'000'000)};
  }
  // The offset is subtracted to reach UTC. For 1970-01-01T01:00:00+01:00, the day term is 25569 -
  // 25569 = 0 and (60 + 0 - 60) * 60 + 0 = 0, which gives the Unix epoch.
  static timespec Moment(const toml::date& d, const toml::time& t, int offsetMinutes) {
    const int64_t seconds = (DaysSince1899(d.year, d.month, d.day) - kUnixEpochDay) * 86'400 +
                            (t.hour * 60 + t.minute - offsetMinutes) * 60 + t.second;
    return {static_cast<time_t>(seconds), static_cast<long>(t.nanosecond)};
  }

  // The list is the property's own object, filled in place. One string goes through SetText; an
  // array clears the list and adds each line, with integers written as decimal text.
  void SetStringList() {
    auto* list = static_cast<TStrings*>(p_.GetObject(obj_));
    if (list == nullptr) Fail("cannot be written in a manifest");
    if (const auto* text = value_.as_string()) {
      list->SetText(text->get());
      return;
    }
    const auto* lines = value_.as_array();
    if (lines == nullptr) WrongType("an array of lines or a string");
    list->Clear();
    for (const toml::node& line : *lines) {
      if (const auto* s = line.as_string()) {
        list->Add(s->get());
      } else if (const auto* i = line.as_integer()) {
        list->Add(std::to_string(i->get()));
      } else {
        source_.Fail(line.source(),
                     fmt::format("{} of {} takes lines (strings or integers), not {}", p_.Name(),
                                 obj_.ClassName(), TypeName(line)));
      }
    }
  }

  // Object lists are refused and collections go to SetCollection. A string names a file only for a
  // stream object, and its load errors are raised at the value's line. Otherwise a table recurses
  // into the nested object's properties.
  void SetObject() {
    TObject* nested = p_.GetObject(obj_);
    if (nested == nullptr || nested->ClassType().Has(cfObjectList)) {
      Fail("cannot be written in a manifest");
    }
    if (nested->ClassType().Has(cfCollection))
      return SetCollection(static_cast<TCollection&>(*nested));
    if (const auto* file = value_.as_string()) {
      auto* data = dynamic_cast<TXStreamObject*>(nested);
      if (data == nullptr) WrongType("a table");
      try {
        LoadFileContent(*data, source_.FileOf(file->get()));
      } catch (const std::runtime_error& e) {
        source_.Fail(value_.source(), e.what());
      }
      return;
    }
    const auto* table = value_.as_table();
    if (table == nullptr) {
      WrongType(dynamic_cast<TXStreamObject*>(nested) != nullptr ? "a file name or a table"
                                                                 : "a table");
    }
    SetProperties(*nested, *table, source_);
  }

  // An array of item tables, or a table of the collection's own properties
  // with its items under "items".
  void SetCollection(TCollection& collection) {
    // The collection's own properties are set before Clear. A table without "items" keeps the
    // existing items; any array replaces them.
    const toml::array* items = value_.as_array();
    if (const auto* table = value_.as_table()) {
      SetProperties(collection, *table, source_, {"items"});
      const toml::node* listed = table->get("items");
      if (listed == nullptr) return;
      items = listed->as_array();
      if (items == nullptr) {
        source_.Fail(listed->source(), fmt::format("items of {} takes an array of tables, not {}",
                                                   p_.Name(), TypeName(*listed)));
      }
    } else if (items == nullptr) {
      WrongType("an array of tables");
    }
    collection.Clear();
    for (const toml::node& entry : *items) {
      const auto* table = entry.as_table();
      if (table == nullptr) {
        source_.Fail(entry.source(), fmt::format("{} of {} takes tables, not {} in the array",
                                                 p_.Name(), obj_.ClassName(), TypeName(entry)));
      }
      // Each table fills a freshly added item.
      SetProperties(collection.Add(), *table, source_);
    }
  }

  // The file's bytes replace the stream's content: the size is cut to zero, everything is copied
  // and the position is rewound to 0. Any exception on the way becomes a manifest error at the
  // value.
  void SetStream() {
    auto* stream = dynamic_cast<TStream*>(p_.GetObject(obj_));
    if (stream == nullptr) Fail("cannot be written in a manifest");
    const std::filesystem::path file = source_.FileOf(Expect<std::string>("a file name"));
    try {
      RegularFileStatus(file);
      TFileStream in(file, fmOpenRead | fmShareDenyWrite);
      stream->SetSize(0);
      stream->CopyFrom(in, in.Size());
      stream->SetPosition(0);
    } catch (const std::exception& e) {
      source_.Fail(value_.source(), e.what());
    }
  }

  TObject& obj_;
  const TXPropInfo& p_;
  const toml::node& value_;
  const TXManifestSource& source_;
};

}  // namespace

void TXManifestSource::Fail(const toml::source_region& where, std::string_view what) const {
  // Only the first line of the region is named. Line breaks in the message become spaces, which
  // keeps the EManifestError one line long.
  std::string line = fmt::format("{}:{}: {}", Name, where.begin.line, what);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  throw EManifestError(line);
}

std::filesystem::path TXManifestSource::FileOf(std::string_view name) const {
  // A relative name resolves against the manifest's folder; an absolute name replaces that folder,
  // by the rules of std::filesystem operator/.
  return Folder / std::filesystem::path(name);
}

// Iterating the table yields its keys sorted; sorting by each key's source line, then column,
// restores the order written.
std::vector<std::pair<const toml::key*, const toml::node*>> KeysInOrder(const toml::table& table) {
  std::vector<std::pair<const toml::key*, const toml::node*>> keys;
  for (const auto& [key, value] : table) keys.emplace_back(&key, &value);
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
    const toml::source_position& x = a.first->source().begin;
    const toml::source_position& y = b.first->source().begin;
    return std::pair(x.line, x.column) < std::pair(y.line, y.column);
  });
  return keys;
}

void SetProperties(TObject& obj, const toml::table& table, const TXManifestSource& source,
                   std::initializer_list<std::string_view> skip) {
  for (const auto& [key, value] : KeysInOrder(table)) {
    const std::string_view name = key->str();
    // Skip names are matched exactly as written.
    if (std::any_of(skip.begin(), skip.end(), [&](std::string_view s) { return s == name; })) {
      continue;
    }
    const TXPropInfo* p = obj.ClassType().FindProperty(name);
    if (p == nullptr) {
      source.Fail(key->source(), fmt::format("{} has no property '{}'", obj.ClassName(), name));
    }
    SetProperty(obj, *p, *value, source);
  }
}

void SetProperty(TObject& obj, const TXPropInfo& p, const toml::node& value,
                 const TXManifestSource& source) {
  ValueSetter(obj, p, value, source).Set();
}

}  // namespace vx::tools
