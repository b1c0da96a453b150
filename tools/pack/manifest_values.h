// Published properties set from TOML values through the reflection table
// alone, so that every class and property of a script can be written in a
// manifest without code of its own. A property is named by its stored name
// (compared ignoring case) and takes:
//
//   integers         a TOML integer that fits the property (a Byte 0 to 255)
//   Boolean          true or false
//   enumerations     the member's name, "optfIfNewer"
//   sets             an array of member names, ["cdNotReinstall", "cdNotOld"],
//                    or the stored text "[cdNotReinstall,cdNotOld]"
//   floats           a number, or a TOML date-time: the date-time value in
//                    the host's local time (days since 30 December 1899)
//   strings          a string
//   string lists     an array of lines (strings or integers), or one string
//   nested objects   a table of the object's properties
//   collections      an array of tables, one per item; or a table of the
//                    collection's own properties with the items under "items"
//   stream objects   the name of a file: its bytes, extension, size, version
//                    and last-write time (see file_content.h); or a table
//   streams          the name of a file: its bytes
//
// File names are relative to the manifest's folder.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include <toml++/toml.h>

namespace vx {
class TObject;
class TXPropInfo;
}  // namespace vx

namespace vx::tools {

// A mistake in a manifest; the message is one line, "FILE:LINE: what".
class EManifestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The manifest being read: its name in messages, and the folder relative
// file names start from.
struct TXManifestSource {
  std::string Name;
  std::filesystem::path Folder;

  // Raises EManifestError for the line where `where` begins.
  [[noreturn]] void Fail(const toml::source_region& where, std::string_view what) const;
  // A file the manifest names.
  std::filesystem::path FileOf(std::string_view name) const;
};

// Sets each key of `table`, in the order written, as the property of that
// name; the keys in `skip` are left to the caller. Raises EManifestError for
// an unknown property or a value the property cannot take.
void SetProperties(TObject& obj, const toml::table& table, const TXManifestSource& source,
                   std::initializer_list<std::string_view> skip = {});
void SetProperty(TObject& obj, const TXPropInfo& p, const toml::node& value,
                 const TXManifestSource& source);

// The keys of a table in the order they are written (a table keeps them
// sorted).
std::vector<std::pair<const toml::key*, const toml::node*>> KeysInOrder(const toml::table& table);

}  // namespace vx::tools
