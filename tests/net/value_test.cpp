/*
 * Tests for two value holders. A Nullable is empty until assigned, and reading it while empty
 * throws EInvalidOperation. A TNxValue holds one of four kinds: empty, object, byte string or
 * Boolean. Each As accessor succeeds only for its own kind and throws EInvalidCast otherwise, and
 * an empty value fails all three. Object values share ownership, so the object lives while any
 * copy of the value does.
 */
#include "net/value.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/stream.h"
#include "net/nullable.h"

namespace vx {
namespace {

TEST(Nullable, EmptyUntilAssignedAndReadingEmptyRaises) {
  Nullable<std::string> text;
  EXPECT_FALSE(text.HasValue());
  try {
    (void)text.Value();
    ADD_FAILURE() << "reading an empty Nullable must raise";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Invalid operation, Nullable type has no value");
  }
  // An empty string is still a value: HasValue turns true even though the text is "".
  text = "";
  EXPECT_TRUE(text.HasValue());
  EXPECT_EQ(text.Value(), "");
}

// An empty TObject subclass, used as the object payload and as the wrong class in the cast test.
class TXPayload : public TObject {};

TEST(TNxValue, EachKindReadsOnlyAsItself) {
  const auto object = std::make_shared<TXPayload>();
  struct Case {
    const char* name;
    TNxValue value;
    TNxValueKind kind;
  };
  // The byte strings are built with an explicit length of 2 so that the embedded NUL is kept, not
  // treated as the end.
  const Case cases[] = {
      {"nothing", TNxValue(), vkEmpty},
      {"object", TNxValue(object), vkObject},
      {"bytes", TNxValue(std::string("\0\xff", 2)), vkBytes},
      {"literal", TNxValue("true"), vkBytes},  // a text, not a Boolean
      {"boolean", TNxValue(false), vkBoolean},
  };
  // reads and readKinds run in parallel: reads[r] must succeed exactly when the value's kind is
  // readKinds[r]. For "nothing", all three therefore throw.
  const std::function<void(const TNxValue&)> reads[] = {
      [](const TNxValue& v) { (void)v.AsObject(); },
      [](const TNxValue& v) { (void)v.AsBytes(); },
      [](const TNxValue& v) { (void)v.AsBoolean(); },
  };
  const TNxValueKind readKinds[] = {vkObject, vkBytes, vkBoolean};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.Kind(), c.kind);
    EXPECT_EQ(c.value.IsEmpty(), c.kind == vkEmpty);
    for (size_t r = 0; r < std::size(reads); ++r) {
      if (readKinds[r] == c.kind) {
        EXPECT_NO_THROW(reads[r](c.value));
      } else {
        EXPECT_THROW(reads[r](c.value), EInvalidCast);
      }
    }
  }
  EXPECT_EQ(TNxValue(std::string("\0\xff", 2)).AsBytes(), std::string("\0\xff", 2));
  EXPECT_FALSE(TNxValue(false).AsBoolean());
  // AsObject<T> hands back the same shared pointer that went in, not a copy of the object.
  EXPECT_EQ(TNxValue(object).AsObject<TXPayload>(), object);
}

TEST(TNxValue, ObjectOfAnotherClassIsAnInvalidCast) {
  const TNxValue value(std::make_shared<TXPayload>());
  try {
    (void)value.AsObject<TStream>();
    ADD_FAILURE() << "the cast must fail";
  } catch (const EInvalidCast& e) {
    EXPECT_NE(std::string(e.what()).find("object of class"), std::string::npos) << e.what();
  }
  try {
    (void)TNxValue(true).AsBytes();
    ADD_FAILURE() << "the cast must fail";
  } catch (const EInvalidCast& e) {
    EXPECT_STREQ(e.what(), "Invalid typecast: the value holds a Boolean, not a byte string");
  }
}

// The weak_ptr watches the object without owning it. After the inner scope ends, only copy holds
// it, so clearing copy must free it.
TEST(TNxValue, ObjectLivesAsLongAsAnyCopyOfTheValue) {
  std::weak_ptr<TXPayload> watch;
  TNxValue copy;
  {
    auto object = std::make_shared<TXPayload>();
    watch = object;
    const TNxValue value(std::move(object));
    copy = value;
  }
  EXPECT_FALSE(watch.expired());
  copy = TNxValue();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace vx
