/*
 * Wraps one object in a component whose published ObjClassName and Obj properties are what the XML
 * object document writes and reads, so a reader meets the class name before the object. Writing
 * hands the wrapper straight to the document writer. Reading goes through ReadContent, which locks
 * the class, creates an owned object when none is set and passes the text to the XML reader.
 * ReadNewObject first finds the class named in the document text. The free functions build a
 * temporary wrapper around these paths.
 */
#include "persist/object_component.h"

#include "core/collection.h"
#include "core/error.h"
#include "core/strings.h"
#include "persist/memory_stream.h"
#include "persist/xml_object_document.h"

namespace vx {

// Drops the current object, which destroys it only when the wrapper created it (owned_), and
// clears instanceGiven_; the caller sets the class and its name afterwards.
void TXObjectComponent::Forget() {
  obj_ = nullptr;
  owned_.reset();
  instanceGiven_ = false;
}

void TXObjectComponent::SetObjClassName(const std::string& name) {
  // While a document is read, the ObjClassName property it sets lands here and is ignored, so the
  // class chosen before reading stays.
  if (locked_ || name == objClassName_) return;
  Forget();
  objClassName_ = name;
  objClass_ = nullptr;
  // An unregistered name makes GetClass raise after the old object is already forgotten and the
  // new name stored.
  if (!name.empty()) objClass_ = &GetClass(name);
}

void TXObjectComponent::SetObj(TObject* obj) {
  // Passing the same non-null object again keeps it and its ownership. Null always goes through
  // Forget, so SetObj(nullptr) also releases an owned object.
  if (obj != nullptr && obj == obj_) return;
  Forget();
  obj_ = obj;
  // A caller-supplied object is marked as given, which stops ReadContent from replacing the class.
  instanceGiven_ = obj != nullptr;
  objClass_ = obj != nullptr ? &obj->ClassType() : nullptr;
  objClassName_ = obj != nullptr ? std::string(obj->ClassName()) : std::string();
}

void TXObjectComponent::SetExpectedClass(const TXClass* cls) {
  if (locked_ || cls == objClass_) return;
  Forget();
  objClass_ = cls;
  objClassName_ = cls != nullptr ? std::string(cls->Name()) : std::string();
}

bool TXObjectComponent::WriteObjectStream(TStream& stream, bool raise) {
  return WriteXmlDocumentStream(*this, stream, raise);
}

bool TXObjectComponent::ReadIntoObject(TStream& stream, const TXClass* cls, bool raise) {
  std::string content;
  // A stream error is reported like a document error and returns false before any class or object
  // changes.
  if (!DocumentOperation(kErrRead, raise, [&] { content = StreamContent(stream); })) return false;
  return ReadContent(std::move(content), cls, raise);
}

bool TXObjectComponent::ReadContent(std::string content, const TXClass* cls, bool raise) {
  return DocumentOperation(kErrRead, raise, [&] {
    // locked_ stays set for the whole read and is cleared by the destructor even when the read
    // throws. This keeps the document's ObjClassName from forgetting the object mid-read.
    struct Lock {
      bool& flag;
      explicit Lock(bool& f) : flag(f) { flag = true; }
      ~Lock() { flag = false; }
    } lock(locked_);
    // Only a wrapper that did not receive its object from the caller switches classes. For
    // example, if an object was created earlier for another class, it is forgotten and a new one
    // of cls is made below.
    if (!instanceGiven_ && cls != nullptr && cls != objClass_) {
      Forget();
      objClass_ = cls;
      objClassName_ = std::string(cls->Name());
    }
    if (obj_ == nullptr) {
      if (objClass_ == nullptr) throw EXmlDocumentError("no class to read the object into");
      owned_ = objClass_->Create();
      if (!owned_) throw EXmlDocumentError("cannot create a " + objClassName_);
      obj_ = owned_.get();
    }
    // Text starting with 'o' is taken as the component text form, which this reader rejects; an
    // object created above stays set.
    if (!content.empty() && content.front() == 'o') {
      throw EXmlDocumentError("the component text form is not supported");
    }
    ReadXmlObjectDocument(*this, std::move(content));
  });
}

bool TXObjectComponent::ReadNewObject(TStream& stream, bool raise) {
  const bool ok = DocumentOperation(kErrRead, raise, [&] {
    std::string content = StreamContent(stream);
    const std::string name = DocumentClassName(content);
    if (name.empty()) throw EXmlDocumentError("the document names no class");
    const TXClass* cls = FindClass(name);
    if (cls == nullptr) throw EXmlDocumentError("class " + name + " is not registered");
    std::unique_ptr<TObject> obj = cls->Create();
    if (!obj) throw EXmlDocumentError("cannot create a " + name);
    // SetObj runs first because its Forget would destroy anything in owned_. Taking ownership
    // afterwards leaves instanceGiven_ set, so ReadContent reads into this object instead of
    // creating another.
    SetObj(obj.get());
    owned_ = std::move(obj);
    // With raise set, a failure in ReadContent propagates out of this lambda and makes ok false.
    ReadContent(std::move(content), cls, true);
  });
  // On failure the created object is forgotten and, being owned, destroyed, so TakeObj gets
  // nothing.
  if (!ok) Forget();
  return ok;
}

bool TXObjectComponent::ReadNewObjectFromText(std::string_view text, bool raise) {
  TMemoryStream stream(text);
  return ReadNewObject(stream, raise);
}

bool TXObjectComponent::AddCollectionItem(TCollection& collection, TStream& stream, bool raise) {
  // The item must exist before it can be read into. Reading with raise off lets a failed item be
  // removed before the result is reported under the caller's raise.
  TCollectionItem& item = collection.Add();
  SetObj(&item);
  const bool ok = ReadIntoObject(stream, &item.ClassType(), false);
  if (!ok) {
    // The wrapper lets go of the item before it is removed from the collection.
    SetObj(nullptr);
    collection.Delete(collection.IndexOf(&item));
  }
  return CheckResultKeep(ok, kErrRead, 0, raise);
}

namespace {

// The value on the line of ObjClassName in the component text form.
std::string TextFormClassName(std::string_view text) {
  // Splits on CR or LF and takes the first line whose trimmed text before " =" is ObjClassName.
  // For example, "  ObjClassName = 'TFoo'" trims to the value 'TFoo', and erasing the quotes gives
  // TFoo.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    const size_t eq = line.find(" =");
    if (eq != std::string_view::npos && SameText(Trim(line.substr(0, eq)), "ObjClassName")) {
      std::string value(Trim(line.substr(eq + 2)));
      std::erase(value, '\'');
      return value;
    }
    start = end + 1;
  }
  return {};
}

}  // namespace

std::string DocumentClassName(std::string_view document) {
  if (!document.empty() && document.front() == 'o') return TextFormClassName(document);
  // The marker must match exactly, attribute quoting included; the name is the trimmed text up to
  // the next closing </p>.
  constexpr std::string_view kMarker = "<p name=\"ObjClassName\">";
  const size_t start = document.find(kMarker);
  if (start == std::string_view::npos) return {};
  const size_t from = start + kMarker.size();
  const size_t end = document.find("</p>", from);
  if (end == std::string_view::npos) return {};
  return std::string(Trim(document.substr(from, end - from)));
}

bool ObjectToXML(TObject* obj, TStream& stream, bool raise) {
  TXObjectComponent wrapper;
  // SetObj marks obj as given, so the temporary wrapper never owns or destroys it.
  wrapper.SetObj(obj);
  return wrapper.WriteObjectStream(stream, raise);
}

std::unique_ptr<TObject> ObjectFromXML(TStream& stream, bool raise) {
  TXObjectComponent wrapper;
  if (!wrapper.ReadNewObject(stream, raise)) return nullptr;
  // The created object is moved out before the wrapper's destruction would destroy it with owned_.
  return wrapper.TakeObj();
}

bool AssignFromXML(TPersistent& dest, TStream& stream, bool raise) {
  return DocumentOperation(kErrRead, raise, [&] {
    // The inner call raises, so every failure, including a non-persistent class, surfaces once
    // through this operation. The temporary object is destroyed after Assign has copied from it.
    std::unique_ptr<TObject> obj = ObjectFromXML(stream, true);
    auto* source = dynamic_cast<TPersistent*>(obj.get());
    if (source == nullptr) throw EXmlDocumentError("the stored object is not persistent");
    dest.Assign(source);
  });
}

std::string ObjectToXMLText(TXObjectComponent& wrapper) {
  return XmlDocumentText(wrapper);
}

}  // namespace vx
