/*
 * Tests the shell helpers: quoting a file name for a command line, starting a program directly
 * with its parameters, and handing documents, folders and URLs to the document opener. The fixture
 * writes an executable that prints each argument on its own line. It also writes an opener that
 * prints a marker, its working folder and its arguments. Both write into one FIFO, and the fixture
 * installs that opener for the test and restores the previous one afterwards.
 */
#include "host/shell.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace vx {
namespace {
namespace fs = std::filesystem;

TEST(QuoteShellFile, QuotesUnlessAlreadyQuoted) {
  const struct {
    std::string_view file, expected;
  } cases[] = {
      {"", ""},
      {"/opt/My App/app", "\"/opt/My App/app\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"already\" quoted", "\"already\" quoted"},
  };
  // Embedded quotes are doubled, a name starting with a quote is kept as given, and an empty name
  // stays empty.
  for (const auto& c : cases) EXPECT_EQ(QuoteShellFile(c.file), c.expected);
}

// Executables start directly; everything else goes to the document opener,
// here a stand-in since the test has no desktop. Both report their
// arguments through a FIFO.
class ShellOpen : public ::testing::Test {
 protected:
  ShellOpen() {
    const std::string body =
        "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + fifo_.string() + "\"\n";
    test::WriteScript(program_, body);
    test::WriteScript(openerDouble_, "#!/bin/sh\n{ echo opener; pwd; echo \"$@\"; } > \"" +
                                         fifo_.string() + "\"\n");
    previous_ = SetDocumentOpener(openerDouble_.string());
  }
  ~ShellOpen() override { SetDocumentOpener(previous_); }

  test::Sandbox sandbox_;
  fs::path fifo_ = sandbox_.Root() / "report.fifo";
  fs::path program_ = sandbox_.Root() / "My App/app";
  fs::path openerDouble_ = sandbox_.Root() / "bin/xdg-open-double";
  std::string previous_;
};

TEST_F(ShellOpen, StartsAnExecutableDirectlyWithItsParameters) {
  // The FIFO must exist before the program starts, since its script redirects into it.
  test::FifoReader report(fifo_);
  // The parameter string is split like a command line: the quoted "-d:a b" arrives as one argument
  // without its quotes.
  ASSERT_TRUE(ShellExecuteVerb("open", program_.string(), {}, "-mode:t \"-d:a b\""));
  EXPECT_EQ(report.ReadAll(), "-mode:t\n-d:a b\n");
}

TEST_F(ShellOpen, HandsDocumentsFoldersAndLinksToTheOpener) {
  const fs::path document = sandbox_.Root() / "read me.txt";
  test::WriteScript(document, "text");
  // Without execute permission the file counts as a document and goes to the opener.
  fs::permissions(document, fs::perms::owner_read | fs::perms::owner_write);
  const struct {
    int verb;
    std::string file, directory, expected;
  } cases[] = {
      {0, document.string(), "", document.string()},
      {3, sandbox_.Root().string(), "", sandbox_.Root().string()},
      {0, "https://example.invalid/a?b=c", sandbox_.Root().string(),
       "https://example.invalid/a?b=c"},
      {3, program_.string(), "", program_.string()},  // explore never runs a program
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // FifoReader creates the FIFO and fails if it already exists, so each round removes the
    // previous one.
    fs::remove(fifo_);
    test::FifoReader report(fifo_);
    ASSERT_TRUE(ShellExecuteByIndex(c.verb, c.file, c.directory, {}));
    // The opener runs in the given directory, or in the current one when none is given.
    const std::string folder = c.directory.empty() ? fs::current_path().string() : c.directory;
    EXPECT_EQ(report.ReadAll(), "opener\n" + folder + "\n" + c.expected + "\n");
  }
}

TEST_F(ShellOpen, AnswersFalseWhenNothingStarts) {
  EXPECT_FALSE(ShellExecuteByIndex(1, program_.string(), {}, {}));  // print: no counterpart
  EXPECT_FALSE(ShellExecuteByIndex(7, program_.string(), {}, {}));
  EXPECT_FALSE(OpenDocument(""));
  EXPECT_FALSE(OpenDocument((sandbox_.Root() / "missing.txt").string()));
  // A Windows-style path names no file on this host.
  EXPECT_FALSE(OpenDocument("C:\\docs\\read me.txt"));
  SetDocumentOpener((sandbox_.Root() / "no-such-opener").string());
  // With an opener that does not exist, the call answers false.
  EXPECT_FALSE(OpenDocument((sandbox_.Root() / "read me.txt").string()));
}

}  // namespace
}  // namespace vx
