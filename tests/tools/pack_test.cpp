// velmora pack run as a maker runs it: manifests and folder trees packed,
// then read back with velmora script dump.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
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
#include "host/path_macros.h"
#include "install/items.h"
#include "install/script.h"
#include "persist/persist_classes.h"
#include "persist/xml_object_document.h"
#include "run_tool.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// A TOML basic string.
std::string TomlString(std::string_view text) {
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
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    RegisterInstallClasses();
  }

  // Packs, then dumps; the dump as JSON.
  Json PackAndDump(const fs::path& manifest, const std::string& extra = {}) {
    const fs::path out = dir_ / "setup.dat";
    const auto packed =
        test::RunTool("pack " + Quoted(manifest) + " -o " + Quoted(out) + extra, true);
    EXPECT_EQ(packed.status, 0) << packed.out;
    const auto dumped = test::RunTool("script dump " + Quoted(out));
    EXPECT_EQ(dumped.status, 0);
    return Json::parse(dumped.out, nullptr, false);
  }

  test::TempDir dir_;
};

// One generated value per property: the TOML the manifest holds, and the
// probe object set to the same value, whose stored text the dump must show.
class ValueMaker {
 public:
  explicit ValueMaker(const test::TempDir& dir) : dir_(dir) {}

  // "Name = value" for every property of `obj` a manifest can set, setting
  // each on `obj` as well.
  std::vector<std::string> Assignments(TObject& obj) {
    std::vector<std::string> assignments;
    for (const TXPropInfo* p : obj.ClassType().Properties()) {
      const std::string value = Value(obj, *p);
      if (!value.empty()) assignments.push_back(p->Name() + " = " + value);
    }
    return assignments;
  }

  // The files given to stream properties, by their content's SHA-256.
  std::vector<std::string> StreamHashes;

 private:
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
        const int64_t v = (p.GetOrdinal(obj) + 1) % type.Count();
        p.SetOrdinal(obj, v);
        if (&type == &BooleanType()) return v != 0 ? "true" : "false";
        return TomlString(type.NameOf(v));
      }
      case TXTypeKind::Set: {
        const TXEnumType& type = *p.EnumType();
        p.SetOrdinal(obj, (1 << 1) | (1 << (type.Count() - 1)));
        return fmt::format("[{}, {}]", TomlString(type.NameOf(1)),
                           TomlString(type.NameOf(type.Count() - 1)));
      }
      case TXTypeKind::Float:
        p.SetFloat(obj, 45667.5);
        return "45667.5";
      case TXTypeKind::String: {
        const std::string text = label + " \"é\" \\ <install>\r\nline 2";
        p.SetString(obj, text);
        return TomlString(text);
      }
      case TXTypeKind::StringList:
        static_cast<TStrings*>(p.GetObject(obj))->SetText(label + "\r\nsecond");
        return fmt::format("[{}, \"second\"]", TomlString(label));
      case TXTypeKind::Object:
        return "{ " + Join(Assignments(*p.GetObject(obj)), ", ") + " }";
      case TXTypeKind::Stream: {
        const std::string content = "content of " + label + std::string(300, 'x');
        StreamHashes.push_back(test::Sha256Hex(content));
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
  ASSERT_TRUE(dumped.is_object());
  EXPECT_EQ(dumped.value("class", ""), probe.ClassName());
  for (const TXPropInfo* p : probe.ClassType().Properties()) {
    SCOPED_TRACE(p->Name());
    if (p->Kind() == TXTypeKind::Stream || p->Kind() == TXTypeKind::Interface) continue;
    ASSERT_TRUE(dumped.contains(p->Name()));
    if (p->Kind() == TXTypeKind::Object) {
      ExpectSameProperties(dumped[p->Name()], *p->GetObject(probe));
    } else {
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
  for (const TXClass* cls : RegisteredClasses()) {
    if (!cls->InheritsFrom(TXUICustomItem::StaticClass()) || cls->IsAbstract()) continue;
    probes.push_back(cls->Create());
    manifest += fmt::format("\n[[items]]\nclass = \"{}\"\n{}\n", cls->Name(),
                            Join(values.Assignments(*probes.back()), "\n"));
  }
  ASSERT_GT(probes.size(), 30U);
  const Json dump = PackAndDump(dir_.Write("every.toml", manifest));
  ASSERT_TRUE(dump.contains("items")) << manifest;
  const Json& items = dump["items"];
  ASSERT_EQ(items.size(), probes.size());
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

}  // namespace
}  // namespace vx
