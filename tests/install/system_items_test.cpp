/*
 * Tests the system items one by one. Ini items answer false when they set a value, and their
 * delete item removes the file. Profile items write by profile type into the user profile or a
 * named file. System parameter items are watched through the host log sink. Window message items
 * reach test clients on a private X server through the process's window system. Execute items run
 * a program and wait for it. Where it is checked, no inverse comes back even with SaveUndo set.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../host/test_support.h"
#include "../host/x_display.h"
#include "core/error.h"
#include "host/host_log.h"
#include "host/message_loop.h"
#include "host/profile.h"
#include "host/windows.h"
#include "install/items.h"

namespace vx::test {
namespace {

namespace fs = std::filesystem;

class SystemItems : public ::testing::Test {
 protected:
  Sandbox sandbox_;
  std::unique_ptr<TXUICustomItem> inverse_;
};

TEST_F(SystemItems, IniItemsChangeNothing) {
  const fs::path ini = sandbox_.Root() / "app.ini";
  auto item = New<TXUIXIniItem>();
  item->FileName = ini.string();
  item->ObjectName = "Settings";
  item->ValueName = "Mode";
  item->Value = "1";
  item->SaveUndo = true;
  // Setting an ini value answers false, yet leaves the error code at 0.
  EXPECT_FALSE(item->Execute(inverse_));
  EXPECT_EQ(LastErrorCode(), 0);
  auto del = New<TXUIDelXIniItem>();
  del->FileName = ini.string();
  EXPECT_TRUE(del->Execute(inverse_));
  EXPECT_FALSE(fs::exists(ini));
  EXPECT_EQ(inverse_, nullptr);
}

TEST_F(SystemItems, ProfileItemsWriteByTypeAndNeedTheirTexts) {
  const std::string ini = (sandbox_.Root() / "corvessa.ini").string();
  const std::string profile = ProfileFilePath().string();
  struct Case {
    TXUISysProfileType type;
    const char* section;
    const char* key;
    std::string value;
    std::string file;
    bool answer;
    std::string readFile;  // where to look, empty when nothing is written
    const char* readKey;
    const char* expected;
  };
  // Plain types write to ProfileFilePath and private ones to the named file. An empty section, an
  // empty section value or an empty private file name makes the item answer false without writing.
  const Case cases[] = {
      {optProfileString, "Corvessa", "Mode", "fast", "", true, profile, "Mode", "fast"},
      {optProfileString, "", "Mode", "fast", "", false, "", "", ""},
      {optProfileSection, "Ports", "", "COM1=9600\nCOM2=4800", "", true, profile, "COM2", "4800"},
      {optProfileSection, "Ports", "", "", "", false, "", "", ""},
      {optPrivateProfileString, "Corvessa", "Path", "/opt/c", ini, true, ini, "Path", "/opt/c"},
      {optPrivateProfileString, "Corvessa", "Path", "/opt/c", "", false, "", "", ""},
      {optPrivateProfileSection, "Files", "", std::string("a=1\0b=2", 7), ini, true, ini, "b", "2"},
      {optPrivateProfileSection, "Files", "", "a=1", "", false, "", "", ""},
      {optPrivateProfileSection, "", "", "a=1", ini, false, "", "", ""},
  };
  for (const Case& c : cases) {
    auto item = New<TXUISysProfilesItem>();
    item->ProfileType = c.type;
    item->SectionName = c.section;
    item->KeyName = c.key;
    item->Value = c.value;
    item->FileName = c.file;
    item->SaveUndo = true;
    const std::string what = std::string(DescribeEnum(c.type).NameOf(c.type)) + " [" + c.section +
                             "] " + c.key + " in \"" + c.file + "\"";
    EXPECT_EQ(item->Execute(inverse_), c.answer) << what;
    // No case hands back an inverse, despite SaveUndo.
    EXPECT_EQ(inverse_, nullptr) << what;
    if (!c.readFile.empty()) {
      const std::string section = c.section;
      EXPECT_EQ(GetPrivateProfileString(section, c.readKey, c.readFile), c.expected) << what;
    }
  }
  // Both pairs of the NUL-separated section arrived: "b" was read in the table and "a" is read
  // here. Building the string with length 7 keeps the NUL, where a plain literal would stop at
  // "a=1".
  EXPECT_EQ(GetPrivateProfileString("Files", "a", ini), "1");
}

// An empty key or value passes none: a missing value deletes the key, a
// missing key the whole section.
TEST_F(SystemItems, EmptyProfileTextsDelete) {
  const std::string ini = (sandbox_.Root() / "corvessa.ini").string();
  ASSERT_TRUE(WritePrivateProfileString("S", "a", "1", ini));
  ASSERT_TRUE(WritePrivateProfileString("S", "b", "2", ini));
  auto item = New<TXUISysProfilesItem>();
  item->ProfileType = optPrivateProfileString;
  item->SectionName = "S";
  item->FileName = ini;
  item->KeyName = "a";
  // With KeyName "a" and an empty Value, only key "a" is deleted and "b" stays.
  EXPECT_TRUE(item->Execute(inverse_));
  EXPECT_EQ(GetPrivateProfileString("S", "a", ini), std::nullopt);
  EXPECT_EQ(GetPrivateProfileString("S", "b", ini), "2");
  item->KeyName.clear();
  // With the key empty as well, the whole section S is deleted, which here leaves an empty file.
  EXPECT_TRUE(item->Execute(inverse_));
  EXPECT_EQ(ReadFileBytes(ini), "");
}

TEST_F(SystemItems, SystemParametersAreChangedWithTheirFlags) {
  std::vector<std::string> lines;
  // Each Execute must log exactly one line naming the call; the previous sink is set back at the
  // end.
  const TXHostLogSink previous =
      SetHostLogSink([&](std::string_view line) { lines.emplace_back(line); });
  struct Case {
    uint32_t action;
    TXUISysParametersOptions options;
    const char* call;
  };
  // The last argument is the flag word: optsNone gives 0, optsUpdateIniFile 1 and optsSendChange
  // 2, while action 20 gets 3 whatever the options.
  const Case cases[] = {
      // The wallpaper always updates the profile and tells every window.
      {20, optsNone, "SystemParametersInfoW(20, 7, \"\", 3)"},
      {20, optsSendChange, "SystemParametersInfoW(20, 7, \"\", 3)"},
      {75, optsNone, "SystemParametersInfoW(75, 7, \"\", 0)"},
      {75, optsUpdateIniFile, "SystemParametersInfoW(75, 7, \"\", 1)"},
      {75, optsSendChange, "SystemParametersInfoW(75, 7, \"\", 2)"},
  };
  for (const Case& c : cases) {
    lines.clear();
    auto item = New<TXUISysParametersItem>();
    item->Action = c.action;
    item->uiParam = 7;
    item->Options = c.options;
    EXPECT_TRUE(item->Execute(inverse_));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(c.call)) << lines[0];
  }
  SetHostLogSink(previous);
}

TEST_F(SystemItems, AMessageWithoutAnIdAnswersFalse) {
  auto item = New<TXUIMessageItem>();
  item->Broadcast = true;
  // With WndMsg 0 and no name there is no message to send, so the broadcast answers false.
  EXPECT_FALSE(item->Execute(inverse_));
  // Any id at all, even one no window receives, is a success.
  item->WndMsg = 0x400;
  EXPECT_TRUE(item->Execute(inverse_));
}

// Windows of a test client on a private X server, reached through the
// process's window system.
class MessageItems : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = XDisplay::Missing(false);
    // Skipped, with the reason Missing reports, when the private X server cannot run; otherwise
    // the process's window system is replaced by one opened on it.
    if (!missing.empty()) GTEST_SKIP() << missing;
    x_.Start(false);
    ws_ = OpenWindowSystem();
    previous_ = SetWindowSystem(ws_.get());
  }
  void TearDown() override {
    // A skipped test opened no window system, so there is nothing to restore. Otherwise the old
    // one is set back before the new one is destroyed, so the global never refers to a freed
    // object.
    if (!ws_) return;
    SetWindowSystem(previous_);
    ws_.reset();
    x_.Stop();
  }

  static std::unique_ptr<TXUIMessageItem> Item(TXUIMessageOptions options) {
    auto item = New<TXUIMessageItem>();
    item->WndClass = "Receiver";
    item->WndTitle = "Target";
    item->Options = options;
    return item;
  }

  XDisplay x_;
  std::unique_ptr<INxWindowSystem> ws_;
  INxWindowSystem* previous_ = nullptr;
  std::unique_ptr<TXUICustomItem> inverse_;
};

TEST_F(MessageItems, TheNamedWindowReceivesPostedAndSentMessages) {
  Child& target = x_.Client("Target", "Receiver");
  Child& other = x_.Client("Target", "Other");
  for (TXUIMessageOptions options : {optmPost, optmSend, optmSendTimeout}) {
    auto item = Item(options);
    // Each option gets its own id, so the received line shows which delivery mode produced it.
    item->WndMsg = 0x400 + options;
    item->wParam = -1;  // sign-extended to the full width of a WPARAM
    item->lParam = -2;
    item->Timeout = 5000;
    EXPECT_TRUE(item->Execute(inverse_));
    // wParam -1 arrives as 18446744073709551615, which is 2^64 - 1, while lParam keeps its sign as
    // -2.
    EXPECT_EQ(ReadLine(target.Out),
              "message " + std::to_string(0x400 + options) + " 18446744073709551615 -2");
  }
  // The window of another class got none of them: its first message is this.
  auto probe = Item(optmPost);
  probe->WndClass = "Other";
  probe->WndMsg = 0x410;
  EXPECT_TRUE(probe->Execute(inverse_));
  // 0x410 is 1040. Because it is the first line from the "Other" client, the three earlier
  // messages matched its title but not its class and went only to "Receiver".
  EXPECT_EQ(ReadLine(other.Out), "message 1040 0 0");
  EXPECT_EQ(inverse_, nullptr);
}

TEST_F(MessageItems, ARegisteredNameWinsOverTheNumber) {
  Child& target = x_.Client("Target", "Receiver");
  auto item = Item(optmPost);
  item->MsgName = "CorvessaReloadSettings";
  item->WndMsg = 0x400;
  item->wParam = 7;
  EXPECT_TRUE(item->Execute(inverse_));
  // Registering the same name again yields the id the item used, so the received number can be
  // checked.
  const uint32_t id = ws_->RegisterWindowMessage("CorvessaReloadSettings");
  EXPECT_EQ(ReadLine(target.Out), "message " + std::to_string(id) + " 7 0");

  // Neither a name nor a number: nothing is sent.
  auto none = Item(optmPost);
  EXPECT_FALSE(none->Execute(inverse_));
  auto probe = Item(optmPost);
  probe->WndMsg = 0x411;
  EXPECT_TRUE(probe->Execute(inverse_));
  // 0x411 (1041) being the next line shows that the failed item sent nothing.
  EXPECT_EQ(ReadLine(target.Out), "message 1041 0 0");
}

TEST_F(MessageItems, ABroadcastReachesEveryWindow) {
  Child& first = x_.Client("Target", "Receiver");
  Child& second = x_.Client("Notes", "Editor", true);
  for (TXUIMessageOptions options : {optmPost, optmSend}) {
    auto item = Item(options);
    item->Broadcast = true;
    item->WndMsg = 0x420 + options;
    EXPECT_TRUE(item->Execute(inverse_));
    const std::string expected = "message " + std::to_string(0x420 + options) + " 0 0";
    EXPECT_EQ(ReadLine(first.Out), expected);
    EXPECT_EQ(ReadLine(second.Out), expected);
  }
}

class ExecuteItems : public ::testing::Test {
 protected:
  std::unique_ptr<TXUIExecuteItem> Item(const fs::path& program) {
    auto item = New<TXUIExecuteItem>();
    item->FileName = program.string();
    item->SaveUndo = true;
    return item;
  }

  Sandbox sandbox_;
  std::unique_ptr<TXUICustomItem> inverse_;
};

TEST_F(ExecuteItems, RunsAProgramWithQuotedArgumentsInItsWorkingFolder) {
  const fs::path work = sandbox_.Root() / "work folder";
  fs::create_directories(work);
  const fs::path program = sandbox_.Root() / "show args";
  WriteScript(program,
              "#!/bin/sh\npwd > out.txt\nfor a in \"$@\"; do echo \"[$a]\" >> out.txt; done\n");
  auto item = Item(program);
  // The raw string splits into three arguments: "two words" stays whole, plain stands alone, and
  // the backslash-escaped quotes survive as say "hi".
  item->Parameters = R"("two words" plain "say \"hi\"")";
  item->WorkingFolder = work.string();
  item->RunMinimized = true;  // no counterpart here
  ASSERT_TRUE(item->Execute(inverse_));
  // The item waited: the program's output is complete.
  EXPECT_EQ(ReadFileBytes(work / "out.txt"),
            work.string() + "\n[two words]\n[plain]\n[say \"hi\"]\n");
  EXPECT_EQ(inverse_, nullptr);
}

// On the user-interface thread the loop keeps running while the program
// runs: the program ends only after a posted message has been handled.
TEST_F(ExecuteItems, WaitsWhilePostedMessagesAreStillDelivered) {
  const fs::path fifo = sandbox_.Root() / "handed";
  // The program blocks reading this FIFO until it is opened for writing, and only the handler of
  // the posted message does that.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path program = sandbox_.Root() / "await";
  WriteScript(program, "#!/bin/sh\ntimeout 30 cat \"$1\" > \"$2\"\n");

  TXMessageLoop loop;
  TXMessageLoopScope scope(loop);
  const TXWindowHandle target = loop.CreateTarget([&](uint32_t message, uintptr_t, intptr_t) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    const std::string line = "handled " + std::to_string(message) + "\n";
    EXPECT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    ::close(fd);
  });
  // Posted before Execute. If the loop were not run while Execute waits, the program would block
  // until its 30-second timeout and "got" would stay empty.
  ASSERT_TRUE(loop.PostMessage(target, kMsgApp + 1));

  auto item = Item(program);
  item->Parameters = "\"" + fifo.string() + "\" \"" + (sandbox_.Root() / "got").string() + "\"";
  ASSERT_TRUE(item->Execute(inverse_));
  EXPECT_EQ(ReadFileBytes(sandbox_.Root() / "got"),
            "handled " + std::to_string(kMsgApp + 1) + "\n");
  loop.DestroyTarget(target);
}

TEST_F(ExecuteItems, AMissingProgramAnswersFalseQuietly) {
  // No dialog entry point is installed: showing anything would raise.
  auto item = Item(sandbox_.Root() / "no such program");
  // A missing program answers false and leaves the error code at 0, without any dialog.
  EXPECT_FALSE(item->Execute(inverse_));
  EXPECT_EQ(LastErrorCode(), 0);
}

}  // namespace
}  // namespace vx::test
