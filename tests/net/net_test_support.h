// The fixture of the asynchronous tests: a portable message loop on the test
// thread, and every worker joined before the loop goes.
#pragma once

#include <gtest/gtest.h>

#include "host/message_loop.h"
#include "net/worker_threads.h"
#include "tests/host/application_errors.h"

namespace vx::test {

class AsyncTest : public ::testing::Test {
 protected:
  ~AsyncTest() override { NxJoinWorkers(); }

  TXMessageLoop Loop;
  TXMessageLoopScope Scope{Loop};
  ApplicationErrorRecorder Errors;
};

}  // namespace vx::test
