// Progress reporting: the IXProgress contract, the do-nothing progress every
// worker starts with, and the hierarchical calculator that splits a range of
// 0 .. 1000 into weighted parts and steps.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/observable.h"

namespace vx {

// A progress that others watch: it dispatches TXProgressChangedAspect
// notifications with the new absolute value (0 .. 1000). The operations act
// on the innermost level that is open.
class IXProgress : public virtual IXObservable {
 public:
  virtual uint32_t GetPosition() const = 0;
  virtual uint32_t GetMax() const = 0;
  virtual void SetPosition(uint32_t position) = 0;
  virtual void SetMax(uint32_t max) = 0;
  virtual void ChangeMax(uint32_t max) = 0;
  // Opens a nested level covering `percent` of the current one.
  virtual void BeginPart(uint32_t percent) = 0;
  // Opens a nested level covering the next position of the current one.
  virtual void BeginStep() = 0;
  // Completes the current level and returns to its parent.
  virtual void Finish() = 0;
  // The absolute value last reported, 0 .. 1000.
  virtual int32_t GetValue() const = 0;
};

// The progress that reports nowhere.
class TXEmptyProgress : public TXObservable, public virtual IXProgress {
  VX_CLASS(TXEmptyProgress, TXObservable)
 public:
  uint32_t GetPosition() const override { return 0; }
  uint32_t GetMax() const override { return 0; }
  void SetPosition(uint32_t) override {}
  void SetMax(uint32_t) override {}
  void ChangeMax(uint32_t) override {}
  void BeginPart(uint32_t) override {}
  void BeginStep() override {}
  void Finish() override {}
  int32_t GetValue() const override { return 0; }
  int32_t AddRef() override { return TXObservable::AddRef(); }
  int32_t Release() override { return TXObservable::Release(); }
};

// The one shared empty progress.
TXEmptyProgress& EmptyProgress();

class TXProgressOwner;

// One level of the progress calculator. Position runs from 0 to Max; the
// level covers the absolute values Base .. Base + Range.
class TXProgress : public TXObject {
  VX_CLASS(TXProgress, TXObject)
 public:
  TXProgress(ConstructKey key, TXProgressOwner& root, TXProgress* parent)
      : TXObject(key), Root(root), Parent(parent) {}

  void SetPosition(uint32_t position);
  void SetMax(uint32_t max);
  void ChangeMax(uint32_t max);
  // Finishes the current child and opens a new one covering `percent` (low
  // seven bits) of this level; answers it.
  TXProgress& BeginPart(uint32_t percent);
  // The same for exactly the next position of this level.
  TXProgress& BeginStep();
  void Finish();
  // The absolute value at the current position.
  int32_t Value() const;

  uint32_t Position = 0;
  uint32_t Max = 1000;
  int32_t Base = 0;
  int32_t Range = 1000;
  int32_t ParentTarget = 0;
  TXProgressOwner& Root;
  TXProgress* const Parent;
  std::unique_ptr<TXProgress> Child;

 private:
  TXProgress& OpenChild(int32_t parentTarget, int32_t range);
};

// Keeps the reported value and notifies its observers of changes. Values
// never go back, except to 0.
class TXProgressOwner : public TXObservable, public virtual IXProgress {
  VX_CLASS(TXProgressOwner, TXObservable)
 public:
  TXObject* Initialize() override;

  uint32_t GetPosition() const override { return ActiveLevel->Position; }
  uint32_t GetMax() const override { return ActiveLevel->Max; }
  void SetPosition(uint32_t position) override { ActiveLevel->SetPosition(position); }
  void SetMax(uint32_t max) override { ActiveLevel->SetMax(max); }
  void ChangeMax(uint32_t max) override { ActiveLevel->ChangeMax(max); }
  void BeginPart(uint32_t percent) override { ActiveLevel->BeginPart(percent); }
  void BeginStep() override { ActiveLevel->BeginStep(); }
  void Finish() override { ActiveLevel->Finish(); }
  int32_t GetValue() const override { return Current; }
  int32_t AddRef() override { return TXObservable::AddRef(); }
  int32_t Release() override { return TXObservable::Release(); }

  // Takes a value reported by a level.
  void Report(int32_t value);
  TXProgress& RootLevel() const { return *root_; }

  int32_t LastNotified = 0;
  int32_t Current = 0;
  TXProgress* ActiveLevel = nullptr;

 private:
  std::unique_ptr<TXProgress> root_;
};

}  // namespace vx
