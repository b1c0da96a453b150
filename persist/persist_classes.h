// Start-up registration of the persistence layer: its classes in the class
// registry and the XML object document with the object layer.
#pragma once

namespace vx {

// Registers the XML object document's four functions with the object layer
// (core/object_document.h).
void RegisterXmlObjectDocument();

// Registers the classes of the persistence layer by name and the XML object
// document. Safe to call more than once.
void RegisterPersistClasses();

}  // namespace vx
