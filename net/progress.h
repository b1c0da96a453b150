// The progress tree: nested, weighted segments whose positions combine into
// one overall value from 0 to 1000, with a caption, for a page's bar.
//
// Work is split by calling SubProgress on one segment once per phase with
// the phase's share in percent of that segment; opening a phase finishes
// the one before. The overall value only rises while a run lasts.
//
// The tree belongs to the user-interface thread and takes no locks: workers
// hand progress values to that thread (a guardian's Queue) and never call
// these operations themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/object.h"

namespace vx {

class TNxProgressManager;

// The whole scale of the manager.
inline constexpr uint32_t kNxProgressScale = 1000;

// One segment. It covers Span of the manager's scale starting at Base, and
// moves its parent to EndPosition when it finishes.
class TNxProgress : public TObject {
 public:
  TNxProgress(TNxProgressManager& manager, TNxProgress* parent)
      : manager_(manager), parent_(parent) {}
  ~TNxProgress() override;

  // Clamps to Max and moves the overall value to match.
  void SetPosition(uint32_t position);
  // Ignored for 0; lowers the position to the new maximum without a report.
  void SetMax(uint32_t max);
  void Step();
  void SetPercent(uint8_t percent);
  // Values above 1000 count as 1000.
  void SetPermille(uint16_t permille);
  // Finishes and frees the open sub-segment, then opens one covering
  // `percent` (its low 7 bits) of this segment from the current position.
  TNxProgress* SubProgress(uint8_t percent);
  TNxProgress* SubProgress(const std::string& caption, uint8_t percent);
  // Moves to Max, moves the parent to EndPosition (the root sets the overall
  // value to 1000), frees the open sub-segment and makes the parent current.
  void Finish();

  uint32_t Position() const { return position_; }
  uint32_t Max() const { return max_; }
  uint32_t Base() const { return base_; }
  uint32_t Span() const { return span_; }
  uint32_t EndPosition() const { return endPosition_; }
  TNxProgress* Parent() const { return parent_; }
  TNxProgress* Child() const { return child_.get(); }
  TNxProgressManager& Manager() const { return manager_; }

 private:
  friend class TNxProgressManager;

  TNxProgressManager& manager_;
  TNxProgress* parent_;
  std::unique_ptr<TNxProgress> child_;
  uint32_t position_ = 0;
  uint32_t max_ = 1000;
  uint32_t base_ = 0;
  uint32_t span_ = 0;
  uint32_t endPosition_ = 0;
};

using TNxCaptionEvent = std::function<void(TObject* sender, const std::string& caption)>;
using TNxStyleEvent = std::function<void(TObject* sender, int32_t style)>;
using TNxProgressEvent = std::function<void(TObject* sender, uint32_t value)>;

// The root of the tree and its link to the page. Each event fires only when
// it is set.
class TNxProgressManager : public TObject {
 public:
  TNxProgressManager() = default;
  ~TNxProgressManager() override;

  // Begins a run: a new root segment spanning the whole scale, the overall
  // value back at 0, the caption and the style reported. Answers the root.
  TNxProgress* Start(const std::string& caption);
  // Ends the run and frees every segment.
  void Stop();
  void SetCaption(const std::string& caption);
  // Ignored when it would lower the value, except that 0 resets it; values
  // above the scale count as the scale. Fires OnProgress on a change.
  void SetValue(uint32_t value);

  const std::string& Caption() const { return caption_; }
  bool Active() const { return active_; }
  uint32_t Value() const { return value_; }
  uint32_t LastNotified() const { return lastNotified_; }
  TNxProgress* Root() const { return root_.get(); }
  // The segment opened last, or null.
  TNxProgress* Current() const { return current_; }

  int32_t Style = 0;  // passed to OnStyle: 0 a normal bar, otherwise a marquee
  TNxCaptionEvent OnCaption;
  TNxStyleEvent OnStyle;
  TNxProgressEvent OnProgress;

 private:
  friend class TNxProgress;
  void NotifyValue();

  std::string caption_;
  bool active_ = false;
  uint32_t lastNotified_ = 0;
  uint32_t value_ = 0;
  std::unique_ptr<TNxProgress> root_;
  TNxProgress* current_ = nullptr;
};

}  // namespace vx
