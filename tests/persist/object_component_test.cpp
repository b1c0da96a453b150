/*
 * Tests TXObjectComponent, the wrapper that reads an object from an XML document or writes one to
 * it, along with the free helper functions built on it. A failed read leaves the wrapper without
 * an object, sets kErrRead with a text naming the cause, and throws EXError when the raise flag is
 * passed. Other tests cover the nesting limit, a self-referencing object that cannot be written,
 * the class and object setters, reading into a given instance or a given class, adding collection
 * items, and the document functions registered for the object layer. The fixture registers the
 * persist classes and the document test classes once for the suite.
 */
#include "persist/object_component.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "core/object_document.h"
#include "doc_test_classes.h"
#include "persist/memory_stream.h"
#include "persist/persist_classes.h"

namespace vx::test {
namespace {

class ObjectComponent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    RegisterDocTestClasses();
  }
};

// Builds a TXDocNest root whose Obj element holds depth nested TXDocNest items; for example,
// Nested(2) places "<i type=\"TXDocNest\"><i type=\"TXDocNest\"></i></i>" inside Obj.
std::string Nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<i type=\"TXDocNest\">";
    close += "</i>";
  }
  return "<objects><o><p name=\"ObjClassName\">TXDocNest</p><o name=\"Obj\">" + open + close +
         "</o></o></objects>";
}

TEST_F(ObjectComponent, BadDocumentsFailWithReadErrorAndAClearText) {
  struct Case {
    const char* what;
    std::string document;
    const char* textPart;
  };
  // Each case must fail with kErrRead and an error text containing textPart; an empty document
  // counts as one that names no class.
  const Case cases[] = {
      {"malformed", "<objects><o><p name=\"ObjClassName\">TXDocPart</p><o name=\"Obj\">",
       "malformed XML"},
      {"mismatched tags", "<objects><o><p name=\"ObjClassName\">TXDocPart</p></o></objcts>",
       "malformed XML"},
      {"no objects root", "<object><o><p name=\"ObjClassName\">TXDocPart</p></o></object>",
       "no objects element"},
      {"no object", "<objects><p name=\"ObjClassName\">TXDocPart</p></objects>", "holds no object"},
      {"unknown class", "<objects><o><p name=\"ObjClassName\">TXNoSuch</p></o></objects>",
       "TXNoSuch is not registered"},
      {"no class name", "<objects><o/></objects>", "names no class"},
      {"empty", "", "names no class"},
      {"too deep", Nested(300), "nested deeper than 256"},
      {"absurdly deep", Nested(200000), "nested deeper than 256"},
      {"text form", "object TXObjectComponent\r\n  ObjClassName = 'TXDocPart'\r\nend\r\n",
       "text form is not supported"},
  };
  for (const Case& c : cases) {
    TXObjectComponent wrapper;
    EXPECT_FALSE(wrapper.ReadNewObjectFromText(c.document)) << c.what;
    EXPECT_EQ(LastErrorCode(), kErrRead) << c.what;
    EXPECT_NE(LastErrorText().find(c.textPart), std::string::npos)
        << c.what << ": " << LastErrorText();
    // After a failed read the wrapper holds no object, and TakeObj hands out nothing.
    EXPECT_EQ(wrapper.Obj(), nullptr) << c.what;
    EXPECT_EQ(wrapper.TakeObj(), nullptr) << c.what;
  }
}

TEST_F(ObjectComponent, NestingWithinTheLimitIsRead) {
  TXObjectComponent wrapper;
  ASSERT_TRUE(wrapper.ReadNewObjectFromText(Nested(200))) << LastErrorText();
  auto root = wrapper.TakeObj();
  int depth = 0;
  // Follows the first member down; each list with a member adds one, and the innermost empty list
  // stops the walk, so Nested(200) counts 200.
  for (auto* list = dynamic_cast<TXDocNest*>(root.get()); list != nullptr && list->Count() > 0;
       list = dynamic_cast<TXDocNest*>(&list->Item(0))) {
    ++depth;
  }
  EXPECT_EQ(depth, 200);
}

TEST_F(ObjectComponent, RaiseFlagThrowsTheCode) {
  TXObjectComponent wrapper;
  try {
    wrapper.ReadNewObjectFromText("<objects>", true);
    FAIL() << "no exception";
  } catch (const EXError& e) {
    EXPECT_EQ(e.Code(), kErrRead);
    EXPECT_STREQ(e.what(), "44");
  }
}

// An object that refers to itself: writing it must not run away.
class TXDocLoop : public TXPersistent {
  VX_CLASS(TXDocLoop, TXPersistent)
 public:
  TXDocLoop* Next = nullptr;
  static void Describe(ClassBuilder<TXDocLoop>& c) { c.Property("Next", &TXDocLoop::Next); }
};

TEST_F(ObjectComponent, CyclicObjectFailsToWriteWithWriteError) {
  auto loop = New<TXDocLoop>();
  // The object points at itself, so following Next never reaches an end.
  loop->Next = loop.get();
  TMemoryStream stream("old content");
  EXPECT_FALSE(ObjectToXML(loop.get(), stream));
  EXPECT_EQ(LastErrorCode(), kErrWrite);
  // The same failure is thrown as EXError when the raise flag is true.
  EXPECT_THROW(ObjectToXML(loop.get(), stream, true), EXError);
}

TEST_F(ObjectComponent, WriteObjectStreamReplacesTheStreamContent) {
  auto part = New<TXDocPart>();
  part->Label = "p";
  TXObjectComponent wrapper;
  wrapper.SetName("Header");
  wrapper.SetObj(part.get());
  // The stream starts with 5000 bytes positioned at 100, yet the text afterwards starts with
  // "<?xml" and equals ObjectToXMLText, so the old bytes and the position are not kept.
  TMemoryStream stream(std::string(5000, 'x'));
  stream.SetPosition(100);
  ASSERT_TRUE(wrapper.WriteObjectStream(stream));
  const std::string text = std::string(stream.AsText());
  EXPECT_EQ(text.rfind("<?xml", 0), 0U);
  // The wrapper's own name becomes the name of the outer object element.
  EXPECT_NE(text.find("<objects><o name=\"Header\">"), std::string::npos);
  EXPECT_EQ(text, ObjectToXMLText(wrapper));
}

TEST_F(ObjectComponent, ClassAndObjectSetters) {
  auto part = New<TXDocPart>();
  TXObjectComponent wrapper;
  wrapper.SetObj(part.get());
  EXPECT_EQ(wrapper.ObjClassName(), "TXDocPart");
  EXPECT_EQ(wrapper.ObjClass(), &TXDocPart::StaticClass());
  EXPECT_TRUE(wrapper.InstanceGiven());

  wrapper.SetObjClassName("TXDocPart");  // same name: keeps the object
  EXPECT_EQ(wrapper.Obj(), part.get());
  // The lower-case name still finds TXDocWidePart, and because the class differs the object is
  // dropped.
  wrapper.SetObjClassName("txdocwidepart");
  EXPECT_EQ(wrapper.Obj(), nullptr);
  EXPECT_EQ(wrapper.ObjClass(), &TXDocWidePart::StaticClass());
  // An unregistered class name throws EClassNotFound instead of setting an error code.
  EXPECT_THROW(wrapper.SetObjClassName("TXNoSuch"), EClassNotFound);

  // With no object held, the expected class sets the class name.
  wrapper.SetExpectedClass(&TXDocPart::StaticClass());
  EXPECT_EQ(wrapper.ObjClassName(), "TXDocPart");
  wrapper.SetObj(nullptr);
  EXPECT_EQ(wrapper.ObjClass(), nullptr);
  EXPECT_EQ(wrapper.ObjClassName(), "");
  EXPECT_FALSE(wrapper.InstanceGiven());
}

TEST_F(ObjectComponent, ReadIntoObjectKeepsTheGivenInstanceAndItsClass) {
  auto wide = New<TXDocWidePart>();
  TXObjectComponent wrapper;
  wrapper.SetObj(wide.get());
  // The document names another class: the wrapper is locked while reading.
  TMemoryStream stream(
      "<objects><o><p name=\"ObjClassName\">TXDocTag</p><o name=\"Obj\">"
      "<p name=\"Label\">kept</p><p name=\"Span\">4</p></o></o></objects>");
  // The given instance and its class are kept even though the document and the argument name
  // TXDocTag, and Label and Span are read into it; the wrapper is unlocked again once the read
  // ends.
  ASSERT_TRUE(wrapper.ReadIntoObject(stream, &TXDocTag::StaticClass()));
  EXPECT_EQ(wrapper.Obj(), wide.get());
  EXPECT_EQ(wrapper.ObjClassName(), "TXDocWidePart");
  EXPECT_FALSE(wrapper.Locked());
  EXPECT_EQ(wide->Label, "kept");
  EXPECT_EQ(wide->Span, 4);
}

TEST_F(ObjectComponent, ReadIntoObjectCreatesAnObjectOfTheGivenClass) {
  TXObjectComponent wrapper;
  // The document names no class, so the class argument decides what is created.
  TMemoryStream stream("<objects><o><o name=\"Obj\"><p name=\"Label\">new</p></o></o></objects>");
  ASSERT_TRUE(wrapper.ReadIntoObject(stream, &TXDocPart::StaticClass()));
  auto obj = wrapper.TakeObj();
  ASSERT_NE(dynamic_cast<TXDocPart*>(obj.get()), nullptr);
  EXPECT_EQ(static_cast<TXDocPart&>(*obj).Label, "new");

  TXObjectComponent classless;
  // With no class in the document, no class argument and no object, the read fails.
  EXPECT_FALSE(classless.ReadIntoObject(stream, nullptr));
  EXPECT_EQ(LastErrorCode(), kErrRead);
}

TEST_F(ObjectComponent, EmptyStreamReadsNothingAndSucceeds) {
  auto part = New<TXDocPart>();
  part->Label = "unchanged";
  TXObjectComponent wrapper;
  wrapper.SetObj(part.get());
  TMemoryStream empty;
  // An empty stream succeeds and leaves the object untouched.
  EXPECT_TRUE(wrapper.ReadIntoObject(empty, nullptr));
  EXPECT_EQ(part->Label, "unchanged");
}

TEST_F(ObjectComponent, AddCollectionItemAddsOnSuccessAndDeletesOnFailure) {
  TXDocItems items;
  TXObjectComponent wrapper;
  TMemoryStream good(
      "<objects><o><p name=\"ObjClassName\">TXDocItem</p><o name=\"Obj\">"
      "<p name=\"Idx\">3</p></o></o></objects>");
  ASSERT_TRUE(wrapper.AddCollectionItem(items, good));
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Items(0).Idx, 3);

  TMemoryStream bad("<objects><o>");
  EXPECT_FALSE(wrapper.AddCollectionItem(items, bad));
  EXPECT_EQ(LastErrorCode(), kErrRead);
  // A failed add leaves the collection at its earlier count, both when an error code is returned
  // and when EXError is thrown.
  EXPECT_EQ(items.Count(), 1);
  EXPECT_THROW(wrapper.AddCollectionItem(items, bad, true), EXError);
  EXPECT_EQ(items.Count(), 1);
}

TEST_F(ObjectComponent, ConvenienceOperationsRoundTrip) {
  auto part = New<TXDocWidePart>();
  part->Label = "round";
  part->Span = 8;
  TMemoryStream stream;
  ASSERT_TRUE(ObjectToXML(part.get(), stream));

  auto back = ObjectFromXML(stream);
  ASSERT_NE(dynamic_cast<TXDocWidePart*>(back.get()), nullptr);
  EXPECT_EQ(static_cast<TXDocWidePart&>(*back).Span, 8);

  auto dest = New<TXDocWidePart>();
  ASSERT_TRUE(AssignFromXML(*dest, stream));
  EXPECT_EQ(dest->Label, "round");
  EXPECT_EQ(dest->Span, 8);

  auto unrelated = New<TXDocTag>();  // cannot be assigned from a part
  EXPECT_FALSE(AssignFromXML(*unrelated, stream));
  EXPECT_EQ(LastErrorCode(), kErrRead);

  TMemoryStream broken("<objects>");
  EXPECT_EQ(ObjectFromXML(broken), nullptr);
  EXPECT_EQ(LastErrorCode(), kErrRead);
}

TEST_F(ObjectComponent, DocumentClassName) {
  // The name is trimmed of spaces, and a cut-off document or one without an object gives an empty
  // name.
  const std::pair<std::string, std::string> cases[] = {
      {"<objects><o><p name=\"ObjClassName\"> TXDocPart </p></o></objects>", "TXDocPart"},
      {"<objects><o><p name=\"ObjClassName\">", ""},
      {"<objects/>", ""},
      {"object TXObjectComponent\r\n  ObjClassName = 'TXLgProject'\r\n  Obj.Name = 'x'\r\nend",
       "TXLgProject"},
      {"object W\n  objclassname = TXDataIndex\nend", "TXDataIndex"},
      {"object W\nend", ""},
  };
  for (const auto& [document, name] : cases) EXPECT_EQ(DocumentClassName(document), name);
}

TEST_F(ObjectComponent, ObjectLayerReachesTheDocumentThroughTheRegisteredFunctions) {
  auto part = New<TXDocPart>();
  part->Label = "hooked";
  TXObjectComponent wrapper;
  wrapper.SetObj(part.get());
  TMemoryStream stream;
  ASSERT_TRUE(WriteObjectDocument(wrapper, stream));
  EXPECT_EQ(std::string(stream.AsText()), ObjectDocumentText(wrapper));

  part->Label.clear();
  ASSERT_TRUE(ReadObjectDocument(wrapper, stream));
  EXPECT_EQ(part->Label, "hooked");
  ASSERT_TRUE(ReadObjectDocumentText(wrapper, ObjectDocumentText(wrapper)));
  EXPECT_FALSE(ReadObjectDocumentText(wrapper, "<objects>"));
  EXPECT_EQ(LastErrorCode(), kErrRead);

  // Registering an empty set of functions makes writes fail with kErrWrite and reads with
  // kErrRead.
  RegisterObjectDocument({});
  EXPECT_FALSE(WriteObjectDocument(wrapper, stream));
  EXPECT_EQ(LastErrorCode(), kErrWrite);
  EXPECT_FALSE(ReadObjectDocument(wrapper, stream));
  EXPECT_EQ(LastErrorCode(), kErrRead);
  // Restores the XML functions, so tests run after this one can still read and write documents.
  RegisterXmlObjectDocument();
}

}  // namespace
}  // namespace vx::test
