// Reflection-driven helpers for the model tests: fill every published
// property with a value that differs from what a new object holds, and
// compare two objects property by property.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/class_info.h"
#include "core/collection.h"
#include "core/string_list.h"
#include "persist/memory_stream.h"
#include "persist/stream_object.h"

namespace vx::test {

// Every item class, by name.
inline constexpr const char* kItemClasses[] = {
    "TXUICustomItem",
    "TXUITextItem",
    "TXUIComponentItem",
    "TXUIFolderItem",
    "TXUIDelFolderItem",
    "TXUICustomFileItem",
    "TXUIFileItem",
    "TXUITextFileItem",
    "TXUICopyFileItem",
    "TXUIDelFileItem",
    "TXUIRenameFileItem",
    "TXUIExecuteItem",
    "TXUICustomFilesItem",
    "TXUICopyFilesItem",
    "TXUIDelFilesItem",
    "TXUIRenameFilesItem",
    "TXUICustomGroupItem",
    "TXUIGroupItem",
    "TXUIDelGroupItem",
    "TXUIIconItem",
    "TXUIDelIconItem",
    "TXUICustomXIniItem",
    "TXUIXIniItem",
    "TXUIDelXIniItem",
    "TXUICustomRegItem",
    "TXUIRegKeyItem",
    "TXUIDelRegKeyItem",
    "TXUICustomRegValItem",
    "TXUIRegValItem",
    "TXUIDelRegValItem",
    "TXUISysParametersItem",
    "TXUISysProfilesItem",
    "TXUIMessageItem",
    "TXUICustomSearchVersionItem",
    "TXUIFolderSearchVersionItem",
    "TXUIRegSearchVersionItem",
};

// Gives every writable scalar property of `obj` (and of its nested objects
// and collections, which get one filled item each) a value distinct from its
// current one, and memory streams some bytes; `salt` varies the values
// between objects. A stream object's Size stays its data's size, as an
// assignment keeps it.
inline void FillProperties(TObject& obj, int salt = 0) {
  int n = salt;
  for (const TXPropInfo* p : obj.ClassType().Properties()) {
    ++n;
    switch (p->Kind()) {
      case TXTypeKind::Integer:
      case TXTypeKind::Int64:
        if (!p->IsReadOnly()) p->SetOrdinal(obj, (p->GetOrdinal(obj) + n) & 0x7F);
        break;
      case TXTypeKind::Enumeration:
        if (!p->IsReadOnly()) {
          const int count = p->EnumType()->Count();
          p->SetOrdinal(obj, (p->GetOrdinal(obj) + 1 + n % (count - 1)) % count);
        }
        break;
      case TXTypeKind::Set:
        if (!p->IsReadOnly()) {
          const int64_t all = (int64_t{1} << p->EnumType()->Count()) - 1;
          p->SetOrdinal(obj, ~p->GetOrdinal(obj) & all);
        }
        break;
      case TXTypeKind::Float:
        if (!p->IsReadOnly()) p->SetFloat(obj, p->GetFloat(obj) + n + 0.5);
        break;
      case TXTypeKind::String:
        if (!p->IsReadOnly()) p->SetString(obj, p->Name() + "-" + std::to_string(n));
        break;
      case TXTypeKind::StringList:
        static_cast<TStrings*>(p->GetObject(obj))->Add(std::to_string(n + 6));
        break;
      case TXTypeKind::Object:
        if (TObject* nested = p->GetObject(obj)) {
          if (auto* collection = dynamic_cast<TCollection*>(nested)) {
            FillProperties(collection->Add(), n);
          } else {
            FillProperties(*nested, n);
          }
        }
        break;
      case TXTypeKind::Stream:
        if (auto* stream = dynamic_cast<TMemoryStream*>(p->GetObject(obj))) {
          stream->Assign("bytes " + std::to_string(n));
        }
        break;
      case TXTypeKind::Interface:
        break;
    }
  }
  if (auto* streamObject = dynamic_cast<TXStreamObject*>(&obj)) {
    streamObject->Size = streamObject->DataStream.Size();
  }
}

// Expects `actual` to hold the same published values as `expected`, nested
// objects and collection items included; `path` names the place in failures.
inline void ExpectSameProperties(const TObject& expected, const TObject& actual,
                                 const std::string& path) {
  ASSERT_EQ(&expected.ClassType(), &actual.ClassType()) << path;
  for (const TXPropInfo* p : expected.ClassType().Properties()) {
    const std::string where = path + "." + p->Name();
    switch (p->Kind()) {
      case TXTypeKind::Integer:
      case TXTypeKind::Int64:
      case TXTypeKind::Enumeration:
      case TXTypeKind::Set:
        EXPECT_EQ(p->GetOrdinal(expected), p->GetOrdinal(actual)) << where;
        break;
      case TXTypeKind::Float:
        EXPECT_EQ(p->GetFloat(expected), p->GetFloat(actual)) << where;
        break;
      case TXTypeKind::String:
        EXPECT_EQ(p->GetString(expected), p->GetString(actual)) << where;
        break;
      case TXTypeKind::StringList:
        EXPECT_EQ(static_cast<TStrings*>(p->GetObject(expected))->Lines(),
                  static_cast<TStrings*>(p->GetObject(actual))->Lines())
            << where;
        break;
      case TXTypeKind::Object: {
        const TObject* a = p->GetObject(expected);
        const TObject* b = p->GetObject(actual);
        ASSERT_EQ(a == nullptr, b == nullptr) << where;
        if (!a) break;
        if (const auto* ca = dynamic_cast<const TCollection*>(a)) {
          const auto& cb = dynamic_cast<const TCollection&>(*b);
          ExpectSameProperties(*ca, cb, where);  // the collection's own
          ASSERT_EQ(ca->Count(), cb.Count()) << where;
          for (int i = 0; i < ca->Count(); ++i) {
            ExpectSameProperties(ca->Item(i), cb.Item(i), where + "[" + std::to_string(i) + "]");
          }
        } else {
          ExpectSameProperties(*a, *b, where);
        }
        break;
      }
      case TXTypeKind::Stream: {
        const auto* a = dynamic_cast<const TMemoryStream*>(p->GetObject(expected));
        const auto* b = dynamic_cast<const TMemoryStream*>(p->GetObject(actual));
        if (a && b) {
          EXPECT_EQ(std::string(a->Bytes().begin(), a->Bytes().end()),
                    std::string(b->Bytes().begin(), b->Bytes().end()))
              << where;
        }
        break;
      }
      case TXTypeKind::Interface:
        break;
    }
  }
}

}  // namespace vx::test
