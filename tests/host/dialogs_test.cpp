#include "host/dialogs.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/error.h"

namespace vx {
namespace {

// Stands in for the front-end's dialogs, which need a screen and a user:
// answers from a script and records what it was asked and on which thread.
class ScriptedDialogsForTest : public IXDialogs {
 public:
  // Consumed front to back, one per ShowMessage call; the bool in each answer is the check box's
  // final state, as the second answer in the request test shows.
  std::deque<TXMessageAnswer> Answers;
  std::deque<std::optional<std::string>> Inputs;
  std::vector<TXMessageRequest> Requests;
  std::vector<std::string> InputPrompts;
  // Set on every call, even one that then throws, so a test can tell which thread showed the
  // dialog.
  std::thread::id LastThread;
  bool Fail = false;

  TXMessageAnswer ShowMessage(const TXMessageRequest& request) override {
    LastThread = std::this_thread::get_id();
    // Throws before recording the request or taking an answer, so the script is left as it was.
    if (Fail) throw std::runtime_error("dialog failed");
    Requests.push_back(request);
    TXMessageAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  std::optional<std::string> ShowInputBox(const std::string& caption, const std::string& prompt,
                                          const std::string& initial) override {
    LastThread = std::this_thread::get_id();
    // The three strings are joined with | so one comparison checks all of them.
    InputPrompts.push_back(caption + "|" + prompt + "|" + initial);
    auto text = Inputs.front();
    Inputs.pop_front();
    return text;
  }
};

class Dialogs : public ::testing::Test {
 protected:
  Dialogs() { InstallDialogs(&scripted_); }
  ~Dialogs() override {
    InstallDialogs(nullptr);
    SetDialogThreadRunner({});
  }
  ScriptedDialogsForTest scripted_;
};

TEST(CommandSets, HoldTheirButtonsResultsAndCancelButton) {
  using Buttons = std::vector<std::pair<uint32_t, int>>;
  const struct {
    const TXCommandSet& Set;
    Buttons Expected;
    std::optional<int> Escape;
  } cases[] = {
      {TXCmdOK, {{WordOK, 1}}, std::nullopt},
      {TXCmdClose, {{WordClose, 1}}, std::nullopt},
      {TXCmdOKCancel, {{WordOK, 1}, {WordCancel, 2}}, 2},
      {TXCmdYesNo, {{WordYes, 6}, {WordNo, 7}}, 7},
      {TXCmdStopContinue, {{WordStop, 6}, {WordContinue, 7}}, 7},
      {TXCmdResumeExitSetup, {{WordResume, 1}, {WordExitSetup, 2}}, std::nullopt},
      {TXCmdRenameOverwriteCancel, {{WordRename, 1}, {WordOverwrite, 4}, {WordCancel, 2}}, 2},
  };
  for (const auto& c : cases) {
    Buttons actual;
    for (const TXCommandButton& b : c.Set.Buttons()) actual.emplace_back(b.Caption, b.Result);
    EXPECT_EQ(actual, c.Expected) << c.Set.Name;
    // CancelResult is the result Escape gives; sets without a cancel button, such as OK alone,
    // Close or Resume/Exit Setup, have none.
    EXPECT_EQ(c.Set.CancelResult(), c.Escape) << c.Set.Name;
  }
}

TEST_F(Dialogs, PassTheRequestAndAnswerTheResult) {
  // Answers in call order: the rename dialog, the check box dialog with the box ending checked,
  // and an out-of-range result.
  scripted_.Answers = {{mrOverwrite, false}, {mrNo, true}, {-5, false}};
  EXPECT_EQ(MessageDialog("Replace?", "Overwrite", kIconQuestion, TXCmdRenameOverwriteCancel, mrOK,
                          WordRenameQuestion),
            mrOverwrite);
  const TXMessageRequest& first = scripted_.Requests.at(0);
  EXPECT_EQ(first.Word, WordRenameQuestion);
  EXPECT_EQ(first.Text, "Replace?");
  EXPECT_EQ(first.Caption, "Overwrite");
  EXPECT_EQ(first.Icon.Id, kIconQuestion);
  EXPECT_EQ(first.Buttons, &TXCmdRenameOverwriteCancel);
  EXPECT_EQ(first.DefaultResult, mrOK);
  EXPECT_FALSE(first.WithCheck);

  bool checked = false;
  EXPECT_EQ(MessageDialogWithCheck("Go on?", "", "", checked, TXCmdYesNo, mrYes, mrNo,
                                   TXDialogIcon("ImagesBox logo")),
            mrNo);
  EXPECT_TRUE(checked);  // the box's final state comes back
  const TXMessageRequest& second = scripted_.Requests.at(1);
  EXPECT_EQ(second.Word, 0U);  // no question named
  EXPECT_TRUE(second.WithCheck);
  // Checked carries the box's initial state, the false passed in, while the answer's bool carries
  // its final one.
  EXPECT_FALSE(second.Checked);
  EXPECT_EQ(second.LinkedResult, mrYes);
  EXPECT_EQ(second.Icon.Image, "ImagesBox logo");

  EXPECT_EQ(MessageDialog("x", "", 0, TXCmdOK, mrOK), mrNone);  // negative counts as none
}

TEST_F(Dialogs, InputBoxAnswersTheTextOrCancelled) {
  scripted_.Inputs = {std::string("new.txt"), std::nullopt};
  // An implementation that does not answer by question gets the plain box.
  EXPECT_EQ(InputBox("Rename", "New file name", "old.txt", WordNewFileName), "new.txt");
  // Cancelling answers nullopt, not the initial text.
  EXPECT_EQ(InputBox("Rename", "New file name", "old.txt"), std::nullopt);
  EXPECT_EQ(scripted_.InputPrompts.front(), "Rename|New file name|old.txt");
}

// Collects what it sees as "name:word:result" lines.
class RecordingObserver : public IXDialogObserver {
 public:
  explicit RecordingObserver(std::string name, std::vector<std::string>& seen)
      : name_(std::move(name)), seen_(seen) {}
  void MessageAnswered(const TXMessageRequest& request, const TXMessageAnswer& answer) override {
    seen_.push_back(name_ + ":" + std::to_string(request.Word) + ":" +
                    std::to_string(answer.Result));
  }
  void InputAnswered(uint32_t word, std::string_view, std::string_view, std::string_view,
                     const std::optional<std::string>& text) override {
    seen_.push_back(name_ + ":" + std::to_string(word) + ":" + text.value_or("(cancelled)"));
  }

 private:
  std::string name_;
  std::vector<std::string>& seen_;
};

TEST_F(Dialogs, ObserversSeeTheQuestionsOfTheirOwnThread) {
  std::vector<std::string> seen;
  RecordingObserver outer("outer", seen), inner("inner", seen);
  // Trace: message 7 gets mrYes (6) and both scopes see it, innermost first; input 8 is cancelled;
  // after the inner scope ends only outer sees message 9 with mrNo (7); the other thread's message
  // 10 takes mrOK, but no observer is registered on that thread, so nothing is recorded.
  scripted_.Answers = {{mrYes, false}, {mrNo, false}, {mrOK, false}};
  scripted_.Inputs = {std::nullopt};
  {
    TXDialogObserverScope o(outer);
    {
      TXDialogObserverScope i(inner);
      MessageDialog("a", "", 0, TXCmdYesNo, mrYes, 7);
      InputBox("c", "p", "x", 8);
    }
    MessageDialog("b", "", 0, TXCmdYesNo, mrYes, 9);
    std::thread([] { MessageDialog("c", "", 0, TXCmdOK, mrOK, 10); }).join();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"inner:7:6", "outer:7:6", "inner:8:(cancelled)",
                                            "outer:8:(cancelled)", "outer:9:7"}));
}

TEST_F(Dialogs, FailuresReachTheCaller) {
  scripted_.Fail = true;
  EXPECT_THROW(MessageDialog("x", "", 0, TXCmdOK, mrOK), std::runtime_error);
  // With no dialogs installed a call throws EInvalidOperation instead of answering.
  InstallDialogs(nullptr);
  EXPECT_THROW(InputBox("a", "b", "c"), EInvalidOperation);
}

TEST_F(Dialogs, AWorkerWaitsWhileTheDialogRunsOnTheUIThread) {
  // This thread plays the user-interface thread: it runs the closures the
  // runner hands over until the worker has its answer.
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::pair<const std::function<void()>*, bool*>> queue;
  // The runner queues the call together with a flag on its own stack and blocks until the loop
  // below sets it, so both pointers stay valid for as long as the loop can use them.
  SetDialogThreadRunner([&](const std::function<void()>& call) {
    bool done = false;
    std::unique_lock l(lock);
    queue.emplace_back(&call, &done);
    changed.notify_all();
    changed.wait(l, [&] { return done; });
  });
  scripted_.Answers = {{mrCancel, false}};
  int result = -1;
  bool finished = false;
  std::thread worker([&] {
    const int r = MessageDialog("Stop?", "", kIconWarning, TXCmdOKCancel, mrOK);
    std::lock_guard l(lock);
    result = r;
    finished = true;
    changed.notify_all();
  });
  {
    std::unique_lock l(lock);
    while (!finished) {
      // Wakes for new work as well as for the worker's finish; the inner loop drains everything
      // queued before finished is checked again.
      changed.wait(l, [&] { return finished || !queue.empty(); });
      while (!queue.empty()) {
        auto [call, done] = queue.front();
        queue.pop_front();
        // The closure runs with the lock released, and done is set only after it returns, so the
        // worker's runner call cannot return before the dialog has answered.
        l.unlock();
        (*call)();
        l.lock();
        *done = true;
        changed.notify_all();
      }
    }
  }
  worker.join();
  EXPECT_EQ(result, mrCancel);
  // The dialog ran on this thread, not on the worker that asked for it.
  EXPECT_EQ(scripted_.LastThread, std::this_thread::get_id());
}

}  // namespace
}  // namespace vx
