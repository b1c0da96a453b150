/*
 * Checks the process-wide run context: what a fresh context holds, which fields Reset clears, and
 * how machine registry roots are mapped for a run that is not machine-wide. Tests that change the
 * shared context reset it afterwards.
 */
#include "install/run_context.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// A fresh context has language 9 and selects only component 0. Reset clears every field set below
// except CurrentLgID, which stays at 7.
TEST(RunContext, ResetStartsANewSetupButKeepsTheLanguage) {
  TXRunContext context;
  EXPECT_EQ(context.CurrentLgID, 9);
  EXPECT_TRUE(context.SelectedComponents.Contains(0));
  EXPECT_EQ(context.SelectedComponents.Count(), 1U);

  context.InstallFolder = "/opt/app/";
  context.GroupName = context.OldFolder = context.ReinstallFolder = "x";
  context.UndoFolder = context.OldVersion = "y";
  context.CreateDesktopShortcut = context.MachineWide = true;
  context.InstallState = {cdReinstall, cdOld};
  context.SelectedComponents = {3, 255};
  context.CurrentLgID = 7;

  context.Reset();
  for (const std::string* text :
       {&context.InstallFolder, &context.GroupName, &context.OldFolder, &context.ReinstallFolder,
        &context.UndoFolder, &context.OldVersion}) {
    EXPECT_EQ(*text, "");
  }
  EXPECT_FALSE(context.CreateDesktopShortcut);
  EXPECT_FALSE(context.MachineWide);
  EXPECT_TRUE(context.InstallState.Empty());
  EXPECT_EQ(context.SelectedComponents, TXComponentSet{0});
  EXPECT_EQ(context.CurrentLgID, 7);
}

// Only HKEY_LOCAL_MACHINE is mapped, and only while MachineWide is false. Every other root passes
// through unchanged.
TEST(RunContext, MachineRegistryRootsAreMappedToTheUserUnlessMachineWide) {
  struct Case {
    uint32_t root;
    bool machineWide;
    uint32_t mapped;
  };
  const Case cases[] = {
      {kHKeyLocalMachine, false, kHKeyCurrentUser},
      {kHKeyLocalMachine, true, kHKeyLocalMachine},
      {kHKeyCurrentUser, false, kHKeyCurrentUser},
      {kHKeyClassesRoot, false, kHKeyClassesRoot},
      {kHKeyUsers, false, kHKeyUsers},
  };
  for (const Case& c : cases) {
    RunContext().MachineWide = c.machineWide;
    EXPECT_EQ(MappedRegistryRoot(c.root), c.mapped) << std::hex << c.root << " " << c.machineWide;
  }
  // Changes to MachineWide would otherwise carry over into later tests that use the shared
  // context.
  RunContext().Reset();
}

TEST(RunContext, IsOneForTheProcess) {
  EXPECT_EQ(&RunContext(), &RunContext());
}

}  // namespace
}  // namespace vx::test
