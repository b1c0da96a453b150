// The XML object document: an object tree written as a small XML document
// driven only by the reflection table, and read back from it.
//
//   <?xml version="1.0" encoding="UTF-8"?>CR LF
//   <objects><o name="wrapper name">...</o></objects>CR LF
//
// Inside an `o` (an object) or `i` (a collection item or object-list member)
// element: one `p` element per written scalar or string-list property and one
// `o` element per nested object, in declaration order with ancestors first;
// then the `i` elements of a collection (attribute `name`: the item's display
// name) or an object list (attribute `type`: the member's class name), or the
// `p` elements of the binary properties of any other persistent object
// (hexadecimal text). No indentation, no white space between elements.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx {

class TComponent;
class TObject;
class TXPropInfo;
class TStream;

// Objects nested deeper than this fail the document: it guards the stack
// against cyclic object graphs and hostile documents.
inline constexpr int kMaxObjectDepth = 256;

// A failure of the document as a whole, as opposed to a bad value of one
// property (which is skipped).
class EXmlDocumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the document for the wrapper at the stream's position. Throws on
// failure.
void WriteXmlObjectDocument(TComponent& wrapper, TStream& out);
// Reads a document into the wrapper; an empty document reads nothing. Throws
// (with a message that says what is wrong) on malformed XML, a missing
// `objects` root or `o` element, or objects nested too deeply.
void ReadXmlObjectDocument(TComponent& wrapper, std::string document);

// The guarded forms the object layer registers (see core/object_document.h):
// false with error 45 (write) or 44 (read) on failure, EXError with `raise`.
bool WriteXmlDocumentStream(TComponent& wrapper, TStream& stream, bool raise);
bool ReadXmlDocumentStream(TComponent& wrapper, TStream& stream, bool raise);
std::string XmlDocumentText(TComponent& wrapper);

// The text a scalar or string-list property is stored with: decimal
// integers, enumeration identifiers, "[a,b]" sets, floats with ".", the
// text of strings and string lists; empty for other kinds.
std::string PropertyText(const TObject& obj, const TXPropInfo& p);
bool ReadXmlDocumentText(TComponent& wrapper, std::string_view text, bool raise);

// The whole content of a stream, read from its start.
std::string StreamContent(TStream& stream);

// Runs `body` as a document operation: the error record is cleared first; an
// exception records `code` (with the exception's message as text, unless a
// code is already recorded) and answers false, or raises EXError with `raise`.
bool DocumentOperation(int32_t code, bool raise, const std::function<void()>& body);

}  // namespace vx
