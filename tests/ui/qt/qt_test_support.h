// The Qt application of the front-end's tests: one per test program, on
// the offscreen platform, laid out at 96 pixels per inch unless a test says
// otherwise.
#pragma once

#include <gtest/gtest.h>
#include <QApplication>

namespace vx::test {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
};

// Runs Qt's events until `done` answers true or `seconds` have passed;
// answers `done()`.
bool ProcessEventsUntil(const std::function<bool()>& done, int seconds = 10);

}  // namespace vx::test
