// Registry text files (".reg"), the format the registry editor reads and
// writes: the line "Windows Registry Editor Version 5.00", then one section
// per key ("[HKEY_CURRENT_USER\Software\Maker]", "[-...]" deletes a key)
// followed by its values ("name"="text", @= for the default value,
// "name"=dword:0000002a, "name"=hex:01,02, "name"=hex(N):... for the other
// types as UTF-16LE or raw bytes, "name"=- deletes a value).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/registry.h"

namespace vx {

// A key named by its full path, root first ("HKEY_CURRENT_USER\Software").
struct TXRegPath {
  TXRegRoot Root = HKEY_CURRENT_USER;
  std::string Key;
};
// Parses "HKCU\Software\Maker" or "HKEY_CURRENT_USER\Software\Maker";
// nullopt when the first component is not a root.
std::optional<TXRegPath> ParseRegPath(std::string_view path);
// "HKEY_CURRENT_USER\Software\Maker" ("HKEY_CURRENT_USER" for the root).
std::string RegPathText(TXRegRoot root, std::string_view key);

// The key and everything below it (every root that holds anything when
// `from` is not given) as the text of a .reg file, encoded as the registry
// editor writes it: UTF-16LE with a byte-order mark and CR LF line breaks.
// Empty keys are written too, so an import rebuilds the same tree.
std::string ExportRegFile(INxRegistry& registry, const std::optional<TXRegPath>& from = {});

// Applies a .reg file given as UTF-16LE with a byte-order mark, or as UTF-8
// (with or without one), as one transaction. Raises ERegistryError naming
// `source` and the line for text it cannot read, and then nothing of the
// file is applied.
void ImportRegFile(INxRegistry& registry, std::string_view bytes, std::string_view source);

}  // namespace vx
