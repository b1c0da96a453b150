/*
 * Tests that a TXEngineMacros object makes ExpandPathMacros substitute the run context's folders
 * and group name only while the object exists.
 */
#include "install/engine_macros.h"

#include <gtest/gtest.h>

#include "host/path_macros.h"
#include "install/run_context.h"

namespace vx::test {
namespace {

// Resets the shared run context at both ends, so the folders a test sets never reach another test.
class EngineMacros : public ::testing::Test {
 protected:
  EngineMacros() { RunContext().Reset(); }
  ~EngineMacros() override { RunContext().Reset(); }
};

TEST_F(EngineMacros, ReplaceTheRunContextsFoldersAndRemoveEmptyOnes) {
  const TXEngineMacros engine;
  // With the run context just reset the install folder is empty, so only "rest" is left.
  EXPECT_EQ(ExpandPathMacros("<install>rest"), "rest");
  TXRunContext& context = RunContext();
  context.InstallFolder = "/srv/Corvessa/";
  context.GroupName = "Corvessa";
  context.OldFolder = "/srv/Old/";
  context.UndoFolder = "/srv/UI/";
  EXPECT_EQ(ExpandPathMacros("<install>Bin\\<low>App.EXE|<group>|<old>x|<ui>log.dat"),
            "/srv/Corvessa/bin\\app.exe|Corvessa|/srv/Old/x|/srv/UI/log.dat")
      << "<low> leaves the substituted folder's spelling alone";
  context.GroupName.clear();
  EXPECT_EQ(ExpandPathMacros("[<group>]"), "[]");
}

TEST_F(EngineMacros, ApplyOnlyWhileRegistered) {
  RunContext().InstallFolder = "/srv/app/";
  {
    const TXEngineMacros engine;
    EXPECT_EQ(ExpandPathMacros("<install>x"), "/srv/app/x");
  }
  // Once the engine object is destroyed, the macro text is passed through unchanged.
  EXPECT_EQ(ExpandPathMacros("<install>x"), "<install>x");
}

}  // namespace
}  // namespace vx::test
