/*
 * Exercises item collections, the owning object list, component ownership and the line-splitting
 * string list through their public calls. The object-list and component tests count live instances
 * with a static counter, so each can check that owned members are freed by their owner or unlinked
 * when freed first.
 */
#include "core/collection.h"

#include <gtest/gtest.h>

#include "test_classes.h"

namespace vx::test {
namespace {

TEST(Collection, IndexOfNameIgnoresCase) {
  TXTestItems items;
  items.Add().SetDisplayName("Data");
  items.Add().SetDisplayName("Words");
  // Lookup ignores case, and a name that no item carries yields -1.
  EXPECT_EQ(items.IndexOfName("WORDS"), 1);
  EXPECT_EQ(items.IndexOfName("data"), 0);
  EXPECT_EQ(items.IndexOfName("Missing"), -1);
}

TEST(Collection, AddCreatesItemsThroughTheConstructionPath) {
  TXTestItems items;
  TXTestItem& item = items.Add();
  EXPECT_EQ(item.State(), kStateConstructed);
  EXPECT_EQ(item.Collection(), &items);
  EXPECT_EQ(items.Add().Index(), 1);
  // Deleting item 0 renumbers the former item 1 to Index 0; an index past the end throws
  // std::out_of_range.
  items.Delete(0);
  EXPECT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Items(0).Index(), 0);
  EXPECT_THROW(items.Delete(5), std::out_of_range);
}

class TXTestSpecialItem : public TXTestItem {
  VX_CLASS(TXTestSpecialItem, TXTestItem)
};

TEST(Collection, ItemClassFallsBackToTheDeclaredClass) {
  TXTestItems special(&TXTestSpecialItem::StaticClass());
  EXPECT_EQ(&special.ItemClass(), &TXTestSpecialItem::StaticClass());
  EXPECT_EQ(special.Add().ClassName(), "TXTestSpecialItem");

  // TXTestShape is not an item class, so the collection falls back to TXTestItem and creates plain
  // items.
  TXTestItems unrelated(&TXTestShape::StaticClass());  // not an item class at all
  EXPECT_EQ(&unrelated.ItemClass(), &TXTestItem::StaticClass());
  EXPECT_EQ(unrelated.Add().ClassName(), "TXTestItem");
}

TEST(Collection, AssignCopiesItemsWithDisplayNames) {
  TXTestItems source;
  source.SetLgID(9);
  TXTestItem& a = source.Add();
  a.SetDisplayName("Words");
  a.Idx = 2;
  a.LgID = 26;
  TXTestItems dest;
  dest.Add();
  dest.Add();
  dest.Add();
  // Assign replaces the three existing items with the single source item and also takes the source
  // collection's own LgID of 9.
  dest.Assign(&source);
  ASSERT_EQ(dest.Count(), 1);
  EXPECT_EQ(dest.Items(0).DisplayName(), "Words");
  EXPECT_EQ(dest.Items(0).Idx, 2);
  EXPECT_EQ(dest.Items(0).LgID, 26U);
  EXPECT_EQ(dest.LgID(), 9U);  // the collection's own
}

TEST(Collection, LocalizedItemsAndLookupByLanguage) {
  TXTestItems items;
  items.Add().LgID = 9;
  items.Add().LgID = 1050;
  items.Add().LgID = 1050;
  // Two items carry 1050, and the first of them, index 1, is returned.
  EXPECT_EQ(items.IndexOfLgID(1050), 1);
  EXPECT_EQ(items.IndexOfLgID(26), -1);
  items.Items(1).Clear();
  EXPECT_EQ(items.Items(1).LgID, 0U);
  items.SetLgID(26);
  EXPECT_EQ(items.LgID(), 26U);
  int count = 0;
  for (TXTestItem& item : items) count += item.Index() >= 0 ? 1 : 0;
  EXPECT_EQ(count, 3);
}

class TXTestTracked : public TXPersistent {
  VX_CLASS(TXTestTracked, TXPersistent)
 public:
  static inline int alive = 0;
  void Initialize() override { ++alive; }
  ~TXTestTracked() override { --alive; }
};

TEST(ObjectList, AddNewCreatesAndTheListFreesItsMembers) {
  TXTestTracked::alive = 0;
  {
    TXObjectList<TXTestTracked> list;
    TXTestTracked& first = list.AddNew();
    EXPECT_EQ(first.State(), kStateConstructed);
    list.AddNew();
    EXPECT_EQ(TXTestTracked::alive, 2);
    // Extract removes the member and hands ownership to the caller; the list frees the one left,
    // so alive returns to 0 after the scope.
    std::unique_ptr<TObject> taken = list.Extract(0);
    EXPECT_EQ(taken.get(), &first);
    EXPECT_EQ(list.Count(), 1);
  }
  EXPECT_EQ(TXTestTracked::alive, 0);
}

TEST(Component, OwnerFreesOwnedComponentsAndEarlyFreeUnlinks) {
  auto owner = New<TXComponent>();
  TXComponent& a = owner->Adopt(New<TXComponent>());
  a.SetName("Alpha");
  TXComponent& b = owner->Adopt(New<TXComponent>());
  b.SetName("Beta");
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->FindComponent("BETA"), &b);
  EXPECT_EQ(a.Owner(), owner.get());
  // Deleting a component before its owner removes it from the owner's list, so the owner later
  // frees only Beta.
  delete &a;  // freed before its owner: unlinks itself
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->FindComponent("Alpha"), nullptr);
  owner.reset();  // frees Beta; ASan reports it if not
}

TEST(StringList, TextForm) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
    const char* back;
  };
  // A bare "\n" and a bare "\r" each end a line, and Text() writes every line followed by "\r\n",
  // so "one" comes back as "one\r\n" and empty text gives no lines.
  const Case cases[] = {
      {"", {}, ""},
      {"one", {"one"}, "one\r\n"},
      {"one\r\ntwo\r\n", {"one", "two"}, "one\r\ntwo\r\n"},
      {"a\nb\rc", {"a", "b", "c"}, "a\r\nb\r\nc\r\n"},
      {"a\r\n\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(list.Lines(), c.lines) << c.text;
    EXPECT_EQ(list.Text(), c.back) << c.text;
  }
  TStringList list;
  list.SetText("Alpha\nBeta");
  EXPECT_EQ(list.IndexOf("beta"), 1);
  TStringList copy;
  copy.Assign(&list);
  EXPECT_EQ(copy.Lines(), list.Lines());
}

}  // namespace
}  // namespace vx::test
