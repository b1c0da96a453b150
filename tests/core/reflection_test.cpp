/*
 * Tests the reflection layer fed by each VX_CLASS and its Describe function: the ordered published
 * properties with their kinds, default and stored rules, typed get and set access, published
 * methods bound to objects, class flags and inheritance, creation from a class, the name registry,
 * enum names and set text, and the XSet bit set. Lookups by property, method, class or enum name
 * ignore case. Wrong-kind access and writes to read-only properties throw std::logic_error.
 */
#include "core/class_info.h"

#include <gtest/gtest.h>

#include "test_classes.h"

namespace vx::test {
namespace {

// Collects property names in the order Properties() returns them, so tests can compare the whole
// ordered list.
std::vector<std::string> PropertyNames(const TXClass& cls) {
  std::vector<std::string> names;
  for (const TXPropInfo* p : cls.Properties()) names.push_back(p->Name());
  return names;
}

TEST(Reflection, PropertiesInDeclarationOrderAncestorsFirst) {
  // Inherited properties come first in declaration order, then Radius, which TXTestCircle declares
  // itself.
  EXPECT_EQ(PropertyNames(TXTestCircle::StaticClass()),
            (std::vector<std::string>{"LgID", "Visible", "Color", "Colors", "Small", "Big", "Huge",
                                      "Ratio", "Caption", "Part", "Notes", "Radius"}));
  EXPECT_EQ(PropertyNames(TXTestItem::StaticClass()), (std::vector<std::string>{"LgID", "Idx"}));
  EXPECT_TRUE(TXPersistent::StaticClass().Properties().empty());
}

TEST(Reflection, KindsFollowTheMemberTypes) {
  const TXClass& cls = TXTestShape::StaticClass();
  struct Case {
    const char* name;
    TXTypeKind kind;
    bool isUnsigned;
  };
  const Case cases[] = {
      {"LgID", TXTypeKind::Integer, true},      {"Visible", TXTypeKind::Enumeration, false},
      {"Color", TXTypeKind::Enumeration, true}, {"Colors", TXTypeKind::Set, false},
      {"Small", TXTypeKind::Integer, true},     {"Big", TXTypeKind::Integer, true},
      {"Huge", TXTypeKind::Int64, false},       {"Ratio", TXTypeKind::Float, false},
      {"Caption", TXTypeKind::String, false},   {"Part", TXTypeKind::Object, false},
      {"Notes", TXTypeKind::StringList, false},
  };
  // The unsigned flag is checked only for Integer properties; for the other kinds the isUnsigned
  // column is not used.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TXPropInfo* p = cls.FindProperty(c.name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind(), c.kind);
    if (c.kind == TXTypeKind::Integer) {
      EXPECT_EQ(p->IsUnsigned(), c.isUnsigned);
    }
  }
  // A bool member is published as an enumeration over BooleanType, and a set property names its
  // element enum type.
  EXPECT_EQ(cls.FindProperty("Visible")->EnumType(), &BooleanType());
  EXPECT_EQ(cls.FindProperty("Colors")->EnumType()->Name(), "TXTestColor");
  EXPECT_EQ(cls.FindProperty("Part")->ObjectClass(), &TXTestPart::StaticClass());
  EXPECT_EQ(cls.FindProperty("color"), cls.FindProperty("Color"));  // names ignore case
  EXPECT_EQ(cls.FindProperty("Missing"), nullptr);
}

// A class may publish a property of its own class (chains, trees).
class TXTestNode : public TXPersistent {
  VX_CLASS(TXTestNode, TXPersistent)
 public:
  TXTestNode* Next = nullptr;
  // A member pointer to the class being described resolves to that same class as its object class.
  static void Describe(ClassBuilder<TXTestNode>& c) { c.Property("Next", &TXTestNode::Next); }
};

TEST(Reflection, PropertyOfItsOwnClass) {
  const TXClass& cls = TXTestNode::StaticClass();
  EXPECT_EQ(cls.FindProperty("Next")->ObjectClass(), &cls);
}

TEST(Reflection, DefaultRulesPerKind) {
  auto shape = New<TXTestShape>();  // all fields at their Clear values
  const TXClass& cls = shape->ClassType();
  auto isDefault = [&](const char* name) { return cls.FindProperty(name)->IsDefault(*shape); };
  EXPECT_TRUE(isDefault("LgID"));      // declared default 0
  EXPECT_FALSE(isDefault("Visible"));  // no declared default: always written
  EXPECT_TRUE(isDefault("Color"));
  EXPECT_TRUE(isDefault("Colors"));
  EXPECT_FALSE(isDefault("Small"));
  EXPECT_TRUE(isDefault("Huge"));
  EXPECT_TRUE(isDefault("Ratio"));
  EXPECT_TRUE(isDefault("Caption"));
  EXPECT_TRUE(isDefault("Notes"));
  EXPECT_FALSE(isDefault("Part"));  // objects are always visited
  shape->LgID = 9;
  shape->Color = tcBlue;
  // Emptying Colors makes it non-default, so its default is the set Clear leaves, not the empty
  // set.
  shape->Colors = {};
  shape->Huge = 1;
  shape->Ratio = 0.5;
  shape->Caption = "x";
  shape->Notes.Add("line");
  for (const char* name : {"LgID", "Color", "Colors", "Huge", "Ratio", "Caption", "Notes"}) {
    EXPECT_FALSE(isDefault(name)) << name;
  }
}

TEST(Reflection, StoredCondition) {
  auto shape = New<TXTestShape>();
  const TXPropInfo* caption = shape->ClassType().FindProperty("Caption");
  // IsStored evaluates a condition on the object's current value: the same property stops being
  // stored once Caption holds "hidden".
  EXPECT_TRUE(caption->IsStored(*shape));
  shape->Caption = "hidden";
  EXPECT_FALSE(caption->IsStored(*shape));
}

TEST(Reflection, TypedAccessReadsAndWritesTheFields) {
  auto circle = New<TXTestCircle>();
  const TXClass& cls = circle->ClassType();
  cls.FindProperty("Visible")->SetOrdinal(*circle, 0);
  cls.FindProperty("Color")->SetOrdinal(*circle, tcBlue);
  // Set masks use bit n for ordinal n; tcRed is bit 0, tcGreen bit 1 and tcBlue bit 2, so 0b110
  // selects tcGreen and tcBlue.
  cls.FindProperty("Colors")->SetOrdinal(*circle, 0b110);
  // Big is unsigned, so 0x80000001 comes back from GetOrdinal as that positive 64-bit value rather
  // than a negative 32-bit one.
  cls.FindProperty("Big")->SetOrdinal(*circle, 0x80000001LL);
  cls.FindProperty("Huge")->SetOrdinal(*circle, -5);
  cls.FindProperty("Radius")->SetFloat(*circle, 1.25);
  cls.FindProperty("Caption")->SetString(*circle, "Ünïcode");
  EXPECT_FALSE(circle->Visible);
  EXPECT_EQ(circle->Color, tcBlue);
  EXPECT_EQ(circle->Colors, (TXTestColors{tcGreen, tcBlue}));
  EXPECT_EQ(cls.FindProperty("Big")->GetOrdinal(*circle), 0x80000001LL);
  EXPECT_EQ(circle->Huge, -5);
  EXPECT_EQ(circle->Radius, 1.25);
  EXPECT_EQ(cls.FindProperty("Caption")->GetString(*circle), "Ünïcode");
  EXPECT_EQ(cls.FindProperty("Part")->GetObject(*circle), circle->Part.get());
  EXPECT_EQ(cls.FindProperty("Notes")->GetObject(*circle), &circle->Notes);
  // Access of the wrong kind throws: a string property has no ordinal and an object property takes
  // no string.
  EXPECT_THROW(cls.FindProperty("Caption")->GetOrdinal(*circle), std::logic_error);
  EXPECT_THROW(cls.FindProperty("Part")->SetString(*circle, "x"), std::logic_error);
}

// Accessor properties, a read-only one and an interface property.
class TXTestAccessors : public TXNamedPersistent {
  VX_CLASS(TXTestAccessors, TXNamedPersistent)
 public:
  IXNameable* Link = nullptr;
  int32_t Twice() const { return 2 * value_; }
  int32_t Value() const { return value_; }
  void SetValue(int32_t v) { value_ = v; }
  void OnNotify(TXTestPart& part) { part.Width = value_; }
  void OnOther(TXTestPart& part) { part.Width = -value_; }

  static void Describe(ClassBuilder<TXTestAccessors>& c) {
    // Name is published through its getter and setter but marked NotCopied.
    c.Property("Name", &TXTestAccessors::GetName, &TXTestAccessors::SetName).NotCopied();
    c.Property("Value", &TXTestAccessors::Value, &TXTestAccessors::SetValue);
    // With only a getter the property is read-only, and SetOrdinal on it throws.
    c.Property("Twice", &TXTestAccessors::Twice);
    c.Property("Link", &TXTestAccessors::Link);
    c.Method("OnNotify", &TXTestAccessors::OnNotify);
    c.Method("OnOther", &TXTestAccessors::OnOther);
  }

 private:
  int32_t value_ = 0;
};

TEST(Reflection, AccessorAndInterfaceProperties) {
  auto obj = New<TXTestAccessors>();
  const TXClass& cls = obj->ClassType();
  cls.FindProperty("Name")->SetString(*obj, "named");
  cls.FindProperty("Value")->SetOrdinal(*obj, 21);
  EXPECT_EQ(obj->GetName(), "named");
  EXPECT_EQ(cls.FindProperty("Twice")->GetOrdinal(*obj), 42);
  EXPECT_TRUE(cls.FindProperty("Twice")->IsReadOnly());
  EXPECT_THROW(cls.FindProperty("Twice")->SetOrdinal(*obj, 1), std::logic_error);

  const TXPropInfo* link = cls.FindProperty("Link");
  EXPECT_EQ(link->Kind(), TXTypeKind::Interface);
  EXPECT_EQ(link->GetObject(*obj), nullptr);
  auto target = New<TXTestShape>();
  obj->Link = target.get();
  // An interface property reports the object that implements the interface, so the pointer equals
  // the shape itself.
  EXPECT_EQ(link->GetObject(*obj), target.get());  // the implementing object
}

TEST(Reflection, PublishedMethodsAreFoundByNameAndCompareByCodeAndObject) {
  auto a = New<TXTestAccessors>();
  auto b = New<TXTestAccessors>();
  a->SetValue(3);
  const TXMethodInfo* notify = a->ClassType().FindMethod("onnotify");
  ASSERT_NE(notify, nullptr);
  EXPECT_EQ(a->ClassType().FindMethod("OnMissing"), nullptr);

  // Bind pairs the method's code with object a; calling it runs OnNotify on a, copying its value 3
  // into the part.
  TXMethod m = notify->Bind(*a);
  auto part = New<TXTestPart>();
  m(*part);
  EXPECT_EQ(part->Width, 3);

  // Two bound methods are equal only when both code and object match; SameCode compares the code
  // alone.
  EXPECT_EQ(m, TXMethod(a.get(), &TXTestAccessors::OnNotify));
  EXPECT_FALSE(m == notify->Bind(*b));                                // other object
  EXPECT_FALSE(m == a->ClassType().FindMethod("OnOther")->Bind(*a));  // other code
  EXPECT_TRUE(m.SameCode(notify->Bind(*b)));
  // The object identity is the same through any base class view.
  EXPECT_EQ(m.Object(), static_cast<const void*>(a.get()));
  // dynamic_cast to const void* yields the most derived object's address, which is what Object()
  // returns.
  EXPECT_EQ(dynamic_cast<const void*>(static_cast<IXNameable*>(a.get())), m.Object());
}

TEST(Reflection, ClassFlagsAndInheritance) {
  EXPECT_TRUE(TXTestShape::StaticClass().Has(cfPersistent));
  EXPECT_FALSE(TXTestShape::StaticClass().Has(cfCollectionItem));
  EXPECT_TRUE(TXTestItem::StaticClass().Has(cfCollectionItem));
  EXPECT_TRUE(TXTestItems::StaticClass().Has(cfCollection));
  EXPECT_TRUE(TXObjectList<TXTestPart>::StaticClass().Has(cfObjectList));
  EXPECT_TRUE(TStringList::StaticClass().Has(cfStringList));
  EXPECT_TRUE(TXComponent::StaticClass().Has(cfComponent));
  EXPECT_EQ(TXTestItems::StaticClass().ItemClass(), &TXTestItem::StaticClass());

  EXPECT_TRUE(TXTestCircle::StaticClass().InheritsFrom(TXNamedPersistent::StaticClass()));
  EXPECT_FALSE(TXTestShape::StaticClass().InheritsFrom(TXTestCircle::StaticClass()));
  EXPECT_EQ(TXClass::CommonAncestor(TXTestCircle::StaticClass(), TXTestOther::StaticClass()),
            &TXPersistent::StaticClass());
  auto circle = New<TXTestCircle>();
  EXPECT_EQ(circle->ClassName(), "TXTestCircle");
  EXPECT_TRUE(circle->Is<TXTestShape>());
}

class TXTestAbstract : public TXPersistent {
  VX_CLASS(TXTestAbstract, TXPersistent)
 public:
  virtual void Act() = 0;
};

TEST(Reflection, CreateObjectFromItsClass) {
  // A class with a pure virtual member reports IsAbstract, and Create returns null for it instead
  // of an object.
  EXPECT_TRUE(TXTestAbstract::StaticClass().IsAbstract());
  EXPECT_EQ(TXTestAbstract::StaticClass().Create(), nullptr);
  // A collection item is created without a collection, with its hooks run.
  std::unique_ptr<TObject> item = TXTestItem::StaticClass().Create();
  auto* typed = dynamic_cast<TXTestItem*>(item.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->Collection(), nullptr);
  EXPECT_EQ(typed->State(), kStateConstructed);
  // Platform classes use their plain constructor.
  EXPECT_NE(dynamic_cast<TStringList*>(TStringList::StaticClass().Create().get()), nullptr);
}

TEST(Reflection, RegistryFindsClassesByNameIgnoringCase) {
  RegisterClass(TXTestCircle::StaticClass());
  // The duplicate registration is harmless, and a single UnregisterClass below is enough to remove
  // the class.
  RegisterClass(TXTestCircle::StaticClass());  // registering twice is harmless
  EXPECT_EQ(FindClass("txtestcircle"), &TXTestCircle::StaticClass());
  EXPECT_EQ(&GetClass("TXTestCircle"), &TXTestCircle::StaticClass());
  EXPECT_EQ(FindClass("TXTestUnknown"), nullptr);
  // FindClass returns null for an unknown name, while GetClass throws EClassNotFound.
  EXPECT_THROW(GetClass("TXTestUnknown"), EClassNotFound);
  UnregisterClass(TXTestCircle::StaticClass());
  EXPECT_EQ(FindClass("TXTestCircle"), nullptr);
}

TEST(EnumInfo, NamesAndSetText) {
  EXPECT_EQ(EnumName(tcBlue), "tcBlue");
  // ValueOf ignores case and gives std::nullopt for a name the enum lacks.
  EXPECT_EQ(EnumTypeOf<TXTestColor>().ValueOf("TCGREEN"), 1);
  EXPECT_EQ(EnumTypeOf<TXTestColor>().ValueOf("tcPink"), std::nullopt);
  EXPECT_EQ((TXTestColors{tcRed, tcBlue}).ToText(), "[tcRed,tcBlue]");
  EXPECT_EQ(TXTestColors{}.ToText(), "[]");
  const TXEnumType& t = EnumTypeOf<TXTestColor>();
  // TextToSet reads the bracketed names in any order and tolerates spaces; tcBlue is bit 2 and
  // tcRed bit 0, so the result is 0b101.
  EXPECT_EQ(TextToSet(t, "[tcBlue,tcRed]"), 0b101U);
  EXPECT_EQ(TextToSet(t, " [ tcGreen ] "), 0b010U);
  EXPECT_EQ(TextToSet(t, "[]"), 0U);
  // One unknown name makes the whole conversion fail rather than returning the known bits.
  EXPECT_EQ(TextToSet(t, "[tcRed,tcPink]"), std::nullopt);
}

TEST(XSetTest, OperationsAndWideSets) {
  // A set over uint8_t with 256 members covers the full byte range, including 255.
  XSet<uint8_t, 256> components{0, 7, 255};
  EXPECT_TRUE(components.Contains(255));
  EXPECT_FALSE(components.Contains(8));
  components.Exclude(7);
  EXPECT_EQ(components.Count(), 2U);
  TXTestColors a{tcRed, tcGreen};
  TXTestColors b{tcGreen, tcBlue};
  // + is union, - is difference and * is intersection: with a = {tcRed, tcGreen} and b = {tcGreen,
  // tcBlue}, only tcGreen is shared.
  EXPECT_EQ(a + b, (TXTestColors{tcRed, tcGreen, tcBlue}));
  EXPECT_EQ(a - b, (TXTestColors{tcRed}));
  EXPECT_EQ(a * b, (TXTestColors{tcGreen}));
  // Mask and FromMask round-trip the set through its bit mask.
  EXPECT_EQ(TXTestColors::FromMask(a.Mask()), a);
}

}  // namespace
}  // namespace vx::test
