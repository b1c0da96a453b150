/*
 * Checks named mutexes across processes: a helper child holds a mutex, IsAnyMutexPresent sees it
 * in a newline-separated list of names, and it disappears when the child exits.
 */
#include "host/named_mutex.h"

#include <gtest/gtest.h>

#include "host/host_system.h"
#include "test_support.h"

namespace vx {
namespace {

class NamedMutex : public ::testing::Test {
 protected:
  test::Sandbox sandbox_;
  TXHostSystem host_;
};

TEST_F(NamedMutex, SeesAMutexHeldByAnotherProcess) {
  const std::string name = "Global\\Corvessa Running";
  EXPECT_FALSE(IsAnyMutexPresent(""));
  // Names in the list may be separated by CR LF; none is held yet.
  EXPECT_FALSE(IsAnyMutexPresent("Other\r\n" + name));

  test::Child holder = test::StartChild({VELMORA_MUTEX_HOLDER, name});
  ASSERT_EQ(test::ReadLine(holder.Out), "held");
  // The mutex file lies under the sandbox's run folder.
  EXPECT_TRUE(NamedMutexPath(name).string().starts_with((sandbox_.Root() / "run").string()));
  EXPECT_TRUE(IsAnyMutexPresent("Other\r\n" + name));
  EXPECT_TRUE(IsAnyMutexPresent("\n" + name + "\n"));
  EXPECT_FALSE(IsAnyMutexPresent("global\\corvessa running"));  // names are case-sensitive
  // While the child holds it, this process cannot take the same name.
  EXPECT_FALSE(TNxNamedMutex(name).Held());

  ASSERT_EQ(test::FinishChild(holder), 0);
  EXPECT_FALSE(IsAnyMutexPresent(name));  // released with the process
}

TEST_F(NamedMutex, AHeldMutexIsRefusedToOthers) {
  TNxNamedMutex first("setup");
  ASSERT_TRUE(first.Held());
  EXPECT_TRUE(IsAnyMutexPresent("setup"));
  test::Child other = test::StartChild({VELMORA_MUTEX_HOLDER, "setup"});
  EXPECT_EQ(test::ReadLine(other.Out), "refused");
  EXPECT_EQ(test::FinishChild(other), 0);
}

}  // namespace
}  // namespace vx
