/*
 * Checks how TXCustomWorker reports termination and progress. Fail and Complete set the result,
 * call OnTerminated (counted by TXCountingWorker) and notify observers; Reset clears the state.
 * Progress from a TXProgressOwner reaches the worker's observers at once when the worker has no
 * owner. When an engine owns the worker, progress is posted and arrives only when the message loop
 * runs. The fixture names the worker "download" and subscribes Results twice: Handle records every
 * aspect class, and OnResult reads the error and message of TXOperationTerminatedAspect.
 */
#include "engine/worker.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/engine/engine_test_support.h"

namespace vx {
namespace {

using test::TXRecorder;

class TXCountingWorker : public TXCustomWorker {
  VX_CLASS(TXCountingWorker, TXCustomWorker)
  int TerminatedCalls = 0;

 protected:
  void OnTerminated() override { ++TerminatedCalls; }
};

// Records the results a worker reports.
class TXResults : public TXRecorder {
 public:
  std::vector<TXErrorData> Errors;
  std::vector<std::string> Messages;
  void OnResult(AXNotification& n) {
    auto& result = n.AspectAs<TXOperationTerminatedAspect>();
    Errors.push_back(result.Error);
    Messages.push_back(result.Message);
  }
};

TXErrorData ErrorOf(int32_t code, const std::string& text) {
  TXErrorData e;
  e.Code = code;
  e.Text = text;
  return e;
}

class WorkerTest : public ::testing::Test {
 protected:
  WorkerTest() {
    Worker->SetName("download");
    Worker->Subscribe(Results.Method());
    Worker->Subscribe(TXOperationTerminatedAspect::StaticClass(),
                      TXMethod(&Results, &TXResults::OnResult));
  }
  std::unique_ptr<TXCountingWorker> Worker = New<TXCountingWorker>();
  TXResults Results;
};

TEST_F(WorkerTest, FailTwiceKeepsTheFirstErrorAndReportsOnce) {
  // A single Fail sends two notifications, but only the operation one reaches OnResult, which is
  // why Errors has one entry.
  Worker->Fail(ErrorOf(44, "read"));
  // The second Fail changes neither the error nor the counts.
  Worker->Fail(ErrorOf(45, "write"));
  EXPECT_TRUE(Worker->GetTerminated());
  EXPECT_FALSE(Worker->GetSucceeded());
  EXPECT_EQ(Worker->GetError().Code, 44);
  EXPECT_EQ(Worker->TerminatedCalls, 1);
  EXPECT_EQ(Results.Seen,
            (std::vector<std::string>{"TXOperationTerminatedAspect", "TXTaskTerminatedAspect"}));
  ASSERT_EQ(Results.Errors.size(), 1U);
  EXPECT_EQ(Results.Errors[0].Text, "read");
  EXPECT_EQ(Results.Messages[0], "download");
}

TEST_F(WorkerTest, CompleteAfterFailOverwritesTheErrorAndReportsAgain) {
  Worker->Fail(ErrorOf(44, "read"));
  // Complete after Fail still runs: OnTerminated is called a second time, and only a
  // TXTaskTerminatedAspect follows.
  Worker->Complete();
  EXPECT_TRUE(Worker->GetSucceeded());
  EXPECT_EQ(Worker->GetError().Code, kErrSuccess);
  EXPECT_EQ(Worker->TerminatedCalls, 2);
  EXPECT_EQ(Results.Seen,
            (std::vector<std::string>{"TXOperationTerminatedAspect", "TXTaskTerminatedAspect",
                                      "TXTaskTerminatedAspect"}));
  Worker->Reset();
  EXPECT_FALSE(Worker->GetTerminated());
  EXPECT_EQ(Worker->GetError().Code, 0);
}

TEST_F(WorkerTest, ProgressReachesObserversDirectlyWithoutEngine) {
  // Until a progress is set, the worker uses the shared empty progress.
  EXPECT_EQ(&Worker->GetProgress(), static_cast<IXProgress*>(&EmptyProgress()));
  auto progress = New<TXProgressOwner>();
  Worker->SetProgress(progress.get());
  progress->SetPosition(300);
  EXPECT_EQ(Results.Seen, (std::vector<std::string>{"TXProgressChangedAspect"}));
  // Once the progress is detached, later positions no longer reach the worker's observers.
  Worker->SetProgress(nullptr);
  progress->SetPosition(600);
  EXPECT_EQ(Results.Seen.size(), 1U);
}

// Bases are built in declaration order, so the loop scope exists before the worker is built and
// outlives it.
class WorkerWithEngineTest : public test::LoopFixture, public WorkerTest {};

TEST_F(WorkerWithEngineTest, ProgressIsPostedThroughTheOwnerEngine) {
  auto engine = New<TXEngine>();
  Worker->SetOwner(engine.get());
  auto progress = New<TXProgressOwner>();
  Worker->SetProgress(progress.get());
  progress->SetPosition(250);
  progress->SetPosition(500);
  // With an engine owner, both changes are queued rather than delivered.
  EXPECT_TRUE(Results.Seen.empty());
  Loop.RunUntilIdle();
  EXPECT_EQ(Results.Seen.size(), 2U);
  // The engine is local to the test, so progress and owner are cleared before it is destroyed and
  // before the fixture's worker outlives it.
  Worker->SetProgress(nullptr);
  Worker->SetOwner(nullptr);
}

}  // namespace
}  // namespace vx
