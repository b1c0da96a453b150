/*
 * Tests the process-wide error registry: recording codes with or without overwriting, clearing on
 * success, raising EXError for flagged or selected codes, per-thread records that shadow the
 * shared one, handing a failure between threads, shutdown, and the guard that wraps an operation.
 * The fixture restarts the registry before and after each test so recorded codes, the raise set
 * and a shutdown never leak into the next test.
 */
#include "core/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace vx {
namespace {

class ErrorRegistry : public ::testing::Test {
 protected:
  void SetUp() override { StartErrorRegistry(); }
  void TearDown() override { StartErrorRegistry(); }
};

// Runs f and returns the code of the EXError it throws, or 0 when nothing is thrown, checking that
// what() is that code in decimal; other exceptions pass through.
int32_t RaisedCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const EXError& e) {
    EXPECT_EQ(std::string(e.what()), std::to_string(e.Code()));
    return e.Code();
  }
  return 0;
}

TEST_F(ErrorRegistry, FirstCodeWins) {
  // RecordErrorIfNone writes only when nothing is recorded, so the second call with sub code 7 is
  // ignored, while RecordError always overwrites.
  RecordErrorIfNone(kErrSignature);
  RecordErrorIfNone(kErrRead, 7, "later");
  EXPECT_EQ(LastErrorCode(), kErrSignature);
  EXPECT_EQ(LastErrorSubCode(), 0);
  RecordError(kErrRead, 7, "file.dat");
  EXPECT_EQ(LastErrorCode(), kErrRead);
  EXPECT_EQ(LastErrorText(), "file.dat");
}

TEST_F(ErrorRegistry, CheckResultClearsAndCheckResultKeepKeeps) {
  RecordError(kErrWrite);
  // On success CheckResult clears the registry and CheckResultKeep leaves it; on failure
  // CheckResult records its code while CheckResultKeep records only if nothing is recorded yet.
  EXPECT_TRUE(CheckResultKeep(true, kErrRead));
  EXPECT_EQ(LastErrorCode(), kErrWrite);
  EXPECT_TRUE(CheckResult(true, kErrRead));
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_FALSE(CheckResult(false, kErrRead, 2, false, "x"));
  EXPECT_EQ(LastErrorCode(), kErrRead);
  EXPECT_FALSE(CheckResultKeep(false, kErrWrite));
  EXPECT_EQ(LastErrorCode(), kErrRead);
}

TEST_F(ErrorRegistry, RaiseFlagThrowsTheRecordedCode) {
  EXPECT_EQ(RaisedCode([] { RecordError(kErrRead, 0, {}, true); }), kErrRead);
  EXPECT_EQ(LastErrorCode(), kErrRead);  // written before the raise
  // RecordErrorIfNone raises the code already recorded.
  EXPECT_EQ(RaisedCode([] { RecordErrorIfNone(kErrSignature, 0, {}, true); }), kErrRead);
  EXPECT_EQ(RaisedCode([] { CheckResult(false, kErrWrite, 0, true); }), kErrWrite);
}

TEST_F(ErrorRegistry, RaiseLastErrorWithNothingRecordedRaisesThree) {
  EXPECT_EQ(RaisedCode([] { RaiseLastError(); }), kErrUnspecified);
  EXPECT_EQ(LastErrorCode(), kErrUnspecified);
}

TEST_F(ErrorRegistry, RaiseSetSelectsCodes) {
  struct Case {
    std::vector<int32_t> selected;
    int32_t recorded;
    bool raises;
  };
  // Selecting kErrUnspecified also matches kErrServerStatus and kErrItemSkipped, while selecting
  // kErrRead matches only kErrRead.
  const Case cases[] = {
      {{}, kErrRead, false},
      {{kErrRead}, kErrRead, true},
      {{kErrRead}, kErrWrite, false},
      {{0}, kErrWrite, true},         // 0 selects every code below 64
      {{0}, kErrServerStatus, true},  // ... and codes of 64 and more
      {{kErrUnspecified}, kErrServerStatus, true},
      {{kErrRead}, kErrServerStatus, false},
      {{kErrUnspecified}, kErrItemSkipped, true},
  };
  for (const Case& c : cases) {
    StartErrorRegistry();
    for (int32_t code : c.selected) SelectRaiseCode(code);
    SCOPED_TRACE(c.recorded);
    // Recording raises by itself when the set selects the code.
    EXPECT_EQ(RaisedCode([&] { RecordError(c.recorded); }) != 0, c.raises);
    // The code stays recorded after the raise above, so RaiseIfSelected raises it again under the
    // same rule.
    EXPECT_EQ(RaisedCode([] { RaiseIfSelected(); }) != 0, c.raises);
  }
}

TEST_F(ErrorRegistry, SeenSetCountsLargeCodesAsThree) {
  RecordError(kErrRead);
  RaiseIfSelected();
  RecordError(kErrServerStatus);
  RaiseIfSelected();
  // The seen set holds kErrRead and, for kErrServerStatus, the kErrUnspecified bit, so its count
  // is 2.
  const TXErrorCodeSet seen = SeenErrorCodes();
  EXPECT_TRUE(seen.test(kErrRead));
  EXPECT_TRUE(seen.test(kErrUnspecified));
  EXPECT_EQ(seen.count(), 2U);
}

TEST_F(ErrorRegistry, WorkerThreadRecordIsTheOneTheMainThreadReads) {
  ClearError();
  // The worker has no record of its own, so it writes the shared record that the main thread then
  // reads.
  std::thread worker([] { RecordErrorIfNone(kErrChecksum, 5, "from worker"); });
  worker.join();
  EXPECT_EQ(LastErrorCode(), kErrChecksum);
  EXPECT_EQ(LastErrorSubCode(), 5);
  EXPECT_EQ(LastErrorText(), "from worker");
}

TEST_F(ErrorRegistry, AThreadWithItsOwnRecordKeepsItsCodeWhateverOthersRecord) {
  RecordError(kErrWrite, 0, "main");
  std::thread worker([] {
    // A TXThreadErrorRecord gives this thread its own empty record for its lifetime; nested ones
    // stack, and the outer one becomes current again when the inner one is destroyed.
    TXThreadErrorRecord own;
    EXPECT_EQ(LastErrorCode(), 0);  // starts empty
    RecordErrorIfNone(kErrWriteFile, 0, "/opt/app/file.bin");
    // Another thread without a record of its own writes the main record.
    std::thread([] { RecordError(kErrRead, 0, "ui"); }).join();
    EXPECT_EQ(LastErrorCode(), kErrWriteFile);
    EXPECT_EQ(LastErrorText(), "/opt/app/file.bin");
    {
      TXThreadErrorRecord inner;
      RecordError(kErrChecksum);
    }
    EXPECT_EQ(LastErrorCode(), kErrWriteFile);  // back to the outer one
  });
  worker.join();
  EXPECT_EQ(LastErrorCode(), kErrRead);
  EXPECT_EQ(LastErrorText(), "ui");
}

TEST_F(ErrorRegistry, AnOwnRecordKeepsTheRaiseSetAndFailuresAreHandedOver) {
  SelectRaiseCode(kErrWriteFile);
  TXErrorData failure;
  std::thread worker([&] {
    TXThreadErrorRecord own;
    // The thread's own record still uses the raise set selected on the main thread, so recording
    // kErrWriteFile raises here.
    EXPECT_EQ(RaisedCode([] { RecordError(kErrWriteFile, 2, "x"); }), kErrWriteFile);
    failure = LastErrorData();
  });
  worker.join();
  EXPECT_EQ(LastErrorCode(), 0);
  HandOverError(TXErrorData{});  // nothing to hand over
  EXPECT_EQ(LastErrorCode(), 0);
  HandOverError(failure);  // never raises, though the code is selected
  EXPECT_EQ(LastErrorCode(), kErrWriteFile);
  EXPECT_EQ(LastErrorSubCode(), 2);
  EXPECT_EQ(LastErrorText(), "x");
}

TEST_F(ErrorRegistry, AfterShutdownTheCodeIsThree) {
  RecordError(kErrRead);
  // After shutdown the code reads as kErrUnspecified and new records are dropped until
  // StartErrorRegistry runs again.
  ShutdownErrorRegistry();
  EXPECT_EQ(LastErrorCode(), kErrUnspecified);
  RecordError(kErrWrite);  // dropped
  StartErrorRegistry();
  EXPECT_EQ(LastErrorCode(), 0);
}

TEST_F(ErrorRegistry, AfterShutdownTheRaiseFlagStillRaises) {
  ShutdownErrorRegistry();
  EXPECT_EQ(RaisedCode([] { RecordError(kErrRead, 0, {}, true); }), kErrRead);
  // With nothing recorded, RecordErrorIfNone raises its own code here.
  EXPECT_EQ(RaisedCode([] { RecordErrorIfNone(kErrSignature, 0, {}, true); }), kErrSignature);
  EXPECT_EQ(RaisedCode([] { CheckResultKeep(false, kErrWrite, 0, true); }), kErrWrite);
  EXPECT_EQ(RaisedCode([] { RaiseError(kErrScan); }), kErrScan);
  // The guard of an operation stops at the failing step instead of running on.
  bool ranOn = false;
  EXPECT_FALSE(GuardedOperation(kErrRead, false, [&] {
    RecordErrorIfNone(kErrSignature, 0, {}, true);
    ranOn = true;
    return true;
  }));
  EXPECT_FALSE(ranOn);
  EXPECT_EQ(LastErrorCode(), kErrUnspecified);
  // Without the flag nothing is raised.
  EXPECT_EQ(RaisedCode([] { RecordError(kErrRead); }), 0);
}

TEST_F(ErrorRegistry, GuardedOperationKeepsTheMostSpecificCode) {
  RecordError(kErrWrite);  // cleared on entry
  // The guard clears on entry, catches the EXError raised inside and returns false, keeping that
  // more specific code instead of kErrRead.
  EXPECT_FALSE(GuardedOperation(kErrRead, false, [] {
    RecordErrorIfNone(kErrSignature, 0, {}, true);
    return true;
  }));
  EXPECT_EQ(LastErrorCode(), kErrSignature);
  // When the operation returns false without recording, the guard records its own code; with the
  // raise flag it throws that code instead.
  EXPECT_FALSE(GuardedOperation(kErrRead, false, [] { return false; }));
  EXPECT_EQ(LastErrorCode(), kErrRead);
  EXPECT_EQ(RaisedCode([] { GuardedOperation(kErrRead, true, [] { return false; }); }), kErrRead);
  EXPECT_TRUE(GuardedOperation(kErrRead, true, [] { return true; }));
  EXPECT_EQ(LastErrorCode(), 0);
}

}  // namespace
}  // namespace vx
