/*
 * Tests the install items that write, copy, rename and delete files and file sets, that create and
 * remove folders, and the inverse items they record for undo, all inside a sandbox folder. The
 * fixture resets the run context, loads a small word table so that questions come out in
 * recognisable text, and installs scripted dialogs. These answer from queues and throw on any
 * question a test did not expect. Fault-injecting file layers stand in for a full disk, a
 * read-only folder and a file in use; TearDown clears both the dialogs and the layer.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../host/binary_fixtures.h"
#include "../host/test_support.h"
#include "core/error.h"
#include "core/words.h"
#include "host/date_time.h"
#include "host/dialogs.h"
#include "host/elf_version.h"
#include "host/fault_file_layer.h"
#include "host/file_layer.h"
#include "install/items.h"
#include "install/overwrite.h"
#include "install/run_context.h"
#include "lang/lg_language.h"
#include "lang/lg_words.h"

namespace vx::test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Stands in for the front-end's dialogs, which need a screen and a user:
// answers each message by its button set from a script, and each input box
// from another, and records what it was asked.
class ScriptedDialogsForTest : public IXDialogs {
 public:
  // Each question takes the front result of the queue for its button set, so answers for several
  // Execute calls can be queued at once.
  std::map<std::string_view, std::deque<int>> Answers;  // by button set name
  // Each input box takes the front entry; a nullopt stands for a box the user cancelled.
  std::deque<std::optional<std::string>> Inputs;
  std::vector<TXMessageRequest> Requests;
  std::vector<std::string> InputBoxes;  // "caption|prompt|initial"

  // The request is recorded before the queue is looked up, so even an unexpected question shows in
  // Requests. An empty queue throws instead of returning a default, and the second answer field is
  // always false.
  TXMessageAnswer ShowMessage(const TXMessageRequest& request) override {
    Requests.push_back(request);
    std::deque<int>& answers = Answers[request.Buttons->Name];
    if (answers.empty()) throw std::logic_error("unexpected question: " + request.Text);
    const int result = answers.front();
    answers.pop_front();
    return {result, false};
  }
  // Kept as one joined string so a test can compare a whole sequence of boxes with a single
  // vector.
  std::optional<std::string> ShowInputBox(const std::string& caption, const std::string& prompt,
                                          const std::string& initial) override {
    InputBoxes.push_back(caption + "|" + prompt + "|" + initial);
    if (Inputs.empty()) throw std::logic_error("unexpected input box");
    std::optional<std::string> text = Inputs.front();
    Inputs.pop_front();
    return text;
  }
};

// The words of the questions, in a form the tests can recognise.
constexpr const char* kWords[][2] = {
    {"8600E411", "Overwrite %s (version %s, %s)?"},
    {"86007C39", "Rename %s (version %s, %s)? "},
    {"8600D11F", "New: version %s, %s."},
    {"8100C174", "Confirm Overwrite"},
    {"8100B981", "File Exists"},
    {"8100B3C2", "Rename"},
    {"820099CF", "New name:"},
};

class FileItems : public ::testing::Test {
 protected:
  // Builds one key=encoded-text line per word, separated by CRLF, and loads the table into the
  // language just started. The dialogs go in last, so every item a test runs asks the scripted
  // ones.
  void SetUp() override {
    RunContext().Reset();
    RunContext().CurrentLgID = kDefaultLgID;
    StartLanguage();
    std::string table;
    for (const auto& [key, text] : kWords)
      table += std::string(key) + "=" + EncodeWordValue(text) + "\r\n";
    TXLg::Current()->Words.LoadText(table);
    InstallDialogs(&dialogs_);
  }
  // The fault layers are locals of the test body and are already gone here, so the layer pointer
  // must be cleared before any later test runs.
  void TearDown() override {
    InstallDialogs(nullptr);
    SetFileLayer(nullptr);
    ShutdownLanguage();
  }

  // A script path below the sandbox, written with "\" as scripts do.
  std::string Script(std::string_view relative) const { return sandbox_.ScriptPath(relative); }
  fs::path Host(std::string_view relative) const { return sandbox_.HostPath(relative); }
  void Put(std::string_view relative, std::string_view bytes, mode_t mode = 0644) const {
    sandbox_.Put(relative, bytes, mode);
  }
  std::string Read(std::string_view relative) const { return ReadFileBytes(Host(relative)); }
  // Names below a folder, folders with a trailing "/", hidden ones included.
  Names Tree(std::string_view relative) const {
    // Sorted so that comparisons do not depend on the order of directory iteration; a root that
    // does not exist makes the iterator throw.
    Names names;
    const fs::path root = Host(relative);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      names.push_back(e.path().lexically_relative(root).string() + (e.is_directory() ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // SaveUndo is on, so a successful Execute may hand back an inverse in inverse_.
  static std::unique_ptr<TXUIFileItem> FileItem(const std::string& path, std::string_view bytes,
                                                TXUIFileOptions options) {
    auto item = New<TXUIFileItem>();
    item->FileName = path;
    item->Options = options;
    item->SaveUndo = true;
    item->Data->DataStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return item;
  }

  Sandbox sandbox_;
  ScriptedDialogsForTest dialogs_;
  // The tests expect Execute to overwrite this each time, so after a skipped or failed item it is
  // null again even when an earlier call filled it.
  std::unique_ptr<TXUICustomItem> inverse_;
};

// What an inverse carries besides the target it acts on.
void ExpectInverseOf(const TXUICustomItem& inverse, const TXUICustomItem& item) {
  // An inverse is marked as undo and records no inverse of its own. It ignores its own errors,
  // always runs, and keeps the section, language and component of the item it undoes.
  EXPECT_TRUE(inverse.IsUndo);
  EXPECT_FALSE(inverse.SaveUndo);
  EXPECT_EQ(inverse.ErrorOptions, eoIgnore);
  EXPECT_EQ(inverse.Section, item.Section);
  EXPECT_EQ(inverse.LgID, item.LgID);
  EXPECT_EQ(inverse.Component, item.Component);
  EXPECT_EQ(inverse.Condition, TXUIConditions{cdAlways});
}

// Packs two 16-bit parts into one word, the first in the upper half: High(1, 2) gives 0x00010002.
uint32_t High(uint32_t a, uint32_t b) {
  return (a << 16) | b;
}

// A program of that kind carrying `version` (none when it is zero).
enum class Format { Pe, Elf };
// A PE gets its version as two packed words, major.minor and release.build. An ELF is built plain
// and stamped afterwards, and only when the version is not zero.
void WriteProgram(const fs::path& path, Format format, const VersionRecord& version) {
  if (format == Format::Pe) {
    std::ofstream(path, std::ios::binary)
        << BuildPe({false, !version.IsZero(), High(version.Major, version.Minor),
                    High(version.Release, version.Build)});
    return;
  }
  std::ofstream(path, std::ios::binary) << BuildElf(true, false);
  if (!version.IsZero()) StampElfVersion(path, version);
}

TEST_F(FileItems, NewerVersionsAndDatesDecideWhetherAFileIsReplaced) {
  const timespec kDiskTime{1'700'000'000, 0};
  const double kDiskDate = EncodeDateTime(LocalDateTimeOf(kDiskTime));
  // Encoded dates count days, so one second is 1/86400; an offset of -10 makes the new file ten
  // seconds older than the one on disk.
  const double kSecond = 1.0 / 86400;
  const struct {
    const char* Why;
    Format Kind;
    const char* Existing;  // version of the file on disk ("" none)
    const char* Source;    // version of the new file ("" none)
    const char* Protected;
    double SourceDate;  // offset from the file on disk, in seconds
    bool Replaced;
  } cases[] = {
      {"same release, older build", Format::Pe, "1.2.0.5", "1.2.0.4", "", 0, false},
      {"newer release, same build", Format::Elf, "1.2.3.4", "1.2.4.4", "", 0, true},
      {"newer release, older build", Format::Pe, "1.2.3.4", "1.2.4.3", "", 0, false},
      {"older release, newer build", Format::Elf, "1.2.5.4", "1.2.3.5", "", 0, true},
      {"newer minor", Format::Pe, "1.2.3.4", "1.3.0.0", "", 0, true},
      {"older minor", Format::Elf, "1.3.0.0", "1.2.9.9", "", 0, false},
      {"beyond the protected release", Format::Pe, "2.0.5.100", "2.0.6.90", "2.0.0.0", 0, true},
      {"beyond it, older release", Format::Elf, "2.0.5.100", "2.0.4.900", "2.0.0.0", 0, false},
      {"no versions, same date", Format::Pe, "", "", "", 0, true},
      {"no versions, newer file on disk", Format::Elf, "", "", "", -10, false},
      {"no versions, older file on disk", Format::Pe, "", "", "", 10, true},
      {"versioned disk, new file without", Format::Elf, "9.0.0.0", "", "", -10, false},
  };
  // Each case gets its own folder, so no case sees a file an earlier case wrote.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    const VersionRecord existing = VersionRecord::FromText(c.Existing);
    const VersionRecord source = VersionRecord::FromText(c.Source);
    const std::string name = "case" + std::to_string(n++);
    const fs::path target = Host(name + "/target");
    const fs::path copied = Host(name + "/copied");
    const fs::path sourceFile = Host(name + "/source");
    fs::create_directories(target.parent_path());
    // target and copied start as the same program, so the file item and the copy item face the
    // same disk file.
    for (const fs::path& p : {target, copied}) WriteProgram(p, c.Kind, existing);
    WriteProgram(sourceFile, c.Kind, source);
    const timespec sourceTime{kDiskTime.tv_sec + static_cast<time_t>(c.SourceDate), 0};
    for (const auto& [path, time] : {std::pair{target, kDiskTime}, std::pair{copied, kDiskTime},
                                     std::pair{sourceFile, sourceTime}}) {
      // Access and modification times are set alike; this is how the source file's date differs
      // from the disk file's.
      const timespec times[2] = {time, time};
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    const std::string before = ReadFileBytes(target);

    // A file carried in the script, its version and time stamp given.
    auto item = FileItem(Script(name + "\\target"), "new content", optfIfNewer);
    item->ProtectedRelease = c.Protected;
    // For a file item the version and date come from these fields, not from the bytes it writes.
    item->Data->Version = c.Source;
    item->Data->TimeStamp = kDiskDate + c.SourceDate * kSecond;
    EXPECT_EQ(item->Execute(inverse_), c.Replaced);
    EXPECT_EQ(ReadFileBytes(target), c.Replaced ? "new content" : before);
    EXPECT_EQ(inverse_ != nullptr, c.Replaced) << "a kept file is not deleted by the undo";

    // A copy of a file on disk: the same decision from the file's own
    // version resource or note (no protected release there).
    if (*c.Protected != '\0') continue;
    // This comparison uses the source file itself, which WriteProgram gave the new version and
    // utimensat gave the shifted date.
    auto copy = New<TXUICopyFileItem>();
    copy->FileName = Script(name + "\\copied");
    copy->SourceName = Script(name + "\\source");
    copy->Options = optfIfNewer;
    EXPECT_EQ(copy->Execute(inverse_), c.Replaced);
    EXPECT_EQ(ReadFileBytes(copied), c.Replaced ? ReadFileBytes(sourceFile) : before);
  }
  // No case asks the user anything: with IfNewer the item decides on its own.
  EXPECT_TRUE(dialogs_.Requests.empty());
}

TEST_F(FileItems, ConfirmIfOlderAsksOnlyWhenTheFileOnDiskIsNewer) {
  WriteProgram(Host("app.bin"), Format::Elf, {2, 0, 0, 0});
  const double stamp = EncodeDateTime({2025, 1, 10, 14, 5, 8, 0});

  auto newer = FileItem(Script("app.bin"), "3.0", optfConfirmIfOlder);
  newer->Data->Version = "3.0.0.0";
  ASSERT_TRUE(newer->Execute(inverse_));
  EXPECT_TRUE(dialogs_.Requests.empty()) << "an older file on disk is replaced without asking";
  EXPECT_EQ(Read("app.bin"), "3.0");

  // Restores the 2.0 program, since the step above replaced it with the bytes "3.0".
  WriteProgram(Host("app.bin"), Format::Elf, {2, 0, 0, 0});
  // The first Execute is answered No and the second Yes, so the same item is run twice.
  dialogs_.Answers["TXCmdYesNo"] = {mrNo, mrYes};
  auto older = FileItem(Script("app.bin"), "1.0", optfConfirmIfOlder);
  older->Data->Version = "1.0.0.0";
  older->Data->TimeStamp = stamp;
  EXPECT_FALSE(older->Execute(inverse_));
  EXPECT_EQ(inverse_, nullptr);
  EXPECT_EQ(LastErrorCode(), 0) << "a declined question fails silently";
  // The file on disk is still the ELF program written above.
  EXPECT_EQ(ReadFileBytes(Host("app.bin")).substr(0, 4),
            "\x7F"
            "ELF");
  ASSERT_EQ(dialogs_.Requests.size(), 1U);
  const TXMessageRequest& asked = dialogs_.Requests[0];
  EXPECT_EQ(asked.Caption, "Confirm Overwrite");
  EXPECT_EQ(asked.Icon.Id, kIconQuestion);
  EXPECT_EQ(asked.Buttons, &TXCmdYesNo);
  EXPECT_EQ(asked.DefaultResult, mrYes);
  // The question names the target and its disk version, then after a CRLF the new version and the
  // date as DateTimeText formats it.
  const std::string prefix = "Overwrite " + Script("app.bin") + " (version 2.0.0.0, ";
  EXPECT_EQ(asked.Text.rfind(prefix, 0), 0U) << asked.Text;
  EXPECT_NE(asked.Text.find(")?\r\nNew: version 1.0.0.0, " + DateTimeText(stamp, 9) + "."),
            std::string::npos)
      << asked.Text;

  EXPECT_TRUE(older->Execute(inverse_));
  EXPECT_EQ(Read("app.bin"), "1.0");
}

TEST_F(FileItems, AnsweringYesMakesAReadOnlyFileWritableAndNoKeepsIt) {
  // Mode 0444: No leaves both the content and the mode, and Yes clears the read-only flag, which
  // stays cleared after the write.
  Put("locked.txt", "old", 0444);
  dialogs_.Answers["TXCmdYesNo"] = {mrNo, mrYes};
  auto item = FileItem(Script("locked.txt"), "new", optfConfirmOverwrite);
  EXPECT_FALSE(item->Execute(inverse_));
  EXPECT_EQ(Read("locked.txt"), "old");
  EXPECT_TRUE(HostFileLayer().IsReadOnly(Script("locked.txt")));
  EXPECT_TRUE(item->Execute(inverse_));
  EXPECT_EQ(Read("locked.txt"), "new");
  EXPECT_FALSE(HostFileLayer().IsReadOnly(Script("locked.txt")));
}

TEST_F(FileItems, RenameAsksForANameUntilItIsFreeAndTheInverseNamesTheNewFile) {
  Put("dir\\a.txt", "kept");
  Put("dir\\taken.txt", "taken");
  dialogs_.Answers["TXCmdRenameOverwriteCancel"] = {mrOK};
  // A taken name, a name leaving the folder and an empty name are each refused and asked again, so
  // only the fourth answer is used and four boxes appear.
  dialogs_.Inputs = {"taken.txt", "..\\escape.txt", "", "free.txt"};
  auto item = FileItem(Script("dir\\a.txt"), "new", optfRename);
  item->Section = isFile;
  item->LgID = 26;
  item->Component = 3;
  RunContext().CurrentLgID = 26;

  ASSERT_TRUE(item->Execute(inverse_));
  EXPECT_EQ(Read("dir/a.txt"), "kept");
  EXPECT_EQ(Read("dir/taken.txt"), "taken");
  EXPECT_EQ(Read("dir/free.txt"), "new");
  EXPECT_EQ(Tree("dir"), (Names{"a.txt", "free.txt", "taken.txt"}));
  EXPECT_EQ(item->FileName, Script("dir\\a.txt")) << "the item keeps its own target";
  ASSERT_NE(inverse_, nullptr);
  auto* undo = dynamic_cast<TXUIDelFileItem*>(inverse_.get());
  ASSERT_NE(undo, nullptr);
  // The inverse deletes the file actually written, not the item's own target.
  EXPECT_EQ(undo->FileName, Script("dir\\free.txt"));
  ExpectInverseOf(*undo, *item);

  const std::string box = "Rename|New name:|a.txt";
  // Every box offers the original name, not the one typed last.
  EXPECT_EQ(dialogs_.InputBoxes, (Names{box, box, box, box}));
  ASSERT_EQ(dialogs_.Requests.size(), 1U);
  EXPECT_EQ(dialogs_.Requests[0].Caption, "File Exists");
  EXPECT_EQ(dialogs_.Requests[0].DefaultResult, mrOK);
  EXPECT_EQ(
      dialogs_.Requests[0].Text.find("Rename " + Script("dir\\a.txt") + " (version 0.0.0.0, "), 0U);
  EXPECT_NE(dialogs_.Requests[0].Text.find(")? New: version , "), std::string::npos)
      << "the rename question runs straight into the new file's facts";
}

TEST_F(FileItems, RenameQuestionOverwritesOrSkips) {
  Put("a.txt", "old");
  const struct {
    int Button;
    std::optional<std::string> Input;
    bool Written;
    const char* Content;
  } cases[] = {
      {mrCancel, std::nullopt, false, "old"},
      {mrOK, std::nullopt, false, "old"},  // the input box is cancelled
      {mrOverwrite, std::nullopt, true, "new"},
  };
  for (const auto& c : cases) {
    dialogs_.Answers["TXCmdRenameOverwriteCancel"] = {c.Button};
    // Input is queued only for OK, the one button that opens a box; any other box would throw in
    // the scripted dialogs.
    if (c.Button == mrOK) dialogs_.Inputs = {c.Input};
    auto item = FileItem(Script("a.txt"), "new", optfRename);
    EXPECT_EQ(item->Execute(inverse_), c.Written) << c.Button;
    EXPECT_EQ(Read("a.txt"), c.Content) << c.Button;
    // None of the three answers leaves a second file behind.
    EXPECT_EQ(Tree(""), Names{"a.txt"});
  }
}

TEST_F(FileItems, FileItemsWriteTheirDataWithTheTimeStampAndRecordTheInverse) {
  // The missing folders new and deep are created along with the file.
  auto item = FileItem(Script("new\\deep\\tool"), "#!/bin/sh\n", optfFailIfExists);
  item->Data->TimeStamp = EncodeDateTime({2024, 7, 15, 13, 45, 33, 0});
  ASSERT_TRUE(item->Execute(inverse_)) << LastFileFailure().Text;
  EXPECT_EQ(Read("new/deep/tool"), "#!/bin/sh\n");
  struct stat st {};
  ASSERT_EQ(::stat(Host("new/deep/tool").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755U);
  // 13:45:33 reads back as 13:45:32, since the stamp is kept at the two-second precision of DOS
  // dates.
  EXPECT_EQ(DecodeDateTime(*HostFileLayer().LastWriteTime(Script("new\\deep\\tool"))),
            (TXLocalDateTime{2024, 7, 15, 13, 45, 32, 0}))
      << "DOS precision";
  ASSERT_NE(dynamic_cast<TXUIDelFileItem*>(inverse_.get()), nullptr);
  ExpectInverseOf(*inverse_, *item);

  // Refusing an existing file is silent: no error code and no inverse.
  EXPECT_FALSE(item->Execute(inverse_)) << "optfFailIfExists with the file there";
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_EQ(inverse_, nullptr);

  item->SaveUndo = false;
  item->Options = optfNone;
  EXPECT_TRUE(item->Execute(inverse_));
  EXPECT_EQ(inverse_, nullptr) << "no inverse without SaveUndo";
}

TEST_F(FileItems, TextFilesAreWrittenWhateverTheDateWithIfNewer) {
  Put("readme.txt", "old");
  auto item = New<TXUITextFileItem>();
  item->FileName = Script("readme.txt");
  item->Options = optfIfNewer;
  // IfNewer does not hold a text item back, even though the file on disk has a current date.
  item->Text = "Grüße\r\n";
  item->SaveUndo = true;
  ASSERT_TRUE(item->Execute(inverse_));
  EXPECT_EQ(Read("readme.txt"), "Grüße\r\n") << "UTF-8, no byte-order mark";
  auto* undo = dynamic_cast<TXUIDelFileItem*>(inverse_.get());
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->FileName, Script("readme.txt"));
}

TEST_F(FileItems, AFullDiskFailsTheFileItemAndKeepsTheOldFile) {
  Put("app\\lib.so", "old library");
  TXFaultInjectingFileLayer fault(HostFileLayer());
  // The limit is set before either item writes, so both the data item and the text item below run
  // into it.
  fault.FailWritesAfter(10);
  SetFileLayer(&fault);
  auto item = FileItem(Script("app\\lib.so"), std::string(100, 'x'), optfNone);
  EXPECT_FALSE(item->Execute(inverse_));
  EXPECT_EQ(LastErrorCode(), kErrWriteFile);
  // The error text is the target as the script spells it, not the host path.
  EXPECT_EQ(LastErrorText(), Script("app\\lib.so"));
  EXPECT_EQ(inverse_, nullptr);
  EXPECT_EQ(Read("app/lib.so"), "old library");
  EXPECT_EQ(Tree("app"), Names{"lib.so"}) << "no half-written file beside it";

  auto text = New<TXUITextFileItem>();
  text->FileName = Script("app\\notes.txt");
  text->Text = std::string(20, 't');
  // A text item that fails leaves no notes.txt behind either.
  EXPECT_FALSE(text->Execute(inverse_));
  EXPECT_EQ(LastErrorCode(), kErrWriteFile);
  EXPECT_EQ(Tree("app"), Names{"lib.so"});
}

TEST_F(FileItems, AReadOnlyFolderAndAFileInUseFailWithTheirCodes) {
  Put("ro\\x.txt", "x");
  Put("busy\\app.exe", "running");
  Put("src.exe", "new program");
  TXFaultInjectingFileLayer fault(HostFileLayer());
  // Writes are refused both inside ro and to the in-use program, while reading src.exe still
  // works.
  fault.AddReadOnlyFolder(Script("ro"));
  fault.AddFileInUse(Script("busy\\app.exe"));
  SetFileLayer(&fault);

  auto folder = New<TXUIFolderItem>();
  folder->FolderName = Script("ro\\sub\\");
  folder->SaveUndo = true;
  // A folder below a read-only one fails with its own code and names the folder, trailing
  // separator included.
  EXPECT_FALSE(folder->Execute(inverse_));
  EXPECT_EQ(LastErrorCode(), kErrCreateFolder);
  EXPECT_EQ(LastErrorText(), Script("ro\\sub\\"));
  EXPECT_EQ(inverse_, nullptr);

  auto file = FileItem(Script("ro\\new.txt"), "n", optfNone);
  EXPECT_FALSE(file->Execute(inverse_));
  EXPECT_EQ(LastErrorCode(), kErrWriteFile);

  auto inUse = FileItem(Script("busy\\app.exe"), "new", optfNone);
  EXPECT_FALSE(inUse->Execute(inverse_));
  EXPECT_EQ(LastErrorCode(), kErrWriteFile);
  EXPECT_EQ(LastErrorText(), Script("busy\\app.exe"));

  auto copy = New<TXUICopyFileItem>();
  copy->FileName = Script("busy\\app.exe");
  copy->SourceName = Script("src.exe");
  copy->SaveUndo = true;
  // Copies and renames fail without an error code, and leave both source and target as they were.
  EXPECT_FALSE(copy->Execute(inverse_));
  EXPECT_EQ(LastErrorCode(), 0) << "copies fail silently";
  EXPECT_EQ(inverse_, nullptr);

  auto rename = New<TXUIRenameFileItem>();
  rename->FileName = Script("busy\\app.exe");
  rename->SourceName = Script("src.exe");
  EXPECT_FALSE(rename->Execute(inverse_));
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_EQ(Read("busy/app.exe"), "running");
  EXPECT_EQ(Read("src.exe"), "new program");
  EXPECT_EQ(Tree("ro"), Names{"x.txt"});
}

TEST_F(FileItems, ACopySetRecreatesTheTreeWithModesAndTimes) {
  Put("src\\a.dll", "a", 0640);
  Put("src\\b.EXE", "b", 0755);
  Put("src\\c.txt", "c");
  Put("src\\sub\\d.dll", "d");
  Put("src\\sub\\deeper\\e.exe", "e", 0700);
  fs::create_directories(Host("src/empty"));
  // The access time differs from the modification time, and only the modification time, to the
  // nanosecond, is expected on the copy.
  const timespec times[2] = {{1'600'000'000, 0}, {1'500'000'000, 250'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Host("src/sub/deeper/e.exe").c_str(), times, 0), 0);

  auto item = New<TXUICopyFilesItem>();
  item->SourceFolder = Script("src");
  item->FolderName = Script("dst");
  item->Filter = "*.dll;*.exe";
  item->IncludeSubFolders = true;
  item->SaveUndo = true;
  item->Section = isFile;
  ASSERT_TRUE(item->Execute(inverse_));
  // b.EXE matches *.exe, so filters ignore case. c.txt is left out, but every subfolder is
  // created, even ones that are empty or hold no match.
  EXPECT_EQ(Tree("dst"), (Names{"a.dll", "b.EXE", "empty/", "sub/", "sub/d.dll", "sub/deeper/",
                                "sub/deeper/e.exe"}));
  for (const char* name : {"a.dll", "b.EXE", "sub/d.dll", "sub/deeper/e.exe"}) {
    struct stat from {
    }, to{};
    ASSERT_EQ(::stat(Host(std::string("src/") + name).c_str(), &from), 0);
    ASSERT_EQ(::stat(Host(std::string("dst/") + name).c_str(), &to), 0);
    EXPECT_EQ(to.st_mode, from.st_mode) << name;
    EXPECT_EQ(to.st_mtim.tv_sec, from.st_mtim.tv_sec) << name;
    EXPECT_EQ(to.st_mtim.tv_nsec, from.st_mtim.tv_nsec) << name;
    EXPECT_EQ(Read(std::string("dst/") + name), Read(std::string("src/") + name));
  }

  // The inverse reuses the copy's folder, filter and subfolder flag, so it deletes by pattern
  // rather than by list.
  auto* undo = dynamic_cast<TXUIDelFilesItem*>(inverse_.get());
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->FolderName, item->FolderName);
  EXPECT_EQ(undo->Filter, item->Filter);
  EXPECT_TRUE(undo->IncludeSubFolders);
  ExpectInverseOf(*undo, *item);

  // The inverse deletes the copied files and leaves the folders.
  std::unique_ptr<TXUICustomItem> none;
  // Running an inverse records no inverse of its own.
  ASSERT_TRUE(undo->Execute(none));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(Tree("dst"), (Names{"empty/", "sub/", "sub/deeper/"}));
}

TEST_F(FileItems, FoldersAreCreatedAndRemovedOnlyWhenEmpty) {
  auto folder = New<TXUIFolderItem>();
  folder->FolderName = Script("a\\b\\c\\");
  folder->SaveUndo = true;
  // All three missing levels are created, but the inverse names only the last folder.
  ASSERT_TRUE(folder->Execute(inverse_));
  EXPECT_TRUE(fs::is_directory(Host("a/b/c")));
  auto* undo = dynamic_cast<TXUIDelFolderItem*>(inverse_.get());
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->FolderName, Script("a\\b\\c\\"));
  ExpectInverseOf(*undo, *folder);

  Put("a\\b\\c\\f", "f");
  std::unique_ptr<TXUICustomItem> none;
  // A folder that still holds a file is kept, and this fails silently with error code 0.
  EXPECT_FALSE(undo->Execute(none));
  EXPECT_EQ(LastErrorCode(), 0);
  fs::remove(Host("a/b/c/f"));
  EXPECT_TRUE(undo->Execute(none));
  EXPECT_FALSE(fs::exists(Host("a/b/c")));
  // Only the named folder goes; the parents it needed stay.
  EXPECT_TRUE(fs::exists(Host("a/b")));

  Put("file", "in the way");
  // A file standing where a folder must go makes the creation fail with kErrCreateFolder.
  folder->FolderName = Script("file\\sub");
  EXPECT_FALSE(folder->Execute(inverse_));
  EXPECT_EQ(LastErrorCode(), kErrCreateFolder);
}

TEST_F(FileItems, DeletingAHelpFileTakesItsIndexFiles) {
  for (const char* name : {"A.HLP", "A.GID", "a.fts", "A.txt", "B.GID"}) Put(name, name);
  ::chmod(Host("A.HLP").c_str(), 0444);
  auto item = New<TXUIDelFileItem>();
  item->FileName = Script("A.HLP");
  EXPECT_TRUE(item->Execute(inverse_));
  // A.GID and a.fts go with A.HLP, whatever their case; A.txt shares the base name but is not an
  // index file, and B.GID has another base name.
  EXPECT_EQ(Tree(""), (Names{"A.txt", "B.GID"}));
  EXPECT_TRUE(item->Execute(inverse_)) << "a file that is not there is deleted already";
  // A file that is not a help file is deleted alone.
  EXPECT_TRUE(DeleteFileWithHelp(Script("A.txt")));
  EXPECT_EQ(Tree(""), Names{"B.GID"});
}

TEST_F(FileItems, RenamesReplaceTheTargetInOneStep) {
  Put("new.dll", "new");
  Put("old.dll", "old");
  auto item = New<TXUIRenameFileItem>();
  item->SourceName = Script("new.dll");
  item->FileName = Script("old.dll");
  item->Options = optfFailIfExists;
  item->SaveUndo = true;
  // FailIfExists refuses while old.dll exists, and both files stay.
  EXPECT_FALSE(item->Execute(inverse_));
  EXPECT_EQ(Tree(""), (Names{"new.dll", "old.dll"}));
  item->Options = optfNone;
  EXPECT_TRUE(item->Execute(inverse_));
  EXPECT_EQ(inverse_, nullptr) << "a rename records no inverse";
  // The source is gone and the target now holds its content.
  EXPECT_EQ(Tree(""), Names{"old.dll"});
  EXPECT_EQ(Read("old.dll"), "new");

  item->SourceName = Script("old.dll");
  EXPECT_TRUE(item->Execute(inverse_)) << "onto itself: nothing is lost";
  EXPECT_EQ(Read("old.dll"), "new");
}

TEST_F(FileItems, RenameSetsPairTheirFiltersLineByLine) {
  for (const char* name : {"a.txt", "b.TXT", "c.log", "keep.dat", "sub\\d.txt"}) Put(name, name);
  auto item = New<TXUIRenameFilesItem>();
  item->FolderName = Script("");
  // Source and target filters pair by position: *.txt becomes *.bak, and *.log becomes noext,
  // which drops the extension, so c.log is renamed to c.
  item->SourceFilter = "*.txt;*.log";
  item->Filter = "*.bak;noext";
  item->IncludeSubFolders = true;
  ASSERT_TRUE(item->Execute(inverse_));
  // b.TXT matches *.txt regardless of case, and sub/d.txt is reached through IncludeSubFolders;
  // keep.dat matches no line.
  EXPECT_EQ(Tree(""), (Names{"a.bak", "b.bak", "c", "keep.dat", "sub/", "sub/d.bak"}));
  EXPECT_EQ(Read("b.bak"), "b.TXT");

  Put("e.log", "e");
  item->Filter = "*.txt";
  // e.log matches the second source line, which has no second target line to pair with.
  EXPECT_THROW(item->Execute(inverse_), std::out_of_range)
      << "a matched source line without a partner";
  item->SourceFilter = "*.none;*.bak";
  item->Filter = "*.txt";
  // The second source line, *.bak, matches the renamed files, but the target list has a single
  // line.
  EXPECT_THROW(item->Execute(inverse_), std::out_of_range);
  item->SourceFilter = "*.bak;*.none";
  // *.bak pairs with *.txt and *.none matches nothing, so the files are renamed back.
  EXPECT_TRUE(item->Execute(inverse_)) << "an unmatched line needs no partner";
  EXPECT_TRUE(fs::exists(Host("a.txt")));
}

TEST_F(FileItems, DeleteSetsDeleteMatchingFilesBelowTheFolder) {
  for (const char* name : {"a.tmp", "b.TMP", "c.txt", "sub\\d.tmp", "sub\\e.txt"}) Put(name, name);
  auto item = New<TXUIDelFilesItem>();
  item->FolderName = Script("");
  item->Filter = "*.tmp";
  // Without IncludeSubFolders only the top level is searched; b.TMP shows the filter ignores case.
  EXPECT_TRUE(item->Execute(inverse_));
  EXPECT_EQ(Tree(""), (Names{"c.txt", "sub/", "sub/d.tmp", "sub/e.txt"}));
  item->IncludeSubFolders = true;
  // With subfolders included, sub/d.tmp goes too, and the folder itself stays.
  EXPECT_TRUE(item->Execute(inverse_));
  EXPECT_EQ(Tree(""), (Names{"c.txt", "sub/", "sub/e.txt"}));
}

}  // namespace
}  // namespace vx::test
