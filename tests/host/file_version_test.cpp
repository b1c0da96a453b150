/*
 * Checks version reading: VersionRecord parsing, printing and ordering; the fixed file version of
 * PE images built by test::BuildPe and read through VersionFromBytes; zero answers for truncated
 * or damaged images; and ELF version notes written by StampElfVersion and read back by FileVersion
 * from files in a test::Sandbox.
 */
#include "host/file_version.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "binary_fixtures.h"
#include "host/elf_version.h"
#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

VersionRecord Of(const std::string& bytes) {
  return VersionFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// Writes v little-endian, lowest byte first, over four bytes already in b; for example 0x12345678
// becomes the bytes 78 56 34 12. The caller must keep at + 4 within the string's size.
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

TEST(VersionRecordTest, ParsesPrintsAndOrdersBuildFirst) {
  const struct {
    std::string_view Text;
    VersionRecord Expected;
  } parses[] = {
      {"2.1", {2, 1, 0, 0}},
      {"1.2.3.4", {1, 2, 3, 4}},
      {"1.x.3", {1, 0, 3, 0}},
      {"", {0, 0, 0, 0}},
      {"1.2.3.4.5", {1, 2, 3, 4}},
      {"4294967296.1", {0, 1, 0, 0}},  // out of range counts as not a number
  };
  for (const auto& c : parses) EXPECT_EQ(VersionRecord::FromText(c.Text), c.Expected) << c.Text;
  EXPECT_EQ((VersionRecord{1, 2, 3, 4}).ToText(), "1.2.3.4");
  EXPECT_TRUE(VersionRecord{}.IsZero());
  // Compare4 looks at the build before the major number: 10 against 5 makes the first record
  // greater even though its major 1 is below 6.
  EXPECT_GT(Compare4({1, 0, 0, 10}, {6, 0, 0, 5}), 0);  // build decides first
  EXPECT_LT(Compare4({1, 2, 3, 4}, {1, 2, 4, 4}), 0);
  EXPECT_EQ(Compare2({1, 2, 9, 9}, {1, 2, 0, 0}), 0);
  EXPECT_LT(Compare2({1, 2, 0, 0}, {1, 3, 0, 0}), 0);
}

TEST(PeVersion, ReadsTheFixedFileVersionOf32And64BitImages) {
  for (bool is64 : {false, true}) {
    // Each packed value splits into 16-bit halves, high half first: 0x00020001 gives 2 and 1, and
    // 0x00050FA0 gives 5 and 0x0FA0, which is 4000.
    const std::string pe = test::BuildPe({is64, true, 0x00020001, 0x00050FA0});
    EXPECT_EQ(Of(pe), (VersionRecord{2, 1, 5, 4000})) << is64;
    EXPECT_EQ(Of(test::BuildPe({is64, false})), VersionRecord{}) << is64;
  }
}

// The format allows up to 65 535 sections; the loader's own limit of 96 is
// no reason to miss a version.
TEST(PeVersion, ReadsImagesWithManySections) {
  for (uint16_t extra : {uint16_t{95}, uint16_t{96}, uint16_t{300}, uint16_t{65534}}) {
    // The image holds extra + 1 sections, so the loop covers counts on both sides of 96 and
    // reaches the format's maximum of 65 535.
    const std::string pe = test::BuildPe({true, true, 0x00070008, 0x00090001, extra});
    EXPECT_EQ(Of(pe), (VersionRecord{7, 8, 9, 1})) << extra + 1 << " sections";
  }
}

TEST(PeVersion, DamagedImagesAnswerZero) {
  const std::string good = test::BuildPe({false, true, 0x00010002, 0x00030004});
  ASSERT_EQ(Of(good), (VersionRecord{1, 2, 3, 4}));
  // Every truncation short of the version block's end.
  for (size_t size = 0; size < test::kPeResourceOffset + 0x58 + 92; ++size)
    ASSERT_EQ(Of(good.substr(0, size)), VersionRecord{}) << "truncated to " << size;

  const struct {
    const char* What;
    size_t Offset;
    uint32_t Value;
  } damages[] = {
      {"PE header offset past the end", 0x3C, 0xFFFFFFF0},
      {"directory entry pointing at its own directory", test::kPeFirstEntryTarget, 0x80000000},
      {"directory entry far outside the section", test::kPeFirstEntryTarget, 0xFFFFFFFF},
      {"data past the end", test::kPeDataEntry, 0x7FFFFFF0},
      {"data larger than the file", test::kPeDataEntry + 4, 0xFFFFFFFF},
      {"section bytes past the end", 0x58 + 224 + 20, 0xFFFFFF00},
      {"resource RVA outside every section", 0x58 + 96 + 16, 0x90000},
      {"too many sections", 0x46, 0xFFFF},
      {"wrong fixed-info signature", test::kPeResourceOffset + 0x58 + 40, 0x12345678},
  };
  for (const auto& d : damages) {
    std::string bad = good;
    // The section count is two bytes wide, so only those two bytes are set; Put32 would also
    // overwrite the two bytes after it.
    if (d.Offset == 0x46) {
      bad[0x46] = bad[0x47] = '\xFF';
    } else {
      Put32(bad, d.Offset, d.Value);
    }
    EXPECT_EQ(Of(bad), VersionRecord{}) << d.What;
  }
}

TEST(ElfVersion, StampedNotesAreReadBackInEveryLayout) {
  test::Sandbox sandbox;
  for (bool is64 : {false, true}) {
    for (bool bigEndian : {false, true}) {
      const fs::path file = sandbox.Root() / "elf";
      std::ofstream(file, std::ios::binary) << test::BuildElf(is64, bigEndian);
      EXPECT_EQ(FileVersion(file.string()), VersionRecord{});
      StampElfVersion(file, {1, 2, 3, 4});
      EXPECT_EQ(FileVersion(file.string()), (VersionRecord{1, 2, 3, 4})) << is64 << bigEndian;
      // Stamping again must rewrite the existing note rather than add one, so the size stays the
      // same; the build 4000000000 checks that values above the signed 32-bit range survive.
      const auto size = fs::file_size(file);
      StampElfVersion(file, {5, 6, 7, 4000000000u});  // changed in place
      EXPECT_EQ(FileVersion(file.string()), (VersionRecord{5, 6, 7, 4000000000u}));
      EXPECT_EQ(fs::file_size(file), size);
    }
  }
}

TEST(ElfVersion, AStampedProgramStillRuns) {
  test::Sandbox sandbox;
  const fs::path program = sandbox.Root() / "program";
  fs::copy_file(VELMORA_STORE_WRITER, program);
  EXPECT_EQ(FileVersion(program.string()), VersionRecord{});
  StampElfVersion(program, {3, 1, 4, 159});
  EXPECT_EQ(FileVersion(program.string()), (VersionRecord{3, 1, 4, 159}));
  // Stamping must keep the copied file's owner execute permission, or the child started below
  // could not run.
  EXPECT_TRUE((fs::status(program).permissions() & fs::perms::owner_exec) != fs::perms::none);
  // Without arguments the helper prints nothing and exits with 2.
  test::Child child = test::StartChild({program.string()});
  EXPECT_EQ(test::FinishChild(child), 2);
}

TEST(ElfVersion, OtherFilesAreRefusedAndReadAsZero) {
  test::Sandbox sandbox;
  const fs::path text = sandbox.Root() / "readme.txt";
  std::ofstream(text) << "not a program";
  const fs::path fifo = sandbox.Root() / "pipe";
  // The FIFO has no writer, so a plain blocking open for reading would hang; FileVersion must
  // refuse it without waiting.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // opening it for reading must not wait
  const struct {
    fs::path path;
    std::error_code error;
  } cases[] = {
      {text, {}},
      {sandbox.Root() / "missing", std::make_error_code(std::errc::no_such_file_or_directory)},
      {sandbox.Root(), std::make_error_code(std::errc::is_a_directory)},
      {fifo, std::make_error_code(std::errc::invalid_argument)},
      {"C:\\x.exe", std::make_error_code(std::errc::invalid_argument)},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    // Failures return zero and report through the error code; a text file is no error, only a
    // format without a version.
    EXPECT_EQ(FileVersion(c.path.string(), ec), VersionRecord{}) << c.path;
    EXPECT_EQ(ec, c.error) << c.path;
  }
  EXPECT_THROW(StampElfVersion(text, {1, 0, 0, 0}), std::runtime_error);
  EXPECT_EQ(test::ReadFileBytes(text), "not a program");
}

}  // namespace
}  // namespace vx
