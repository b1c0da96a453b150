// Feeds arbitrary bytes to the word table reader, decodes every word, and
// fills each decoded text's arguments as the program does. Language files
// are outside input: nothing here may crash or read past a buffer.
#include <cstddef>
#include <cstdint>

#include "lang/lg_text_format.h"
#include "lang/lg_words.h"
#include "persist/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::TMemoryStream stream;
  stream.Assign(std::span(data, size));
  vx::TXW words;
  words.LoadWords(stream);
  for (const auto& [key, value] : words.Entries()) {
    const std::string text = words.GetText(key);
    vx::FormatLgText(text, {"argument", 42, -7});
    vx::FormatLgText(text, {});
  }
  return 0;
}
