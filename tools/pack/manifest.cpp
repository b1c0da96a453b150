/*
 * Reads a TOML manifest into a new TXInstall. ReadManifest makes a ManifestReader, whose Read
 * parses the file and walks the top-level keys in the order written. "script" sets the script's
 * properties, and each "items" entry adds either an item of a named class or a whole folder tree
 * through AddTreeItems. Every mistake goes through TXManifestSource::Fail, so the first one ends
 * reading with an EManifestError naming file and line.
 */
#include "tools/pack/manifest.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "core/class_info.h"
#include "install/items.h"
#include "install/script.h"
#include "tools/pack/file_content.h"

namespace vx::tools {

namespace {

// Where a tree is installed when its entry names no folder.
constexpr std::string_view kDefaultTreeFolder = "<install>";

// Read creates script_ and moves it out at the end, so ReadItem and ReadTree, called during Read,
// always append to the script being built.
class ManifestReader {
 public:
  ManifestReader(const std::filesystem::path& file, const TXTreeWarning& warn)
      : source_{file.string(), file.parent_path()}, warn_(warn) {}

  std::unique_ptr<TXInstall> Read() {
    const toml::table doc = Parse();
    script_ = New<TXInstall>();
    for (const auto& [key, value] : KeysInOrder(doc)) {
      // Keys come in written order from KeysInOrder, so [script] and [[items]] are applied as
      // written; any other top-level key fails at its own line.
      if (key->str() == "script") {
        const auto* table = value->as_table();
        // Fail never returns, so the dereference below is reached only when the value really is a
        // table.
        if (table == nullptr) source_.Fail(value->source(), "script is a table: [script]");
        SetProperties(*script_, *table, source_);
      } else if (key->str() == "items") {
        const auto* items = value->as_array();
        if (items == nullptr) source_.Fail(value->source(), "items is an array: [[items]]");
        // Items are appended in array order, so the script's item order follows the manifest.
        for (const toml::node& item : *items) ReadItem(item);
      } else {
        source_.Fail(key->source(), fmt::format("unknown key '{}' (a manifest holds [script] and "
                                                "[[items]])",
                                                key->str()));
      }
    }
    return std::move(script_);
  }

 private:
  // The stat check gives a missing or irregular file the same "PATH: reason" message as other
  // files, with no line number. The whole file is read in binary for toml::parse. Fail never
  // returns, so the catch needs no return after it.
  toml::table Parse() const {
    try {
      RegularFileStatus(source_.Name);
    } catch (const std::runtime_error& e) {
      throw EManifestError(e.what());
    }
    std::ifstream in(source_.Name, std::ios::binary);
    if (!in) throw EManifestError(fmt::format("{}: {}", source_.Name, std::strerror(errno)));
    std::ostringstream text;
    text << in.rdbuf();
    try {
      return toml::parse(text.str(), source_.Name);
    } catch (const toml::parse_error& e) {
      source_.Fail(e.source(), e.description());
    }
  }

  // class and dir exclude each other: a dir table goes whole to ReadTree, and otherwise class
  // picks the type and every other key is set as a property.
  void ReadItem(const toml::node& node) {
    const auto* table = node.as_table();
    if (table == nullptr) source_.Fail(node.source(), "each of items is a table: [[items]]");
    const toml::node* cls = table->get("class");
    const toml::node* dir = table->get("dir");
    if (cls != nullptr && dir != nullptr) {
      source_.Fail(dir->source(), "an item has either a class or a dir, not both");
    }
    if (dir != nullptr) return ReadTree(*table, *dir);
    if (cls == nullptr) {
      source_.Fail(node.source(), "an item needs its class (class = \"TXUIFileItem\") or a dir");
    }
    auto item = NewItem(*cls);
    SetProperties(*item, *table, source_, {"class"});
    script_->Items.Add(std::move(item));
  }

  // Only a registered, concrete descendant of TXUICustomItem passes these checks, which is what
  // makes the static_cast below valid; ownership passes from obj through release.
  std::unique_ptr<TXUICustomItem> NewItem(const toml::node& cls) const {
    const std::optional<std::string> name = cls.value_exact<std::string>();
    if (!name) source_.Fail(cls.source(), "class is the name of an item class, a string");
    const TXClass* found = FindClass(*name);
    if (found == nullptr) source_.Fail(cls.source(), fmt::format("unknown class '{}'", *name));
    if (!found->InheritsFrom(TXUICustomItem::StaticClass()) || found->IsAbstract()) {
      source_.Fail(cls.source(), fmt::format("'{}' is not an item class", *name));
    }
    std::unique_ptr<TObject> obj = found->Create();
    return std::unique_ptr<TXUICustomItem>(static_cast<TXUICustomItem*>(obj.release()));
  }

  // The tree's other keys are properties of the items it makes: each key
  // must belong to a folder or a file item, and is checked on both before
  // the tree is read.
  void ReadTree(const toml::table& table, const toml::node& dir) {
    const std::optional<std::string> tree = dir.value_exact<std::string>();
    if (!tree) source_.Fail(dir.source(), "dir is the name of a folder, a string");
    // Without a "to" key the tree goes into "<install>"; "dir" and "to" are then dropped from the
    // keys that become item properties.
    std::string to(kDefaultTreeFolder);
    if (const toml::node* node = table.get("to")) {
      const std::optional<std::string> folder = node->value_exact<std::string>();
      if (!folder) source_.Fail(node->source(), "to is a script folder, a string");
      to = *folder;
    }
    auto keys = KeysInOrder(table);
    std::erase_if(keys, [](const auto& key) {
      return key.first->str() == "dir" || key.first->str() == "to";
    });
    // These throwaway items only check each key against both classes before any tree item is made,
    // so a bad key fails at its own line rather than partway through the walk.
    auto folderItem = New<TXUIFolderItem>();
    auto fileItem = New<TXUIFileItem>();
    for (const auto& [key, value] : keys) {
      const std::string_view name = key->str();
      const TXPropInfo* onFolder = folderItem->ClassType().FindProperty(name);
      const TXPropInfo* onFile = fileItem->ClassType().FindProperty(name);
      if (onFolder == nullptr && onFile == nullptr) {
        source_.Fail(key->source(), fmt::format("the items of a dir have no property '{}'", name));
      }
      // These three are filled from the tree itself, so they are refused on either class.
      for (const TXPropInfo* made : {onFolder, onFile}) {
        if (made != nullptr && (made->Name() == "FolderName" || made->Name() == "FileName" ||
                                made->Name() == "Data")) {
          source_.Fail(key->source(),
                       fmt::format("{} of the items of a dir comes from the tree", made->Name()));
        }
      }
      if (onFolder != nullptr) SetProperty(*folderItem, *onFolder, *value, source_);
      if (onFile != nullptr) SetProperty(*fileItem, *onFile, *value, source_);
    }
    // Each made item takes only the keys its own class has; a key known only to file items is
    // skipped on folder items.
    const auto setUp = [&](TXUICustomItem& item) {
      for (const auto& [key, value] : keys) {
        if (const TXPropInfo* p = item.ClassType().FindProperty(key->str())) {
          SetProperty(item, *p, *value, source_);
        }
      }
    };
    // An EManifestError from setUp already carries its line and passes through; the walk's own
    // "PATH: reason" errors are reported at the dir key's line.
    try {
      AddTreeItems(*script_, source_.FileOf(*tree), to, setUp, warn_);
    } catch (const EManifestError&) {
      throw;
    } catch (const std::runtime_error& e) {
      source_.Fail(dir.source(), e.what());
    }
  }

  TXManifestSource source_;
  const TXTreeWarning& warn_;
  std::unique_ptr<TXInstall> script_;
};

}  // namespace

std::unique_ptr<TXInstall> ReadManifest(const std::filesystem::path& manifest,
                                        const TXTreeWarning& warn) {
  return ManifestReader(manifest, warn).Read();
}

}  // namespace vx::tools
