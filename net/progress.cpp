/*
 * Turns the positions of nested progress segments into one manager value from 0 to
 * kNxProgressScale and reports it. Each segment sends base_ + round(span_ * position_ / max_) to
 * the manager's SetValue. SetValue never lets the value fall during a run and fires OnProgress
 * only when the value changes. SubProgress cuts a child out of the parent's span from the current
 * position, and Finish moves the parent to the child's end position.
 */
#include "net/progress.h"

#include <algorithm>

namespace vx {

namespace {

// The integer nearest to numerator / denominator, a half going to the even
// neighbour. Exact, so shares such as 50 % of an odd maximum round the same
// way on every machine.
uint32_t Nearest(uint64_t numerator, uint64_t denominator) {
  // Exact integer rounding. Nearest(7, 2) has quotient 3 and twice = 2, which equals the
  // denominator; 3 is odd, so the result is 4, while Nearest(5, 2) stays at 2. The denominator
  // must not be 0.
  const uint64_t quotient = numerator / denominator;
  const uint64_t twice = 2 * (numerator % denominator);
  const bool up = twice > denominator || (twice == denominator && quotient % 2 == 1);
  return static_cast<uint32_t>(std::min<uint64_t>(quotient + (up ? 1 : 0), UINT32_MAX));
}

}  // namespace

TNxProgress::~TNxProgress() = default;

void TNxProgress::SetPosition(uint32_t position) {
  // max_ is never 0, because SetMax ignores 0, so the division inside Nearest is defined. With
  // span 400, base 250 and max 1000, position 500 reports 250 + 200 = 450.
  position_ = std::min(position, max_);
  manager_.SetValue(Nearest(uint64_t{span_} * position_, max_) + base_);
}

void TNxProgress::SetMax(uint32_t max) {
  if (max == 0) return;
  max_ = max;
  position_ = std::min(position_, max_);
}

void TNxProgress::Step() {
  SetPosition(position_ < max_ ? position_ + 1 : max_);
}

void TNxProgress::SetPercent(uint8_t percent) {
  SetPosition(Nearest(uint64_t{percent} * max_, 100));
}

void TNxProgress::SetPermille(uint16_t permille) {
  SetPosition(Nearest(uint64_t{permille} * max_, 1000));
}

TNxProgress* TNxProgress::SubProgress(uint8_t percent) {
  const uint32_t weight = percent & 127U;
  if (child_) {
    child_->Finish();
    child_.reset();
  }
  auto segment = std::make_unique<TNxProgress>(manager_, this);
  // Traced for a root (span 1000, max 1000) at position 250 with SubProgress(40): base 250,
  // endPosition 250 + 400 = 650, span 400.
  segment->base_ = Nearest(uint64_t{span_} * position_, max_) + base_;
  segment->endPosition_ = Nearest(uint64_t{max_} * weight, 100) + position_;
  segment->span_ = Nearest(uint64_t{weight} * span_, 100);
  child_ = std::move(segment);
  manager_.current_ = child_.get();
  return child_.get();
}

TNxProgress* TNxProgress::SubProgress(const std::string& caption, uint8_t percent) {
  TNxProgress* segment = SubProgress(percent);
  manager_.SetCaption(caption);
  return segment;
}

void TNxProgress::Finish() {
  // Reaching max_ reports base_ + span_, the child's whole share, before the parent moves to
  // endPosition_.
  SetPosition(max_);
  if (parent_ != nullptr) {
    parent_->SetPosition(endPosition_);
  } else {
    manager_.value_ = kNxProgressScale;
  }
  child_.reset();
  manager_.current_ = parent_;
}

TNxProgressManager::~TNxProgressManager() = default;

TNxProgress* TNxProgressManager::Start(const std::string& caption) {
  // current_ is cleared before the old root is freed, so it never points at a freed segment.
  current_ = nullptr;
  root_.reset();
  active_ = true;
  root_ = std::make_unique<TNxProgress>(*this, nullptr);
  root_->span_ = kNxProgressScale;
  current_ = root_.get();
  // A new run begins at 0: a value reached by an earlier run would make
  // SetValue ignore every value of this one up to it.
  value_ = 0;
  // SetCaption would swallow an unchanged caption, so that caption is reported directly to
  // announce the new run.
  if (caption != caption_) {
    SetCaption(caption);
  } else if (OnCaption) {
    OnCaption(this, caption_);
  }
  if (OnStyle) OnStyle(this, Style);
  NotifyValue();
  return root_.get();
}

void TNxProgressManager::Stop() {
  active_ = false;
  current_ = nullptr;
  root_.reset();
}

void TNxProgressManager::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (OnCaption) OnCaption(this, caption_);
}

void TNxProgressManager::SetValue(uint32_t value) {
  // A value of 0 always passes this test, which lets a reset reach the bar.
  if (value != 0 && value_ >= value) return;
  value_ = std::min(value, kNxProgressScale);
  NotifyValue();
}

void TNxProgressManager::NotifyValue() {
  if (value_ == lastNotified_) return;
  lastNotified_ = value_;
  if (OnProgress) OnProgress(this, value_);
}

}  // namespace vx
