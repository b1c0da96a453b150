/*
 * Tests the INI profile functions: WritePrivateProfileString and WritePrivateProfileSection
 * rewrite a file, and GetPrivateProfileString reads it. The plain profile variants use win.ini in
 * the host's Windows folder. Section and key names match without regard to case, the file keeps
 * the spelling first written, and line breaks and a leading byte-order mark survive a rewrite.
 * Writers run as child processes check that concurrent writers lose no key and that a killed
 * writer leaves a whole file. A further test checks that writes go through symbolic links to their
 * target.
 */
#include "host/profile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "host/host_system.h"
#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

class Profile : public ::testing::Test {
 protected:
  // Binary mode writes the text byte for byte, so "\r\n" and the byte-order mark reach the file
  // unchanged.
  void Write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }

  test::Sandbox sandbox_;
  TXHostSystem host_;
  fs::path file_ = sandbox_.Root() / "app.ini";
};

TEST_F(Profile, WritesAndDeletesStrings) {
  using Opt = std::optional<std::string_view>;
  const std::string start = "; settings\n[Main]\nName = Old\nSize=1\n\n[Other]\nx=1\n";
  // Example from the first case: section "MAIN" finds "[Main]" and key "name" finds "Name = Old",
  // which becomes "Name=New". The stored spelling stays but the blanks around "=" go, and an added
  // key goes after the section's last key, before its blank line.
  const struct {
    const char* What;
    std::string Before;
    std::string_view Section;
    Opt Key, Value;
    std::string After;
  } cases[] = {
      {"replaces keeping the key's spelling", start, "MAIN", "name", "New",
       "; settings\n[Main]\nName=New\nSize=1\n\n[Other]\nx=1\n"},
      {"adds a key after the section's last line", start, "main", "Color", "red",
       "; settings\n[Main]\nName = Old\nSize=1\nColor=red\n\n[Other]\nx=1\n"},
      {"a null value deletes the key", start, "Main", "SIZE", std::nullopt,
       "; settings\n[Main]\nName = Old\n\n[Other]\nx=1\n"},
      {"a null value deletes every line of a repeated key (found by fuzzing)",
       "[Main]\nk=1\nx=2\n K =3\n[Other]\nk=4\n", "main", "k", std::nullopt,
       "[Main]\nx=2\n[Other]\nk=4\n"},
      {"a null key deletes every section of the name", "[Main]\nk=1\n[Other]\nx=1\n[MAIN]\nk=2\n",
       "main", std::nullopt, std::nullopt, "[Other]\nx=1\n"},
      {"a null key deletes the section", start, "main", std::nullopt, std::nullopt,
       "; settings\n[Other]\nx=1\n"},
      {"a missing section is appended", start, "New", "k", "v", start + "[New]\nk=v\n"},
      {"deleting what is missing changes nothing", start, "Gone", "k", std::nullopt, start},
      {"the file is created", "", "S", "k", "v", "[S]\nk=v\n"},
      {"CR LF files keep their line breaks", "[A]\r\nk=1\r\n", "a", "k", "2", "[A]\r\nk=2\r\n"},
      {"a byte-order mark stays and is not part of the first section", "\xEF\xBB\xBF[A]\nk=1\n",
       "a", "k", "2", "\xEF\xBB\xBF[A]\nk=2\n"},
  };
  for (const auto& c : cases) {
    fs::remove(file_);
    // Removing the file first makes Before the whole content, and an empty Before leaves no file,
    // which tests creation.
    if (!c.Before.empty()) Write(c.Before);
    EXPECT_TRUE(WritePrivateProfileString(c.Section, c.Key, c.Value, file_.string())) << c.What;
    EXPECT_EQ(test::ReadFileBytes(file_), c.After) << c.What;
  }
  const fs::path none = sandbox_.Root() / "none.ini";
  // Deleting a section from a missing file succeeds without creating it.
  EXPECT_TRUE(WritePrivateProfileString("S", std::nullopt, std::nullopt, none.string()));
  EXPECT_FALSE(fs::exists(none));
  // An empty section name, or a folder that does not exist, makes the write fail.
  EXPECT_FALSE(WritePrivateProfileString("", "k", "v", file_.string()));
  EXPECT_FALSE(
      WritePrivateProfileString("S", "k", "v", (sandbox_.Root() / "no/such/x.ini").string()));
}

// Found by fuzzing: names with surrounding blanks or control characters
// were stored trimmed but looked up as given, so a key written could not be
// read back, and writing it again added a second line.
TEST_F(Profile, WhatIsWrittenReadsBackOrIsRefused) {
  const std::string file = file_.string();
  const struct {
    const char* What;
    std::string Section, Key, Value;
    bool Written;
    std::string After;  // the file after the write, and after writing again
  } cases[] = {
      {"blanks around names", " Main ", "  Name\t", "v", true, "[Main]\nName=v\n"},
      {"control characters around names", "\x01Main\f", std::string("\x01\0\0Name\f", 8), "v", true,
       "[Main]\nName=v\n"},
      {"a key like a section header", "Main", "[Other]", "v", false, ""},
      {"a key like a comment", "Main", " ;note", "v", false, ""},
      {"a value with a line break", "Main", "k", "a\r\n[Other]", false, ""},
  };
  // Each case writes twice, and an unchanged file afterwards shows the second write found the line
  // the first one made. The explicit length keeps the NUL bytes in the second key, and they are
  // trimmed like other control characters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove(file_);
    EXPECT_EQ(WritePrivateProfileString(c.Section, c.Key, c.Value, file), c.Written);
    EXPECT_EQ(WritePrivateProfileString(c.Section, c.Key, c.Value, file), c.Written);
    // A refused write must leave no file behind.
    EXPECT_EQ(fs::exists(file_) ? test::ReadFileBytes(file_) : "", c.After);
    EXPECT_EQ(GetPrivateProfileString(c.Section, c.Key, file),
              c.Written ? std::optional<std::string>(c.Value) : std::nullopt);
  }
}

TEST_F(Profile, SectionWritesReplaceTheContent) {
  Write("[Main]\nOld=1\nOlder=2\n\n[Next]\nx=1\n");
  // The section text is entries each ending in a NUL byte, kept by the explicit length. The old
  // entries are replaced, the header keeps "[Main]" and the blank line before "[Next]" stays.
  ASSERT_TRUE(WritePrivateProfileSection("MAIN", std::string("a=1\0b=2\0", 8), file_.string()));
  EXPECT_EQ(test::ReadFileBytes(file_), "[Main]\na=1\nb=2\n\n[Next]\nx=1\n");
  // Entries separated by "\r\n" are accepted too, and a missing section is appended after the last
  // one.
  ASSERT_TRUE(WritePrivateProfileSection("Added", "c=3\r\nd=4", file_.string()));
  EXPECT_EQ(test::ReadFileBytes(file_), "[Main]\na=1\nb=2\n\n[Next]\nx=1\n[Added]\nc=3\nd=4\n");
  EXPECT_EQ(GetPrivateProfileString("added", "D", file_.string()), "4");
  // A key not among the new entries reads as nullopt.
  EXPECT_EQ(GetPrivateProfileString("added", "e", file_.string()), std::nullopt);
}

TEST_F(Profile, TheProfileIsWinIniInTheCompatibilityArea) {
  EXPECT_EQ(ProfileFilePath(), host_.Locations().Windows / "win.ini");
  ASSERT_TRUE(WriteProfileString("Desktop", "Wallpaper", "none"));
  ASSERT_TRUE(WriteProfileSection("Fonts", "Sans=sans.ttf"));
  EXPECT_EQ(test::ReadFileBytes(ProfileFilePath()),
            "[Desktop]\nWallpaper=none\n[Fonts]\nSans=sans.ttf\n");
  // A bare file name lies in the same folder; "\" separators are accepted.
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", "product.ini"));
  // The bare "product.ini" was written to the Windows folder, beside win.ini.
  EXPECT_EQ(GetPrivateProfileString("s", "K", (host_.Locations().Windows / "product.ini").string()),
            "v");
  const std::string windowsStyle = sandbox_.Root().string() + "\\app.ini";
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "w", windowsStyle));
  EXPECT_EQ(GetPrivateProfileString("S", "k", file_.string()), "w");
}

// Each writer reads, changes and writes the whole file; the lock beside it
// keeps one writer from overwriting what the other has just added.
TEST_F(Profile, ConcurrentWritersLoseNothing) {
  constexpr int kCount = 200;
  // Each child is given the file, its tag and kCount; afterwards every "<tag>.<i>" in section Data
  // must hold i.
  test::Child a = test::StartChild(
      {VELMORA_STORE_WRITER, "ini-keys", file_.string(), "a", std::to_string(kCount)});
  test::Child b = test::StartChild(
      {VELMORA_STORE_WRITER, "ini-keys", file_.string(), "b", std::to_string(kCount)});
  ASSERT_EQ(test::ReadLine(a.Out), "ready");
  ASSERT_EQ(test::ReadLine(b.Out), "ready");
  // "go" goes out only after both children are ready, so their writes overlap.
  ASSERT_EQ(::write(a.In, "go\n", 3), 3);
  ASSERT_EQ(::write(b.In, "go\n", 3), 3);
  EXPECT_EQ(test::ReadLine(a.Out), "done");
  EXPECT_EQ(test::ReadLine(b.Out), "done");
  EXPECT_EQ(test::FinishChild(a), 0);
  EXPECT_EQ(test::FinishChild(b), 0);
  for (const char* tag : {"a", "b"}) {
    for (int i = 0; i < kCount; ++i) {
      EXPECT_EQ(GetPrivateProfileString("Data", tag + ("." + std::to_string(i)), file_.string()),
                std::to_string(i));
    }
  }
}

// Through a symbolic link the file it points to changes and the link stays:
// INI files, stamped programs and shortcuts all write this way.
TEST_F(Profile, WritesThroughSymbolicLinks) {
  const fs::path target = sandbox_.Root() / "real/settings.ini";
  fs::create_directories(target.parent_path());
  std::ofstream(target) << "[A]\nk=1\n";
  const fs::path link = sandbox_.Root() / "link.ini";
  const fs::path chained = sandbox_.Root() / "chained.ini";
  // The first link holds a relative target, resolved from the link's own folder. chained points at
  // link, so the write follows two links to reach the file.
  fs::create_symlink("real/settings.ini", link);
  fs::create_symlink(link, chained);
  ASSERT_TRUE(WritePrivateProfileString("A", "k", "2", chained.string()));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(chained));
  EXPECT_EQ(test::ReadFileBytes(target), "[A]\nk=2\n");

  const fs::path loop = sandbox_.Root() / "loop.ini";
  // A link to itself never resolves, so the write must fail and leave the link as it was.
  fs::create_symlink(loop, loop);
  EXPECT_FALSE(WritePrivateProfileString("A", "k", "2", loop.string()));
  EXPECT_TRUE(fs::is_symlink(loop));
}

TEST_F(Profile, AKilledWriterNeverLeavesAHalfWrittenFile) {
  // The child reports its progress as "round N" lines on its output.
  test::Child writer = test::StartChild({VELMORA_STORE_WRITER, "ini", file_.string()});
  // Let it get well into its rewriting, then kill it wherever it is.
  for (int round = 1; round <= 40; ++round)
    ASSERT_EQ(test::ReadLine(writer.Out), "round " + std::to_string(round));
  ::kill(writer.Pid, SIGKILL);
  test::FinishChild(writer);

  const std::string text = test::ReadFileBytes(file_);
  const std::string first = GetPrivateProfileString("Data", "Key0", file_.string()).value_or("");
  ASSERT_FALSE(first.empty());
  std::string expected = "[Data]\n";
  // Whatever round was the last to finish, the file must be exactly a [Data] section of 200 keys
  // that all hold Key0's value: one whole round, never a mix of two.
  for (int k = 0; k < 200; ++k) expected += "Key" + std::to_string(k) + "=" + first + "\n";
  EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace vx
