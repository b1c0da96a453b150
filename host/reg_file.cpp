/*
 * Exports registry keys as .reg text and imports such text into an INxRegistry. Export visits each
 * key with VisitTree and writes a "[root\key]" line, then one line per value: quoted text, dword:,
 * or hex lists wrapped with a trailing backslash. Lines end in CRLF, and the result is UTF-16LE
 * behind an FF FE byte-order mark. Import decodes UTF-16LE or UTF-8 to UTF-8. Importer then joins
 * continued hex lines, requires the header first, and applies key and value lines in order inside
 * one registry transaction. Every parse error throws ERegistryError with the source and line
 * number.
 */
#include "host/reg_file.h"

#include <fmt/core.h>

#include "core/strings.h"

namespace vx {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// Hex data lines are wrapped before this column, with ",\" at the end.
constexpr size_t kWrapColumn = 77;

// Each UTF-16 code unit becomes two bytes, low byte first; for example "A" gives 41 00.
std::string Utf16LeBytes(std::string_view utf8) {
  std::string bytes;
  for (char16_t c : Utf8ToUtf16(utf8)) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

std::string Utf8FromUtf16Le(std::string_view bytes) {
  std::u16string text;
  // A trailing odd byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                  (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return Utf16ToUtf8(text);
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Only backslash and quote are escaped; text with line breaks or NUL never gets here, because
    // NeedsHex sends it to hex.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// `prefix` (the name and "=hex...:") followed by the bytes, wrapped.
std::string HexLine(std::string line, std::string_view bytes) {
  // Bytes are joined by commas. Once a line reaches the wrap column after a comma, it ends with
  // "\" and CRLF and the next line starts with two blanks. With no bytes, only the prefix and CRLF
  // are written.
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    line += fmt::format("{:02x}", static_cast<unsigned char>(bytes[i]));
    if (i + 1 == bytes.size()) break;
    line += ',';
    if (line.size() >= kWrapColumn) {
      out += line + "\\\r\n";
      line = "  ";
    }
  }
  return out + line + "\r\n";
}

bool NeedsHex(std::string_view text) {
  // The explicit length 3 keeps the NUL in the set.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string ValueLine(const TXRegNamedValue& v) {
  std::string head = v.Name.empty() ? "@=" : Quoted(v.Name) + "=";
  const TXRegValue& value = v.Value;
  switch (value.Type) {
    case REG_SZ:
      if (!NeedsHex(value.Data)) return head + Quoted(value.Data) + "\r\n";
      // Text holding a line break or NUL is written as hex(1): UTF-16LE plus a two-byte NUL.
      return HexLine(head + "hex(1):", Utf16LeBytes(value.Data) + std::string(2, '\0'));
    case REG_DWORD:
      // Example: 255 gives dword:000000ff. When AsDword yields nothing, the raw bytes go out as
      // hex(4).
      if (auto d = value.AsDword()) return head + fmt::format("dword:{:08x}\r\n", *d);
      return HexLine(head + "hex(4):", value.Data);
    case REG_BINARY:
      return HexLine(head + "hex:", value.Data);
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ:
      // The text with its terminating NUL; the strings of a REG_MULTI_SZ
      // already end with theirs, so this one closes the list.
      return HexLine(head + fmt::format("hex({:x}):", static_cast<uint32_t>(value.Type)),
                     Utf16LeBytes(value.Data) + std::string(2, '\0'));
    default:
      // Other types keep their raw bytes, with the type number in hex, e.g. type 11 as hex(b).
      return HexLine(head + fmt::format("hex({:x}):", static_cast<uint32_t>(value.Type)),
                     value.Data);
  }
}

void ExportKey(INxRegistry& registry, TXRegRoot root, std::string_view key, std::string& out) {
  registry.VisitTree(root, key, [&](const TXRegKeyVisit& k) {
    out += "[" + RegPathText(root, k.Key) + "]\r\n";
    for (const TXRegNamedValue& v : k.Values) out += ValueLine(v);
    out += "\r\n";
  });
}

// Text decoded from the file's bytes as UTF-8.
std::string DecodeText(std::string_view bytes) {
  // An FF FE start means UTF-16LE. Otherwise a UTF-8 byte-order mark is removed and the rest is
  // taken as it is.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE)
    return Utf8FromUtf16Le(bytes.substr(2));
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return std::string(bytes);
}

// Whether the text is well-formed UTF-8: it converts to UTF-16 and back
// unchanged. Names and texts of the store are text; bytes that are not
// could not be exported as they were imported.
bool IsUtf8(std::string_view text) {
  return Utf16ToUtf8(Utf8ToUtf16(text)) == text;
}

class Importer {
 public:
  Importer(INxRegistry& registry, std::string_view source) : registry_(registry), source_(source) {}

  void Run(std::string_view text) {
    bool header = false;
    std::string logical;
    size_t start = 0;
    int number = 0;
    // The <= bound also handles a last line without a newline; an empty text still yields one
    // empty line.
    while (start <= text.size()) {
      const size_t end = text.find('\n', start);
      std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
      start = end == std::string_view::npos ? text.size() + 1 : end + 1;
      ++number;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // A hex value continues on the next line after a trailing "\".
      if (!logical.empty()) line = Trim(line);
      logical += line;
      // Only lines holding "=hex" continue; any other line ending in a backslash is taken as it
      // is.
      if (!logical.empty() && logical.back() == '\\' && logical.find("=hex") != std::string::npos) {
        logical.pop_back();
        continue;
      }
      // Errors report the last physical line of the joined line.
      line_ = number;
      std::string_view current = Trim(logical);
      if (!header) {
        if (!current.empty()) {
          // The first non-blank line must be the header exactly, after trimming; even a comment
          // line before it fails.
          if (current != kHeader)
            Fail(fmt::format("not a registry file (expected \"{}\")", kHeader));
          header = true;
        }
      } else if (!current.empty() && current.front() != ';') {
        if (!IsUtf8(current)) Fail("not UTF-8 text");
        Apply(current);
      }
      logical.clear();
    }
    if (!header) Fail("empty file");
  }

 private:
  // Fail always throws, so callers that end in it need no return value.
  [[noreturn]] void Fail(const std::string& reason) const {
    throw ERegistryError(fmt::format("{}:{}: {}", source_, line_, reason));
  }

  void Apply(std::string_view line) {
    if (line.front() == '[') {
      if (line.back() != ']') Fail("key line without ]");
      line = line.substr(1, line.size() - 2);
      // "[-root\key]" deletes the key. Value lines then fail with "value outside a key" until the
      // next key line.
      const bool remove = !line.empty() && line.front() == '-';
      if (remove) line.remove_prefix(1);
      auto path = ParseRegPath(line);
      if (!path) Fail(fmt::format("unknown root in \"{}\"", line));
      if (remove) {
        registry_.DeleteKey(path->Root, path->Key);
        key_.reset();
        return;
      }
      if (!registry_.CreateKey(path->Root, path->Key)) Fail("cannot create the key");
      key_ = std::move(*path);
      return;
    }
    if (!key_) Fail("value outside a key");
    std::string name;
    size_t pos = 0;
    if (line.front() == '@') {
      pos = 1;
    } else if (line.front() == '"') {
      pos = ReadQuoted(line, 0, name);
    } else {
      Fail("expected a value name");
    }
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size() || line[pos] != '=') Fail("expected =");
    std::string_view data = Trim(line.substr(pos + 1));
    // "-" deletes the value, e.g. "@=-" deletes the default value.
    if (data == "-") {
      registry_.DeleteValue(key_->Root, key_->Key, name);
      return;
    }
    registry_.WriteValue(key_->Root, key_->Key, name, ParseData(data));
  }

  // Reads the quoted text starting at `pos`; answers the position after it.
  size_t ReadQuoted(std::string_view line, size_t pos, std::string& out) const {
    for (size_t i = pos + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        out += line[++i];
      } else if (line[i] == '"') {
        return i + 1;
      } else {
        out += line[i];
      }
    }
    Fail("unterminated string");
  }

  TXRegValue ParseData(std::string_view data) const {
    if (data.front() == '"') {
      std::string text;
      if (ReadQuoted(data, 0, text) != data.size()) Fail("text after the closing quote");
      return TXRegValue::String(text);
    }
    if (data.starts_with("dword:")) {
      const std::string_view digits = data.substr(6);
      uint32_t v = 0;
      // One to eight hex digits fit in 32 bits; for example dword:ff gives 255.
      if (digits.empty() || digits.size() > 8) Fail("bad dword");
      for (char c : digits) v = v * 16 + HexDigit(c);
      return TXRegValue::Dword(v);
    }
    if (!data.starts_with("hex")) Fail("unknown value data");
    data.remove_prefix(3);
    uint32_t type = REG_BINARY;
    if (data.starts_with("(")) {
      const size_t close = data.find(')');
      // A close at 1 means empty parentheses and beyond 9 means more than eight digits; for
      // example hex(7): gives type 7.
      if (close == std::string_view::npos || close == 1 || close > 9) Fail("bad hex type");
      type = 0;
      for (char c : data.substr(1, close - 1)) type = type * 16 + HexDigit(c);
      data.remove_prefix(close + 1);
    }
    if (!data.starts_with(":")) Fail("expected : after hex");
    std::string bytes = HexBytes(data.substr(1));
    switch (type) {
      case REG_SZ:
      case REG_EXPAND_SZ:
      case REG_MULTI_SZ: {
        std::string text = Utf8FromUtf16Le(bytes);
        // Drop the terminating NUL (for a list, the one that closes it).
        if (!text.empty() && text.back() == '\0') text.pop_back();
        return {static_cast<TXRegType>(type), text};
      }
      case REG_BINARY:
      case REG_DWORD:
      case REG_QWORD:
        // These types keep the decoded bytes as they are.
        return {static_cast<TXRegType>(type), bytes};
      default:
        Fail(fmt::format("value type {} is not supported", type));
    }
  }

  // Items are comma-separated and each must be exactly two hex digits after trimming. A trailing
  // comma ends the list, and an empty list gives no bytes.
  std::string HexBytes(std::string_view list) const {
    std::string bytes;
    while (!list.empty()) {
      const size_t comma = list.find(',');
      std::string_view item = Trim(list.substr(0, comma));
      if (item.size() != 2) Fail("bad hex byte");
      bytes += static_cast<char>(HexDigit(item[0]) * 16 + HexDigit(item[1]));
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
    return bytes;
  }

  uint32_t HexDigit(char c) const {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
    Fail(fmt::format("bad hex digit '{}'", c));
  }

  INxRegistry& registry_;
  std::string_view source_;
  std::optional<TXRegPath> key_;
  int line_ = 0;
};

}  // namespace

std::optional<TXRegPath> ParseRegPath(std::string_view path) {
  const size_t sep = path.find('\\');
  auto root = RegRootByName(path.substr(0, sep));
  if (!root) return std::nullopt;
  // A root alone, with no backslash, gives an empty key.
  return TXRegPath{
      *root, sep == std::string_view::npos ? std::string() : std::string(path.substr(sep + 1))};
}

std::string RegPathText(TXRegRoot root, std::string_view key) {
  std::string text(RegRootName(root));
  if (!key.empty()) text += "\\" + std::string(key);
  return text;
}

std::string ExportRegFile(INxRegistry& registry, const std::optional<TXRegPath>& from) {
  std::string text = std::string(kHeader) + "\r\n\r\n";
  if (from) {
    ExportKey(registry, from->Root, from->Key, text);
  } else {
    // With no path, the four roots are exported in this order, and a root with neither subkeys nor
    // values is skipped.
    for (TXRegRoot root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS}) {
      if (!registry.SubKeys(root, "").empty() || !registry.Values(root, "").empty())
        ExportKey(registry, root, "", text);
    }
  }
  return "\xFF\xFE" + Utf16LeBytes(text);
}

void ImportRegFile(INxRegistry& registry, std::string_view bytes, std::string_view source) {
  const std::string text = DecodeText(bytes);
  // Importer keeps views into text and source, which stay alive for the whole Run.
  registry.InTransaction([&] { Importer(registry, source).Run(text); });
}

}  // namespace vx
