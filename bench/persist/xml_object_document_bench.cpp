// The XML object document against the XML library it stands on: a script of
// 10 000 collection items with a dozen properties each is written and read
// through the reflection table, and the same document is parsed and saved
// with plain pugixml. The ratios WriteDocument / PugixmlSave and
// ReadDocument / PugixmlParse are the document layer's overhead.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include "core/collection.h"
#include "core/xset.h"
#include "persist/memory_stream.h"
#include "persist/object_component.h"
#include "persist/persist_classes.h"

namespace vx {
namespace {

enum TXBenchOption : uint8_t { boNone, boCopy, boRegister, boShortcut };
// The name table lists entries in declaration order, so an enumerator's index equals its value,
// with boCopy at 1.
inline const TXEnumType& DescribeEnum(TXBenchOption) {
  static const TXEnumType type{"TXBenchOption", {"boNone", "boCopy", "boRegister", "boShortcut"}};
  return type;
}

class TXBenchRecord : public TXCollectionItem {
  VX_CLASS(TXBenchRecord, TXCollectionItem)
 public:
  std::string FileName, Target, Parameters, Description;
  int32_t Index = 0;
  int32_t Size = 0;
  uint32_t Flags = 0;
  bool Enabled = false;
  TXBenchOption Option = boNone;
  XSet<TXBenchOption, 8> Options;
  double Ratio = 0;
  int64_t Stamp = 0;
  static void Describe(ClassBuilder<TXBenchRecord>& c) {
    c.Property("FileName", &TXBenchRecord::FileName);
    c.Property("Target", &TXBenchRecord::Target);
    c.Property("Parameters", &TXBenchRecord::Parameters);
    c.Property("Description", &TXBenchRecord::Description);
    c.Property("Index", &TXBenchRecord::Index);
    // A default means the value is written only when it differs. Size is i*1021, which matches the
    // default only for item 0.
    c.Property("Size", &TXBenchRecord::Size).Default(0);
    // Flags always has its high bit set, so it never matches the default and is always written.
    c.Property("Flags", &TXBenchRecord::Flags).Default(0);
    c.Property("Enabled", &TXBenchRecord::Enabled);
    // Option is boNone for every fourth item, so a quarter of the records omit it.
    c.Property("Option", &TXBenchRecord::Option).Default(boNone);
    // Options always contains boCopy, so it never matches the empty default and is always written.
    c.Property("Options", &TXBenchRecord::Options).Default(0);
    c.Property("Ratio", &TXBenchRecord::Ratio);
    c.Property("Stamp", &TXBenchRecord::Stamp);
  }
};

class TXBenchRecords : public TXCollection<TXBenchRecord> {
  VX_CLASS(TXBenchRecords, TXCollection<TXBenchRecord>)
};

class TXBenchScript : public TXPersistent {
  VX_CLASS(TXBenchScript, TXPersistent)
 public:
  std::string Title;
  TXBenchRecords Records;
  static void Describe(ClassBuilder<TXBenchScript>& c) {
    c.Property("Title", &TXBenchScript::Title);
    // Records is held by value, so its ObjectProp getter returns the member's own address.
    c.Property("Records", &TXBenchScript::Records);
  }
};

constexpr int kItems = 10000;

std::unique_ptr<TXBenchScript> BuildScript() {
  RegisterPersistClasses();
  // Registers the script class alongside the persist classes before any object is built or read
  // back.
  RegisterClass(TXBenchScript::StaticClass());
  auto script = New<TXBenchScript>();
  script->Title = "Corvessa 5.1";
  for (int i = 0; i < kItems; ++i) {
    TXBenchRecord& r = script->Records.Add();
    const std::string n = std::to_string(i);
    r.SetDisplayName("File" + n);
    r.FileName = "bin/corvessa-module-" + n + ".so";
    // Target's '<' and Description's '&' force the XML writer to escape characters.
    r.Target = "<install>/lib/module-" + n + ".so";
    r.Parameters = "--quiet --index=" + n;
    r.Description = "Module " + n + " of the Corvessa suite & friends";
    r.Index = i;
    r.Size = i * 1021;
    // The high bit pushes values past INT32_MAX; for example, i = 5 gives 2,147,483,653. This
    // exercises the unsigned path of an Integer property.
    r.Flags = 0x80000000U | static_cast<uint32_t>(i);
    r.Enabled = i % 2 == 0;
    r.Option = static_cast<TXBenchOption>(i % 4);
    // When i % 4 == 1, both elements are boCopy, so the set holds a single element.
    r.Options = {boCopy, static_cast<TXBenchOption>(i % 4)};
    // Multiples of 1/8 are exact in binary; for example, 3 gives 0.375. Text round-trips of Ratio
    // therefore stay comparable.
    r.Ratio = i / 8.0;
    // Exceeds 32 bits, so Stamp is stored as an Int64 property.
    r.Stamp = int64_t{1700000000000} + i;
  }
  return script;
}

std::string DocumentText() {
  // Serialised once; both read benchmarks and both pugixml benchmarks use this same text.
  static const std::string text = [] {
    auto script = BuildScript();
    TMemoryStream stream;
    ObjectToXML(script.get(), stream, true);
    return std::string(stream.AsText());
  }();
  return text;
}

void ReportSize(benchmark::State& state) {
  // All four benchmarks report the same document size and item count, so their ratios compare
  // equal work.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(DocumentText().size()));
  state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_WriteDocument(benchmark::State& state) {
  auto script = BuildScript();
  TMemoryStream stream;
  for (auto _ : state) ObjectToXML(script.get(), stream, true);
  ReportSize(state);
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State& state) {
  TMemoryStream stream(DocumentText());
  for (auto _ : state) benchmark::DoNotOptimize(ObjectFromXML(stream, true));
  ReportSize(state);
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

// Collects pugixml's output in memory, so saving is timed without file I/O.
struct StringWriter final : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

void BM_PugixmlSave(benchmark::State& state) {
  const std::string text = DocumentText();
  pugi::xml_document doc;
  // Parsed once in setup, so the loop times only the save.
  doc.load_buffer(text.data(), text.size());
  for (auto _ : state) {
    StringWriter writer;
    // format_raw writes no indentation or line breaks.
    doc.save(writer, "", pugi::format_raw);
    benchmark::DoNotOptimize(writer.out);
  }
  ReportSize(state);
}
BENCHMARK(BM_PugixmlSave)->Unit(benchmark::kMillisecond);

void BM_PugixmlParse(benchmark::State& state) {
  const std::string text = DocumentText();
  for (auto _ : state) {
    // A fresh document per pass, so each parse starts empty.
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
  }
  ReportSize(state);
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
