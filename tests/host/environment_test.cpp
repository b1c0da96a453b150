/*
 * Checks that SandboxRoot normalises VELMORA_ROOT lexically and is empty when the variable is
 * empty or unset, where GetEnv answers nullopt.
 */
#include "host/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vx {
namespace {

TEST(Environment, SandboxRootFollowsVelmoraRoot) {
  ::setenv("VELMORA_ROOT", "/tmp/velmora-sandbox/./a/../b", 1);
  EXPECT_EQ(SandboxRoot(), std::filesystem::path("/tmp/velmora-sandbox/b"));
  ::setenv("VELMORA_ROOT", "", 1);
  EXPECT_TRUE(SandboxRoot().empty());
  ::unsetenv("VELMORA_ROOT");
  EXPECT_TRUE(SandboxRoot().empty());
  EXPECT_EQ(GetEnv("VELMORA_ROOT"), std::nullopt);
}

}  // namespace
}  // namespace vx
