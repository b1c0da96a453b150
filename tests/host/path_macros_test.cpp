#include "host/path_macros.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/host_app.h"
#include "host/host_system.h"
#include "test_support.h"

namespace vx {
namespace {
namespace fs = std::filesystem;

// The shape of the install engine's provider: values of a run context.
struct RunContext {
  std::string InstallFolder;
  std::string GroupName;
  static void Expand(const void* owner, TXMacroText& text) {
    const auto* c = static_cast<const RunContext*>(owner);
    const TXMacroValue values[] = {{"<install>", c->InstallFolder}, {"<group>", c->GroupName}};
    text.Replace(values);
  }
};

class PathMacros : public ::testing::Test {
 protected:
  PathMacros() : app_("/opt/Velmora Setup/setup") {
    RegisterMacroProvider(&RunContext::Expand, &run_);
  }
  ~PathMacros() override { UnregisterMacroProvider(&RunContext::Expand, &run_); }

  test::Sandbox sandbox_;
  TXHostSystem host_;
  TXHostApp app_;
  RunContext run_;
};

TEST_F(PathMacros, ExpandsTemplates) {
  const fs::path existing = sandbox_.Root() / "Some File.txt";
  std::ofstream(existing) << "x";
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"<pf>App\\<low>", host_.ProgramFiles() + "app\\"},
      {"<UP><pf>x<up>", "<UP>" + host_.ProgramFiles() + "X"},
      {"before <install>after", "before after"},
      {"a <b> c < d", "a <b> c < d"},
      {"<Install>", "<Install>"},  // macros are case-sensitive
      {"<reg>My App (v2)", "My App _v2_"},
      {"<reg>  Grüße/1.0  ", "Gr__e_1.0"},
      {"Key\\<reg>a\\b\r\n<reg>c d", "Key\\a_b\r\nc d"},
      {"<exe>setup.log", "/opt/Velmora Setup/setup.log"},
      {"<exen>", "/opt/Velmora Setup/setup"},
      {"<data>logs\\<data>", "logs\\"},
      {"  <short>" + existing.string(), existing.string()},
      {"x=<short>" + (sandbox_.Root() / "missing").string(), "x="},
      {"<short>" + existing.string() + "\nplain\n", existing.string() + "\r\nplain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExpandPathMacros(c.text), c.expected);
  }
}

TEST_F(PathMacros, ProvidersRunInRegistrationOrderAndOnlyOnce) {
  // The host runs before the run context, so a run-context value may hold a
  // host macro that stays unexpanded, and a host macro built by the run
  // context's value is not seen.
  run_.InstallFolder = "<home>";
  run_.GroupName = "<gr";
  RegisterMacroProvider(&RunContext::Expand, &run_);  // already there: no second pass
  EXPECT_EQ(ExpandPathMacros("<install>|<group>oup>"), "<home>|<group>");
  UnregisterMacroProvider(&RunContext::Expand, &run_);
  EXPECT_EQ(ExpandPathMacros("<install>"), "<install>");
  UnregisterMacroProvider(&RunContext::Expand, &run_);  // absent: nothing happens
}

// On a case-sensitive host "<low>" and "<up>" change only the script's own
// text: a folder a provider substituted keeps its spelling, even when it
// spells a macro.
TEST(PathMacroCase, ConvertsOnlyTheScriptsOwnText) {
  test::Sandbox sandbox;
  const fs::path root = sandbox.Root() / "CaseRoot";
  ::setenv("VELMORA_ROOT", root.c_str(), 1);  // the sandbox restores it
  TXHostSystem host;
  RunContext run{"/Srv/My App/", "<low>Tools"};
  RegisterMacroProvider(&RunContext::Expand, &run);
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"<pf>App\\<low>", host.ProgramFiles() + "app\\"},
      {"<low>Data\\<install>Bin\\X.DLL", "data\\/Srv/My App/bin\\x.dll"},
      {"<install><up>lib\\", "/Srv/My App/LIB\\"},
      {"<group>\\Read Me<up>", "<low>Tools\\READ ME"},  // the value's "<low>" stays
      {"<low><up>Mixed", "MIXED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExpandPathMacros(c.text), c.expected);
  }
  EXPECT_NE(host.ProgramFiles().find("/CaseRoot/"), std::string::npos);
  UnregisterMacroProvider(&RunContext::Expand, &run);
}

TEST(DayStamp, CountsDaysAndTenThousandthsSinceTheEpoch) {
  const struct {
    TXLocalDateTime at;
    std::string expected;
  } cases[] = {
      {{2025, 1, 10, 12, 0, 0, 0}, "45667.5000"}, {{1899, 12, 30, 0, 0, 0, 0}, "0.0"},
      {{1900, 3, 1, 6, 0, 0, 0}, "61.2500"},      {{2024, 2, 29, 23, 59, 59, 999}, "45351.9999"},
      {{2025, 1, 10, 0, 0, 30, 0}, "45667.3"},  // no leading zeros
  };
  for (const auto& c : cases) EXPECT_EQ(DayStamp(c.at), c.expected);
}

TEST(DayStamp, NowReadsTheInjectedClock) {
  const TXLocalClock previous =
      SetMacroClock([] { return TXLocalDateTime{2025, 1, 10, 12, 0, 0, 0}; });
  EXPECT_EQ(ExpandPathMacros("log-<now>.txt <now>"), "log-45667.5000.txt 45667.5000");
  SetMacroClock(previous);
}

}  // namespace
}  // namespace vx
