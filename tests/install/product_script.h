// A small product's install script as a maker writes one: folders, files
// (one a program, one large enough to take several writes), a temporary
// file, a registry key with a value, a program group with a shortcut and,
// from the run, the Uninstall entry; every change that can be undone keeps
// its inverse in the undo log of its application. Products of different
// names share nothing but the folders and keys every product of the maker
// uses; an add-on names the application it extends, whose log and
// Uninstall entry it shares.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/paths.h"
#include "install/items.h"
#include "install/script.h"
#include "install/uninstaller.h"
#include "test_support.h"

namespace vx::test {

inline std::unique_ptr<TXInstall> ProductScript(const std::string& name,
                                                const std::string& application = {}) {
  const std::string owner = application.empty() ? name : application;
  auto script = New<TXInstall>();
  script->Title = name;
  script->DefaultFolderName = "<pf>" + name;
  script->DefaultGroupName = name;
  script->UIExt = owner;
  TXUIAppItem& app = script->AppItems.Add();
  app.Title = owner;
  app.Version = "1.0.0.0";
  app.optSaveLog = true;
  app.Folder = "<install>";
  app.UIExe = "<install>uninstall";
  app.UILog = "<ui>" + owner + ".log";
  auto add = [&](auto item) -> auto& {
    item->SaveUndo = true;
    item->ErrorOptions = eoAbort;
    return script->Items.Add(std::move(item));
  };
  auto folder = [&](const std::string& path) {
    auto item = New<TXUIFolderItem>();
    item->FolderName = path;
    add(std::move(item));
  };
  auto file = [&](const std::string& path, std::string_view bytes) -> TXUIFileItem& {
    auto item = New<TXUIFileItem>();
    item->FileName = path;
    item->Data->DataStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return add(std::move(item));
  };
  folder("<wpf>Uninstall Information");
  folder("<ui>");
  folder("<install>");
  folder("<install>bin");
  file("<install>bin\\" + name, "#!/bin/sh\necho " + name + "\n");
  file("<install>readme.txt", name + "\r\n");
  folder("<install>data");
  std::string large(300 * 1024, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 131 % 251);
  file("<install>data\\" + name + ".dat", large);
  file("<tmp>" + name + "-setup.tmp", "scratch").Section = isTemp;
  auto key = New<TXUIRegKeyItem>();
  key->KeyName = "Software\\Maker\\" + name;
  add(std::move(key));
  auto value = New<TXUIRegValItem>();
  value->KeyName = "Software\\Maker\\" + name;
  value->ValueName = "InstallPath";
  value->Value = "<install>";
  value->ValueType = optrString;
  add(std::move(value));
  auto group = New<TXUIGroupItem>();
  group->GroupName = "<group>";
  add(std::move(group));
  auto icon = New<TXUIIconItem>();
  icon->LinkName = "<group>\\" + name + ".lnk";
  icon->FileName = "<install>bin\\" + name;
  add(std::move(icon));
  return script;
}

// What a stopped or failed run may leave: every file of the script's that
// is under `root` by its name holds all of its bytes, and every undo log
// there loads.
inline void ExpectNoFileHalfWritten(const TXInstall& script, const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < script.Items.Count(); ++i) {
    if (const auto* file = dynamic_cast<const TXUIFileItem*>(&script.Items.Items(i))) {
      const std::span<const uint8_t> bytes = file->Data->DataStream.Bytes();
      files[std::string(ScriptFileName(file->FileName))] =
          std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (auto it = files.find(name); it != files.end()) {
      EXPECT_TRUE(ReadFileBytes(entry.path()) == it->second) << entry.path() << " is incomplete";
    }
    if (entry.path().extension() == ".log") {
      auto log = New<TXUndo>();
      EXPECT_TRUE(LoadUndoLog(*log, entry.path())) << entry.path() << " does not load";
    }
  }
}

}  // namespace vx::test
