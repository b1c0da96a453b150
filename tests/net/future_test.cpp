/*
 * Checks the promise and future contract one behaviour at a time: a promise settles once, only
 * handlers that fit the outcome run, a later handler of the same kind replaces a pending one,
 * Then_ chains a further future, and handlers of synchronized futures run on the user-interface
 * thread. Tests that use workers start them with NxStartWorker or NxFuture::Async, run Loop until
 * a handler posts quit, then call NxJoinWorkers so no worker outlives the test. Errors that no
 * promise can carry are checked through the fixture's Errors record.
 */
#include "net/future.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/error.h"
#include "tests/net/net_test_support.h"

namespace vx {
namespace {

using Strings = std::vector<std::string>;

// Attaches handlers that write what they receive to `log`.
void Record(INxFuture& future, Strings& log) {
  // Each On* call returns the future, so the three handlers attach to the same future; the
  // expected logs show the success or error handler running before the complete handler.
  future.OnSuccess([&log](const TNxValue& v) { log.push_back("success " + v.AsBytes()); })
      ->OnError([&log](const std::string& e) { log.push_back("error " + e); })
      ->OnComplete([&log](const TNxFutureResult& r) {
        // The outcome is told apart by whether Value holds something, so a settled value that is
        // itself empty still logs "complete with value".
        log.push_back(r.Value.HasValue() ? "complete with value" : "complete with error");
      });
}

// Reads the settled state directly instead of through handlers; a reference dynamic_cast throws
// std::bad_cast if the object is not a TNxFuture, so the test fails rather than reading the wrong
// type.
TNxFutureResult ResultOf(IXInterface& future) {
  return dynamic_cast<TNxFuture&>(future).Result();
}

class FutureTest : public test::AsyncTest {
 protected:
  Strings Log;
};

// Both promises are settled before Record runs, so the fitting handlers run inside the On* calls
// themselves and Log is complete without running the loop; Log is cleared per case.
TEST_F(FutureTest, HandlersAttachedAfterSettlingRunAtOnceIfTheyFit) {
  struct Case {
    bool value;
    Strings log;
  };
  for (const Case& c : {Case{true, {"success v", "complete with value"}},
                        Case{false, {"error e", "complete with error"}}}) {
    Log.clear();
    XRef<INxPromise> promise = NewPromise();
    c.value ? promise->SetValue(TNxValue("v")) : promise->SetError("e");
    Record(*promise, Log);
    EXPECT_EQ(Log, c.log);
  }
}

TEST_F(FutureTest, SettlesOnceAndRunsAttachedHandlersOnceThenReleasesThem) {
  XRef<INxPromise> promise = NewPromise();
  // use_count counts owners: the local pointer plus one copy in each of the two lambdas held by
  // the promise, giving 3 before settling.
  auto capture = std::make_shared<int>(0);
  promise->OnSuccess([capture](const TNxValue& v) { *capture += v.IsEmpty() ? 1 : 100; });
  promise->OnError([capture](const std::string&) { *capture += 1000; });
  EXPECT_EQ(capture.use_count(), 3);
  // Worked: the empty value makes OnSuccess add 1, and the error handler never runs, so capture
  // ends at 1 and not 1000 or 101.
  EXPECT_TRUE(promise->SetValue(TNxValue()));  // nothing is still a value
  EXPECT_FALSE(promise->SetValue(TNxValue("again")));
  EXPECT_FALSE(promise->SetError("too late"));
  EXPECT_EQ(*capture, 1);
  EXPECT_EQ(capture.use_count(), 1);  // both handlers released
  EXPECT_TRUE(ResultOf(*promise).Value.Value().IsEmpty());
  EXPECT_FALSE(ResultOf(*promise).Error.HasValue());
}

// The second OnError replaces the first while the promise is pending, so only "HTTP" is logged and
// "replaced" never appears.
TEST_F(FutureTest, LaterHandlerReplacesAnEarlierPendingOne) {
  XRef<INxPromise> promise = NewPromise();
  promise->OnError([this](const std::string&) { Log.push_back("replaced"); });
  promise->OnError([this](const std::string& e) { Log.push_back(e); });
  promise->SetError("HTTP");
  EXPECT_EQ(Log, (Strings{"HTTP"}));
}

TEST_F(FutureTest, SynchronizedHandlersRunOnTheUIThreadWhileTheWorkerWaits) {
  XRef<INxPromise> promise = NewPromise();
  bool onUIThread = false;
  promise->Synchronized()->OnSuccess([&](const TNxValue& v) {
    onUIThread = Loop.IsUIThread();
    Log.push_back(v.AsBytes());
  });
  Strings workerSaw;
  // SetValue on the worker returns only after the synchronized handler has run on the
  // user-interface thread, so copying Log here already sees "payload"; the quit is posted after
  // that, so Run returns 0.
  NxStartWorker([&] {
    promise->SetValue(TNxValue("payload"));
    workerSaw = Log;  // the handler has run by now
    Loop.PostQuit(0);
  });
  EXPECT_EQ(Loop.Run(), 0);
  NxJoinWorkers();
  EXPECT_TRUE(onUIThread);
  EXPECT_EQ(workerSaw, (Strings{"payload"}));
}

TEST_F(FutureTest, SynchronizedHandlerAttachedLateRunsAfterWhatTheWorkerQueuedFirst) {
  // A worker that finishes before the user-interface thread attaches the
  // handler: its progress, queued before it settled, still comes first.
  XRef<INxPromise> promise = NewPromise();
  promise->Synchronized();
  NxStartWorker([&] {
    Loop.Queue([this] { Log.push_back("progress"); });
    promise->SetValue(TNxValue("done"));
  });
  // Joining first means the promise is settled while it has no handler, so the worker does not
  // wait on the loop.
  NxJoinWorkers();
  // On a synchronized future a handler attached after settling is queued on the loop, behind the
  // "progress" closure, instead of running inside OnSuccess.
  promise->OnSuccess([this](const TNxValue& v) {
    Log.push_back(v.AsBytes());
    Loop.PostQuit(0);
  });
  EXPECT_TRUE(Log.empty()) << "not run inside OnSuccess";
  EXPECT_EQ(Loop.Run(), 0);
  EXPECT_EQ(Log, (Strings{"progress", "done"}));
}

TEST_F(FutureTest, SynchronizedHandlerErrorGoesToTheApplicationNotTheWorker) {
  XRef<INxPromise> promise = NewPromise();
  // The handler throws on the user-interface thread; the exception is recorded in Errors and does
  // not reach the worker, whose SetError still returns true.
  promise->Synchronized()->OnError([](const std::string& e) { throw std::runtime_error(e); });
  bool settled = false;
  NxStartWorker([&] {
    settled = promise->SetError("handler fails");
    Loop.PostQuit(0);
  });
  Loop.Run();
  NxJoinWorkers();
  EXPECT_TRUE(settled);
  EXPECT_EQ(Errors.Messages(), (Strings{"handler fails"}));
}

TEST_F(FutureTest, ThenFunctionChainsOnTheNextFuture) {
  struct Case {
    const char* name;
    bool sourceFails;
    TNxFutureFunc next;
    Strings log;
  };
  // Worked outcomes: on success the future returned by next decides the chained result; an error
  // raised inside next becomes the chained error, kErrRead giving "44"; an empty reference fails
  // with a fixed message; when the source fails, next is never called, since throw 1 would
  // otherwise show, and the source's message passes through.
  const Case cases[] = {
      {"value",
       false,
       [](const TNxValue& v) {
         XRef<INxPromise> p = NewPromise();
         p->SetValue(TNxValue(v.AsBytes() + "+next"));
         return XRef<INxFuture>(p);
       },
       {"success a+next", "complete with value"}},
      {"next fails",
       false,
       [](const TNxValue&) {
         XRef<INxPromise> p = NewPromise();
         p->SetError("next failed");
         return XRef<INxFuture>(p);
       },
       {"error next failed", "complete with error"}},
      {"next raises",
       false,
       [](const TNxValue&) -> XRef<INxFuture> { RaiseError(kErrRead); },
       {"error 44", "complete with error"}},
      {"next gives none",
       false,
       [](const TNxValue&) { return XRef<INxFuture>(); },
       {"error the continuation gave no future", "complete with error"}},
      {"source fails",
       true,
       [](const TNxValue&) -> XRef<INxFuture> { throw 1; },
       {"error source failed", "complete with error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log.clear();
    XRef<INxPromise> source = NewPromise();
    // The chain is built and its handlers recorded before the source settles, so everything runs
    // on this thread inside SetValue or SetError.
    XRef<INxFuture> chained = source->Then_(c.next);
    Record(*chained, Log);
    c.sourceFails ? source->SetError("source failed") : source->SetValue(TNxValue("a"));
    EXPECT_EQ(Log, c.log);
  }
}

TEST_F(FutureTest, ThenProcedureSettlesTheGivenPromise) {
  struct Case {
    const char* name;
    bool sourceFails;
    TNxPromiseProc next;
    Strings log;
  };
  // The procedure gets a new promise to settle; if it raises, as the Boolean read of a byte string
  // does, that promise settles with the raised message.
  const Case cases[] = {
      {"settles",
       false,
       [](const XRef<INxPromise>& p, const TNxValue& v) { p->SetValue(TNxValue(v.AsBytes())); },
       {"success a", "complete with value"}},
      {"raises",
       false,
       [](const XRef<INxPromise>&, const TNxValue& v) { (void)v.AsBoolean(); },
       {"error Invalid typecast: the value holds a byte string, not a Boolean",
        "complete with error"}},
      {"source fails",
       true,
       [](const XRef<INxPromise>&, const TNxValue&) { throw 1; },
       {"error source failed", "complete with error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log.clear();
    XRef<INxPromise> source = NewPromise();
    Record(*source->Then_(c.next), Log);
    c.sourceFails ? source->SetError("source failed") : source->SetValue(TNxValue("a"));
    EXPECT_EQ(Log, c.log);
  }
}

TEST_F(FutureTest, AsyncBodiesSettleTheirPromiseOnAWorker) {
  std::thread::id workerThread;
  const std::thread::id uiThread = std::this_thread::get_id();
  // The procedure form runs its body on a worker thread; Synchronized moves the success handler
  // onto the user-interface thread, which the two thread ids confirm.
  NxFuture::Async([&](const XRef<INxPromise>& p) {
    workerThread = std::this_thread::get_id();
    p->SetValue(TNxValue(true));
  })
      ->Synchronized()
      ->OnSuccess([&](const TNxValue& v) {
        Log.push_back(v.AsBoolean() ? "true" : "false");
        EXPECT_EQ(std::this_thread::get_id(), uiThread);
        Loop.PostQuit(0);
      });
  Loop.Run();
  NxJoinWorkers();
  EXPECT_NE(workerThread, uiThread);

  // The function form settles with the outcome of the future it gives.
  NxFuture::Async(
      [] { return NxFuture::Async([](const XRef<INxPromise>& p) { p->SetError("HTTP"); }); })
      ->Synchronized()
      ->OnError([&](const std::string& e) {
        Log.push_back(e);
        Loop.PostQuit(0);
      });
  Loop.Run();
  EXPECT_EQ(Log, (Strings{"true", "HTTP"}));
}

TEST_F(FutureTest, AsyncBodyThatRaisesSettlesWithTheMessageAndTheWorkerEnds) {
  for (int form = 0; form < 2; ++form) {
    // Form 0 throws a standard exception, giving "boom"; form 1 raises kErrRead, giving "44". Both
    // settle the future, so Errors stays empty and no worker remains after the join.
    XRef<INxFuture> future =
        form == 0
            ? NxFuture::Async([](const XRef<INxPromise>&) { throw std::runtime_error("boom"); })
            : NxFuture::Async([]() -> XRef<INxFuture> { RaiseError(kErrRead); });
    future->Synchronized()->OnError([&](const std::string& e) {
      Log.push_back(e);
      Loop.PostQuit(0);
    });
    Loop.Run();
  }
  NxJoinWorkers();
  EXPECT_EQ(Log, (Strings{"boom", "44"}));
  EXPECT_EQ(NxWorkerCount(), 0U);
  EXPECT_TRUE(Errors.Messages().empty());
}

TEST_F(FutureTest, ErrorsNoPromiseCanCarryAreReported) {
  // Raised after settling (by a handler running on the worker), and not a
  // standard exception: the worker ends, the program goes on, nothing is lost.
  XRef<INxFuture> settled = NxFuture::Async([](const XRef<INxPromise>& p) {
    p->SetValue(TNxValue());
    throw std::runtime_error("after settling");
  });
  // Nothing settles this promise and 42 is not a standard exception, so the future stays pending
  // and the error is reported as "unknown exception".
  XRef<INxFuture> pending = NxFuture::Async([](const XRef<INxPromise>&) { throw 42; });
  NxJoinWorkers();
  EXPECT_TRUE(ResultOf(*settled).Value.HasValue());
  EXPECT_TRUE(ResultOf(*pending).IsPending());
  Strings errors = Errors.Messages();
  // The two workers may report in either order, so the messages are sorted before comparing.
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors, (Strings{"after settling", "unknown exception"}));
}

TEST_F(FutureTest, JoiningReleasesAWorkerWaitingForTheUIThread) {
  XRef<INxPromise> promise = NewPromise();
  promise->Synchronized()->OnSuccess([&](const TNxValue&) { Log.push_back("ran"); });
  // The promise is captured by value, so the worker keeps it alive while it waits for the
  // user-interface thread that never runs the loop.
  NxStartWorker([promise] { promise->SetValue(TNxValue()); });
  // The loop is not run: the worker waits until the join drops its hand-off.
  NxJoinWorkers();
  EXPECT_EQ(NxWorkerCount(), 0U);
  // The join dropped the queued hand-off, so running the loop afterwards finds no handler to run.
  Loop.RunUntilIdle();
  EXPECT_TRUE(Log.empty());
  // Workers can be started again afterwards.
  NxStartWorker([this] { Loop.PostQuit(3); });
  EXPECT_EQ(Loop.Run(), 3);
}

TEST_F(FutureTest, SynchronizeHandsTheClosuresErrorBackToTheWorker) {
  std::string caught;
  NxStartWorker([&] {
    try {
      // NxSynchronize runs the closure on the user-interface thread and rethrows its exception in
      // the worker, keeping the std::runtime_error type and its message.
      NxSynchronize([] { throw std::runtime_error("on the UI thread"); });
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
    Loop.PostQuit(0);
  });
  Loop.Run();
  NxJoinWorkers();
  EXPECT_EQ(caught, "on the UI thread");
}

}  // namespace
}  // namespace vx
