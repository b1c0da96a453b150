/*
 * Tests for the CRC helpers over buffers, whole streams and byte ranges. A mismatch makes the
 * Check functions return false with kErrSignature. A read failure, or a range past the end,
 * returns false with kErrChecksum. Passing true as the last argument throws EXError instead.
 */
#include "persist/crc.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "persist/file_stream.h"
#include "persist/memory_stream.h"
#include "temp_dir.h"

namespace vx {
namespace {

TEST(Crc, KnownValues) {
  EXPECT_EQ(CrcOfBuffer("abc", 3), 0x352441C2U);
  EXPECT_EQ(CrcOfBuffer("", 0), 0U);
  // These values match the widely used CRC-32, whose check value for "123456789" is 0xCBF43926.
  EXPECT_EQ(CrcOfBuffer("123456789", 9), 0xCBF43926U);
}

TEST(Crc, RangesAndStreamsAgreeWithTheBuffer) {
  std::string data(200000, '\0');
  // Multiplying by 7 and truncating to char gives a repeating but uneven pattern over all 200000
  // bytes.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  TMemoryStream m;
  m.Assign(data);
  uint32_t crc = 0;
  ASSERT_TRUE(CrcOfStream(m, crc, false));
  EXPECT_EQ(crc, CrcOfBuffer(data.data(), static_cast<int64_t>(data.size())));
  // The range's end is exclusive: 70000 − 100 = 69900 bytes starting at offset 100.
  ASSERT_TRUE(CrcOfRange(m, 100, 70000, crc, false));  // crosses a 64 KiB block
  EXPECT_EQ(crc, CrcOfBuffer(data.data() + 100, 69900));
  EXPECT_TRUE(CheckStreamCrc(CrcOfBuffer(data.data(), 200000), m, false));
  EXPECT_FALSE(CheckStreamCrc(1, m, false));
  EXPECT_EQ(LastErrorCode(), kErrSignature);
  EXPECT_FALSE(CheckBufferCrc(1, "abc", 3, false));
  EXPECT_EQ(LastErrorCode(), kErrSignature);
}

TEST(Crc, ReadFailureGivesZeroAndCode40) {
  test::TempDir dir;
  const auto path = dir.Write("write-only.bin", "some bytes");
  TFileStream writeOnly(path, fmOpenWrite);  // reading fails at the system level
  uint32_t crc = 77;
  EXPECT_FALSE(CrcOfStream(writeOnly, crc, false));
  // On a failed read the result is reset to 0, not left at its old value of 77.
  EXPECT_EQ(crc, 0U);
  EXPECT_EQ(LastErrorCode(), kErrChecksum);
  EXPECT_THROW(CrcOfStream(writeOnly, crc, true), EXError);

  TMemoryStream shortStream;
  shortStream.Assign("abc");
  // "abc" holds only 3 bytes, so asking for bytes up to 10 fails instead of checksumming a shorter
  // range.
  EXPECT_FALSE(CrcOfRange(shortStream, 0, 10, crc, false));  // range past the end
  EXPECT_EQ(LastErrorCode(), kErrChecksum);
}

}  // namespace
}  // namespace vx
