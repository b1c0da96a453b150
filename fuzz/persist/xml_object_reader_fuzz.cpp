// Feeds arbitrary bytes to the XML object document reader: as a new object of
// the class the document names, and into an existing object of a hierarchy
// with every property kind, a collection, an object list that nests itself
// and a binary property. Any input must end in success or error 44, never in
// a crash, a leak or undefined behaviour; and whatever was read must write
// and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/error.h"
#include "persist/memory_stream.h"
#include "persist/object_component.h"
#include "persist/persist_classes.h"
#include "tests/persist/doc_test_classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vx;
  static const bool registered = [] {
    RegisterPersistClasses();
    test::RegisterDocTestClasses();
    return true;
  }();
  (void)registered;

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto check = [](bool ok) {
    if (!ok && LastErrorCode() != kErrRead) std::abort();
  };

  TXObjectComponent fresh;
  check(fresh.ReadNewObjectFromText(bytes));

  auto sample = New<test::TXDocSample>();
  sample->AddTag();
  TXObjectComponent given;
  given.SetObj(sample.get());
  TMemoryStream stream(bytes);
  check(given.ReadIntoObject(stream, nullptr));

  TMemoryStream written;
  if (!ObjectToXML(sample.get(), written)) std::abort();
  auto again = New<test::TXDocSample>();
  TXObjectComponent reader;
  reader.SetObj(again.get());
  if (!reader.ReadIntoObject(written, nullptr)) std::abort();
  return 0;
}
