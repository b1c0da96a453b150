// A small class hierarchy that uses every property kind, shared by the core
// tests.
#pragma once

#include <memory>
#include <string>

#include "core/collection.h"
#include "core/localized.h"
#include "core/object_list.h"
#include "core/persistent.h"
#include "core/string_list.h"
#include "core/xset.h"

namespace vx::test {

// Three ordinals, 0 to 2; DescribeEnum below lists their names in the same order.
enum TXTestColor : uint8_t { tcRed, tcGreen, tcBlue };
// Found by overload on the enum type; the function-local static builds the name table once, on the
// first call, and every call returns that same object.
inline const TXEnumType& DescribeEnum(TXTestColor) {
  static const TXEnumType type{"TXTestColor", {"tcRed", "tcGreen", "tcBlue"}};
  return type;
}
using TXTestColors = XSet<TXTestColor, 16>;

// An owned part with a declared default.
class TXTestPart : public TXPersistent {
  VX_CLASS(TXTestPart, TXPersistent)
 public:
  int32_t Width = 0;
  std::string Label;

  // Width becomes 5, the value declared with Default(5) in Describe, so a cleared part holds its
  // declared default.
  void Clear() override {
    Width = 5;
    Label.clear();
  }
  static void Describe(ClassBuilder<TXTestPart>& c) {
    c.Property("Width", &TXTestPart::Width).Default(5);
    c.Property("Label", &TXTestPart::Label);
  }
};

class TXTestShape : public TXLocalizedPersistent {
  VX_CLASS(TXTestShape, TXLocalizedPersistent)
 public:
  bool Visible = false;
  TXTestColor Color = tcRed;
  TXTestColors Colors;
  uint8_t Small = 0;
  uint32_t Big = 0;
  int64_t Huge = 0;
  double Ratio = 0;
  std::string Caption;
  std::unique_ptr<TXTestPart> Part;
  TStringList Notes;

  // Observations of the construction path and the assign protocol.
  int InitializeCalls = 0;
  int ClearCalls = 0;
  // These two record what State() returned inside Initialize and inside AssignFrom, so tests can
  // check the object's state at each of those points.
  uint8_t StateSeenByInitialize = 0xFF;
  uint8_t StateSeenByAssignFrom = 0xFF;

  void Initialize() override {
    ++InitializeCalls;
    StateSeenByInitialize = State();
    // Part is created here and not in Clear, so clearing a shape keeps its part object.
    Part = New<TXTestPart>();
  }
  // Counts its calls and resets the published fields: Color becomes tcGreen, matching its
  // Default(tcGreen), and Visible becomes true although no default is declared for it. Part is
  // left as it is.
  void Clear() override {
    ++ClearCalls;
    Visible = true;
    Color = tcGreen;
    Colors = {tcRed};
    Small = Big = 0;
    Huge = 0;
    Ratio = 0;
    Caption.clear();
    Notes.Clear();
  }
  bool AssignFrom(const TPersistent* source) override {
    // State is read before delegating, so it reflects the object as the base assignment begins.
    StateSeenByAssignFrom = State();
    return Inherited::AssignFrom(source);
  }
  // A Caption of exactly "hidden" is reported as not stored; Describe attaches this predicate to
  // Caption.
  bool IsCaptionStored() const { return Caption != "hidden"; }

  static void Describe(ClassBuilder<TXTestShape>& c) {
    // LgID is inherited from TXLocalizedPersistent; its declared default is 0.
    c.Property("LgID", &TXTestShape::LgID).Default(0);
    c.Property("Visible", &TXTestShape::Visible);
    c.Property("Color", &TXTestShape::Color).Default(tcGreen);
    c.Property("Colors", &TXTestShape::Colors).Default(1);
    c.Property("Small", &TXTestShape::Small);
    c.Property("Big", &TXTestShape::Big);
    c.Property("Huge", &TXTestShape::Huge);
    c.Property("Ratio", &TXTestShape::Ratio);
    c.Property("Caption", &TXTestShape::Caption).Stored(&TXTestShape::IsCaptionStored);
    c.Property("Part", &TXTestShape::Part);
    c.Property("Notes", &TXTestShape::Notes);
  }
};

// A descendant of TXTestShape that adds Radius; its Describe declares only that new property.
class TXTestCircle : public TXTestShape {
  VX_CLASS(TXTestCircle, TXTestShape)
 public:
  double Radius = 0;
  static void Describe(ClassBuilder<TXTestCircle>& c) {
    c.Property("Radius", &TXTestCircle::Radius);
  }
};

// Shares no published property with the shapes.
class TXTestOther : public TXPersistent {
  VX_CLASS(TXTestOther, TXPersistent)
 public:
  int32_t Value = 0;
  static void Describe(ClassBuilder<TXTestOther>& c) { c.Property("Value", &TXTestOther::Value); }
};

class TXTestItem : public TXLocalizedCollectionItem {
  VX_CLASS(TXTestItem, TXLocalizedCollectionItem)
 public:
  int32_t Idx = 0;
  static void Describe(ClassBuilder<TXTestItem>& c) {
    // Like the shape, the item declares the inherited LgID with a default of 0.
    c.Property("LgID", &TXTestItem::LgID).Default(0);
    c.Property("Idx", &TXTestItem::Idx);
  }
};

// A collection type whose items are TXTestItem; it declares no members of its own.
class TXTestItems : public TXLocalizedCollection<TXTestItem> {
  VX_CLASS(TXTestItems, TXLocalizedCollection<TXTestItem>)
};

}  // namespace vx::test
