// Cost of the reflection layer the object document and the generic Assign
// stand on: construction through the class reference, property access by
// table versus direct field access, and Assign of a dozen properties.
#include <benchmark/benchmark.h>

#include "core/localized.h"

namespace vx {
namespace {

// Seven properties of different kinds (three strings, a signed and an unsigned integer, a flag and
// a double) are described through the class builder, so the by-table benchmarks below touch string
// and ordinal accessors alike.
class TXBenchItem : public TXLocalizedPersistent {
  VX_CLASS(TXBenchItem, TXLocalizedPersistent)
 public:
  std::string FileName, Target, Parameters;
  int32_t Index = 0;
  uint32_t Flags = 0;
  bool Enabled = false;
  double Ratio = 0;
  static void Describe(ClassBuilder<TXBenchItem>& c) {
    c.Property("FileName", &TXBenchItem::FileName);
    c.Property("Target", &TXBenchItem::Target);
    c.Property("Parameters", &TXBenchItem::Parameters);
    c.Property("Index", &TXBenchItem::Index);
    c.Property("Flags", &TXBenchItem::Flags);
    c.Property("Enabled", &TXBenchItem::Enabled);
    c.Property("Ratio", &TXBenchItem::Ratio);
  }
};

void BM_CreateFromClass(benchmark::State& state) {
  const TXClass& cls = TXBenchItem::StaticClass();
  for (auto _ : state) benchmark::DoNotOptimize(cls.Create());
}
BENCHMARK(BM_CreateFromClass);

void BM_PropertyReadByTable(benchmark::State& state) {
  auto item = New<TXBenchItem>();
  item->FileName = "C:\\Program Files\\Corvessa\\corvessa.exe";
  // Both property entries are looked up once, before the loop, so the loop times only the
  // accessors reached through the table: GetOrdinal for the integer and GetString for the string.
  const TXPropInfo* index = item->ClassType().FindProperty("Index");
  const TXPropInfo* name = item->ClassType().FindProperty("FileName");
  for (auto _ : state) {
    benchmark::DoNotOptimize(index->GetOrdinal(*item));
    benchmark::DoNotOptimize(name->GetString(*item));
  }
}
BENCHMARK(BM_PropertyReadByTable);

void BM_PropertyReadDirect(benchmark::State& state) {
  auto item = New<TXBenchItem>();
  item->FileName = "C:\\Program Files\\Corvessa\\corvessa.exe";
  for (auto _ : state) {
    benchmark::DoNotOptimize(item->Index);
    // A std::string is built from the field on each pass, so the direct path also produces a
    // string value to set against the by-table string read.
    benchmark::DoNotOptimize(std::string(item->FileName));
  }
}
BENCHMARK(BM_PropertyReadDirect);

void BM_FindPropertyByName(benchmark::State& state) {
  const TXClass& cls = TXBenchItem::StaticClass();
  // Times on its own the name lookup that the by-table read does only once, outside its loop.
  for (auto _ : state) benchmark::DoNotOptimize(cls.FindProperty("ratio"));
}
BENCHMARK(BM_FindPropertyByName);

// Only FileName and Target of `a` differ from the defaults; every pass copies into the same `b`,
// so each pass after the first overwrites values that are already equal.
void BM_AssignByTable(benchmark::State& state) {
  auto a = New<TXBenchItem>();
  auto b = New<TXBenchItem>();
  a->FileName = "setup.exe";
  a->Target = "<pf>Corvessa";
  for (auto _ : state) b->Assign(a.get());
}
BENCHMARK(BM_AssignByTable);

}  // namespace
}  // namespace vx
