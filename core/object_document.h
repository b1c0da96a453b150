// The object document as the object layer sees it: four functions that turn a
// component (the wrapper of a stored object) into a document and back, as a
// stream or as text. The persistence layer registers them at start-up
// (RegisterPersistClasses), so that the object layer stays independent of
// the XML library behind the document.
#pragma once

#include <string>
#include <string_view>

namespace vx {

class TComponent;
class TStream;

struct TXObjectDocumentFunctions {
  // Clears the stream and writes the document for the wrapper; false and
  // error 45 on failure.
  bool (*WriteStream)(TComponent& wrapper, TStream& stream, bool raise) = nullptr;
  // Reads the document in the stream into the wrapper; false and error 44 on
  // failure.
  bool (*ReadStream)(TComponent& wrapper, TStream& stream, bool raise) = nullptr;
  // The document for the wrapper as text; empty on failure (error 45).
  std::string (*WriteText)(TComponent& wrapper) = nullptr;
  // Reads the document text into the wrapper; false and error 44 on failure.
  bool (*ReadText)(TComponent& wrapper, std::string_view text, bool raise) = nullptr;
};

// Installs the document functions; a later call replaces them.
void RegisterObjectDocument(const TXObjectDocumentFunctions& functions);

// Calls the registered functions. Without a registration the write
// operations fail with 45 and the read operations with 44.
bool WriteObjectDocument(TComponent& wrapper, TStream& stream, bool raise = false);
bool ReadObjectDocument(TComponent& wrapper, TStream& stream, bool raise = false);
std::string ObjectDocumentText(TComponent& wrapper);
bool ReadObjectDocumentText(TComponent& wrapper, std::string_view text, bool raise = false);

}  // namespace vx
