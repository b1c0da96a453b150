// TXObjectComponent: the wrapper through which an object is stored as an XML
// object document. The document is always written for the wrapper, whose two
// published properties are the object's class name and the object, so that a
// reader learns the class before it creates the object.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/object_list.h"

namespace vx {

class TCollection;
class TCollectionItem;
class TStream;

class TXObjectComponent : public TComponent {
  VX_CLASS(TXObjectComponent, TComponent)
 public:
  TXObjectComponent() = default;

  const std::string& ObjClassName() const { return objClassName_; }
  // Unless locked, and only when the name differs: forgets the object and
  // looks the class up by name (EClassNotFound for an unregistered name).
  void SetObjClassName(const std::string& name);
  // The object being stored or read; the wrapper does not own an object the
  // caller gave it.
  TObject* Obj() const { return obj_; }
  // Stores the object (supplied by the caller) with its class and class name;
  // null clears all three.
  void SetObj(TObject* obj);
  const TXClass* ObjClass() const { return objClass_; }
  // Unless locked, and only when the class differs: forgets the object and
  // stores the class and its name.
  void SetExpectedClass(const TXClass* cls);
  // Set while a document is read into an existing object, so that reading
  // ObjClassName does not change the class.
  bool Locked() const { return locked_; }
  // The object was supplied by the caller and must not be created.
  bool InstanceGiven() const { return instanceGiven_; }

  // Hands an object that the wrapper created (ReadNewObject, ReadIntoObject)
  // to the caller; null when the wrapper owns none. Obj stays set.
  std::unique_ptr<TObject> TakeObj() { return std::move(owned_); }

  // Clears the stream and writes the document for the wrapper into it;
  // failure records error 45.
  bool WriteObjectStream(TStream& stream, bool raise = false);
  // Reads the document into the object already set; without one, creates an
  // object of `cls` (or of the class already set). Failure records error 44.
  bool ReadIntoObject(TStream& stream, const TXClass* cls, bool raise = false);
  // Reads the document into a new object of the class the document names;
  // take it with TakeObj. Failure records error 44 and leaves no object.
  bool ReadNewObject(TStream& stream, bool raise = false);
  bool ReadNewObjectFromText(std::string_view text, bool raise = false);
  // Adds an item to the collection and reads the document into it; on
  // failure the item is deleted again and error 44 recorded.
  bool AddCollectionItem(TCollection& collection, TStream& stream, bool raise = false);

  static void Describe(ClassBuilder<TXObjectComponent>& c) {
    c.Property("ObjClassName", &TXObjectComponent::ObjClassName,
               &TXObjectComponent::SetObjClassName);
    c.Property("Obj", &TXObjectComponent::Obj);
  }

 private:
  void Forget();
  bool ReadContent(std::string content, const TXClass* cls, bool raise);

  std::string objClassName_;
  const TXClass* objClass_ = nullptr;
  TObject* obj_ = nullptr;
  std::unique_ptr<TObject> owned_;  // obj_ when the wrapper created it
  bool locked_ = false;
  bool instanceGiven_ = false;
};

// The class name a stored document names: in an XML document the text of the
// first `<p name="ObjClassName">` element; in the component text form
// (starting with "o") the value on the line of ObjClassName, without its
// single quotes. Empty when there is none.
std::string DocumentClassName(std::string_view document);

// Writes any object through a temporary wrapper; failure records error 45.
bool ObjectToXML(TObject* obj, TStream& stream, bool raise = false);
// Reads a new object; null on failure (error 44).
std::unique_ptr<TObject> ObjectFromXML(TStream& stream, bool raise = false);
// Reads a new object and copies it into `dest` with Assign; error 44 when
// nothing could be copied.
bool AssignFromXML(TPersistent& dest, TStream& stream, bool raise = false);
// The document for the wrapper as text; empty on failure (error 45).
std::string ObjectToXMLText(TXObjectComponent& wrapper);

}  // namespace vx
