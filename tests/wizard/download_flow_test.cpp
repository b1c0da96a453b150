// The download page's run against `velmora serve` on 127.0.0.1: the server
// request, the server's answers and their outcomes, the install-data files,
// loading them into the script and, in Typical mode, the install run.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/words.h"
#include "host/process.h"
#include "lang/lg_language.h"
#include "net/services.h"
#include "tests/host/binary_fixtures.h"
#include "tests/net/net_servers.h"
#include "tests/wizard/wizard_test_support.h"
#include "wizard/download_flow.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DownloadFlow : public test::WizardTest {
 protected:
  DownloadFlow() {
    StartNetLibrary();
    Engine->StartDownload = RunDownloadFlow;
    Engine->ProductId = "qlm";
    Engine->SetupVersion = "5.3";
    fs::create_directories(Site());
  }
  ~DownloadFlow() override {
    NxJoinWorkers();
    ShutdownNetLibrary();
  }

  fs::path Site() const { return Box.Root() / "site"; }
  // The answer file's lines; the server reads it for every request.
  void Answer(const std::string& lines) { test::WriteFile(Site() / "answer", lines); }
  void Serve(const std::string& name, const std::string& bytes) {
    test::WriteFile(Site() / "data" / name, bytes);
  }
  // A script that creates the folder `name` below the sandbox.
  std::string FolderScript(const std::string& name) {
    test::ScriptSpec spec;
    spec.DefaultFolderName = Box.ScriptPath("opt\\Corvessa") + "\\";
    spec.Folders = {Box.ScriptPath(name)};
    return test::ScriptBytes(spec);
  }
  // Starts the server and points the engine at it.
  void StartServer() {
    server_.emplace(Site());
    Engine->ServerUrl = server_->Base() + "/cgi/esetup/qlmsetup.php";
  }
  test::ServeProcess& Server() { return *server_; }
  // The files of the data folder the server was asked for, in order.
  std::vector<std::string> Fetched() {
    std::vector<std::string> names;
    for (const std::string& line : server_->Log()) {
      const size_t at = line.find(" GET /data/");
      if (at != line.npos) names.push_back(line.substr(at + 11, line.find(' ', at + 11) - at - 11));
    }
    return names;
  }

  // The data files fetched are `expected`. The server logs a request after
  // answering it, so the lines may lag behind the run and come in any order.
  void ExpectFetched(std::vector<std::string> expected) {
    for (const std::string& name : expected) {
      EXPECT_TRUE(server_->WaitForLog(" GET /data/" + name + " ")) << name;
    }
    std::vector<std::string> fetched = Fetched();
    std::sort(fetched.begin(), fetched.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(fetched, expected);
  }

  // Binds the wizard and presses Next on the welcome page: the download
  // page starts its run.
  void StartRun(bool typical) {
    Bind();
    Engine->Typical = typical;
    Next();
  }
  // Runs the loop until the wizard is back on the welcome page.
  void RunUntilWelcome() {
    RunUntil([this] { return Page() == spWelcome && Visited.size() > 2; });
  }
  // The texts of the message boxes shown.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const TXMessageRequest& r : Dialogs.Asked) texts.push_back(r.Text);
    return texts;
  }
  // The bar's positions since the run started never fall.
  void ExpectProgressRises(const std::vector<uint32_t>& positions) {
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()))
        << testing::PrintToString(positions);
  }

  test::HTTPSettingsScope settings_{5s};
  std::optional<test::ServeProcess> server_;
};

TEST_F(DownloadFlow, TypicalRunFetchesLoadsAndInstalls) {
  Answer(
      "title = Corvessa 5\n"
      "subtitle.en = Downloading Corvessa\n"
      "subtitle.hr = Preuzimanje\n"
      "link = https://corvessa.example/welcome\n"
      "files = {base}/data/a.dat;{base}/data/b.dat\n");
  Serve("a.dat", FolderScript("opt\\Corvessa\\one"));
  Serve("b.dat", FolderScript("opt\\Corvessa\\two"));
  StartServer();
  StartRun(true);
  RunUntilPage(spFinish);

  EXPECT_TRUE(Server().WaitForLog("POST /cgi/esetup/qlmsetup.php 200"));
  EXPECT_TRUE(Server().WaitForLog("app=qlm ver=5.3"));
  ExpectFetched({"a.dat", "b.dat"});
  // Both files' items ran: the second was merged into the first's script.
  EXPECT_TRUE(fs::is_directory(Box.HostPath("opt/Corvessa/one")));
  EXPECT_TRUE(fs::is_directory(Box.HostPath("opt/Corvessa/two")));
  EXPECT_EQ(Engine->ResultTitle, "Corvessa 5");
  EXPECT_EQ(Engine->ResultSubtitle, "Downloading Corvessa");
  EXPECT_EQ(Engine->ResultLink, "https://corvessa.example/welcome");
  EXPECT_EQ(Window.Download.Caption(kMainSubTitle), "Downloading Corvessa");
  EXPECT_FALSE(Engine->Cancellable);  // the install phase cannot be cancelled
  ExpectProgressRises(Window.Download.Positions);
  ASSERT_FALSE(Window.Download.Positions.empty());
  EXPECT_EQ(Window.Download.Positions.back(), 1000u);
  EXPECT_TRUE(Dialogs.Asked.empty());
  EXPECT_TRUE(Errors.Messages().empty()) << Errors.Messages().front();
}

// The file phase is shared evenly by integer percent: three files take 33 %
// of it each and opening the loading phase fills the last percent; more
// than a hundred take 0 % each, so the bar rests while they are fetched.
struct ShareCase {
  bool typical;
  int files;
  uint32_t lastWhileFetching, loadingOpens;
};

class DownloadFlowShares : public DownloadFlow, public testing::WithParamInterface<ShareCase> {};

TEST_P(DownloadFlowShares, FilesShareTheirPhaseByWholePercents) {
  const ShareCase& c = GetParam();
  std::string list;
  for (int i = 0; i < c.files; ++i) {
    const std::string name = "f" + std::to_string(i) + ".dat";
    Serve(name, test::ScriptBytes({}));
    list += (i == 0 ? "" : ";") + std::string("{base}/data/") + name;
  }
  Answer("files = " + list + "\n");
  StartServer();
  StartRun(c.typical);
  RunUntil([this] { return Page() != spDownload && Page() != spWelcome; });

  const std::vector<uint32_t>& p = Window.Download.Positions;
  ExpectProgressRises(p);
  const auto loading = std::find(p.begin(), p.end(), c.loadingOpens);
  ASSERT_NE(loading, p.end()) << testing::PrintToString(p);
  ASSERT_NE(loading, p.begin());
  EXPECT_EQ(*(loading - 1), c.lastWhileFetching) << testing::PrintToString(p);
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadFlowShares,
                         testing::Values(ShareCase{true, 3, 496, 500},
                                         ShareCase{false, 101, 100, 900}));

TEST_F(DownloadFlow, AdvancedRunEndsAfterLoadingAndGoesOnToTheOptionPages) {
  Answer("files = {base}/data/a.dat\n");
  Serve("a.dat", FolderScript("opt\\Corvessa\\one"));
  StartServer();
  StartRun(false);
  RunUntil([this] { return Page() != spDownload && Page() != spWelcome; });

  EXPECT_EQ(Page(), spFolder);                                 // the script proposes a folder
  EXPECT_FALSE(fs::exists(Box.HostPath("opt/Corvessa/one")));  // nothing installed yet
  EXPECT_TRUE(Engine->Cancellable);
  EXPECT_EQ(Engine->Script->Items.Count(), 1);
  ASSERT_FALSE(Window.Download.Positions.empty());
  EXPECT_EQ(Window.Download.Positions.back(), 1000u);
  ExpectProgressRises(Window.Download.Positions);
}

// With "version", "base_search" and "base_files" the search data decides:
// the offered version installed spares a Typical run the base package.
struct SearchCase {
  bool typical;
  std::string version;
  std::vector<std::string> fetched;
  std::string search = "{base}/data/search.dat";
};

class DownloadFlowSearch : public DownloadFlow, public testing::WithParamInterface<SearchCase> {};

TEST_P(DownloadFlowSearch, InstalledOfferedVersionSkipsTheBasePackageOnlyInTypicalMode) {
  const SearchCase& c = GetParam();
  const fs::path installed = Box.Root() / "installed";
  fs::create_directories(installed);
  test::WriteScript(installed / "corvessa.exe", test::BuildPe({false, true, (5u << 16) | 3u, 7u}));
  Serve("search.dat", test::VersionSearchScript(installed / "corvessa.exe", "corvessa.exe"));
  Serve("base.dat", FolderScript("opt\\Corvessa\\base"));
  Serve("extras.dat", FolderScript("opt\\Corvessa\\extras"));
  Answer("version = " + c.version +
         "\n"
         "base_search = " +
         c.search +
         "\n"
         "base_files = {base}/data/base.dat\n"
         "files = {base}/data/extras.dat\n");
  StartServer();
  StartRun(c.typical);
  RunUntil([this] { return Page() != spDownload && Page() != spWelcome; });

  ExpectFetched(c.fetched);
  EXPECT_TRUE(Dialogs.Asked.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadFlowSearch,
    testing::Values(SearchCase{true, "5.3.0.7", {"search.dat", "extras.dat"}},
                    SearchCase{false, "5.3.0.7", {"search.dat", "base.dat", "extras.dat"}},
                    SearchCase{true, "5.3.0.8", {"search.dat", "base.dat", "extras.dat"}},
                    // Search data that cannot be fetched: nothing counts as installed.
                    SearchCase{true,
                               "5.3.0.7",
                               {"base.dat", "extras.dat"},
                               "http://127.0.0.1:1/data/search.dat"}));

// Failures that send the user back to the welcome page, each after one
// message box with a warning icon and one OK button.
struct RetryCase {
  std::string name;
  std::string answer;                // the answer file; "unreachable": no server at all
  std::string message;               // the text shown; empty: the word "download failed"
  std::vector<std::string> fetched;  // the data files asked for
};

// Which file a path names and when it was last written: a restart would
// move the running program aside and write a new one in its place.
struct ProgramIdentity {
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Written{};
  static ProgramIdentity Of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_size, st.st_mtim};
  }
  bool operator==(const ProgramIdentity& o) const {
    return Inode == o.Inode && Size == o.Size && Written.tv_sec == o.Written.tv_sec &&
           Written.tv_nsec == o.Written.tv_nsec;
  }
};

class DownloadFlowRetry : public DownloadFlow, public testing::WithParamInterface<RetryCase> {};

TEST_P(DownloadFlowRetry, ShowsOneWarningAndReturnsToWelcome) {
  const RetryCase& c = GetParam();
  Serve("a.dat", FolderScript("opt\\Corvessa\\one"));
  Serve("c.dat", FolderScript("opt\\Corvessa\\three"));
  Serve("setup.html", "<html><body>Please try again later</body></html>");
  Answer(c.answer);
  StartServer();
  if (c.answer == "unreachable") Engine->ServerUrl = "http://127.0.0.1:1/cgi/esetup/qlmsetup.php";
  const ProgramIdentity program = ProgramIdentity::Of(RunningProgramPath());
  Dialogs.Answers = {mrOK};
  StartRun(true);
  RunUntilWelcome();

  ASSERT_EQ(Dialogs.Asked.size(), 1u)
      << testing::PrintToString(Messages()) << testing::PrintToString(Visited);
  const TXMessageRequest& shown = Dialogs.Asked.front();
  EXPECT_EQ(shown.Text, c.message.empty() ? LgText(WordDownloadFailed) : c.message);
  EXPECT_EQ(shown.Icon.Id, kIconWarning);
  EXPECT_EQ(shown.Buttons, &TXCmdOK);
  ExpectFetched(c.fetched);
  // Nothing was loaded or installed, and the running program is untouched.
  EXPECT_EQ(Engine->Script->Items.Count(), 0);
  EXPECT_FALSE(fs::exists(Box.HostPath("opt/Corvessa")));
  EXPECT_EQ(ProgramIdentity::Of(RunningProgramPath()), program);
  EXPECT_TRUE(Errors.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadFlowRetry,
    testing::Values(
        RetryCase{"ServerUnreachable", "unreachable", "", {}},
        RetryCase{"Refused", "status = 3\n", "", {}},
        RetryCase{"NoDataStatus", "status = 2\n", "", {}},
        RetryCase{"ServersMessage",
                  "msg.en = Corvessa 5 needs a newer system\nmsg.hr = Ne\n",
                  "Corvessa 5 needs a newer system",
                  {}},
        RetryCase{"EmptyFileList", "title = Corvessa\n", "", {}},
        RetryCase{"SecondOfThreeFilesFails",
                  // A server that cannot be reached: an error page would be data.
                  "files = {base}/data/a.dat;http://127.0.0.1:1/data/b.dat;{base}/data/c.dat\n",
                  "",
                  {"a.dat"}},
        RetryCase{"EmptyFileListItem", "files = {base}/data/a.dat;\n", "", {"a.dat"}},
        RetryCase{"SetupLinkIsAnErrorPage",
                  "setup_link = {base}/data/setup.html\nmsg = Setup could not restart\n",
                  "",
                  {"setup.html"}}),
    [](const testing::TestParamInfo<RetryCase>& param) { return param.param.name; });

TEST_F(DownloadFlow, RetriedRunStartsAfreshAndCompletes) {
  Answer("status = 2\n");
  StartServer();
  Dialogs.Answers = {mrOK};
  StartRun(true);
  RunUntilWelcome();
  ASSERT_EQ(Dialogs.Asked.size(), 1u);

  Answer("files = {base}/data/a.dat\n");
  Serve("a.dat", FolderScript("opt\\Corvessa\\one"));
  Window.Download.Positions.clear();
  Next();
  RunUntilPage(spFinish);
  ASSERT_FALSE(Window.Download.Positions.empty());
  EXPECT_EQ(Window.Download.Positions.front(), 0u);
  EXPECT_EQ(Window.Download.Positions.back(), 1000u);
  ExpectProgressRises(Window.Download.Positions);
  EXPECT_TRUE(fs::is_directory(Box.HostPath("opt/Corvessa/one")));
}

// A fetched file that is not install data ends the application after an
// error box; nothing is installed.
TEST_F(DownloadFlow, DataThatIsNotInstallDataEndsTheSetup) {
  Answer("files = {base}/data/a.dat;{base}/data/b.dat\n");
  Serve("a.dat", FolderScript("opt\\Corvessa\\one"));
  Serve("b.dat", "this is not install data");
  StartServer();
  Dialogs.Answers = {mrOK};
  StartRun(true);
  RunUntil([] { return false; });  // ends when the setup terminates

  EXPECT_EQ(Engine->Exit(), TXSetupExit::Failed);
  ASSERT_EQ(Dialogs.Asked.size(), 1u);
  EXPECT_EQ(Dialogs.Asked.front().Text, "Installation failed");
  EXPECT_EQ(Dialogs.Asked.front().Icon.Id, kIconError);
  EXPECT_EQ(Dialogs.Asked.front().Buttons, &TXCmdClose);
  EXPECT_FALSE(fs::exists(Box.HostPath("opt/Corvessa/one")));
}

// An install run that raises ends the setup; nobody is asked anything.
TEST_F(DownloadFlow, AnInstallRunThatRaisesEndsTheSetup) {
  Answer("files = {base}/data/a.dat\n");
  Serve("a.dat", FolderScript("opt\\Corvessa\\one"));
  StartServer();
  Engine->RunInstall = [](TXInstall&, const TXRunCallback&) -> bool {
    throw std::runtime_error("the disk went away");
  };
  StartRun(true);
  RunUntil([] { return false; });  // ends when the setup terminates

  EXPECT_EQ(Engine->Exit(), TXSetupExit::Failed);
  EXPECT_TRUE(Dialogs.Asked.empty());
  EXPECT_EQ(Page(), spDownload);
}

}  // namespace
}  // namespace vx
