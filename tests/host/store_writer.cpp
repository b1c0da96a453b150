// Test helper: writes to the stores of the sandbox named by VELMORA_ROOT as
// another process would, so the tests can run it beside themselves.
//   store_writer reg TAG COUNT  says "ready", waits for a line on its input,
//                               then writes COUNT values TAG.0 ... under
//                               HKCU\Software\Shared, each in a
//                               transaction of its own, and says "done".
//   store_writer open PATH      says "ready", waits for a line on its input,
//                               opens (creating) the store at PATH, writes
//                               one key and says "done".
//   store_writer ini FILE       rewrites FILE with the section [Data] of 200
//                               keys all set to the round's number, round
//                               after round, saying "round N" after each,
//                               until it is killed.
//   store_writer ini-keys FILE TAG COUNT  says "ready", waits for a line on
//                               its input, then writes the keys TAG.0 ...
//                               into the section [Data] of FILE, one call
//                               each, and says "done".
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "host/profile.h"
#include "host/registry.h"

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int WriteRegistry(const std::string& tag, int count) {
  auto registry = vx::OpenRegistry();
  Say("ready");
  std::string go;
  std::getline(std::cin, go);
  for (int i = 0; i < count; ++i) {
    if (!registry->CreateKey(vx::HKEY_CURRENT_USER, "Software\\Shared")) return 1;
    if (!registry->WriteValue(vx::HKEY_CURRENT_USER, "Software\\Shared",
                              tag + "." + std::to_string(i), vx::TXRegValue::Dword(i)))
      return 1;
  }
  Say("done");
  return 0;
}

void AwaitGo() {
  Say("ready");
  std::string go;
  std::getline(std::cin, go);
}

int OpenStore(const std::string& path) {
  AwaitGo();
  auto registry = vx::OpenRegistry(path);
  if (!registry->CreateKey(vx::HKEY_CURRENT_USER, "Software\\Opened")) return 1;
  Say("done");
  return 0;
}

int WriteIniKeys(const std::string& file, const std::string& tag, int count) {
  AwaitGo();
  for (int i = 0; i < count; ++i) {
    if (!vx::WritePrivateProfileString("Data", tag + "." + std::to_string(i), std::to_string(i),
                                       file))
      return 1;
  }
  Say("done");
  return 0;
}

int WriteIni(const std::string& file) {
  for (int round = 1;; ++round) {
    std::string section;
    for (int k = 0; k < 200; ++k)
      section += "Key" + std::to_string(k) + "=" + std::to_string(round) + "\n";
    if (!vx::WritePrivateProfileSection("Data", section, file)) return 1;
    Say("round " + std::to_string(round));
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "reg" && argc == 4) return WriteRegistry(argv[2], std::atoi(argv[3]));
    if (mode == "ini" && argc == 3) return WriteIni(argv[2]);
    if (mode == "open" && argc == 3) return OpenStore(argv[2]);
    if (mode == "ini-keys" && argc == 5) return WriteIniKeys(argv[2], argv[3], std::atoi(argv[4]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "store_writer: %s\n", e.what());
    return 1;
  }
  return 2;
}
