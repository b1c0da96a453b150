// Keeps the messages of the application errors reported while it lives.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/message_loop.h"

namespace vx::test {

// Records each reported error's message while alive and hands the replaced handler back on
// destruction; copying is deleted because the handler captures this.
class ApplicationErrorRecorder {
 public:
  ApplicationErrorRecorder()
      : previous_(SetApplicationErrorHandler([this](const TXApplicationError& e) {
          std::lock_guard lock(lock_);
          messages_.push_back(e.Message);
        })) {}
  ~ApplicationErrorRecorder() { SetApplicationErrorHandler(std::move(previous_)); }
  ApplicationErrorRecorder(const ApplicationErrorRecorder&) = delete;
  ApplicationErrorRecorder& operator=(const ApplicationErrorRecorder&) = delete;

  // Returns a copy made under the lock.
  std::vector<std::string> Messages() const {
    std::lock_guard lock(lock_);
    return messages_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> messages_;
  // Declared last, so lock_ and messages_ are built before the handler that uses them is
  // installed.
  TXApplicationErrorHandler previous_;
};

}  // namespace vx::test
