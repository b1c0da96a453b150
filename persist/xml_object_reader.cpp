// Reading the XML object document into objects through the reflection table.
#include <cstring>
#include <pugixml.hpp>

#include "core/collection.h"
#include "core/object_list.h"
#include "core/string_list.h"
#include "core/strings.h"
#include "persist/hex_text.h"
#include "persist/memory_stream.h"
#include "persist/xml_object_document.h"
#include "persist/zstream.h"

namespace vx {

namespace {

// Line breaks are kept as written (string values keep their CR LF), and a
// text of white space alone is a value, not formatting.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes |
                                   pugi::parse_wconv_attribute | pugi::parse_ws_pcdata_single;

bool IsTag(const char* name, char tag) {
  return name[0] == tag && name[1] == '\0';
}
bool IsTag(pugi::xml_node element, char tag) {
  return IsTag(element.name(), tag);
}

// The element's text: its text and CDATA children joined.
std::string_view TextOf(pugi::xml_node element, std::string& scratch) {
  pugi::xml_node first = element.first_child();
  if (!first) return {};
  if (!first.next_sibling() && first.type() == pugi::node_pcdata) return first.value();
  scratch.clear();
  for (pugi::xml_node c = first; c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) scratch += c.value();
  }
  return scratch;
}

// Signed or unsigned decimal; unparsable text gives 0.
int64_t ParseInteger(std::string_view text) {
  const std::string_view t = Trim(text);
  if (auto v = ParseInt64(t)) return *v;
  if (auto u = ParseUInt64(t)) return static_cast<int64_t>(*u);
  return 0;
}

void SetFromText(TObject& obj, const TXPropInfo& p, std::string_view text) {
  switch (p.Kind()) {
    case TXTypeKind::Integer:
    case TXTypeKind::Int64:
      p.SetOrdinal(obj, ParseInteger(text));
      break;
    case TXTypeKind::Enumeration:
      if (auto v = p.EnumType()->ValueOf(Trim(text))) p.SetOrdinal(obj, *v);
      break;
    case TXTypeKind::Set:
      if (auto mask = TextToSet(*p.EnumType(), text)) {
        p.SetOrdinal(obj, static_cast<int64_t>(*mask));
      }
      break;
    case TXTypeKind::Float:
      p.SetFloat(obj, ParseFloat(Trim(text)).value_or(0.0));
      break;
    case TXTypeKind::String:
      p.SetString(obj, std::string(text));
      break;
    case TXTypeKind::StringList:
      if (auto* list = static_cast<TStrings*>(p.GetObject(obj))) list->SetText(text);
      break;
    default:
      break;  // objects, streams and interfaces have no text
  }
}

// Children come in declaration order, so the property after the last one
// found is tried before the table is searched.
const TXPropInfo* Lookup(const std::vector<const TXPropInfo*>& props, size_t& next,
                         const char* name) {
  if (next < props.size() && std::strcmp(props[next]->Name().c_str(), name) == 0) {
    return props[next++];
  }
  for (size_t i = 0; i < props.size(); ++i) {
    if (SameText(props[i]->Name(), name)) {
      next = i + 1;
      return props[i];
    }
  }
  return nullptr;
}

// Binary properties read the first `p` child of their name (ignoring case).
class XmlPropertyReader final : public TXPropertyFiler {
 public:
  explicit XmlPropertyReader(pugi::xml_node element) : element_(element) {}
  void DefineBinaryProperty(std::string_view name, const StreamProc& read,
                            const StreamProc& /*write*/, bool /*hasData*/) override {
    if (!read) return;
    for (pugi::xml_node c = element_.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || !IsTag(c, 'p')) continue;
      if (!SameText(c.attribute("name").value(), name)) continue;
      std::string scratch;
      const auto bytes = HexTextToBytes(TextOf(c, scratch));
      if (!bytes) return;  // not hexadecimal: the property is left alone
      TMemoryStream data;
      data.WriteBuffer(bytes->data(), static_cast<int64_t>(bytes->size()));
      data.SetPosition(0);
      try {
        read(data);
      } catch (const EInflateLimitError& e) {
        // Fails the document: other errors of a value only leave it alone.
        throw EXmlDocumentError(e.what());
      }
      return;
    }
  }

 private:
  pugi::xml_node element_;
};

void ReadObject(TObject* obj, pugi::xml_node element, int depth);

void ReadProperties(TObject& obj, pugi::xml_node element, int depth) {
  const auto& props = obj.ClassType().Properties();
  size_t next = 0;
  std::string scratch;
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const pugi::xml_attribute first = c.first_attribute();
    if (!first) continue;
    const char* tag = c.name();
    const bool nested = IsTag(tag, 'o');
    if (!nested && !IsTag(tag, 'p')) continue;  // `i` elements are members
    const char* name =
        std::string_view(first.name()) == "name" ? first.value() : c.attribute("name").value();
    const TXPropInfo* p = Lookup(props, next, name);
    if (p == nullptr) continue;
    try {
      if (!nested) {
        SetFromText(obj, *p, TextOf(c, scratch));
      } else if (p->Kind() == TXTypeKind::Object || p->Kind() == TXTypeKind::Interface) {
        ReadObject(p->GetObject(obj), c, depth + 1);
      }
    } catch (const EXmlDocumentError&) {
      throw;
    } catch (const std::exception&) {
      // A value that cannot be set leaves the property alone.
    }
  }
}

// A new member of an object list, or null when its class is not registered,
// does not fit the list, or cannot be created.
std::unique_ptr<TObject> NewMember(const TXCustomObjectList& list, pugi::xml_node element) {
  const TXClass* cls = FindClass(element.attribute("type").value());
  const TXClass* memberClass = list.ClassType().ItemClass();
  if (cls == nullptr || (memberClass != nullptr && !cls->InheritsFrom(*memberClass))) {
    return nullptr;
  }
  try {
    return cls->Create();
  } catch (const std::exception&) {
    return nullptr;
  }
}

void ReadMembers(TObject& obj, pugi::xml_node element, int depth) {
  const TXClass& cls = obj.ClassType();
  if (cls.Has(cfCollection)) {
    auto& collection = static_cast<TCollection&>(obj);
    collection.Clear();
    for (pugi::xml_node c = element.child("i"); c; c = c.next_sibling("i")) {
      TCollectionItem& item = collection.Add();
      item.SetDisplayName(c.attribute("name").value());
      ReadObject(&item, c, depth + 1);
    }
  } else if (cls.Has(cfObjectList)) {
    auto& list = static_cast<TXCustomObjectList&>(obj);
    for (pugi::xml_node c = element.child("i"); c; c = c.next_sibling("i")) {
      if (auto member = NewMember(list, c)) ReadObject(&list.Add(std::move(member)), c, depth + 1);
    }
  } else if (cls.Has(cfPersistent)) {
    XmlPropertyReader filer(element);
    static_cast<TPersistent&>(obj).DefineProperties(filer);
  }
}

void ReadObject(TObject* obj, pugi::xml_node element, int depth) {
  if (obj == nullptr || !element) return;
  if (depth > kMaxObjectDepth) {
    throw EXmlDocumentError("objects nested deeper than " + std::to_string(kMaxObjectDepth) +
                            " levels");
  }
  ReadProperties(*obj, element, depth);
  ReadMembers(*obj, element, depth);
}

}  // namespace

void ReadXmlObjectDocument(TComponent& wrapper, std::string document) {
  if (document.empty()) return;
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer_inplace(document.data(), document.size(), kParseOptions, pugi::encoding_auto);
  if (!parsed) {
    throw EXmlDocumentError("malformed XML at byte " + std::to_string(parsed.offset) + ": " +
                            parsed.description());
  }
  pugi::xml_node root = doc.child("objects");
  if (!root) throw EXmlDocumentError("the document has no objects element");
  pugi::xml_node wrapperElement = root.child("o");
  if (!wrapperElement) throw EXmlDocumentError("the objects element holds no object");
  ReadObject(&wrapper, wrapperElement, 0);
}

}  // namespace vx
