// The setup program's command line: what it takes from the options, and
// what a restart hands on to its successor.
#include "app/setup_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/process.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

TXSetupOptions Parse(std::vector<std::string> arguments) {
  return ParseSetupOptions(arguments);
}

TEST(SetupOptions, TakesTheAnswersOfTheWizardWithPathsMadeAbsolute) {
  const TXSetupOptions o =
      Parse({"--headless", "--folder=apps/../apps/Corvessa", "--group", "My Tools", "--components",
             "Help, 2", "--desktop-shortcut", "--lang", "26", "--log", "run.log", "--launch",
             "-mode:t", "-lg:26", "-d:/tmp/setup_bkp"});
  EXPECT_TRUE(o.Headless);
  // The option pages' answers are for advanced mode.
  EXPECT_EQ(o.Choices.Typical, false);
  EXPECT_EQ(o.Choices.Folder, (fs::current_path() / "apps/Corvessa").string());
  EXPECT_EQ(o.Choices.Group, "My Tools");
  EXPECT_EQ(o.Choices.Components, (std::vector<std::string>{"Help", "2"}));
  EXPECT_TRUE(o.Choices.DesktopShortcut);
  EXPECT_EQ(o.Choices.LgID, 26u);
  EXPECT_TRUE(o.Choices.Launch);
  EXPECT_EQ(o.Log, (fs::current_path() / "run.log").string());
  // The restart's own pieces are the engine's to read.
  EXPECT_EQ(o.RestartPieces, (std::vector<std::string>{"-mode:t", "-lg:26", "-d:/tmp/setup_bkp"}));
}

TEST(SetupOptions, ARestartedProgramRunsAsThisOneDoes) {
  const fs::path answers = fs::temp_directory_path() / "velmora answers \"quoted\"\\.txt";
  { std::ofstream(answers) << "# none\n"; }
  const TXSetupOptions first =
      Parse({"--yes", "--answers", answers.string(), "--server", "https://127.0.0.1:8443/setup.php",
             "--folder", "/opt/My Apps\\", "--group", "Tools", "--components", "Help,Samples",
             "--desktop-shortcut", "--mode", "advanced", "--lang", "26"});
  const std::string arguments = SetupRestartArguments(first);
  // The restart writes the mode and the language itself.
  EXPECT_EQ(arguments.find("--mode"), std::string::npos) << arguments;
  EXPECT_EQ(arguments.find("--lang"), std::string::npos) << arguments;

  // As the shell's open operation splits the command line the restart runs.
  std::vector<std::string> split = SplitCommandLine("setup -mode:a -lg:26 " + arguments);
  split.erase(split.begin());
  const TXSetupOptions second = ParseSetupOptions(split);
  EXPECT_TRUE(second.Headless);
  EXPECT_TRUE(second.Yes);
  EXPECT_EQ(second.Answers, first.Answers);
  EXPECT_EQ(second.Server, first.Server);
  EXPECT_EQ(second.Choices.Folder, first.Choices.Folder);
  EXPECT_EQ(second.Choices.Group, first.Choices.Group);
  EXPECT_EQ(second.Choices.Components, first.Choices.Components);
  EXPECT_TRUE(second.Choices.DesktopShortcut);
  EXPECT_FALSE(second.Choices.LgID);
  EXPECT_EQ(second.RestartPieces, (std::vector<std::string>{"-mode:a", "-lg:26"}));
  fs::remove(answers);
}

}  // namespace
}  // namespace vx
