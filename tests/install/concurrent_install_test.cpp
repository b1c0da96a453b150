// Load: setups and uninstallers of several products run at once as separate
// processes of the velmora tool in one sandbox. They share the registry
// store, an INI file every product writes its section into, the folders of
// the maker, and, for two add-ons of one application, an undo log and an
// Uninstall entry. Nothing one of them writes may be lost to another.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "host/profile.h"
#include "install/items.h"
#include "install/uninstaller.h"
#include "install_process_support.h"
#include "product_script.h"

namespace vx::test {
namespace {

struct Product {
  std::string Name;
  std::string Application;  // whose undo log and entry it shares; empty: its own
};

TEST_F(InstallProcesses, ConcurrentSetupsAndUninstallersLoseNothing) {
  const std::vector<Product> products = {{"Alpha", ""},          {"Bravo", ""},
                                         {"Charlie", ""},        {"Delta", ""},
                                         {"SuiteCore", "Suite"}, {"SuitePlus", "Suite"}};
  const SandboxState before = State();
  std::vector<std::string> data;
  for (const Product& p : products) {
    auto script = ProductScript(p.Name, p.Application);
    auto ini = New<TXUISysProfilesItem>();
    ini->ProfileType = optPrivateProfileString;
    ini->FileName = "maker.ini";
    ini->SectionName = p.Name;
    ini->KeyName = "Folder";
    ini->Value = "<install>";
    ini->ErrorOptions = eoAbort;
    script->Items.Add(std::move(ini));
    data.push_back(Save(*script, p.Name + ".dat"));
  }

  std::vector<std::unique_ptr<TXToolProcess>> setups;
  for (const std::string& file : data)
    setups.push_back(std::make_unique<TXToolProcess>("install '" + file + "' --yes"));
  for (size_t i = 0; i < setups.size(); ++i) {
    const ToolResult r = setups[i]->Finish();
    EXPECT_EQ(r.status, 0) << products[i].Name << ":\n" << r.out;
  }

  // Every product's files, key, INI section and logged inverses are there.
  std::vector<std::string> logs;
  for (const Product& p : products) {
    SCOPED_TRACE(p.Name);
    const fs::path folder = fs::path(TXHostSystem().ProgramFiles()) / p.Name;
    EXPECT_TRUE(fs::exists(folder / "bin" / p.Name));
    EXPECT_TRUE(fs::exists(folder / "data" / (p.Name + ".dat")));
    EXPECT_TRUE(OpenRegistry()->KeyExists(HKEY_CURRENT_USER, "Software\\Maker\\" + p.Name));
    EXPECT_EQ(GetPrivateProfileString(p.Name, "Folder", "maker.ini"), folder.string() + "/");
    const std::string owner = p.Application.empty() ? p.Name : p.Application;
    const std::string log = UndoLogOf(owner);
    ASSERT_FALSE(log.empty());
    auto undo = New<TXUndo>();
    ASSERT_TRUE(LoadUndoLog(*undo, log));
    for (const fs::path& installed :
         {folder / "bin" / p.Name, folder / "readme.txt", folder / "data" / (p.Name + ".dat")}) {
      bool logged = false;
      for (int i = 0; i < undo->Items.Count(); ++i)
        logged = logged || SameFileName(undo->Items.Items(i).GetTargetName(), installed.string());
      EXPECT_TRUE(logged) << installed << " is not in " << log;
    }
    if (std::find(logs.begin(), logs.end(), log) == logs.end()) logs.push_back(log);
  }
  EXPECT_EQ(logs.size(), products.size() - 1);

  std::vector<std::unique_ptr<TXToolProcess>> uninstallers;
  for (const std::string& log : logs)
    uninstallers.push_back(std::make_unique<TXToolProcess>("uninstall --file '" + log + "' --yes"));
  for (size_t i = 0; i < uninstallers.size(); ++i) {
    const ToolResult r = uninstallers[i]->Finish();
    EXPECT_EQ(r.status, 0) << logs[i] << ":\n" << r.out;
  }

  // The INI entries are the one thing a setup writes without an inverse:
  // every section is still there, and the file goes by hand.
  const fs::path ini = PrivateProfilePath("maker.ini");
  for (const Product& p : products)
    EXPECT_TRUE(GetPrivateProfileString(p.Name, "Folder", "maker.ini")) << p.Name;
  fs::remove(ini);
  fs::remove(ini.parent_path() / ("." + ini.filename().string() + ".lock"));
  EXPECT_EQ(State(), before);
}

}  // namespace
}  // namespace vx::test
