/*
 * Runs the XML document writer and reader as guarded operations over streams and text. Each entry
 * point passes its work to DocumentOperation, which clears the error record before the work
 * starts. It turns any escaping exception into a recorded code and a false answer. Success answers
 * true.
 */
#include "persist/xml_object_document.h"

#include "core/error.h"
#include "core/stream.h"
#include "persist/memory_stream.h"

namespace vx {

bool DocumentOperation(int32_t code, bool raise, const std::function<void()>& body) {
  ClearError();
  try {
    body();
    return true;
  } catch (const EXError&) {
    // The code is recorded already.
  } catch (const std::exception& e) {
    // Only the first code is kept, so a code recorded deeper in the call keeps its own text.
    RecordErrorIfNone(code, 0, e.what());
  }
  return CheckResultKeep(false, code, 0, raise);
}

std::string StreamContent(TStream& stream) {
  // Rewinds first, so the whole content is read however far the stream was left; a 5-byte stream
  // gives a 5-character string.
  stream.SetPosition(0);
  std::string content(static_cast<size_t>(stream.Size()), '\0');
  stream.ReadBuffer(content.data(), static_cast<int64_t>(content.size()));
  return content;
}

bool WriteXmlDocumentStream(TComponent& wrapper, TStream& stream, bool raise) {
  return DocumentOperation(kErrWrite, raise, [&] {
    // Truncates before writing, so a shorter document leaves no tail of an earlier, longer one.
    stream.SetSize(0);
    stream.SetPosition(0);
    WriteXmlObjectDocument(wrapper, stream);
  });
}

bool ReadXmlDocumentStream(TComponent& wrapper, TStream& stream, bool raise) {
  return DocumentOperation(kErrRead, raise,
                           [&] { ReadXmlObjectDocument(wrapper, StreamContent(stream)); });
}

std::string XmlDocumentText(TComponent& wrapper) {
  TMemoryStream document;
  // Never raises: a failed write answers an empty string, and the error record keeps the write
  // code.
  if (!DocumentOperation(kErrWrite, false, [&] { WriteXmlObjectDocument(wrapper, document); })) {
    return {};
  }
  return std::string(document.AsText());
}

bool ReadXmlDocumentText(TComponent& wrapper, std::string_view text, bool raise) {
  return DocumentOperation(kErrRead, raise,
                           [&] { ReadXmlObjectDocument(wrapper, std::string(text)); });
}

}  // namespace vx
