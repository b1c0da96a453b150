/*
 * Wires the persistence layer in at start-up: its classes go into the class registry, and the XML
 * writer and reader, for streams and for text, become the object document functions.
 */
#include "persist/persist_classes.h"

#include "core/class_info.h"
#include "core/object_document.h"
#include "persist/data_index.h"
#include "persist/object_component.h"
#include "persist/stream_object.h"
#include "persist/xml_object_document.h"

namespace vx {

void RegisterXmlObjectDocument() {
  TXObjectDocumentFunctions functions;
  functions.WriteStream = &WriteXmlDocumentStream;
  functions.ReadStream = &ReadXmlDocumentStream;
  functions.WriteText = &XmlDocumentText;
  functions.ReadText = &ReadXmlDocumentText;
  RegisterObjectDocument(functions);
}

void RegisterPersistClasses() {
  RegisterClass(TXObjectComponent::StaticClass());
  RegisterStreamObjectClasses();
  RegisterDataIndexClasses();
  RegisterXmlObjectDocument();
}

}  // namespace vx
