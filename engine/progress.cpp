/*
 * Each level maps Position/Max onto Base .. Base + Range within 0 .. 1000 and reports to the
 * owner, which posts only a rise or a return to 0. BeginPart and BeginStep open a child level
 * covering a slice of the current one; its Finish moves the parent to ParentTarget.
 */
#include "engine/progress.h"

#include <algorithm>

#include "engine/notification.h"

namespace vx {

namespace {

// a * b / c taken to the nearest integer (halves away from zero).
int32_t MulDivRound(int64_t a, int64_t b, int64_t c) {
  const int64_t n = a * b;
  const int64_t q = (2 * (n < 0 ? -n : n) + c) / (2 * c);
  return static_cast<int32_t>(n < 0 ? -q : q);
}

}  // namespace

TXEmptyProgress& EmptyProgress() {
  static const std::unique_ptr<TXEmptyProgress> instance = New<TXEmptyProgress>();
  return *instance;
}

int32_t TXProgress::Value() const {
  return Base + MulDivRound(Range, Position, Max);
}

void TXProgress::SetPosition(uint32_t position) {
  Position = std::min(position, Max);
  Root.Report(Value());
}

void TXProgress::SetMax(uint32_t max) {
  if (max != 0 && max != Max) Max = max;
  Position = std::min(Position, Max);
}

void TXProgress::ChangeMax(uint32_t max) {
  if (max == 0) return;
  // Tested before SetMax clamps Position silently, so a shrink below the position is reported.
  const bool below = max < Position;
  SetMax(max);
  if (below) SetPosition(max);
}

TXProgress& TXProgress::OpenChild(int32_t parentTarget, int32_t range) {
  if (Child) {
    // Finished first, so the parent has reached the old child's target before the new Base is
    // read.
    Child->Finish();
    Child.reset();
  }
  Child = New<TXProgress>(Root, this);
  Child->Base = Value();
  Child->ParentTarget = parentTarget;
  Child->Range = range;
  Root.ActiveLevel = Child.get();
  return *Child;
}

TXProgress& TXProgress::BeginPart(uint32_t percent) {
  percent &= 0x7F;
  // Example: on the root at position 200, BeginPart(30) targets 200 + 300 = 500 and opens a child
  // with Base 200 and Range 300.
  return OpenChild(static_cast<int32_t>(Position) + MulDivRound(Max, percent, 100),
                   MulDivRound(percent, Range, 100));
}

TXProgress& TXProgress::BeginStep() {
  // A difference of rounded bounds, so the steps tile the range: Range 1000 with Max 3 gives 333,
  // 334, 333.
  const int32_t range = MulDivRound(Range, Position + 1, Max) - MulDivRound(Range, Position, Max);
  return OpenChild(static_cast<int32_t>(Position) + 1, range);
}

void TXProgress::Finish() {
  SetPosition(Max);
  if (Parent != nullptr) {
    Parent->SetPosition(static_cast<uint32_t>(std::max(ParentTarget, 0)));
  } else {
    // No parent to move: the owner's value is set to 1000 directly, without a notification.
    Root.Current = 1000;
  }
  Child.reset();
  Root.ActiveLevel = Parent != nullptr ? Parent : this;
}

TXObject* TXProgressOwner::Initialize() {
  TXObservable::Initialize();
  root_ = New<TXProgress>(*this, nullptr);
  ActiveLevel = root_.get();
  return this;
}

void TXProgressOwner::Report(int32_t value) {
  if (value != 0 && value <= Current) return;
  Current = value;
  if (Current == LastNotified) return;
  LastNotified = Current;
  auto notification = MakeNotification<TXProgressChangedAspect>(this);
  notification->GetTypedAspect().Value = Current;
  Post(notification);
}

}  // namespace vx
