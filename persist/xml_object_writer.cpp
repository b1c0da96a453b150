// Writing the XML object document from the reflection table.
#include <charconv>
#include <pugixml.hpp>

#include "core/collection.h"
#include "core/object_list.h"
#include "core/string_list.h"
#include "core/strings.h"
#include "persist/hex_text.h"
#include "persist/memory_stream.h"
#include "persist/xml_object_document.h"

namespace vx {

namespace {

// Written by hand because the save below suppresses pugixml's own declaration; its CR LF matches
// the document layout.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

void SetText(pugi::xml_node element, std::string_view text) {
  // An empty value appends no text node and saves as an empty element; the reader's TextOf then
  // answers empty text, so the value round-trips.
  if (!text.empty()) element.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
}

pugi::xml_node AppendNamed(pugi::xml_node parent, const char* tag, const char* attribute,
                           std::string_view value) {
  pugi::xml_node element = parent.append_child(tag);
  element.append_attribute(attribute).set_value(value.data(), value.size());
  return element;
}

// 24 bytes hold any 64-bit integer: 20 digits for the largest unsigned value, or a sign plus 19
// digits for the smallest signed one. Unsigned properties reinterpret the ordinal's bits, so an
// ordinal of -1 writes 18446744073709551615. The view has no terminator; its length comes from
// to_chars.
std::string_view IntegerText(const TXPropInfo& p, int64_t value, char (&buffer)[24]) {
  const auto res = p.IsUnsigned()
                       ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint64_t>(value))
                       : std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, static_cast<size_t>(res.ptr - buffer)};
}

// The text of a scalar or string-list property.
void WriteValue(const TObject& obj, const TXPropInfo& p, pugi::xml_node element) {
  char buffer[24];
  if (p.Kind() == TXTypeKind::Integer || p.Kind() == TXTypeKind::Int64) {
    SetText(element, IntegerText(p, p.GetOrdinal(obj), buffer));  // no allocation: the hot path
  } else {
    SetText(element, PropertyText(obj, p));
  }
}

// Binary properties become `p` elements with hexadecimal text.
class XmlPropertyWriter final : public TXPropertyFiler {
 public:
  explicit XmlPropertyWriter(pugi::xml_node element) : element_(element) {}
  void DefineBinaryProperty(std::string_view name, const StreamProc& /*read*/,
                            const StreamProc& write, bool hasData) override {
    // With no data or no writer, no element is written, and the reader then finds nothing and
    // leaves the property alone.
    if (!hasData || !write) return;
    TMemoryStream data;
    write(data);
    pugi::xml_node p = AppendNamed(element_, "p", "name", name);
    SetText(p, BytesToHexLines(data.Memory(), static_cast<size_t>(data.Size())));
  }

 private:
  pugi::xml_node element_;
};

void WriteObject(TObject* obj, pugi::xml_node element, int depth);

void WriteProperty(TObject& obj, const TXPropInfo& p, pugi::xml_node element, int depth) {
  switch (p.Kind()) {
    case TXTypeKind::Object:
    case TXTypeKind::Interface: {
      TObject* value = p.GetObject(obj);
      // A null object writes no element, so reading leaves that property as it is.
      if (value != nullptr)
        WriteObject(value, AppendNamed(element, "o", "name", p.Name()), depth + 1);
      break;
    }
    // Stream properties get no element here; binary data travels only through DefineProperties in
    // WriteMembers.
    case TXTypeKind::Stream:
      break;
    default:
      // Default values are omitted, and the reader does not reset missing properties, so they keep
      // whatever the target object already holds.
      if (!p.IsDefault(obj)) WriteValue(obj, p, AppendNamed(element, "p", "name", p.Name()));
      break;
  }
}

void WriteMembers(TObject& obj, pugi::xml_node element, int depth) {
  const TXClass& cls = obj.ClassType();
  // Only one branch runs, collection first: a class flagged as both a collection and an object
  // list writes only its collection items.
  if (cls.Has(cfCollection)) {
    auto& collection = static_cast<TCollection&>(obj);
    for (int i = 0; i < collection.Count(); ++i) {
      TCollectionItem& item = collection.Item(i);
      WriteObject(&item, AppendNamed(element, "i", "name", item.DisplayName()), depth + 1);
    }
  } else if (cls.Has(cfObjectList)) {
    auto& list = static_cast<TXCustomObjectList&>(obj);
    for (int i = 0; i < list.Count(); ++i) {
      TObject& member = list.Item(i);
      // Members are tagged by class name so the reader can recreate each one of the same class
      // through FindClass.
      WriteObject(&member, AppendNamed(element, "i", "type", member.ClassName()), depth + 1);
    }
  } else if (cls.Has(cfPersistent)) {
    XmlPropertyWriter filer(element);
    static_cast<TPersistent&>(obj).DefineProperties(filer);
  }
}

void WriteObject(TObject* obj, pugi::xml_node element, int depth) {
  if (obj == nullptr) return;
  // Depth is 0 at the wrapper; objects that refer back to each other end here with an error
  // instead of exhausting the stack.
  if (depth > kMaxObjectDepth) {
    throw EXmlDocumentError("objects nested deeper than " + std::to_string(kMaxObjectDepth) +
                            " levels");
  }
  for (const TXPropInfo* p : obj->ClassType().Properties()) {
    if (!p->IsStored(*obj)) continue;
    // Marks the last child before this property, so the catch below removes exactly what the
    // property appended, such as a half-written nested object.
    pugi::xml_node last = element.last_child();
    try {
      WriteProperty(*obj, *p, element, depth);
    } catch (const EXmlDocumentError&) {
      throw;
    } catch (const std::exception&) {
      // A property that cannot be written is skipped, with whatever part of
      // it was appended already.
      while (element.last_child() != last) element.remove_child(element.last_child());
    }
  }
  // Members follow all properties, giving the element order the reader expects.
  WriteMembers(*obj, element, depth);
}

// Passes the saved document on to a stream (pugixml buffers it in blocks).
class StreamWriter final : public pugi::xml_writer {
 public:
  explicit StreamWriter(TStream& out) : out_(out) {}
  void write(const void* data, size_t size) override {
    out_.WriteBuffer(data, static_cast<int64_t>(size));
  }

 private:
  TStream& out_;
};

}  // namespace

std::string PropertyText(const TObject& obj, const TXPropInfo& p) {
  char buffer[24];
  switch (p.Kind()) {
    case TXTypeKind::Integer:
    case TXTypeKind::Int64:
      return std::string(IntegerText(p, p.GetOrdinal(obj), buffer));
    case TXTypeKind::Enumeration: {
      const std::string_view name = p.EnumType()->NameOf(p.GetOrdinal(obj));
      // An ordinal with no identifier throws; WriteObject catches it and drops the property with
      // whatever it appended.
      if (name.empty()) throw std::out_of_range("value of " + p.Name() + " outside its type");
      return std::string(name);
    }
    case TXTypeKind::Set:
      return SetToText(*p.EnumType(), static_cast<uint64_t>(p.GetOrdinal(obj)));
    case TXTypeKind::Float:
      return FormatFloat(p.GetFloat(obj));
    case TXTypeKind::String:
      return p.GetString(obj);
    case TXTypeKind::StringList:
      return static_cast<const TStrings*>(p.GetObject(obj))->Text();
    default:
      return {};
  }
}

void WriteXmlObjectDocument(TComponent& wrapper, TStream& out) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("objects");
  WriteObject(&wrapper, AppendNamed(root, "o", "name", wrapper.Name()), 0);
  StreamWriter writer(out);
  // The declaration goes to the stream at its current position before pugixml saves. format_raw
  // writes no indentation or breaks between elements, and the final CR LF ends the document.
  writer.write(kDeclaration.data(), kDeclaration.size());
  doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  writer.write("\r\n", 2);
}

}  // namespace vx
