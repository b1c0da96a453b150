// An inverse item for the undo tests whose outcome the test chooses. It is
// stored like any item (register it with RegisterOutcomeItemForTest) and
// notes each run in ExecutedForTest(), with " recording" when it was asked
// to record an inverse of its own.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/class_info.h"
#include "install/items.h"

namespace vx::test {

inline std::vector<std::string>& ExecutedForTest() {
  static std::vector<std::string> executed;
  return executed;
}

class TXOutcomeItemForTest : public TXUICustomItem {
  VX_CLASS(TXOutcomeItemForTest, TXUICustomItem)
 public:
  enum TOutcome : int32_t { Undone, Fails, Raises };
  std::string Target;
  int32_t Outcome = Undone;

  bool Execute(std::unique_ptr<TXUICustomItem>& inverse) override {
    ExecutedForTest().push_back(Target + (SaveUndo ? " recording" : ""));
    inverse = Clone();  // an executor drops it
    if (Outcome == Raises) throw std::runtime_error("gone");
    return Outcome == Undone;
  }
  std::string GetTargetName() const override { return Target; }

  static void Describe(ClassBuilder<TXOutcomeItemForTest>& c) {
    c.Property("Target", &TXOutcomeItemForTest::Target);
    c.Property("Outcome", &TXOutcomeItemForTest::Outcome);
  }
};

inline void RegisterOutcomeItemForTest() {
  RegisterClass(TXOutcomeItemForTest::StaticClass());
}

}  // namespace vx::test
