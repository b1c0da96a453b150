/*
 * Tests the host file layer inside a sandbox folder, addressing files by script paths with
 * backslashes and checking the results on the host paths underneath. It covers atomic replacement
 * that keeps modes and links and leaves no temporary file, the refusal of paths outside the
 * sandbox, copies, moves, folders, read-only bits, DOS-precision write times and Windows-style
 * masks. Death tests cover a disk that runs out of room and a writer killed midway. The
 * fault-injecting layer, wrapped around the host one, is checked for a full disk, read-only
 * folders, files in use and a chosen failing call.
 */
#include "host/file_layer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/atomic_file.h"
#include "host/date_time.h"
#include "host/fault_file_layer.h"
#include "test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

class FileLayerTest : public ::testing::Test {
 protected:
  // A script path below the sandbox, written with "\" as scripts do.
  std::string Script(std::string_view relative) const { return sandbox_.ScriptPath(relative); }
  fs::path Host(std::string_view relative) const { return sandbox_.HostPath(relative); }
  void Put(std::string_view relative, std::string_view bytes, mode_t mode = 0644) const {
    sandbox_.Put(relative, bytes, mode);
  }
  // Uses lstat, so on a symbolic link it reports the link's own bits; the mask keeps the
  // permission and special bits and drops the file type.
  static mode_t Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
  }
  // The names in a folder, hidden ones included.
  static std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    // directory_iterator gives no order, so the names are sorted before they are compared with a
    // fixed list.
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::Sandbox sandbox_;
  // The host layer itself, used directly by these tests rather than whatever FileLayer() currently
  // returns.
  IXFileLayer& layer_ = HostFileLayer();
};

using Names = std::vector<std::string>;

TEST_F(FileLayerTest, WritesGiveNewFilesAModeByContentAndReplacedFilesKeepTheirs) {
  const struct {
    const char* Name;
    std::string Bytes;
    mode_t Mode;
  } cases[] = {
      {"text.txt", "plain", 0644},
      {"program",
       std::string("\x7F"
                   "ELF\x02\x01\x01",
                   7),
       0755},
      {"run.sh", "#!/bin/sh\necho hi\n", 0755},
      {"empty", "", 0644},
  };
  fs::create_directories(Host("out"));
  // A new file gets 0755 when its content is the second case's bytes or starts with #!, and 0644
  // otherwise, an empty file included.
  for (const auto& c : cases) {
    ASSERT_TRUE(layer_.WriteFile(Script(std::string("out\\") + c.Name), c.Bytes))
        << c.Name << ": " << LastFileFailure().Text;
  }
  for (const auto& c : cases) {
    EXPECT_EQ(test::ReadFileBytes(Host("out") / c.Name), c.Bytes) << c.Name;
    EXPECT_EQ(Mode(Host("out") / c.Name), c.Mode) << c.Name;
  }
  // The existing file has 0600; replacing it with #! content must not give it the 0755 that a new
  // file with that content would get.
  Put("out\\private.cfg", "old", 0600);
  ASSERT_TRUE(layer_.WriteFile(Script("out\\private.cfg"), "#!new"));
  EXPECT_EQ(test::ReadFileBytes(Host("out/private.cfg")), "#!new");
  EXPECT_EQ(Mode(Host("out/private.cfg")), 0600) << "a replaced file keeps its mode";
  EXPECT_EQ(Entries(Host("out")), (Names{"empty", "private.cfg", "program", "run.sh", "text.txt"}))
      << "no temporary file stays behind";
  EXPECT_TRUE(layer_.Flush()) << LastFileFailure().Text;
}

// In a child process: whether writing 100 000 bytes fails as it should while
// no file may grow beyond 4 KiB, half-way through, as on a full disk.
bool WriteWithFilesLimitedTo4KiB(const std::string& path) {
  ::signal(SIGXFSZ, SIG_IGN);
  // SIGXFSZ is ignored first so that passing the limit makes the write fail with EFBIG instead of
  // killing the process; the limit binds only this child.
  const rlimit limit{4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const bool ok = HostFileLayer().WriteFile(path, std::string(100'000, 'x'));
  // The write must fail with EFBIG recorded as the cause, not merely fail.
  return !ok && LastFileFailure().Code == EFBIG;
}

TEST_F(FileLayerTest, AWriteThatRunsOutOfRoomKeepsTheOldFileAndLeavesNoTemporaryFile) {
  Put("app\\lib.so", "the old content");
  // _Exit turns the answer into the child's exit code; a statement that returned normally would
  // count as a death test that did not die.
  EXPECT_EXIT(std::_Exit(WriteWithFilesLimitedTo4KiB(Script("app\\lib.so")) ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(test::ReadFileBytes(Host("app/lib.so")), "the old content");
  EXPECT_EQ(Entries(Host("app")), Names{"lib.so"});
}

TEST_F(FileLayerTest, AWriterKilledHalfWayLeavesNoFileBehind) {
  Put("app\\lib.so", "the old content");
  fs::create_directories(Host("app"));
  for (const char* name : {"lib.so", "new.so"}) {
    // Writes half the data to the temporary descriptor and kills the process before the
    // replacement can finish; the return after the kill is never reached.
    const auto killedHalfWay = [](int fd) {
      const std::string half(50'000, 'x');
      if (::write(fd, half.data(), half.size()) < 0) return false;
      ::raise(SIGKILL);
      return true;
    };
    // Runs once with a target that exists and once with one that does not.
    EXPECT_EXIT(ReplaceFileAtomically(Host("app") / name, killedHalfWay, std::nullopt),
                ::testing::KilledBySignal(SIGKILL), "")
        << name;
  }
  EXPECT_EQ(test::ReadFileBytes(Host("app/lib.so")), "the old content");
  EXPECT_EQ(Entries(Host("app")), Names{"lib.so"}) << "neither a temporary file nor a new one";
}

TEST_F(FileLayerTest, RefusedPathsFailEveryCallWithoutTouchingTheDisk) {
  // Starts inside the sandbox but climbs out with .., so it must be refused after normalisation
  // and not by its prefix.
  const std::string outside = sandbox_.Root().string() + "\\a\\..\\escaped.txt";
  for (const std::string& path : {std::string("C:\\x\\a.txt"), std::string("relative\\a.txt"),
                                  std::string("\\\\server\\share\\a.txt"), outside}) {
    // Clears the failure so that the EINVAL checked below comes from this path's write.
    SetFileFailure(0, "");
    EXPECT_FALSE(layer_.WriteFile(path, "x")) << path;
    EXPECT_EQ(LastFileFailure().Code, EINVAL) << path;
    EXPECT_NE(LastFileFailure().Text.find(path), std::string::npos) << LastFileFailure().Text;
    EXPECT_FALSE(layer_.CreateFolders(path)) << path;
    EXPECT_FALSE(layer_.Exists(path)) << path;
    EXPECT_TRUE(layer_.FindFiles(path, "*").empty()) << path;
  }
  EXPECT_FALSE(fs::exists(Host("escaped.txt")));
  // Neither the escaped file nor the folder a, which the path passed through, was created.
  EXPECT_FALSE(fs::exists(Host("a")));
}

TEST_F(FileLayerTest, CopiesKeepModeAndTimesAndReplaceTheTarget) {
  Put("src\\tool", "tool bytes", 0750);
  // utimensat takes the access time first and the modification time second, each with nanoseconds.
  const timespec times[2] = {{1'600'000'000, 123'000'000}, {1'500'000'000, 456'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Host("src/tool").c_str(), times, 0), 0);
  // The target is longer, so a copy that only overwrote it in place would leave its tail behind.
  Put("dst\\tool", "older and longer content", 0644);

  ASSERT_TRUE(layer_.CopyFile(Script("src\\tool"), Script("dst\\tool"))) << LastFileFailure().Text;
  struct stat st {};
  ASSERT_EQ(::stat(Host("dst/tool").c_str(), &st), 0);  // before reading changes the access time
  // The modification time is copied to the nanosecond.
  EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
  EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
  EXPECT_EQ(st.st_atim.tv_sec, times[0].tv_sec);
  EXPECT_EQ(st.st_mode & 07777, 0750U);
  EXPECT_EQ(test::ReadFileBytes(Host("dst/tool")), "tool bytes");
  EXPECT_EQ(Entries(Host("dst")), Names{"tool"});

  EXPECT_FALSE(layer_.CopyFile(Script("src\\missing"), Script("dst\\x")));
  EXPECT_EQ(LastFileFailure().Code, ENOENT);
  // A folder as the source fails with EISDIR.
  EXPECT_FALSE(layer_.CopyFile(Script("src"), Script("dst\\x")));
  EXPECT_EQ(LastFileFailure().Code, EISDIR);
  EXPECT_FALSE(layer_.CopyFile(Script("src\\tool"), Script("nowhere\\tool")))
      << "the target's folder is not created";
  EXPECT_EQ(LastFileFailure().Code, ENOENT);
  EXPECT_FALSE(fs::exists(Host("dst/x")));
}

TEST_F(FileLayerTest, ReplacingThroughASymbolicLinkKeepsTheLink) {
  Put("real\\data.txt", "old");
  fs::create_directories(Host("links"));
  fs::create_symlink(Host("real/data.txt"), Host("links/data.txt"));
  // The write replaces the file the link leads to and leaves the link in place.
  ASSERT_TRUE(layer_.WriteFile(Script("links\\data.txt"), "new"));
  EXPECT_TRUE(fs::is_symlink(Host("links/data.txt")));
  EXPECT_EQ(test::ReadFileBytes(Host("real/data.txt")), "new");
}

TEST_F(FileLayerTest, MovesRefuseAnExistingTargetUnlessAskedToReplaceIt) {
  Put("a.txt", "a");
  Put("b.txt", "b");
  // Without leave to replace, an existing target fails with EEXIST and keeps its content.
  EXPECT_FALSE(layer_.MoveFile(Script("a.txt"), Script("b.txt"), false));
  EXPECT_EQ(LastFileFailure().Code, EEXIST);
  EXPECT_EQ(test::ReadFileBytes(Host("b.txt")), "b");
  EXPECT_TRUE(layer_.MoveFile(Script("a.txt"), Script("b.txt"), true));
  EXPECT_EQ(test::ReadFileBytes(Host("b.txt")), "a");
  EXPECT_FALSE(fs::exists(Host("a.txt")));
  EXPECT_TRUE(layer_.MoveFile(Script("b.txt"), Script("c.txt"), false));
  EXPECT_EQ(test::ReadFileBytes(Host("c.txt")), "a");
}

TEST_F(FileLayerTest, FoldersAreCreatedWholeAndRemovedOnlyWhenEmpty) {
  // A trailing backslash is accepted, and every missing level is created.
  EXPECT_TRUE(layer_.CreateFolders(Script("x\\y\\z\\")));
  EXPECT_TRUE(fs::is_directory(Host("x/y/z")));
  EXPECT_TRUE(layer_.CreateFolders(Script("x\\y"))) << "an existing folder is fine";
  Put("file", "f");
  // A file in the way fails, whether it is the folder itself or one of its parents.
  EXPECT_FALSE(layer_.CreateFolders(Script("file")));
  EXPECT_FALSE(layer_.CreateFolders(Script("file\\sub")));

  // Removal is not recursive: a folder still holding z fails with ENOTEMPTY.
  EXPECT_FALSE(layer_.RemoveFolder(Script("x\\y")));
  EXPECT_EQ(LastFileFailure().Code, ENOTEMPTY);
  EXPECT_TRUE(layer_.RemoveFolder(Script("x\\y\\z\\")));
  EXPECT_FALSE(fs::exists(Host("x/y/z")));
  EXPECT_FALSE(layer_.RemoveFolder(Script("x\\y\\z")));
  EXPECT_EQ(LastFileFailure().Code, ENOENT);

  // DeleteFile removes only files: a folder gives EISDIR, and a second delete of the same file
  // gives ENOENT.
  EXPECT_FALSE(layer_.DeleteFile(Script("x")));
  EXPECT_EQ(LastFileFailure().Code, EISDIR);
  EXPECT_TRUE(layer_.DeleteFile(Script("file")));
  EXPECT_FALSE(layer_.DeleteFile(Script("file")));
  EXPECT_EQ(LastFileFailure().Code, ENOENT);
}

TEST_F(FileLayerTest, FactsAndTheReadOnlyAttribute) {
  Put("f.txt", "f", 0664);
  fs::create_directories(Host("d"));
  fs::create_symlink(Host("gone"), Host("dangling"));
  EXPECT_TRUE(layer_.Exists(Script("f.txt")));
  EXPECT_TRUE(layer_.Exists(Script("d")));
  EXPECT_TRUE(layer_.Exists(Script("dangling"))) << "an entry, even if it leads nowhere";
  EXPECT_FALSE(layer_.Exists(Script("none")));
  EXPECT_TRUE(layer_.IsFolder(Script("d")));
  EXPECT_FALSE(layer_.IsFolder(Script("f.txt")));

  EXPECT_FALSE(layer_.IsReadOnly(Script("f.txt")));
  // Setting read-only clears every write bit, turning 0664 into 0444; clearing it adds back only
  // the owner's bit, giving 0644 and not the original 0664.
  EXPECT_TRUE(layer_.SetReadOnly(Script("f.txt"), true));
  EXPECT_EQ(Mode(Host("f.txt")), 0444);
  EXPECT_TRUE(layer_.IsReadOnly(Script("f.txt")));
  EXPECT_TRUE(layer_.SetReadOnly(Script("f.txt"), false));
  EXPECT_EQ(Mode(Host("f.txt")), 0644);
  EXPECT_FALSE(layer_.SetReadOnly(Script("none"), false));
  EXPECT_EQ(LastFileFailure().Code, ENOENT);
}

// The local zone of a test: central Europe, with daylight saving time,
// written as a rule so that no zone database is needed.
class LocalZone {
 public:
  explicit LocalZone(const char* tz) {
    // Remembers TZ as it was, so the destructor can restore it or unset it if it was absent.
    if (const char* old = std::getenv("TZ")) previous_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~LocalZone() {
    if (previous_) {
      ::setenv("TZ", previous_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> previous_;
};

TEST_F(FileLayerTest, LastWriteTimesAreLocalAndSetAtDosPrecision) {
  const LocalZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  Put("f.txt", "f");
  const struct {
    TXLocalDateTime Set;
    time_t ExpectedUtc;  // seconds since 1970 of the DOS time written
  } cases[] = {
      // Summer time, UTC+2: 13:45:33.700 is written as 13:45:32.
      {{2024, 7, 15, 13, 45, 33, 700}, 1'721'043'932},
      // Winter time, UTC+1; an even second stays.
      {{2024, 1, 15, 13, 45, 32, 0}, 1'705'322'732},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(layer_.SetLastWriteTime(Script("f.txt"), EncodeDateTime(c.Set)));
    struct stat st {};
    ASSERT_EQ(::stat(Host("f.txt").c_str(), &st), 0);
    // The stored time is the DOS-precision local time converted to UTC with the offset in force on
    // that date, and it has no nanoseconds.
    EXPECT_EQ(st.st_mtim.tv_sec, c.ExpectedUtc) << c.Set.Month;
    EXPECT_EQ(st.st_mtim.tv_nsec, 0);
    const std::optional<double> read = layer_.LastWriteTime(Script("f.txt"));
    ASSERT_TRUE(read);
    // Reading back decodes to the DOS-precision value, not to the value that was set.
    EXPECT_EQ(DecodeDateTime(*read), DosPrecision(c.Set));
  }
  // A missing file yields no time and cannot be given one.
  EXPECT_FALSE(layer_.LastWriteTime(Script("none")));
  EXPECT_FALSE(layer_.SetLastWriteTime(Script("none"), 45000.5));
}

TEST_F(FileLayerTest, FindsFilesByWindowsMasksAndListsRealSubFolders) {
  // Mixed-case and non-ASCII names test case-insensitive matching; sub.dll is a folder that
  // matches *.dll but must not be listed as a file.
  for (const char* name : {"a.DLL", "b.dll", "c.exe", "readme", "x.txt", "über.TXT"}) Put(name, "");
  fs::create_directories(Host("sub.dll"));
  fs::create_directories(Host("Zeta"));
  fs::create_symlink(Host("Zeta"), Host("link-to-zeta"));
  const struct {
    const char* Masks;
    Names Expected;
  } cases[] = {
      {"*.dll", {"a.DLL", "b.dll"}},
      {"*.dll;*.exe", {"a.DLL", "b.dll", "c.exe"}},
      {"*.exe;*.dll;*.EXE", {"a.DLL", "b.dll", "c.exe"}},
      {"?.dll", {"a.DLL", "b.dll"}},
      {"*.*", {"a.DLL", "b.dll", "c.exe", "readme", "x.txt", "über.TXT"}},
      {"*", {"a.DLL", "b.dll", "c.exe", "readme", "x.txt", "über.TXT"}},
      {"readme.*", {"readme"}},
      {"ÜBER.txt", {"über.TXT"}},
      {"*.d?l\r\n*.tx?", {"a.DLL", "b.dll", "x.txt", "über.TXT"}},
      {"", {}},
      {"nothing.*", {}},
  };
  // Results are sorted bytewise, and each file appears once even when several masks match it, as
  // c.exe does twice in the third case; * and *.* both take the extensionless readme, and CR LF
  // separates masks as ; does.
  for (const auto& c : cases)
    EXPECT_EQ(layer_.FindFiles(Script(""), c.Masks), c.Expected) << c.Masks;
  // The symbolic link to Zeta is not listed; uppercase Zeta sorts before sub.dll in byte order.
  EXPECT_EQ(layer_.SubFolders(Script("")), (Names{"Zeta", "sub.dll"}));
  // A missing folder gives empty lists rather than a failure.
  EXPECT_TRUE(layer_.SubFolders(Script("missing")).empty());
  EXPECT_TRUE(layer_.FindFiles(Script("missing"), "*").empty());
}

// A folder's update lock keeps every other holder out (as another process
// would be: each open of the folder is a holder of its own) and leaves no
// file behind, so the folder can still be removed; a folder that is not
// there holds nothing and does not wait.
TEST(FolderUpdateLock, ExcludesOtherHoldersAndLeavesNothingBehind) {
  test::Sandbox sandbox;
  const std::filesystem::path folder = sandbox.Root() / "logs";
  std::filesystem::create_directories(folder);
  // Each call opens the folder afresh, and flock locks belong to the open file description, so
  // this acts as a separate holder even within the same process; LOCK_NB makes it report a held
  // lock instead of waiting.
  const auto othersMayLock = [&] {
    const int other = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool locked = ::flock(other, LOCK_EX | LOCK_NB) == 0;
    ::close(other);
    return locked;
  };
  {
    const TXFolderUpdateLock lock(folder);
    EXPECT_FALSE(othersMayLock());
  }
  EXPECT_TRUE(othersMayLock());
  // The lock created no file inside the folder.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  { const TXFolderUpdateLock missing(sandbox.Root() / "none"); }
  EXPECT_FALSE(std::filesystem::exists(sandbox.Root() / "none"));
}

TEST(FileMasks, MatchAndSplitAsScriptsWriteThem) {
  const struct {
    const char* Name;
    const char* Mask;
    bool Matches;
  } matches[] = {
      {"abc", "a*c", true},         {"aXbXc", "a*b*c", true}, {"aXbXd", "a*b*c", false},
      {"abc", "a?c", true},         {"ac", "a?c", false},     {"Setup.EXE", "setup.exe", true},
      {"ÉTÉ.txt", "été.TXT", true}, {"noext", "*.*", true},   {"noext", "noext.*", true},
      {"a.b.c", "*.c", true},       {"abc", "", false},       {"", "*", true},
      {"x.txt", "*.tx", false},     {"x.txt", "x", false},
  };
  // Matching covers the whole name and ignores case, É and é included; *.* also matches a name
  // without a dot, an empty mask matches nothing, and * matches an empty name.
  for (const auto& m : matches)
    EXPECT_EQ(MatchesFileMask(m.Name, m.Mask), m.Matches) << m.Name << " " << m.Mask;

  const struct {
    const char* Text;
    Names Pieces;
  } splits[] = {
      {"*.dll;*.exe", {"*.dll", "*.exe"}},
      {"a;;b", {"a", "", "b"}},
      {"a;", {"a"}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"", {}},
  };
  // A trailing ; adds no empty piece, but an empty piece between two separators is kept; \r\n and
  // \n both separate.
  for (const auto& s : splits) EXPECT_EQ(SplitFileMasks(s.Text), s.Pieces) << s.Text;
}

TEST_F(FileLayerTest, TheInstalledLayerIsTheOneItemsUse) {
  TXFaultInjectingFileLayer fault(HostFileLayer());
  // SetFileLayer returns the layer installed before; passing nullptr makes FileLayer() the host
  // layer again.
  EXPECT_EQ(SetFileLayer(&fault), &HostFileLayer());
  EXPECT_EQ(&FileLayer(), &fault);
  EXPECT_EQ(SetFileLayer(nullptr), &fault);
  EXPECT_EQ(&FileLayer(), &HostFileLayer());
}

class FaultInjectingFileLayerTest : public FileLayerTest {
 protected:
  TXFaultInjectingFileLayer fault_{HostFileLayer()};
};

TEST_F(FaultInjectingFileLayerTest, ADiskFullAfterSomeBytesStaysFull) {
  Put("src.bin", std::string(5, 's'));
  // The budget counts bytes across calls: 6 for one plus 5 copied for two make 11, within 12; the
  // 2 more for three would make 13, so that write fails with ENOSPC and creates nothing.
  fault_.FailWritesAfter(12);
  EXPECT_TRUE(fault_.WriteFile(Script("one"), std::string(6, '1')));
  EXPECT_TRUE(fault_.CopyFile(Script("src.bin"), Script("two")));
  EXPECT_FALSE(fault_.WriteFile(Script("three"), "ab")) << "6 + 5 + 2 bytes exceed 12";
  EXPECT_EQ(LastFileFailure().Code, ENOSPC);
  EXPECT_NE(LastFileFailure().Text.find("three"), std::string::npos);
  EXPECT_FALSE(fault_.WriteFile(Script("four"), "a")) << "the disk stays full";
  EXPECT_FALSE(fault_.CopyFile(Script("src.bin"), Script("five")));
  EXPECT_TRUE(fault_.WriteFile(Script("six"), "")) << "nothing to write needs no room";
  // Only one, two, six and the untouched source are on disk, because the failed calls left no
  // files.
  EXPECT_EQ(Entries(sandbox_.Root()), (Names{"one", "six", "src.bin", "two"}));
}

TEST_F(FaultInjectingFileLayerTest, AReadOnlyFolderRefusesChangesBelowIt) {
  Put("ro\\kept.txt", "kept");
  Put("elsewhere.txt", "e");
  // The trailing backslash names the folder; everything below it becomes read-only.
  fault_.AddReadOnlyFolder(Script("ro\\"));
  // Reads, and creating a folder that already exists, still succeed.
  EXPECT_TRUE(fault_.CreateFolders(Script("ro"))) << "there already";
  EXPECT_TRUE(fault_.Exists(Script("ro\\kept.txt")));
  EXPECT_EQ(fault_.FindFiles(Script("ro"), "*"), Names{"kept.txt"});
  // Every change below the folder fails with EACCES, including moving a file out of it and copying
  // a file into it.
  for (bool ok :
       {fault_.WriteFile(Script("ro\\new.txt"), "n"), fault_.WriteFile(Script("ro\\kept.txt"), "n"),
        fault_.CreateFolders(Script("ro\\sub\\")), fault_.DeleteFile(Script("ro\\kept.txt")),
        fault_.CopyFile(Script("elsewhere.txt"), Script("ro\\copy.txt")),
        fault_.MoveFile(Script("ro\\kept.txt"), Script("moved.txt"), false),
        fault_.SetReadOnly(Script("ro\\kept.txt"), true)}) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(LastFileFailure().Code, EACCES);
  }
  EXPECT_EQ(Entries(Host("ro")), Names{"kept.txt"});
  EXPECT_EQ(test::ReadFileBytes(Host("ro/kept.txt")), "kept");
  // Files outside the folder stay writable.
  EXPECT_TRUE(fault_.WriteFile(Script("elsewhere.txt"), "changed"));
}

TEST_F(FaultInjectingFileLayerTest, AFileInUseCannotBeOpenedReplacedOrRemoved) {
  Put("app.exe", "running");
  fault_.AddFileInUse(Script("app.exe"));
  // Copying from the file counts as opening it, so even reading it fails with EBUSY.
  for (bool ok : {fault_.WriteFile(Script("app.exe"), "new"), fault_.DeleteFile(Script("app.exe")),
                  fault_.MoveFile(Script("app.exe"), Script("b.exe"), false),
                  fault_.CopyFile(Script("app.exe"), Script("copy.exe")),
                  fault_.SetLastWriteTime(Script("app.exe"), 45000.5)}) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(LastFileFailure().Code, EBUSY);
  }
  EXPECT_TRUE(fault_.Exists(Script("app.exe")));
  EXPECT_EQ(test::ReadFileBytes(Host("app.exe")), "running");
  EXPECT_EQ(Entries(sandbox_.Root()), Names{"app.exe"});
}

TEST_F(FaultInjectingFileLayerTest, TheNthCallFails) {
  // Calls are counted from 1 across all operations: CreateFolders is call 1; the first WriteFile
  // is call 2, which fails with EIO without creating the file; the retry is call 3.
  fault_.FailCall(2);
  EXPECT_TRUE(fault_.CreateFolders(Script("a")));
  EXPECT_FALSE(fault_.WriteFile(Script("a\\f"), "x"));
  EXPECT_EQ(LastFileFailure().Code, EIO);
  EXPECT_FALSE(fs::exists(Host("a/f")));
  EXPECT_TRUE(fault_.WriteFile(Script("a\\f"), "x"));
  // The failed call is counted too.
  EXPECT_EQ(fault_.Calls(), 3U);
}

}  // namespace
}  // namespace vx
