// velmora-setup run as a fleet tool runs it: the real program, headless,
// against `velmora serve` on 127.0.0.1, installing a small product for real
// into a sandbox.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "host/named_mutex.h"
#include "setup_fixture.h"

namespace vx::test {
namespace {

// The bar lines of the output ("[###   ]  30 %"), in percent.
std::vector<int> ProgressPercents(const std::string& out) {
  std::vector<int> percents;
  size_t at = 0;
  for (size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = out.substr(at, end - at);
    if (line.starts_with("[") && line.ends_with(" %") && line.find(']') != std::string::npos) {
      percents.push_back(std::stoi(line.substr(line.find(']') + 1)));
    }
  }
  return percents;
}

constexpr const char* kAnswer =
    "status = 1\n"
    "title = Corvessa\n"
    "subtitle = Corvessa 5.3 for everyone\n"
    "link = https://corvessa.example/welcome\n"
    "files = {base}/data/base.dat\n";

TEST_F(SetupProgram, TypicalRunInstallsTheProduct) {
  ServeProduct(kAnswer);
  const fs::path log = data_ / "setup.log";
  const Result r = Setup({"--yes", "--server", ServerUrl(), "--log", log.string()});
  ASSERT_EQ(r.Status, 0) << r.Out << r.Err;
  // --yes answers the wizard, so the run is headless without saying so,
  // and nothing goes to standard error.
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(ReadFileBytes(Installed("readme.txt")), "Corvessa\n");
  EXPECT_EQ(ReadFileBytes(Installed("samples.txt")), "samples\n")
      << "typical takes every component";
  EXPECT_TRUE(fs::is_directory(fs::path(programs_) / "Corvessa"));
  const ToolResult listed = Velmora("installed");
  EXPECT_NE(listed.out.find("Corvessa"), std::string::npos) << listed.out;

  // What a person follows: the pages, the link printed instead of opened.
  EXPECT_NE(r.Out.find("== Velmora Software Installer ==\nCorvessa\nMode: Typical\n"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("Link: https://corvessa.example/welcome\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("[Finish]\n"), std::string::npos) << r.Out;
  // The bar: each tenth at most once, never backwards, ending at 100 %.
  const std::vector<int> percents = ProgressPercents(r.Out);
  ASSERT_FALSE(percents.empty()) << r.Out;
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << r.Out;
  EXPECT_EQ(percents.back(), 100) << r.Out;

  // The log has the wizard's lines and the install run's.
  const std::string logged = ReadFileBytes(log);
  EXPECT_NE(logged.find("Mode: Typical"), std::string::npos) << logged;
  EXPECT_NE(logged.find("install run completed"), std::string::npos) << logged;
  EXPECT_NE(logged.find("exit status 0"), std::string::npos) << logged;
}

TEST_F(SetupProgram, AdvancedRunTakesTheAnswersOfTheOptions) {
  ServeProduct(kAnswer);
  const fs::path folder = data_ / "apps" / "Corvessa";
  const Result r = Setup({"--headless", "--yes", "--server", ServerUrl(), "--folder",
                          folder.string(), "--group", "Tools", "--components", "Corvessa"});
  ASSERT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(ReadFileBytes(folder / "readme.txt"), "Corvessa\n");
  EXPECT_FALSE(fs::exists(folder / "samples.txt")) << "Samples was not chosen";
  EXPECT_FALSE(fs::exists(Installed("readme.txt")));
  EXPECT_TRUE(fs::is_directory(fs::path(programs_) / "Tools"));
  EXPECT_NE(r.Out.find("Mode: Advanced\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("  -> Corvessa\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("  -> " + folder.string() + "\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("  -> Tools\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("[Install]\n"), std::string::npos) << r.Out;
  const std::vector<int> percents = ProgressPercents(r.Out);
  ASSERT_FALSE(percents.empty()) << r.Out;
  EXPECT_EQ(percents.back(), 100) << r.Out;
}

TEST_F(SetupProgram, AQuestionAnsweredWithCancelEndsWithStatus3) {
  ServeProduct(kAnswer);
  // The product runs: the setup asks whether to go on once it has closed.
  TXHostSystem host;
  TNxNamedMutex running("CorvessaRunning");
  ASSERT_TRUE(running.Held());
  const fs::path answers = data_ / "answers.txt";
  WriteFile(answers, "# the product stays open\nWordApplicationRunning=Cancel\n");
  const Result r = Setup({"--headless", "--answers", answers.string(), "--server", ServerUrl()});
  EXPECT_EQ(r.Status, 3) << r.Out << r.Err;
  EXPECT_EQ(r.Err.rfind("velmora-setup: the setup was cancelled", 0), 0u) << r.Err;
  EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  EXPECT_FALSE(fs::exists(Installed("readme.txt")));
  EXPECT_NE(r.Out.find("  -> Cancel\n"), std::string::npos) << r.Out;
}

TEST_F(SetupProgram, AServerWithoutDataEndsTheRunWithItsMessage) {
  ServeProduct("status = 2\n");
  // In each built-in language: the message and the buttons in its words.
  struct Language {
    std::vector<std::string> option;
    std::string message, next;
  };
  const Language languages[] = {
      {{},
       "Setup could not download the installation files. Please check your Internet connection "
       "and try again.",
       "[Next >]"},
      {{"--lang", "26"},
       "Instalacijske datoteke nije moguće preuzeti. Provjerite internetsku vezu i pokušajte "
       "ponovno.",
       "[Dalje >]"},
  };
  for (const Language& language : languages) {
    std::vector<std::string> arguments{"--headless", "--yes", "--server", ServerUrl()};
    arguments.insert(arguments.end(), language.option.begin(), language.option.end());
    const Result r = Setup(arguments);
    EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
    // One line: the message the wizard showed before it went back to the
    // welcome page, where a headless run stops.
    EXPECT_EQ(r.Err, "velmora-setup: the setup did not complete: " + language.message + "\n");
    EXPECT_NE(r.Out.find("Warning: " + language.message + "\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find(language.next), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find(language.next), r.Out.rfind(language.next)) << "pressed once: " << r.Out;
  }
}

TEST_F(SetupProgram, ANewerSetupProgramTakesOverWithTheSameOptions) {
  ServeProduct("status = 1\nsetup_link = {base}/new/setup\n");
  // The newer setup program the server offers: a program that shows the
  // command line it was started with.
  const std::string successor = ReadFileBytes("/bin/echo");
  ASSERT_FALSE(successor.empty());
  WriteFile(data_ / "site" / "new" / "setup", successor);
  // A copy of the setup, which the restart replaces.
  const fs::path program = data_ / "bin" / "velmora-setup";
  fs::create_directories(program.parent_path());
  fs::copy_file(VELMORA_SETUP, program);
  const Result r = Run(program.string(),
                       {"--headless", "--yes", "--server", ServerUrl(), "--group", "My Tools"});
  EXPECT_EQ(r.Status, 4) << r.Out << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_TRUE(ReadFileBytes(program) == successor) << "the program was not replaced";
  EXPECT_TRUE(fs::exists(data_ / "bin" / "velmora-setup_bkp"));
  EXPECT_NE(r.Out.find("velmora-setup: a newer setup program goes on in this one's place\n"),
            std::string::npos)
      << r.Out;
  // The successor gets the mode and language from the restart, and every
  // other option from this program (--group implies advanced mode).
  EXPECT_NE(r.Out.find(fmt::format("-mode:a -lg:9 -d:{} --headless --yes --server {} --group My "
                                   "Tools\n",
                                   (data_ / "bin" / "velmora-setup_bkp").string(), ServerUrl())),
            std::string::npos)
      << r.Out;
}

TEST_F(SetupProgram, AnHttpsServerIsTrustedThroughTheCaGiven) {
  const TestCertificates tls = MakeTestCertificates(data_ / "tls");
  ServeProduct(kAnswer, {"--tls", tls.Certificate.string(), tls.Key.string()});
  ASSERT_TRUE(ServerUrl().starts_with("https://")) << ServerUrl();
  // The system's store alone does not know the server's authority.
  const Result refused = Setup({"--headless", "--yes", "--server", ServerUrl()});
  EXPECT_EQ(refused.Status, 1) << refused.Out << refused.Err;
  EXPECT_FALSE(fs::exists(Installed("readme.txt")));
  const Result r = Setup({"--headless", "--yes", "--server", ServerUrl(), "--ca", tls.Ca.string()});
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_EQ(ReadFileBytes(Installed("readme.txt")), "Corvessa\n");
}

// The whole self-update: setup 5.3 is offered a real newer build (5.4) at
// its setup link; the new program takes the old one's place, starts with
// its mode, language and options, removes the backup and installs.
TEST_F(SetupProgram, ANewerSetupBuildReplacesThisOneAndInstalls) {
  ServeProduct(kAnswer);
  WriteFile(data_ / "site" / "answer.5.3",
            "status = 1\nsetup_link = {base}/new/velmora-setup\nmsg = The new setup failed\n");
  const std::string successor = ReadFileBytes(VELMORA_SETUP_NEXT);
  WriteFile(data_ / "site" / "new" / "velmora-setup", successor);
  const fs::path program = data_ / "bin" / "velmora-setup";
  fs::create_directories(program.parent_path());
  fs::copy_file(VELMORA_SETUP, program);

  // The output ends when the successor, which inherits it, has ended.
  const fs::path log = data_ / "setup.log";
  const Result r = Run(program.string(),
                       {"--headless", "--yes", "--server", ServerUrl(), "--log", log.string()});
  EXPECT_EQ(r.Status, 4) << r.Out << r.Err;
  EXPECT_TRUE(server_->WaitForLog("app=qlm ver=5.3"));
  EXPECT_TRUE(server_->WaitForLog("GET /new/velmora-setup 200"));
  EXPECT_TRUE(server_->WaitForLog("app=qlm ver=5.4"));
  EXPECT_TRUE(server_->WaitForLog("GET /data/base.dat 200"));
  EXPECT_TRUE(ReadFileBytes(program) == successor) << "the program was not replaced";
  EXPECT_FALSE(fs::exists(data_ / "bin" / "velmora-setup_bkp")) << "the backup was left";
  EXPECT_NE(r.Out.find("Mode: Typical\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("[Finish]\n"), std::string::npos) << r.Out;
  EXPECT_EQ(ReadFileBytes(Installed("readme.txt")), "Corvessa\n");
  const ToolResult listed = Velmora("installed");
  EXPECT_NE(listed.out.find("Corvessa"), std::string::npos) << listed.out;
  // One log holds both programs' lines.
  const std::string logged = ReadFileBytes(log);
  EXPECT_NE(logged.find("exit status 4"), std::string::npos) << logged;
  EXPECT_NE(logged.find("exit status 0"), std::string::npos) << logged;
}

// An error page at the setup link leaves the running program as it was.
TEST_F(SetupProgram, AnErrorPageAtTheSetupLinkLeavesThisProgramIntact) {
  ServeProduct("status = 1\nsetup_link = {base}/new/missing\n");
  const fs::path program = data_ / "bin" / "velmora-setup";
  fs::create_directories(program.parent_path());
  fs::copy_file(VELMORA_SETUP, program);
  const std::string before = ReadFileBytes(program);
  const Result r = Run(program.string(), {"--headless", "--yes", "--server", ServerUrl()});
  EXPECT_EQ(r.Status, 1) << r.Out << r.Err;
  EXPECT_TRUE(server_->WaitForLog("GET /new/missing 404"));
  EXPECT_TRUE(ReadFileBytes(program) == before) << "the program was overwritten";
  EXPECT_FALSE(fs::exists(data_ / "bin" / "velmora-setup_bkp"));
}

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* message;  // the line on standard error
};

class SetupUsage : public SetupProgram, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(SetupUsage, RefusesWithStatus2AndOneLine) {
  const Result r = Setup(GetParam().arguments);
  EXPECT_EQ(r.Status, 2) << r.Out << r.Err;
  EXPECT_EQ(r.Err,
            fmt::format("velmora-setup: {} (see velmora-setup --help)\n", GetParam().message));
  EXPECT_EQ(r.Out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, SetupUsage,
    ::testing::Values(
        UsageCase{
            "BadMode", {"--mode", "fast"}, "--mode: expected typical or advanced, not \"fast\""},
        UsageCase{"MissingAnswers",
                  {"--answers", "/nonexistent/answers.txt"},
                  "--answers: /nonexistent/answers.txt: no such file"},
        UsageCase{"UnknownOption", {"--quiet"}, "--quiet: unknown option"},
        UsageCase{"UnknownRestartPiece", {"-q:1"}, "-q:1: unknown option"},
        UsageCase{"StrayArgument", {"setup.dat"}, "setup.dat: unknown argument"},
        UsageCase{"MissingValue", {"--yes", "--folder"}, "--folder: needs a value (DIR)"},
        UsageCase{"NoSuchLanguage",
                  {"--lang", "7"},
                  "--lang: no language \"7\" (9 English, 26 Croatian)"},
        UsageCase{"TypicalWithAFolder",
                  {"--mode", "typical", "--folder", "/opt/x"},
                  "--mode typical: --folder, --group, --components and --desktop-shortcut need "
                  "advanced mode"},
        UsageCase{"NotAServer",
                  {"--server", "ftp://example"},
                  "--server: expected an http or https address, not \"ftp://example\""},
        UsageCase{"Twice", {"--yes", "--yes"}, "--yes: given more than once"},
        // No terminal to ask on and no other way to answer.
        UsageCase{"NobodyToAsk",
                  {"--headless"},
                  "no terminal to ask questions on: give --yes to take the defaults, or --answers "
                  "FILE"}),
    [](const ::testing::TestParamInfo<UsageCase>& c) { return std::string(c.param.name); });

TEST_F(SetupProgram, HelpNamesTheOptionsAndTheExitStatuses) {
  const Result r = Setup({"--help"});
  EXPECT_EQ(r.Status, 0);
  for (const char* text : {"--headless", "--answers FILE", "--components LIST", "--ca FILE",
                           "  0  the product was installed", "  2  a mistake on the command line",
                           "  3  a question was answered with cancel", "  4  a newer setup"}) {
    EXPECT_NE(r.Out.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(Setup({"--version"}).Out.rfind("velmora-setup ", 0), 0u);
}

}  // namespace
}  // namespace vx::test
