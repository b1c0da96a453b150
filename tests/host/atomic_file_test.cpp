#include "host/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The mode a written file gets: an explicit one, else the replaced file's,
// else by its content.
TEST(WriteFileAtomically, ModeOfTheWrittenFile) {
  test::Sandbox sandbox;
  const std::string elf = test::ReadFileBytes("/bin/true");
  ASSERT_TRUE(IsProgramContent(elf));
  const struct {
    const char* name;
    std::string bytes;
    std::optional<mode_t> existing;  // mode of a file already there
    std::optional<mode_t> given;
    mode_t expected;
  } cases[] = {
      {"program", elf, {}, {}, 0755},
      {"script", "#!/bin/sh\nexit 0\n", {}, {}, 0755},
      {"text", "#not a script\n", {}, {}, 0644},
      {"empty", "", {}, {}, 0644},
      {"kept", elf, 0600, {}, 0600},  // a replaced file keeps its mode
      {"given", "#!/bin/sh\n", {}, 0640, 0640},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = sandbox.Root() / c.name;
    if (c.existing) {
      ASSERT_TRUE(WriteFileAtomically(path, "old", *c.existing));
      ASSERT_EQ(ModeOf(path), *c.existing);
    }
    ASSERT_TRUE(WriteFileAtomically(path, c.bytes, c.given));
    EXPECT_EQ(test::ReadFileBytes(path), c.bytes);
    EXPECT_EQ(ModeOf(path), c.expected);
  }
  // A program that arrived as bytes runs where it was written.
  EXPECT_EQ(std::system((sandbox.Root() / "program").c_str()), 0);
  EXPECT_EQ(std::system((sandbox.Root() / "script").c_str()), 0);
}

}  // namespace
}  // namespace vx
