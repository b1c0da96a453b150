/*
 * Tests the HTTP parameter writers and the net library's registrations. POST writers add
 * "name=value" lines to a string list, while GET writers join pairs with a single "&"; neither
 * escapes anything. The fixtures set a language and a locale, or start an Xvfb display, so that
 * AddApp, AddVersion and AddScreen have known inputs. The library tests check what StartNetLibrary
 * registers and that ShutdownNetLibrary clears it.
 */
#include "net/params.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "host/environment.h"
#include "host/host_locale.h"
#include "net/services.h"
#include "lang/lg_language.h"
#include "lang/lg_words.h"
#include "test_support.h"

namespace vx {
namespace {

XRef<IXHTTPParamsService> Service() {
  // Every call makes a new service object, so no state carries over between uses.
  return XRef<IXHTTPParamsService>(NewRef<TXHTTPParamsService>().get());
}

TEST(ParamsWriters, PostWritersAddLinesToTheirList) {
  TStringList list;
  list.Add("old=1");
  // Add returns the writer itself, which lets the calls chain; the existing "old=1" line is kept.
  Service()->NewPostWriterAppend(list)->Add("app", "qlm").Add("ver", "5.3");
  EXPECT_EQ(list.Text(), "old=1\r\napp=qlm\r\nver=5.3\r\n");

  // Unlike NewPostWriterAppend, this writer empties the list before adding.
  XRef<IXHTTPParamsWriter> fresh = Service()->NewPostWriter(list);  // clears the list first
  fresh->Add("a b", "c&d=e");                                       // nothing is escaped
  EXPECT_EQ(list.Text(), "a b=c&d=e\r\n");
  EXPECT_EQ(fresh->GetText(), "a b=c&d=e\r\n");

  XRef<IXHTTPParamsWriter> own = Service()->NewPostWriterWithText("first=1");
  own->Add("second", "2");
  EXPECT_EQ(own->GetText(), "first=1\r\nsecond=2\r\n");
  EXPECT_EQ(Service()->NewOwnPostWriter()->GetText(), "");
}

TEST(ParamsWriters, QueryWritersJoinPairsWithOneAmpersand) {
  XRef<IXHTTPParamsWriter> query = Service()->NewGetWriter();
  query->Add("a", "1");
  EXPECT_EQ(query->GetText(), "a=1");  // no leading "&"
  query->Add("b c", "2/3");
  EXPECT_EQ(query->GetText(), "a=1&b c=2/3");
  EXPECT_EQ(Service()->NewGetWriterWithText("x=0")->Add("y", "1").GetText(), "x=0&y=1");
}

// The language file in use says Croatian; the user's locale is German.
class LocaleParams : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLanguage();
    // Word 1 holds the language id 26 and word 2 its ISO code; 26 appears in the query as hex
    // "001a".
    TXLg::Current()->Words.LoadText("1=" + EncodeWordValue("26") +
                                    "\r\n2=" + EncodeWordValue("hr") + "\r\n");
    // The locale is held in an optional so TearDown can destroy it before ShutdownLanguage.
    locale_.emplace("de_AT.UTF-8");
  }
  void TearDown() override {
    locale_.reset();
    ShutdownLanguage();
  }
  std::optional<TXHostLocale> locale_;
};

TEST_F(LocaleParams, AddAppAddsTheApplicationAndTheLocale) {
  XRef<IXHTTPParamsWriter> query = Service()->NewGetWriter();
  query->AddApp("qlm", "2024", "esetup");
  // app, release and cgi come from the arguments; lg and lgiso come from the loaded words, and the
  // loc fields from the locale.
  EXPECT_EQ(query->GetText(),
            "app=qlm&release=2024&cgi=esetup&lg=001a&lgiso=hr&loc=0c07&locp=0007&lociso=de-AT");
}

TEST_F(LocaleParams, AddVersionGivesFourNumbers) {
  const std::string text = Service()->NewGetWriter()->AddVersion().GetText();
  EXPECT_EQ(text, "version=0.0.0.0");  // the test program carries no version note
}

// A private X server with a screen of a known size.
class ScreenParams : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test is skipped when Xvfb is missing; server_.Pid then stays unset for TearDown.
    if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    // DISPLAY is saved so TearDown can restore or unset it.
    previous_ = GetEnv("DISPLAY");
    // With -displayfd 1, Xvfb writes the number of its chosen display to its standard output,
    // which ReadLine reads; the screen is 1280x1024 at depth 24.
    server_ = test::StartChild(
        {"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    const std::string number = test::ReadLine(server_.Out);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
  }
  void TearDown() override {
    // The Pid guard covers a SetUp that skipped before starting Xvfb.
    if (server_.Pid > 0) {
      ::kill(server_.Pid, SIGTERM);
      test::FinishChild(server_);
    }
    if (previous_) {
      ::setenv("DISPLAY", previous_->c_str(), 1);
    } else {
      ::unsetenv("DISPLAY");
    }
  }
  test::Child server_;
  std::optional<std::string> previous_;
};

TEST_F(ScreenParams, AddScreenNamesTheDisplaySizeAndItsRatio) {
  // The size matches the screen that SetUp gave Xvfb.
  EXPECT_EQ(Service()->NewGetWriter()->AddScreen().GetText(), "scr=1280x1024&scrr=2");
  // Without a display nothing is added.
  ::setenv("DISPLAY", ":99999", 1);
  // Nothing serves this display, so AddScreen adds no pair.
  EXPECT_EQ(Service()->NewGetWriter()->AddScreen().GetText(), "");
}

TEST(NetLibrary, RegistersTheWriterServiceAndTheServerList) {
  StartNetLibrary();
  TXServiceManager* services = NetServices();
  ASSERT_NE(services, nullptr);
  XRef<IXHTTPParamsService> service = services->Get<IXHTTPParamsService>(kIID_IXHTTPParamsService);
  ASSERT_TRUE(service);
  EXPECT_EQ(service->NewGetWriter()->Add("a", "b").GetText(), "a=b");
  // Only the service is registered; writers are made through it and are not interfaces of the
  // manager.
  EXPECT_FALSE(services->Interface(kIID_IXHTTPParamsWriter));

  const TXServers* servers = services->Object<TXServers>();
  ASSERT_NE(servers, nullptr);
  EXPECT_EQ(servers->ToString(),
            "setup.corvessa.example\r\nsetup-eu.corvessa.example\r\n"
            "setup-us.corvessa.example\r\nmirror1.corvessa.example\r\n"
            "mirror2.corvessa.example\r\n");

  // Registering another list under the same class replaces the first.
  auto replacement = New<TXServers>();
  replacement->AddEncoded("0150");  // "h"
  TXServers* raw = replacement.get();
  // Registering under the class of the existing list replaces it, so the pointer read back is the
  // new object.
  services->RegisterObject(std::move(replacement));
  EXPECT_EQ(services->Object<TXServers>(), raw);
  EXPECT_EQ(raw->ToString(), "h\r\n");
  // After shutdown the manager is gone and NetServices returns null.
  ShutdownNetLibrary();
  EXPECT_EQ(NetServices(), nullptr);
}

TEST(NetLibrary, ServerItemsCopyTheirDomain) {
  TXServers a, b;
  a.AddEncoded("01500151").SetDisplayName("first");  // "hi"
  // Assign copies each item with its domain and its display name.
  b.Assign(&a);
  ASSERT_EQ(b.Count(), 1);
  EXPECT_EQ(b.Items(0).Domain, "hi");
  EXPECT_EQ(b.Items(0).DisplayName(), "first");
}

}  // namespace
}  // namespace vx
