/*
 * Turns a folder on disk into folder and file items appended to a script. AddTreeItems
 * canonicalizes the tree root and starts a TreeWalker. Its AddFolder adds the folder's item, then
 * one file item per regular file or in-tree link to a file, then recurses into sub-folders, with
 * script paths built by Join. Each item passes through Add, which marks it for the undo log and
 * applies the caller's setUp. Problems throw std::runtime_error as "PATH: what".
 */
#include "tools/pack/tree_items.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "host/file_layer.h"
#include "install/items.h"
#include "install/script.h"
#include "tools/pack/file_content.h"

namespace vx::tools {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const fs::path& path, std::string_view what) {
  throw std::runtime_error(fmt::format("{}: {}", path.string(), what));
}

// `name` inside the script folder `folder`; a folder ending in a separator
// or a macro (whose value ends in one) takes the name as it is.
std::string Join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // "app" and "bin" give "app\bin"; "<install>" and "bin" give "<install>bin"; an empty folder
  // gives the name alone.
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != '>') {
    path += '\\';
  }
  return path.append(name);
}

bool Inside(const fs::path& root, const fs::path& path) {
  // Components are compared whole, so /a/b/c is inside /a/b but /a/bc is not.
  return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

class TreeWalker {
 public:
  TreeWalker(TXCustomUI& script, fs::path root, const TXTreeItemSetUp& setUp,
             const TXTreeWarning& warn)
      : script_(script), root_(std::move(root)), setUp_(setUp), warn_(warn) {}

  // The folder's item, its files, then its sub-folders, each in name order.
  void AddFolder(const fs::path& folder, const std::string& scriptFolder) {
    auto item = New<TXUIFolderItem>();
    item->FolderName = scriptFolder;
    item->Section = isFolder;
    Add(std::move(item));
    std::vector<std::pair<fs::path, std::string>> folders;
    for (const fs::path& path : Entries(folder)) {
      const std::string name = path.filename().string();
      // In a script path '\' separates folders and '<' starts a macro, so names holding either are
      // refused.
      if (name.find_first_of("\\<") != std::string::npos) {
        Fail(path, "a script path cannot hold a name with '\\' or '<'");
      }
      struct stat st {};
      // lstat reports a link as a link instead of following it.
      if (::lstat(path.c_str(), &st) != 0) Fail(path, std::strerror(errno));
      const std::string scriptPath = Join(scriptFolder, name);
      if (S_ISDIR(st.st_mode)) {
        folders.emplace_back(path, scriptPath);
      } else if (S_ISREG(st.st_mode)) {
        AddFile(path, scriptPath, st);
      } else if (S_ISLNK(st.st_mode)) {
        AddLink(path, scriptPath);
      } else {
        Fail(path, "not a file, folder or link");
      }
    }
    // Sub-folders wait until after the files, so each folder's files come right after its folder
    // item.
    for (const auto& [path, scriptPath] : folders) AddFolder(path, scriptPath);
  }

 private:
  static std::vector<fs::path> Entries(const fs::path& folder) {
    std::vector<fs::path> entries;
    try {
      for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        entries.push_back(entry.path());
      }
    } catch (const fs::filesystem_error& e) {
      Fail(folder, e.code().message());
    }
    // Entries are sorted by file name, so the item order does not depend on the order the
    // directory iterator returns them.
    std::sort(entries.begin(), entries.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return entries;
  }

  // A link inside the tree to a file inside the tree is packed as that file.
  void AddLink(const fs::path& link, const std::string& scriptPath) {
    std::error_code ec;
    // canonical follows the whole chain of links and fails on a dangling one.
    const fs::path target = fs::canonical(link, ec);
    if (ec) Fail(link, fmt::format("a link that leads nowhere ({})", ec.message()));
    if (!Inside(root_, target)) {
      Fail(link, fmt::format("a link that leads out of the tree, to {}", target.string()));
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) Fail(link, std::strerror(errno));
    if (S_ISDIR(st.st_mode)) {
      Fail(link,
           "a link to a folder (replace it by the folder, or add that folder again with "
           "the link's name as its destination)");
    }
    if (!S_ISREG(st.st_mode)) Fail(link, "a link to something that is not a file");
    AddFile(link, scriptPath, st);
  }

  void AddFile(const fs::path& path, const std::string& scriptPath, const struct stat& st) {
    auto item = New<TXUIFileItem>();
    item->FileName = scriptPath;
    item->Section = isFile;
    LoadFileContent(*item->Data, path);
    const auto bytes = item->Data->DataStream.Bytes();
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Any execute bit on content that is neither an ELF program nor a "#!" script earns a warning,
    // and only when a warning callback is set.
    if ((st.st_mode & 0111) != 0 && !IsProgramContent(content) && warn_) {
      warn_(
          fmt::format("{}: executable here but neither an ELF program nor a \"#!\" script: it is "
                      "installed without execute permission",
                      path.string()));
    }
    Add(std::move(item));
  }

  void Add(std::unique_ptr<TXUICustomItem> item) {
    // SaveUndo is set before setUp, so the manifest's keys can override it.
    item->SaveUndo = true;
    if (setUp_) setUp_(*item);
    script_.Items.Add(std::move(item));
  }

  TXCustomUI& script_;
  const fs::path root_;  // canonical, to tell where links lead
  const TXTreeItemSetUp& setUp_;
  const TXTreeWarning& warn_;
};

}  // namespace

void AddTreeItems(TXCustomUI& script, const fs::path& tree, std::string_view to,
                  const TXTreeItemSetUp& setUp, const TXTreeWarning& warn) {
  // An empty target folder is refused, since Join would then leave bare names.
  if (to.empty()) Fail(tree, "the folder to install the tree into is empty");
  std::error_code ec;
  const fs::path root = fs::canonical(tree, ec);
  if (ec) Fail(tree, ec.message());
  if (!fs::is_directory(root, ec)) Fail(tree, "not a folder");
  // root is kept only to judge where links lead; the walk itself starts from the path as given.
  TreeWalker(script, root, setUp, warn).AddFolder(tree, std::string(to));
}

}  // namespace vx::tools
