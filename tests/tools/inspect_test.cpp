/*
 * Checks the inspect subcommand against a small container written in the test. WriteLanguageFile
 * lays down a container, optionally after filler bytes, with one group, one header and three
 * string resources. The tool is then run to print its structure as JSON, to check resources with
 * SHA-256, to extract one resource, and to report damage. The offsets it prints are the same
 * whatever the base, so they are relative to where the container starts.
 */
#include <gtest/gtest.h>

#include "../persist/temp_dir.h"
#include "persist/container.h"
#include "persist/file_stream.h"
#include "run_tool.h"

namespace vx {
namespace {

// A language-sized container: group "Language", one root header of three
// resources, written at `base` behind filler bytes.
std::filesystem::path WriteLanguageFile(const test::TempDir& dir, int64_t base = 0) {
  const auto path = dir / "english.xlg";
  TFileStream file(path, fmCreate);
  // Filler of `base` bytes so the container does not start at the file's beginning.
  if (base > 0) file.WriteBuffer(std::string(static_cast<size_t>(base), 'z').data(), base);
  auto c = New<TXQStream>();
  TXRStreamInfo info;
  info.Kind = 100;
  info.AppID = 111;
  info.AppVer = 510;
  info.Name = "Language";
  c->SetHeaderInfo(info);
  // The container is opened at `base`, matching the --base given to the tool later.
  EXPECT_TRUE(c->OpenStream(omCreate | omWrite, file, false, nullptr, base));
  EXPECT_TRUE(c->AddGroupByName("Language", nullptr, false, nullptr));
  // Three resources of kind 3 are announced, and exactly three are written before EndHeader.
  EXPECT_TRUE(c->BeginHeaderByName("Language", 3, 3, false, nullptr));
  EXPECT_TRUE(c->WriteStringResource(-3, "<project/>", false, nullptr));
  EXPECT_TRUE(c->WriteStringResource(-6, "<index/>", false, nullptr));
  // "00000001=9" is 10 bytes, the size the JSON must show for id 2.
  EXPECT_TRUE(c->WriteStringResource(2, "00000001=9", false, nullptr));
  EXPECT_TRUE(c->EndHeader(nullptr));
  return path;
}

TEST(Inspect, PrintsTheStructureAsJson) {
  test::TempDir dir;
  for (int64_t base : {0, 40}) {
    const auto path = WriteLanguageFile(dir, base);
    const auto r = test::RunTool(path.string() + " --base " + std::to_string(base));
    // The path alone, without "inspect", is a usage error with status 2.
    EXPECT_EQ(r.status, 2) << "inspect is a sub-command";
    const auto ok = test::RunTool("inspect " + path.string() + " --base " + std::to_string(base));
    ASSERT_EQ(ok.status, 0);
    // The group at 123 and the header at 232 are expected for both bases 0 and 40, since offsets
    // count from the container's start.
    EXPECT_EQ(
        ok.out.rfind(
            R"({"header":{"version":1,"kind":100,"appId":111,"appVer":510,"param1":0,)"
            R"("param2":0,"name":"Language"},"scanOk":true,"endSeen":true,"damaged":false,)"
            R"("error":0,"groups":[{"id":1,"name":"Language","offset":123,"dataSize":0,)"
            R"("dataCrc":0,"headers":[{"offset":232,"kind":3,"count":3,"resources":[{"id":-3,)",
            0),
        0U)
        << ok.out;
    EXPECT_NE(ok.out.find(R"({"id":2,"size":10,"crc":)"), std::string::npos) << ok.out;
    EXPECT_EQ(ok.out.back(), '\n');
  }
}

TEST(Inspect, CheckAndExtract) {
  test::TempDir dir;
  const auto path = WriteLanguageFile(dir);
  const auto check = test::RunTool("inspect " + path.string() + " --check");
  ASSERT_EQ(check.status, 0);
  // Resource index 0 of header 0 is "<project/>", so its hash is computed the same way here.
  EXPECT_NE(check.out.find(R"("resourceChecks":[{"group":"Language","header":0,"index":0,)"
                           R"("ok":true,"error":0,"sha256":")" +
                           test::Sha256Hex("<project/>") + "\"}"),
            std::string::npos)
      << check.out;
  // Language:0:1 names group, header and index, giving the second resource, "<index/>", printed
  // without a newline.
  const auto extract = test::RunTool("inspect " + path.string() + " --extract Language:0:1");
  EXPECT_EQ(extract.status, 0);
  EXPECT_EQ(extract.out, "<index/>");
  // Index 7 does not exist in a header of three, which is status 1; text that does not parse is
  // status 2.
  EXPECT_EQ(test::RunTool("inspect " + path.string() + " --extract Language:0:7").status, 1);
  EXPECT_EQ(test::RunTool("inspect " + path.string() + " --extract nonsense").status, 2);
}

TEST(Inspect, DamagedContainerStillPrintsJsonButANonContainerFails) {
  test::TempDir dir;
  const auto path = WriteLanguageFile(dir);
  {
    TFileStream f(path, fmOpenReadWrite);
    // The container starts at 0, so byte 224 lies inside the second link; the scan must report
    // damage with error 41.
    f.SetPosition(216 + 8);  // the second link's next offset: its CRC no longer matches
    f.WriteBuffer("\x01", 1);
  }
  const auto damaged = test::RunTool("inspect " + path.string());
  EXPECT_EQ(damaged.status, 0);
  EXPECT_NE(damaged.out.find(R"("scanOk":false,"endSeen":false,"damaged":true,"error":41)"),
            std::string::npos)
      << damaged.out;

  // 300 bytes that are not a container make inspect fail with status 1 and print no JSON.
  const auto text = dir.Write("notes.txt", std::string(300, 'n'));
  const auto notContainer = test::RunTool("inspect " + text.string());
  EXPECT_EQ(notContainer.status, 1);
  EXPECT_TRUE(notContainer.out.empty());
  EXPECT_EQ(test::RunTool("inspect " + (dir / "missing.xlg").string()).status, 1);
}

}  // namespace
}  // namespace vx
