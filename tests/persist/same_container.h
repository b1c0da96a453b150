// Compares two containers record by record, for the stored-format tests
// against independently written fixtures: the file header, every group and
// header with its kind and table, and every resource's bytes after
// decompression. Compressed bytes may differ between two zlib encoders, so
// only stored (uncompressed) resources must agree in size.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "persist/container.h"
#include "persist/memory_stream.h"
#include "persist/stream_adapters.h"

namespace vx::test {

inline void ExpectSameContainer(const std::string& expected, const std::string& actual) {
  TXRawStringStream expectedBytes(expected);
  TXRawStringStream actualBytes(actual);
  auto e = New<TXQStream>();
  auto a = New<TXQStream>();
  ASSERT_TRUE(e->OpenStream(omRead, expectedBytes, false, nullptr));
  ASSERT_TRUE(e->EndSeen());
  ASSERT_TRUE(a->OpenStream(omRead, actualBytes, false, nullptr));
  ASSERT_TRUE(a->EndSeen());
  const TXRStreamInfo& ei = e->Info();
  const TXRStreamInfo& ai = a->Info();
  EXPECT_EQ(ei.Kind, ai.Kind);
  EXPECT_EQ(ei.AppID, ai.AppID);
  EXPECT_EQ(ei.AppVer, ai.AppVer);
  EXPECT_EQ(ei.Param1, ai.Param1);
  EXPECT_EQ(ei.Param2, ai.Param2);
  EXPECT_EQ(ei.Name, ai.Name);
  ASSERT_EQ(e->Groups().Count(), a->Groups().Count());
  for (int g = 0; g < e->Groups().Count(); ++g) {
    const TXRGroupObject& eg = e->Groups().Items(g);
    const TXRGroupObject& ag = a->Groups().Items(g);
    EXPECT_EQ(eg.Name(), ag.Name());
    EXPECT_EQ(eg.ID, ag.ID);
    EXPECT_EQ(eg.Data.AsText(), ag.Data.AsText());
    ASSERT_EQ(eg.Headers.size(), ag.Headers.size()) << eg.Name();
    for (size_t h = 0; h < eg.Headers.size(); ++h) {
      const TXRHeaderObject& eh = *eg.Headers[h];
      const TXRHeaderObject& ah = *ag.Headers[h];
      SCOPED_TRACE("group " + eg.Name() + ", header " + std::to_string(h));
      EXPECT_EQ(eh.GroupID, ah.GroupID);
      EXPECT_EQ(eh.HeaderKind, ah.HeaderKind);
      ASSERT_EQ(eh.Count, ah.Count);
      for (uint16_t r = 0; r < eh.Count; ++r) {
        SCOPED_TRACE("resource " + std::to_string(r));
        EXPECT_EQ(eh.Table[r].ID, ah.Table[r].ID);
        EXPECT_EQ(eh.Table[r].CRC, ah.Table[r].CRC);
        if (eh.Table[r].ID >= 0) EXPECT_EQ(eh.Table[r].Size, ah.Table[r].Size);
        TMemoryStream eres;
        TMemoryStream ares;
        ASSERT_TRUE(e->ReadResource(eh, r, nullptr, eres));
        ASSERT_TRUE(a->ReadResource(ah, r, nullptr, ares));
        EXPECT_EQ(eres.AsText(), ares.AsText());
      }
    }
  }
}

}  // namespace vx::test
