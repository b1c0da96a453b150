/*
 * Reads and renders the answer file of the reference setup server. Read loads a file whole and
 * passes its bytes to Parse. Parse fills Path, Status, Format and the ordered payload keys line by
 * line, and reports errors as runtime_error naming "source:line". Envelope turns a parsed answer
 * into the reply text: placeholders in each value are replaced, and the status code, format and
 * payload are wrapped in the protocol's tags.
 */
#include "tools/serve_answer.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <fmt/core.h>

#include "core/strings.h"
#include "net/net_data_filer.h"
#include "net/protocol.h"

namespace vx::tools {

namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so replacing "a" with "aa" in "a" gives "aa" and
  // stops instead of repeating.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Only whole numbers from 0 to 255 pass. Anything else throws invalid_argument, which Parse turns
// into an error that names the line.
int ParseNumber(std::string_view text, std::string_view what) {
  const std::optional<int64_t> n = ParseInt64(text);
  if (!n || *n < 0 || *n > 255) throw std::invalid_argument(fmt::format("bad {} '{}'", what, text));
  return static_cast<int>(*n);
}

}  // namespace

TXServeAnswer TXServeAnswer::Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(fmt::format("{}: cannot be read", file.string()));
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.string());
}

TXServeAnswer TXServeAnswer::Parse(std::string_view bytes, std::string_view source) {
  std::istringstream in{std::string(bytes)};
  TXServeAnswer answer;
  std::string line;
  // The counter advances on blank and comment lines too, so errors name the file's real line
  // number.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string_view text = Trim(line);
    // A line is a comment only when its first non-blank character is "#"; a "#" after a value
    // stays part of the value.
    if (text.empty() || text.front() == '#') continue;
    // The split is at the first "=", so "url = a=b" gives the value "a=b".
    const size_t eq = text.find('=');
    const std::string_view name = Trim(text.substr(0, eq));
    if (eq == std::string_view::npos || name.empty()) {
      throw std::runtime_error(fmt::format("{}:{}: expected name = value", source, number));
    }
    const std::string value(Trim(text.substr(eq + 1)));
    try {
      if (name == "path") {
        answer.Path = value;
      } else if (name == "status") {
        answer.Status = ParseNumber(value, "status");
      } else if (name == "format") {
        answer.Format = ParseNumber(value, "format");
      } else {
        // The name splits at its first dot: "title.de" is key "title" with language "de", and
        // "a.b.c" is key "a" with language "b.c".
        const size_t dot = name.find('.');
        const std::string key(name.substr(0, dot));
        auto it = std::find_if(answer.Keys.begin(), answer.Keys.end(),
                               [&](const Key& k) { return k.Name == key; });
        // A new key is appended, which keeps first-appearance order. A repeated plain name
        // overwrites the earlier value, while repeated variants are all kept.
        if (it == answer.Keys.end()) it = answer.Keys.insert(it, Key{key, {}, {}});
        if (dot == std::string_view::npos) {
          it->Plain = value;
        } else {
          it->Variants.emplace_back(name.substr(dot + 1), value);
        }
      }
    } catch (const std::invalid_argument& e) {
      throw std::runtime_error(fmt::format("{}:{}: {}", source, number, e.what()));
    }
  }
  return answer;
}

std::string TXServeAnswer::Envelope(std::string_view base, std::string_view app,
                                    std::string_view ver) const {
  const auto fill = [&](const std::string& value) {
    return ReplaceAll(ReplaceAll(ReplaceAll(value, "{base}", base), "{app}", app), "{ver}", ver);
  };
  std::string payload;
  for (const Key& key : Keys) {
    std::string content = fill(key.Plain);
    for (const auto& [lang, value] : key.Variants) {
      // Variants follow the plain value inside the key's element, e.g.
      // <title>Hi<de>Hallo</de></title>.
      content += fmt::format("<{0}>{1}</{0}>", lang, fill(value));
    }
    payload += fmt::format("<{0}>{1}</{0}>", key.Name, content);
  }
  std::string envelope = fmt::format("<{0}><{1}>{2}</{1}>", kTagStatus, kTagCode, Status);
  // Any status other than success closes the envelope after the code, with no format and no
  // payload.
  if (Status != kStatusSuccess) return envelope + fmt::format("</{}>\n", kTagStatus);
  // Digit coding applies to the whole payload after its tags are built.
  if (Format == kFormatDigits) payload = EncodeDigitText(payload, kPayloadRadix);
  return envelope + fmt::format("<{0}>{1}</{0}></{2}>\n<{3}>{4}</{3}>\n", kTagFormat, Format,
                                kTagStatus, kTagData, payload);
}

}  // namespace vx::tools
