/*
 * Tests the object life cycle: construction from a class reference with its Initialize and Clear
 * hooks, failure during construction, copying published properties with Assign and AssignData, and
 * reference counting on managed objects. FilledShape sets each published shape property to a
 * non-default value and ExpectSameData compares all of them except the name, so the assign tests
 * check a full copy. Static alive counters show when counted objects are actually freed.
 */
#include "core/persistent.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "test_classes.h"

namespace vx::test {
namespace {

TEST(Construction, FromClassReferenceBuildsOwnedPartsAndDefaults) {
  // Create runs the full construction path: Initialize once while the state is kStateConstructing,
  // then Clear through Reset, leaving the object kStateConstructed.
  std::unique_ptr<TObject> obj = TXTestShape::StaticClass().Create();
  auto* shape = dynamic_cast<TXTestShape*>(obj.get());
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->InitializeCalls, 1);
  EXPECT_EQ(shape->ClearCalls, 1);  // Reset runs Clear once
  EXPECT_EQ(shape->StateSeenByInitialize, kStateConstructing);
  EXPECT_EQ(shape->State(), kStateConstructed);
  ASSERT_NE(shape->Part, nullptr);
  EXPECT_EQ(shape->Part->Width, 5);  // the part's own Clear ran too
  EXPECT_EQ(shape->Color, tcGreen);
  EXPECT_TRUE(shape->Visible);
}

class TXTestFailing : public TXPersistent {
  VX_CLASS(TXTestFailing, TXPersistent)
 public:
  static inline uint8_t stateAtDestruction = 0xFF;
  ~TXTestFailing() override { stateAtDestruction = State(); }
  void Initialize() override { throw std::runtime_error("no resources"); }
};

TEST(Construction, FailureMarksObjectDestroyingAndPropagates) {
  // The exception from Initialize propagates out of New, and the partly built object is destroyed
  // with its state set to kStateDestroying.
  EXPECT_THROW(New<TXTestFailing>(), std::runtime_error);
  EXPECT_EQ(TXTestFailing::stateAtDestruction, kStateDestroying);
}

std::unique_ptr<TXTestShape> FilledShape() {
  auto s = New<TXTestShape>();
  s->SetName("Source");
  s->LgID = 26;
  s->Visible = false;
  s->Color = tcBlue;
  s->Colors = {tcGreen, tcBlue};
  s->Small = 200;
  // Big gets its top bit set and Huge a negative value beyond 32 bits, so a copy that narrowed or
  // sign-extended either field would fail ExpectSameData.
  s->Big = 0x80000001U;
  s->Huge = -(int64_t{1} << 40);
  s->Ratio = 2.5;
  s->Caption = "Circle";
  s->Part->Width = 42;
  s->Part->Label = "inner";
  s->Notes.SetText("one\r\ntwo");
  return s;
}

void ExpectSameData(const TXTestShape& a, const TXTestShape& b) {
  EXPECT_EQ(a.LgID, b.LgID);
  EXPECT_EQ(a.Visible, b.Visible);
  EXPECT_EQ(a.Color, b.Color);
  EXPECT_EQ(a.Colors, b.Colors);
  EXPECT_EQ(a.Small, b.Small);
  EXPECT_EQ(a.Big, b.Big);
  EXPECT_EQ(a.Huge, b.Huge);
  EXPECT_EQ(a.Ratio, b.Ratio);
  EXPECT_EQ(a.Caption, b.Caption);
  EXPECT_EQ(a.Part->Width, b.Part->Width);
  EXPECT_EQ(a.Part->Label, b.Part->Label);
  EXPECT_EQ(a.Notes.Lines(), b.Notes.Lines());
}

TEST(Assign, CopiesEveryPublishedPropertyAndTheName) {
  auto source = FilledShape();
  auto dest = New<TXTestShape>();
  dest->Assign(source.get());
  ExpectSameData(*source, *dest);
  EXPECT_EQ(dest->GetName(), "Source");
  EXPECT_NE(dest->Part.get(), source->Part.get());  // owned parts are copied, not shared
  // AssignFrom ran while the state was kStateAssigning, and the state is back to kStateConstructed
  // afterwards.
  EXPECT_EQ(dest->StateSeenByAssignFrom, kStateAssigning);
  EXPECT_EQ(dest->State(), kStateConstructed);
}

TEST(Assign, AssignDataCopiesEverythingButTheName) {
  auto source = FilledShape();
  auto dest = New<TXTestShape>();
  dest->SetName("Kept");
  dest->AssignData(source.get());
  ExpectSameData(*source, *dest);
  EXPECT_EQ(dest->GetName(), "Kept");
  EXPECT_EQ(dest->StateSeenByAssignFrom, kStateDataOnly);
  EXPECT_EQ(dest->State(), kStateConstructed);
}

TEST(Assign, BetweenBaseAndDerivedCopiesTheSharedProperties) {
  auto source = FilledShape();
  auto circle = New<TXTestCircle>();
  circle->Radius = 7;
  circle->Assign(source.get());
  ExpectSameData(*source, *circle);
  // Only the properties both classes share are copied; the circle's own Radius keeps 7.
  EXPECT_EQ(circle->Radius, 7);

  auto back = New<TXTestShape>();
  back->Assign(circle.get());
  ExpectSameData(*circle, *back);
}

TEST(Assign, FromUnrelatedClassRaisesAndClearsTheAssignBits) {
  auto other = New<TXTestOther>();
  auto part = New<TXTestPart>();
  try {
    part->Assign(other.get());
    FAIL() << "expected EConvertError";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TXTestOther to a TXTestPart");
  }
  // The assign state is cleared even though Assign threw.
  EXPECT_EQ(part->State(), kStateConstructed);
}

TEST(Assign, NameComesFromCollectionItemDisplayName) {
  TXTestItems items;
  TXTestItem& item = items.Add();
  item.SetDisplayName("Words");
  auto shape = New<TXTestShape>();
  // A collection item supplies its display name as the name to copy.
  shape->Assign(&item);
  EXPECT_EQ(shape->GetName(), "Words");
}

// Counted objects.
class TXTestCounted : public TXManagedObject {
  VX_CLASS(TXTestCounted, TXManagedObject)
 public:
  static inline int alive = 0;
  int32_t countSeenByInitialize = -1;
  TXObject* Initialize() override {
    ++alive;
    countSeenByInitialize = RefCount();
    // The count is already 1 when Initialize runs, so dropping this temporary reference brings it
    // back to 1, not 0, and the object survives construction.
    XRef<TXTestCounted> self(this);  // a reference taken and dropped during construction
    return this;
  }
  ~TXTestCounted() override { --alive; }
};

TEST(Counting, LastReferenceFreesTheObject) {
  TXTestCounted::alive = 0;
  {
    XRef<TXTestCounted> a = NewRef<TXTestCounted>(rmAtomic);
    EXPECT_EQ(a->countSeenByInitialize, 1);
    EXPECT_EQ(a->RefCount(), 1);
    XRef<TXTestCounted> b = a;
    EXPECT_EQ(a->RefCount(), 2);
    // Dropping a leaves b as the only reference, so the object stays alive until b leaves scope.
    a.reset();
    EXPECT_EQ(TXTestCounted::alive, 1);
  }
  EXPECT_EQ(TXTestCounted::alive, 0);
}

TEST(Counting, DestructionWhileReferencedIsRefused) {
  TXTestCounted::alive = 0;
  auto owned = New<TXTestCounted>(rmPlain);
  TXTestCounted* obj = owned.release();
  {
    XRef<TXTestCounted> ref(obj);
    // Free throws while a reference is held and leaves the object marked kStateDestroying but
    // still alive.
    try {
      obj->Free();
      FAIL() << "expected EInvalidOperation";
    } catch (const EInvalidOperation& e) {
      EXPECT_STREQ(e.what(), "Interface Destruction Error");
    }
    EXPECT_EQ(obj->State(), kStateDestroying);
    EXPECT_EQ(TXTestCounted::alive, 1);
  }
  EXPECT_EQ(TXTestCounted::alive, 0);  // the last reference freed it
}

TEST(Counting, ObjectsThatAreNotCountedIgnoreReferences) {
  TXTestCounted::alive = 0;
  auto obj = New<TXTestCounted>();
  // Without a counting mode, AddRef and Release return -1 and change nothing, so only Free
  // releases the object.
  EXPECT_EQ(obj->AddRef(), -1);
  EXPECT_EQ(obj->Release(), -1);
  EXPECT_EQ(TXTestCounted::alive, 1);
  obj.release()->Free();
  EXPECT_EQ(TXTestCounted::alive, 0);
}

TEST(Counting, ManagedPersistentCountsThroughInterfaces) {
  XRef<TXTestShape> shape = NewRef<TXTestShape>(rmAtomic);
  // A reference through the IXNameable interface counts on the same object, giving 2.
  XRef<IXNameable> name(shape.get());
  EXPECT_EQ(shape->RefCount(), 2);
  name->SetName("via interface");
  EXPECT_EQ(shape->GetName(), "via interface");
  EXPECT_THROW(shape->Free(), EInvalidOperation);
}

TEST(Counting, AssignInterfaceCopiesFromTheImplementingObject) {
  auto source = FilledShape();
  auto dest = New<TXTestShape>();
  dest->SetName("Kept");
  // The object implementing the interface is the copy source; as with AssignData, the name is not
  // copied.
  dest->AssignDataFromInterface(static_cast<IXNameable*>(source.get()));
  ExpectSameData(*source, *dest);
  EXPECT_EQ(dest->GetName(), "Kept");
}

}  // namespace
}  // namespace vx::test
