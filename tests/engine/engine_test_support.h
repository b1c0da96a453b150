// Observers and fixtures shared by the engine tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/notification.h"
#include "host/message_loop.h"

namespace vx::test {

// An observer that records what it receives and may run a step of its own
// from inside the handler.
class TXRecorder : public TObject {
 public:
  explicit TXRecorder(std::string tag = {}) : Tag(std::move(tag)) {}

  void Handle(AXNotification& n) {
    Seen.push_back(Tag.empty() ? std::string(n.GetAspect().ClassName())
                               : Tag + ":" + std::string(n.GetAspect().ClassName()));
    if (Then) Then(n);
  }
  TXMethod Method() { return TXMethod(this, &TXRecorder::Handle); }

  std::string Tag;
  std::vector<std::string> Seen;
  std::function<void(AXNotification&)> Then;
};

// Installs a portable message loop on the test thread.
class LoopFixture {
 protected:
  TXMessageLoop Loop;
  TXMessageLoopScope Scope{Loop};
};

}  // namespace vx::test
