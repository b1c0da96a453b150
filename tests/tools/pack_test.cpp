// velmora pack run as a maker runs it: manifests and folder trees packed,
// then read back with velmora script dump.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "../persist/temp_dir.h"
#include "core/class_info.h"
#include "core/collection.h"
#include "core/enum_info.h"
#include "core/error.h"
#include "host/date_time.h"
#include "host/file_layer.h"
#include "host/file_version.h"
#include "install/engine_macros.h"
#include "install/items.h"
#include "install/run_context.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "persist/persist_classes.h"
#include "persist/xml_object_document.h"
#include "run_tool.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Single quotes make the shell pass a path with spaces as one argument.
std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// A TOML basic string.
std::string TomlString(std::string_view text) {
  // Only the quote, back-slash, CR and LF are escaped; other bytes, UTF-8 included, pass through
  // unchanged. For example, a"b becomes "a\"b".
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

// The separator goes in only once `joined` is non-empty, so leading empty parts add none: {"",
// "x"} gives "x", and an empty vector gives "".
std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}

class Pack : public ::testing::Test {
 protected:
  // Registration happens once per suite, so Create, Properties and LoadObjectFromFile can find the
  // classes in this process; the tool itself runs as its own process.
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    RegisterInstallClasses();
  }

  // Packs, then dumps; the dump as JSON.
  Json PackAndDump(const fs::path& manifest, const std::string& extra = {}) {
    // The fixed name setup.dat is reused by later tests that inspect or check the packed file
    // after calling this.
    const fs::path out = dir_ / "setup.dat";
    const auto packed =
        test::RunTool("pack " + Quoted(manifest) + " -o " + Quoted(out) + extra, true);
    EXPECT_EQ(packed.status, 0) << packed.out;
    const auto dumped = test::RunTool("script dump " + Quoted(out));
    EXPECT_EQ(dumped.status, 0);
    // Passing false makes a bad dump parse into a discarded value instead of throwing, so the
    // caller's contains checks fail rather than abort the test.
    return Json::parse(dumped.out, nullptr, false);
  }

  test::TempDir dir_;
};

// One generated value per property: the TOML the manifest holds, and the
// probe object set to the same value, whose stored text the dump must show.
class ValueMaker {
 public:
  // Keeps a reference to the temporary folder, which must outlive this object because stream files
  // are written into it.
  explicit ValueMaker(const test::TempDir& dir) : dir_(dir) {}

  // "Name = value" for every property of `obj` a manifest can set, setting
  // each on `obj` as well.
  std::vector<std::string> Assignments(TObject& obj) {
    std::vector<std::string> assignments;
    for (const TXPropInfo* p : obj.ClassType().Properties()) {
      const std::string value = Value(obj, *p);
      // A property for which Value returns empty, such as an interface or an integer no candidate
      // fits, stays out of the manifest and keeps its default on the probe.
      if (!value.empty()) assignments.push_back(p->Name() + " = " + value);
    }
    return assignments;
  }

  // The files given to stream properties, by their content's SHA-256.
  std::vector<std::string> StreamHashes;

 private:
  // Sets the property on the probe and returns matching TOML, so the probe ends up holding what
  // the packed item should hold.
  std::string Value(TObject& obj, const TXPropInfo& p) {
    const std::string label = fmt::format("{}.{}", obj.ClassName(), p.Name());
    switch (p.Kind()) {
      case TXTypeKind::Integer:
      case TXTypeKind::Int64:
        // The widest value the storage keeps.
        for (int64_t v : {int64_t{4'000'000'000}, int64_t{-2'000'000'000}, int64_t{200}}) {
          p.SetOrdinal(obj, v);
          if (p.GetOrdinal(obj) == v) return std::to_string(v);
        }
        return {};
      case TXTypeKind::Enumeration: {
        const TXEnumType& type = *p.EnumType();
        // Steps to the next ordinal and wraps around, so the value differs from the current one
        // whenever Count exceeds 1. With Count 3 and current 2, the result is 0.
        const int64_t v = (p.GetOrdinal(obj) + 1) % type.Count();
        p.SetOrdinal(obj, v);
        // The boolean type is written as a TOML true or false, not as a quoted name.
        if (&type == &BooleanType()) return v != 0 ? "true" : "false";
        return TomlString(type.NameOf(v));
      }
      case TXTypeKind::Set: {
        const TXEnumType& type = *p.EnumType();
        // Sets bits 1 and Count-1. With Count 4 that is 2 | 8 = 10, matching the two names in the
        // returned array.
        p.SetOrdinal(obj, (1 << 1) | (1 << (type.Count() - 1)));
        return fmt::format("[{}, {}]", TomlString(type.NameOf(1)),
                           TomlString(type.NameOf(type.Count() - 1)));
      }
      case TXTypeKind::Float:
        p.SetFloat(obj, 45667.5);
        return "45667.5";
      case TXTypeKind::String: {
        // The label makes each value unique per property. The quote, back-slash, non-ASCII letter,
        // angle brackets and CRLF exercise every escape in TomlString and in the tool's storage.
        const std::string text = label + " \"é\" \\ <install>\r\nline 2";
        p.SetString(obj, text);
        return TomlString(text);
      }
      case TXTypeKind::StringList:
        // CRLF-separated text gives the list two lines, matching the two-element TOML array
        // returned.
        static_cast<TStrings*>(p.GetObject(obj))->SetText(label + "\r\nsecond");
        return fmt::format("[{}, \"second\"]", TomlString(label));
      case TXTypeKind::Object:
        // Recurses into the sub-object, setting its properties on the probe's own sub-object and
        // writing them as an inline TOML table.
        return "{ " + Join(Assignments(*p.GetObject(obj)), ", ") + " }";
      case TXTypeKind::Stream: {
        // Hashes are recorded in the order properties are visited, and the round-trip test
        // consumes them in item order. The 300 x's keep the content from being trivially short.
        const std::string content = "content of " + label + std::string(300, 'x');
        StreamHashes.push_back(test::Sha256Hex(content));
        // The TOML value is the path of the written file. The probe gets no stream, which is why
        // ExpectSameProperties skips streams.
        return TomlString(dir_.Write(label + ".bin", content).string());
      }
      case TXTypeKind::Interface:
        return {};
    }
    return {};
  }

  const test::TempDir& dir_;
};

// Every property of the dumped object equals the probe's stored text.
void ExpectSameProperties(const Json& dumped, const TObject& probe) {
  // An ASSERT in a void function returns from it early, so a non-object dump skips the property
  // loop.
  ASSERT_TRUE(dumped.is_object());
  EXPECT_EQ(dumped.value("class", ""), probe.ClassName());
  for (const TXPropInfo* p : probe.ClassType().Properties()) {
    SCOPED_TRACE(p->Name());
    // Streams are checked through dataSha256 by the caller; interface properties are never written
    // to the manifest.
    if (p->Kind() == TXTypeKind::Stream || p->Kind() == TXTypeKind::Interface) continue;
    ASSERT_TRUE(dumped.contains(p->Name()));
    if (p->Kind() == TXTypeKind::Object) {
      // Object properties are compared recursively, since the dump nests them as JSON objects.
      ExpectSameProperties(dumped[p->Name()], *p->GetObject(probe));
    } else {
      // The dump shows each plain property as the same text PropertyText gives for the probe.
      EXPECT_EQ(dumped[p->Name()], PropertyText(probe, *p));
    }
  }
}

// A manifest with one item of every item class, each property set to a
// value other than its default, reads back property by property.
TEST_F(Pack, EveryItemClassRoundTrips) {
  ValueMaker values(dir_);
  std::vector<std::unique_ptr<TObject>> probes;
  std::string manifest = "[script]\nTitle = \"Every item\"\n";
  // One item per concrete class derived from TXUICustomItem, in registration order, which the
  // dump's item order must match.
  for (const TXClass* cls : RegisteredClasses()) {
    if (!cls->InheritsFrom(TXUICustomItem::StaticClass()) || cls->IsAbstract()) continue;
    probes.push_back(cls->Create());
    manifest += fmt::format("\n[[items]]\nclass = \"{}\"\n{}\n", cls->Name(),
                            Join(values.Assignments(*probes.back()), "\n"));
  }
  // Guards against a registration that quietly yields only a few classes, which would make the
  // round trip prove little.
  ASSERT_GT(probes.size(), 30U);
  const Json dump = PackAndDump(dir_.Write("every.toml", manifest));
  ASSERT_TRUE(dump.contains("items")) << manifest;
  const Json& items = dump["items"];
  ASSERT_EQ(items.size(), probes.size());
  // Advances only on file items, pairing each one with the next recorded hash; the check after the
  // loop makes sure every hash was used.
  size_t stream = 0;
  for (size_t i = 0; i < probes.size(); ++i) {
    SCOPED_TRACE(probes[i]->ClassName());
    ExpectSameProperties(items[i], *probes[i]);
    if (dynamic_cast<const TXUIFileItem*>(probes[i].get()) != nullptr) {
      EXPECT_EQ(items[i]["dataSha256"], values.StreamHashes.at(stream++));
    }
  }
  EXPECT_EQ(stream, values.StreamHashes.size());
}

// Maps a tree-relative path to its script form under <install>app. "" gives "<install>app", and
// "d0/s1" gives "<install>app\d0\s1".
std::string ScriptPath(const std::string& relative) {
  std::string path = "<install>app";
  if (!relative.empty()) path += "\\" + relative;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// A tree of 1 000 files in nested folders, with an empty folder, a stamped
// ELF program, a "#!" script, a file that may be executed but is no program,
// and a link to a file of the tree, packed with --dir.
class PackTree : public Pack {
 protected:
  // Given to bin/run.sh as both access and modification time, including a sub-second part.
  static constexpr timespec kWritten{1'700'000'000, 250'000'000};

  void SetUp() override {
    // "" stands for the tree root. The parents of the deep folder are added by the loop below.
    folders_ = {"", "bin", "links", "empty", "d0/s0/deep/er"};
    for (int a = 0; a < 6; ++a) {
      folders_.insert(fmt::format("d{}", a));
      for (int b = 0; b < 6; ++b) folders_.insert(fmt::format("d{}/s{}", a, b));
    }
    // Iterates over a copy because the loop inserts parent folders into folders_. For example,
    // "d0/s0/deep/er" adds "d0/s0/deep", "d0/s0" and "d0".
    for (const std::string& folder : std::set(folders_)) {
      fs::create_directories(tree_ / folder);
      for (fs::path p = folder; !p.empty(); p = p.parent_path()) folders_.insert(p);
    }
    // A sorted snapshot of every folder. File i goes into homes[i % size], spreading the files
    // round-robin over all folders, the root included.
    const std::vector<std::string> homes(folders_.begin(), folders_.end());
    uint32_t seed = 23;
    // A linear congruential generator with a fixed seed, so every run builds the same tree; each
    // call returns the state shifted right by 8.
    const auto next = [&seed] { return (seed = seed * 1103515245U + 12345U) >> 8; };
    for (int i = 0; i < 996; ++i) {
      const std::string& home = homes[static_cast<size_t>(i) % homes.size()];
      const std::string path = (home.empty() ? "" : home + "/") + fmt::format("f{:03}.bin", i);
      // Files 0, 50, 100 and so on are empty; the others get 0 to 2999 random bytes.
      std::string content(i % 50 == 0 ? 0 : next() % 3000, '\0');
      for (char& c : content) c = static_cast<char>(next());
      dir_.Write("tree/" + path, content);
      files_[path] = content;
    }
    fs::copy_file("/bin/true", tree_ / "bin/program");
    ASSERT_EQ(test::RunTool("stamp-version " + Quoted(tree_ / "bin/program") + " 1.2.3.4").status,
              0);
    files_["bin/program"] = test::ReadFile(tree_ / "bin/program");
    files_["bin/run.sh"] = "#!/bin/sh\necho run\n";
    files_["bin/tool.bat"] = "echo no program here\r\n";
    for (const char* name : {"bin/run.sh", "bin/tool.bat"}) {
      dir_.Write(std::string("tree/") + name, files_[name]);
      // Both files get 0755, but only run.sh starts with "#!"; tool.bat is the executable that
      // draws the warning.
      fs::permissions(tree_ / name, fs::perms(0755));
    }
    // A relative link that stays inside the tree. Its expected content is the target's, because
    // the pack stores the file the link leads to.
    fs::create_symlink("../bin/run.sh", tree_ / "links/run");
    files_["links/run"] = files_["bin/run.sh"];
    const timespec times[2] = {kWritten, kWritten};
    // Set after the file is written, so the write does not overwrite the chosen time.
    ASSERT_EQ(::utimensat(AT_FDCWD, (tree_ / "bin/run.sh").c_str(), times, 0), 0);
    // 996 generated files plus program, run.sh, tool.bat and links/run make 1000.
    ASSERT_EQ(files_.size(), 1000U);

    const fs::path manifest = dir_.Write("tree.toml", "[script]\nTitle = \"Tree\"\n");
    // --to places the tree's root at <install>app, the same prefix ScriptPath uses.
    packed_ = test::RunTool("pack " + Quoted(manifest) + " -o " + Quoted(out_) + " --dir " +
                                Quoted(tree_) + " --to '<install>app'",
                            true);
    ASSERT_EQ(packed_.status, 0) << packed_.out;
  }

  // Initialized from dir_, which belongs to the base class and is therefore constructed first.
  const fs::path tree_ = dir_ / "tree";
  const fs::path out_ = dir_ / "tree.dat";
  std::set<std::string> folders_;             // relative to the tree
  std::map<std::string, std::string> files_;  // relative path → content
  test::ToolResult packed_;
};

// Every folder becomes a folder item and every file a file item with the
// source's content, version and time, each after its folder's item.
TEST_F(PackTree, EveryFileWithItsContent) {
  // One warning: the executable that is no program loses its permission.
  EXPECT_EQ(std::count(packed_.out.begin(), packed_.out.end(), '\n'), 2) << packed_.out;
  EXPECT_NE(packed_.out.find("warning: " + (tree_ / "bin/tool.bat").string() + ": executable"),
            std::string::npos)
      << packed_.out;

  const auto dumped = test::RunTool("script dump " + Quoted(out_));
  ASSERT_EQ(dumped.status, 0);
  const Json items = Json::parse(dumped.out)["items"];
  std::set<std::string> folderItems;
  std::map<std::string, std::string> fileItems;  // script path → content SHA-256
  for (size_t i = 0; i < items.size(); ++i) {
    const Json& item = items[i];
    // Every item packed from a tree is expected to have SaveUndo set to True.
    EXPECT_EQ(item["SaveUndo"], "True");
    if (item["class"] == "TXUIFolderItem") {
      EXPECT_EQ(item["Section"], "isFolder");
      folderItems.insert(item["FolderName"].get<std::string>());
      continue;
    }
    ASSERT_EQ(item["class"], "TXUIFileItem");
    EXPECT_EQ(item["Section"], "isFile");
    const std::string name = item["FileName"];
    fileItems[name] = item["dataSha256"];
    // Each file comes after the item of its folder.
    EXPECT_TRUE(folderItems.contains(name.substr(0, name.rfind('\\')))) << name;
    const Json& data = item["Data"];
    // Drops "<install>app\" (its size plus the back-slash) and turns back-slashes into slashes to
    // find the tree path.
    std::string relative = name.substr(ScriptPath("").size() + 1);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    EXPECT_EQ(data["Size"], std::to_string(files_.at(relative).size())) << name;
    EXPECT_EQ(data["Version"], name == ScriptPath("bin/program") ? "1.2.3.4" : "") << name;
    if (name == ScriptPath("bin/run.sh")) {
      // Compared as the encoded local date-time of kWritten, to within 1e-9.
      EXPECT_NEAR(std::stod(data["TimeStamp"].get<std::string>()),
                  EncodeDateTime(LocalDateTimeOf(kWritten)), 1e-9);
    }
  }
  // The tree's root folder is the first item.
  EXPECT_EQ(items[0]["FolderName"], ScriptPath(""));
  std::set<std::string> expectedFolders;
  for (const std::string& folder : folders_) expectedFolders.insert(ScriptPath(folder));
  EXPECT_EQ(folderItems, expectedFolders);
  std::map<std::string, std::string> expectedFiles;
  for (const auto& [path, content] : files_)
    expectedFiles[ScriptPath(path)] = test::Sha256Hex(content);
  EXPECT_EQ(fileItems, expectedFiles);
}

// The packed items, run, install the same tree: every folder, every file with
// its content and its time (to the two seconds a DOS time keeps), programs
// executable and nothing else.
TEST_F(PackTree, InstallsBackAsTheSameTree) {
  // Loads the packed file in this process, using the registered classes.
  auto script = New<TXInstall>();
  ASSERT_TRUE(LoadObjectFromFile<TXInstallFiler>(*script, 0, out_));
  test::TempDir target;
  RunContext().Reset();
  // Points the install folder at a temporary folder, with a trailing slash, so <install>app lands
  // at target/app.
  RunContext().InstallFolder = target.Path().string() + "/";
  {
    // The engine lives only for the executes and is destroyed before the context is reset.
    const TXEngineMacros engine;
    for (int i = 0; i < script->Items.Count(); ++i) {
      TXUICustomItem& item = script->Items.Items(i);
      item.Prepare();
      std::unique_ptr<TXUICustomItem> inverse;
      // Each item is prepared and executed in order, and each must produce an inverse item.
      ASSERT_TRUE(item.Execute(inverse)) << item.GetTargetName() << ": " << LastErrorText();
      EXPECT_NE(inverse, nullptr) << item.GetTargetName();
    }
  }
  RunContext().Reset();
  const fs::path installed = target / "app";
  std::set<std::string> folders{""};
  size_t fileCount = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(installed)) {
    const std::string path = fs::relative(entry.path(), installed).generic_string();
    SCOPED_TRACE(path);
    if (entry.is_directory()) {
      folders.insert(path);
      continue;
    }
    // Links are installed as regular files, not as links.
    ASSERT_TRUE(entry.is_regular_file() && !entry.is_symlink());
    ++fileCount;
    ASSERT_TRUE(files_.contains(path));
    const std::string& content = files_.at(path);
    EXPECT_TRUE(test::ReadFile(entry.path()) == content);
    // stat follows links for the source, so links/run is compared with run.sh's time; lstat
    // inspects the installed file itself.
    struct stat source {
    }, copy{};
    ASSERT_EQ(::stat((tree_ / path).c_str(), &source), 0);
    ASSERT_EQ(::lstat(entry.path().c_str(), &copy), 0);
    // Only content IsProgramContent accepts gets 0755, so tool.bat is installed with 0644.
    EXPECT_EQ(copy.st_mode & 0777, IsProgramContent(content) ? 0755U : 0644U);
    // Allows two seconds of difference for the precision of a DOS time.
    EXPECT_LE(std::abs(copy.st_mtim.tv_sec - source.st_mtim.tv_sec), 2);
  }
  EXPECT_EQ(fileCount, files_.size());
  // Starts the set with "" to stand for the root, which the directory iteration never yields.
  EXPECT_EQ(folders, folders_);
  // The stamped program runs where it was installed and keeps its version.
  EXPECT_EQ(std::system(Quoted(installed / "bin/program").c_str()), 0);
  // The installed copy of the linked script still runs as a script.
  EXPECT_EQ(std::system((Quoted(installed / "links/run") + " >/dev/null").c_str()), 0);
  EXPECT_EQ(FileVersion((installed / "bin/program").string()).ToText(), "1.2.3.4");
}

// The other forms a value may take: a set as its stored text, a string
// list as one string, a collection with its own properties, literal strings,
// and date-times read in the host's local time.
TEST_F(Pack, OtherValueForms) {
  dir_.Write("a.txt", "a");
  // The manifest uses a lower-case class name, a condition as set text, and a TimeStamp given
  // three ways: a local date-time, one with Z, and a number.
  const std::string manifest = R"([script]
LgIDs = "9\r\n26"
[[script.AppItems]]
UIInfo = { LgID = 9, items = [{ Name = "Publisher", Value = 'C:\Corvessa' }] }
CleanFolders = ["<install>logs", "<install>cache"]

[[items]]
class = "txuifileitem"
condition = "[cdOld, cdNotReinstall]"
Data = { DataStream = "a.txt", TimeStamp = 2025-01-10T12:00:00 }

[[items]]
class = "TXUIFileItem"
Data = { TimeStamp = 2025-01-10T12:00:00Z }

[[items]]
class = "TXUIFileItem"
Data = { TimeStamp = 45667 }
)";
  const Json dump = PackAndDump(dir_.Write("forms.toml", manifest));
  ASSERT_TRUE(dump.contains("items"));
  // Each line of a string list is stored with a CRLF after it, the last line included.
  EXPECT_EQ(dump["root"]["LgIDs"], "9\r\n26\r\n");
  const Json& app = dump["root"]["AppItems"][0];
  // A TOML literal string keeps its back-slash as written.
  EXPECT_EQ(app["UIInfo"][0]["Value"], "C:\\Corvessa");
  EXPECT_EQ(app["CleanFolders"], "<install>logs\r\n<install>cache\r\n");
  const Json& items = dump["items"];
  // The tool writes the set without spaces and in its own order, not the manifest's.
  EXPECT_EQ(items[0]["Condition"], "[cdNotReinstall,cdOld]");
  EXPECT_EQ(items[0]["dataSha256"], test::Sha256Hex("a"));
  // A date-time without a zone yields 45667.5 here.
  EXPECT_EQ(items[0]["Data"]["TimeStamp"], "45667.5");
  const timespec utcNoon{1'736'510'400, 0};  // 10 January 2025, 12:00 UTC
  // A date-time with Z is converted to the host's local time, so the expected value is computed
  // the same way.
  EXPECT_DOUBLE_EQ(std::stod(items[1]["Data"]["TimeStamp"].get<std::string>()),
                   EncodeDateTime(LocalDateTimeOf(utcNoon)));
  EXPECT_EQ(items[2]["Data"]["TimeStamp"], "45667");
  // The collection's own language is stored before its entries.
  const auto r = test::RunTool("inspect " + Quoted(dir_ / "setup.dat") + " --extract Data:0:0");
  EXPECT_NE(r.out.find(R"(<o name="UIInfo"><p name="LgID">9</p><i name="Publisher">)"),
            std::string::npos)
      << r.out;
}

// A mistake in a manifest, or in a tree it names, is one line naming the
// manifest and the line, with status 1; nothing is written.
TEST_F(Pack, MistakesAreOneLineWithFileAndLine) {
  dir_.Write("outside.txt", "outside");
  // Four trees: a valid one, one with a dangling link, one with a link to a folder, and one with a
  // link to a file outside it.
  for (const char* tree : {"trees/ok", "trees/dangling", "trees/folder/sub", "trees/out"}) {
    fs::create_directories(dir_ / tree);
  }
  dir_.Write("trees/ok/a.txt", "a");
  fs::create_symlink("nothing", dir_ / "trees/dangling/x");
  fs::create_symlink("sub", dir_ / "trees/folder/link");
  // An absolute link to a file outside the tree.
  fs::create_symlink(dir_ / "outside.txt", dir_ / "trees/out/x");
  const std::string file = "[[items]]\nclass = \"TXUIFileItem\"\n";
  const std::string tree = "[[items]]\ndir = \"trees/ok\"\n";
  // `line` is the manifest line the error must name. An empty `error` checks only the prefix,
  // since finding "" always succeeds.
  const struct {
    std::string manifest;
    int line;
    std::string error;
  } cases[] = {
      {"[script]\nTitle = \"unterminated\n", 2, ""},
      {"[scrip]\nTitle = \"x\"\n", 1, "unknown key 'scrip'"},
      {"[script]\nTitel = \"x\"\n", 2, "TXInstall has no property 'Titel'"},
      {"[[items]]\nclass = \"TXUIFooItem\"\n", 2, "unknown class 'TXUIFooItem'"},
      {"[[items]]\nclass = \"TXInstall\"\n", 2, "'TXInstall' is not an item class"},
      {"[[items]]\nFileName = \"x\"\n", 1, "an item needs its class"},
      {file + "Colour = 3\n", 3, "TXUIFileItem has no property 'Colour'"},
      {file + "LogIdx = \"one\"\n", 3, "LogIdx of TXUIFileItem takes an integer, not a string"},
      {file + "SaveUndo = 1\n", 3, "SaveUndo of TXUIFileItem takes true or false, not an integer"},
      {file + "Options = \"optfNewer\"\n", 3, "not 'optfNewer'"},
      {file + "Component = 300\n", 3, "Component of TXUIFileItem cannot hold 300"},
      {file + "Condition = [\"cdAlways\",\n  \"cdSometimes\"]\n", 4, "not 'cdSometimes'"},
      {file + "Data = \"missing.bin\"\n", 3, "missing.bin: No such file or directory"},
      {"[script]\n[[script.AppItems]]\nTitle = \"A\"\nUIInfo = [{ Name = \"Publisher\", Valeu = 1 "
       "}]\n",
       4, "TXStringCollectionItem has no property 'Valeu'"},
      {"[[items]]\ndir = \"nowhere\"\n", 2, "nowhere: No such file or directory"},
      {"[[items]]\ndir = \"trees/dangling\"\n", 2, "x: a link that leads nowhere"},
      {"[[items]]\ndir = \"trees/folder\"\n", 2, "link: a link to a folder"},
      {"[[items]]\ndir = \"trees/out\"\n", 2, "x: a link that leads out of the tree"},
      {tree + "Colour = 1\n", 3, "the items of a dir have no property 'Colour'"},
      {tree + "FileName = \"x\"\n", 3, "FileName of the items of a dir comes from the tree"},
      {tree + "Options = 3\n", 3, "Options of TXUIFileItem takes one of optfNone"},
      {tree + "class = \"TXUIFileItem\"\n", 2, "either a class or a dir"},
  };
  const fs::path out = dir_ / "never.dat";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manifest);
    const fs::path manifest = dir_.Write("wrong.toml", c.manifest);
    const auto r = test::RunTool("pack " + Quoted(manifest) + " -o " + Quoted(out), true);
    EXPECT_EQ(r.status, 1);
    // Every error begins with the tool name, the manifest path and the line number.
    const std::string where = fmt::format("velmora pack: {}:{}: ", manifest.string(), c.line);
    EXPECT_EQ(r.out.rfind(where, 0), 0U) << r.out;
    // The search starts after the prefix, so the text must appear in the message itself.
    EXPECT_NE(r.out.find(c.error, where.size()), std::string::npos) << r.out;
    // The first newline must be the last character, so the message is exactly one line.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    // None of the cases may create the output file.
    EXPECT_FALSE(fs::exists(out));
  }
  // Without a manifest line: a missing manifest, a missing --dir.
  const fs::path good = dir_.Write("good.toml", "[script]\nTitle = \"x\"\n");
  const std::string missing = (dir_ / "missing").string();
  // These errors have no line to report, so the whole output is compared.
  for (const std::string& arguments :
       {Quoted(missing) + " -o " + Quoted(out),
        Quoted(good) + " -o " + Quoted(out) + " --dir " + Quoted(missing)}) {
    const auto r = test::RunTool("pack " + arguments, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "velmora pack: " + missing + ": No such file or directory\n");
  }
  // Usage mistakes: status 2.
  for (const std::string& arguments : {
           // The cases are no arguments, a manifest with no -o, --check with an extra argument,
           // --dir given twice, and --folder with a plain pack. Each must exit with 2 and print
           // one line.
           std::string(),
           Quoted(good),
           "--check " + Quoted(out) + " " + Quoted(good),
           Quoted(good) + " -o x --dir a --dir b --to c",
           Quoted(good) + " -o x --folder /tmp",
       }) {
    const auto r = test::RunTool("pack " + arguments, true);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
  }
}

// The example manifest of the maker's guide packs: the application's texts
// read back as written, the tree's program keeps its content, and --check
// lists every item with its target.
TEST_F(Pack, DemoManifest) {
  // The demo folder's path comes from the VELMORA_DEMO_DIR macro.
  const fs::path demo = VELMORA_DEMO_DIR;
  const Json dump = PackAndDump(demo / "manifest.toml");
  const Json& root = dump["root"];
  EXPECT_EQ(root["LgIDs"], "9\r\n26\r\n");
  // Colour values are stored as decimal text.
  EXPECT_EQ(root["Design"]["TopColor1"], std::to_string(0x00663311));
  const Json& app = root["AppItems"].at(0);
  EXPECT_EQ(app["UILog"], "<ui>Corvessa.dat");
  ASSERT_EQ(app["UIInfo"].size(), 4U);
  EXPECT_EQ(app["UIInfo"][1]["Name"], "Publisher");
  EXPECT_EQ(app["UIInfo"][1]["LgID"], "26");
  EXPECT_EQ(app["UIInfo"][1]["Value"], "Corvessa d.o.o.");
  EXPECT_EQ(app["TitleExtension"][1]["Value"], " (preporu\u010Deno)");
  std::vector<std::string> classes;
  for (const Json& item : dump["items"]) {
    classes.push_back(item["class"]);
    // The file name and class together pick out the file item that holds the tree's program.
    if (item.value("FileName", "") == "<install>corvessa" && item["class"] == "TXUIFileItem") {
      EXPECT_EQ(item["dataSha256"], test::Sha256Hex(test::ReadFile(demo / "tree/corvessa")));
      EXPECT_EQ(item["Options"], "optfIfNewer");
      EXPECT_EQ(item["ErrorOptions"], "eoShow");
    }
  }
  // The items must appear in exactly this order.
  EXPECT_EQ(classes, (std::vector<std::string>{"TXUIRegSearchVersionItem", "TXUITextItem",
                                               "TXUITextItem", "TXUIFolderItem", "TXUIFolderItem",
                                               "TXUIFileItem", "TXUIFileItem", "TXUIFolderItem",
                                               "TXUIFileItem", "TXUITextFileItem", "TXUIRegValItem",
                                               "TXUIGroupItem", "TXUIIconItem", "TXUIIconItem"}));

  // The env prefix sets VELMORA_ROOT, so --check works inside a folder under dir_.
  const std::string sandbox = "env VELMORA_ROOT=" + Quoted(dir_ / "root") + " ";
  // Checks the setup.dat that PackAndDump wrote above.
  const auto r = test::RunTool(
      "pack --check " + Quoted(dir_ / "setup.dat") + " --folder /srv/Demo --group 'Demo Group'",
      true, sandbox);
  ASSERT_EQ(r.status, 0) << r.out;
  // The output must start with the title and item count, then the install folder and program group
  // given.
  EXPECT_EQ(r.out.rfind("Corvessa: 14 items, 1 application\n  install folder  /srv/Demo/\n"
                        "  program group   Demo Group\n",
                        0),
            0U)
      << r.out;
  EXPECT_NE(
      r.out.find("\n3   TXUITextItem              isText    [cdAlways]  0          26    -\n"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n11  TXUIRegValItem            isReg     [cdAlways]  0          0     "
                       "Software\\Corvessa\n"),
            std::string::npos)
      << r.out;
  // Targets and application fields expanded for the folder and group given.
  for (const char* line : {
           "\n  launch      /srv/Demo/corvessa\n",
           "\n6   TXUIFileItem              isFile    [cdAlways]  0          0     "
           "/srv/Demo/corvessa\n",
           "\n9   TXUIFileItem              isFile    [cdAlways]  0          0     "
           "/srv/Demo/doc\\changes.txt\n",
           "\n13  TXUIIconItem              isIcon    [cdAlways]  0          0     "
           "Demo Group\\Corvessa.lnk\n",
       }) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  }
  // Install data that does not load is refused.
  const auto refused =
      test::RunTool("pack --check " + Quoted(demo / "manifest.toml"), true, sandbox);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("refused (error 4"), std::string::npos) << refused.out;
}

}  // namespace
}  // namespace vx
