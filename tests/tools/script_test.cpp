/*
 * Checks the tool's script dump command from end to end. A fixture saves a small install or undo
 * script into a temporary folder through the matching filer. The tool is then run on that file,
 * and the JSON it prints, or the error it reports, is compared with what is expected. The second
 * test also cuts bytes off the end of saved files, and passes a language file where a script is
 * expected.
 */
#include <gtest/gtest.h>

#include "../lang/language_test_support.h"
#include "../persist/temp_dir.h"
#include "install/items.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "persist/persist_classes.h"
#include "run_tool.h"

namespace vx {
namespace {

class ScriptDump : public ::testing::Test {
 protected:
  // Registers the persist and install classes once for the whole suite, before any script is saved
  // or dumped.
  static void SetUpTestSuite() {
    RegisterPersistClasses();
    RegisterInstallClasses();
  }

  // Builds a script with a top image, one file item and one registry value item. It saves the
  // script with the undo filer to undo.dat, or with the install filer to setup.dat, and answers
  // the path. Only the install script gets a title, and its embedded quotes test the dump's JSON
  // escaping.
  std::filesystem::path WriteScript(bool asUndo) {
    std::unique_ptr<TXCustomUI> script;
    if (asUndo) {
      script = New<TXUndo>();
    } else {
      auto install = New<TXInstall>();
      install->Title = "Corvessa \"5\"";
      script = std::move(install);
    }
    script->Design->TopImage->DataStream.Assign("top");
    auto& file = script->Items.Add(New<TXUIFileItem>());
    file.FileName = "<install>corvessa.bin";
    file.Data->DataStream.Assign("file content");
    auto& reg = script->Items.Add(New<TXUIRegValItem>());
    reg.KeyName = "Software\\Maker";
    const auto path = dir_ / (asUndo ? "undo.dat" : "setup.dat");
    const bool ok = asUndo ? SaveObjectToFile<TXUninstallFiler>(*script, 0, path)
                           : SaveObjectToFile<TXInstallFiler>(*script, 0, path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value; a failed save still answers the path.
    EXPECT_TRUE(ok);
    return path;
  }

  test::TempDir dir_;
};

TEST_F(ScriptDump, PrintsTheScriptAsJson) {
  const auto path = WriteScript(false);
  const auto r = test::RunTool("script dump " + path.string());
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind(R"({"root":{"class":"TXInstall",)", 0), 0U) << r.out;
  EXPECT_NE(r.out.find(R"("Title":"Corvessa \"5\"")"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(R"("AppItems":[])"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(R"("Design":{"class":"TXUIDesignObject",)"), std::string::npos) << r.out;
  // Binary streams are not printed as such; the dump gives their SHA-256 digest, here of the three
  // bytes assigned to the top image.
  EXPECT_NE(r.out.find(R"("topImageSha256":")" + test::Sha256Hex("top") + "\""), std::string::npos);
  EXPECT_NE(r.out.find(R"("items":[{"class":"TXUIFileItem",)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(R"("FileName":"<install>corvessa.bin")"), std::string::npos);
  // Properties the script never set still appear, with their default values, such as the file
  // item's condition.
  EXPECT_NE(r.out.find(R"("Condition":"[cdAlways]")"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(R"("dataSha256":")" + test::Sha256Hex("file content") + "\"}"),
            std::string::npos);
  EXPECT_NE(r.out.find(R"({"class":"TXUIRegValItem",)"), std::string::npos);
  // WriteScript never sets the registry item's root, so this is its default, printed as a number
  // in a string.
  EXPECT_NE(r.out.find(R"("RootID":"2147483649")"), std::string::npos) << r.out;
}

TEST_F(ScriptDump, UndoLogsAndRefusedFiles) {
  const auto undo = WriteScript(true);
  // The --undo read accepts the trimmed file, which is why the two dumps below still succeed.
  std::filesystem::resize_file(undo, std::filesystem::file_size(undo) - 16);  // no end record
  const auto asUndo = test::RunTool("script dump " + undo.string() + " --undo");
  EXPECT_EQ(asUndo.status, 0);
  EXPECT_EQ(asUndo.out.rfind(R"({"root":{"class":"TXUndo",)", 0), 0U) << asUndo.out;
  // Options may come before the file as well.
  EXPECT_EQ(test::RunTool("script dump --undo " + undo.string()).out, asUndo.out);
  // The install filer is strict: the same file is refused with 47.
  const auto refused = test::RunTool("script dump " + undo.string(), true);
  // A refused file ends with status 1, which is distinct from the usage status 2 checked at the
  // end.
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("error 47"), std::string::npos) << refused.out;
  // A file that is no install script, or only part of one, is never dumped.
  const auto language = dir_.Write("en.xlg", test::LanguageFile({"English", 9, 111, 510, {}}));
  const std::string script = test::ReadFile(WriteScript(false));
  const auto cut = dir_.Write("cut.dat", script.substr(0, script.size() - 40));
  struct Case {
    std::filesystem::path file;
    const char* option;
    const char* error;
  };
  // A language file is refused by either filer with error 44; for the cut install script, the
  // error depends on the filer.
  const Case cases[] = {
      {language, "", "error 44"},
      {language, " --undo", "error 44"},
      {cut, "", "error 47"},         // the strict filer misses the end record first
      {cut, " --undo", "error 44"},  // the last item's content is gone
  };
  for (const Case& cs : cases) {
    const auto r = test::RunTool("script dump " + cs.file.string() + cs.option, true);
    EXPECT_EQ(r.status, 1) << cs.file << cs.option;
    EXPECT_NE(r.out.find(cs.error), std::string::npos) << r.out;
    // A refused file must not leave partial JSON in the output before the error.
    EXPECT_EQ(r.out.find("\"root\""), std::string::npos) << r.out;
  }
  EXPECT_EQ(test::RunTool("script dump " + (dir_ / "missing.dat").string()).status, 1);
  // A missing file fails with 1, but a command with no subcommand is a usage error with 2.
  EXPECT_EQ(test::RunTool("script").status, 2);
}

}  // namespace
}  // namespace vx
