/*
 * Builds the plain-text report of an install script. CheckReport first resets and fills the shared
 * run context: the folder comes from the option or the script's expanded default and gets a
 * trailing separator, then the group and the undo folder are set. It then writes the title and
 * counts, the context values, one block per application and a table of items. Applications and
 * items are reported from copies (Assign onto a new object, or Clone), so Prepare runs on the
 * copies and the script's own items stay as loaded.
 */
#include "tools/pack/check.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "core/enum_info.h"
#include "host/path_macros.h"
#include "install/install_run.h"
#include "install/run_context.h"
#include "install/script.h"

namespace vx::tools {

namespace {

std::string WithTrailingSeparator(std::string folder) {
  // For example, "dist" becomes "dist/", while "dist/" and "dist\" are left as they are. An empty
  // folder stays empty.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

void SetUpRunContext(const TXInstall& script, const TXCheckOptions& options) {
  TXRunContext& context = RunContext();
  context.Reset();
  context.InstallFolder = WithTrailingSeparator(
      options.Folder ? *options.Folder : ExpandPathMacros(script.DefaultFolderName));
  // The group is taken as written, without macro expansion, unlike the folder.
  context.GroupName = options.Group ? *options.Group : script.DefaultGroupName;
  context.UndoFolder = UndoFolderOf(script);
}

void AppendApplications(std::string& out, const TXInstall& script) {
  for (int i = 0; i < script.AppItems.Count(); ++i) {
    auto app = New<TXUIAppItem>();
    app->Assign(&script.AppItems.Items(i));
    app->Prepare();
    out += fmt::format("\napplication {}: {} {} (AppIdx {}, LogIdx {}{})\n", i + 1, app->Title,
                       app->Version, app->AppIdx, app->LogIdx, app->optSaveLog ? ", undo log" : "");
    const std::array<std::pair<std::string_view, const std::string*>, 5> fields{{
        {"folder", &app->Folder},
        {"launch", &app->Launch},
        {"parameters", &app->LaunchParams},
        {"undo log", &app->UILog},
        {"uninstaller", &app->UIExe},
    }};
    for (const auto& [name, value] : fields) {
      // Empty fields are left out, and each name is padded to 12 columns.
      if (!value->empty()) out += fmt::format("  {:<12}{}\n", name, *value);
    }
  }
}

struct Row {
  std::string number, cls, section, condition, component, lgID, target;
};

void AppendItems(std::string& out, const TXInstall& script) {
  // The header row goes in first, so its labels count toward the column widths.
  std::vector<Row> rows{{"#", "class", "section", "condition", "component", "lgid", "target"}};
  for (int i = 0; i < script.Items.Count(); ++i) {
    const TXUICustomItem& item = script.Items.Items(i);
    const std::unique_ptr<TXUICustomItem> expanded = item.Clone();
    expanded->Prepare();
    const std::string target = expanded->GetTargetName();
    rows.push_back(
        {std::to_string(i + 1), std::string(item.ClassName()), std::string(EnumName(item.Section)),
         SetToText(EnumTypeOf<TXUICondition>(), item.Condition.Mask()),
         std::to_string(item.Component), std::to_string(item.LgID), target.empty() ? "-" : target});
  }
  // Widths are measured only for the first six columns. The target column is last and left
  // unpadded.
  std::array<size_t, 6> width{};
  for (const Row& r : rows) {
    const std::array<const std::string*, 6> cells{&r.number,    &r.cls,       &r.section,
                                                  &r.condition, &r.component, &r.lgID};
    for (size_t c = 0; c < cells.size(); ++c) width[c] = std::max(width[c], cells[c]->size());
  }
  out += '\n';
  for (const Row& r : rows) {
    out += fmt::format("{:<{}}  {:<{}}  {:<{}}  {:<{}}  {:<{}}  {:<{}}  {}\n", r.number, width[0],
                       r.cls, width[1], r.section, width[2], r.condition, width[3], r.component,
                       width[4], r.lgID, width[5], r.target);
  }
}

std::string Counted(int count, std::string_view noun) {
  // Counted(1, "item") gives "1 item", and Counted(0, "item") gives "0 items".
  return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

}  // namespace

std::string ScriptCounts(const TXInstall& script) {
  return Counted(script.Items.Count(), "item") + ", " +
         Counted(script.AppItems.Count(), "application");
}

std::string CheckReport(const TXInstall& script, const TXCheckOptions& options) {
  // The context is set before it is read below, and the report's folder, group and undo lines show
  // what was set here.
  SetUpRunContext(script, options);
  const TXRunContext& context = RunContext();
  std::string out = fmt::format("{}: {}\n", script.Title, ScriptCounts(script));
  out += fmt::format("  {:<16}{}\n", "install folder", context.InstallFolder);
  out += fmt::format("  {:<16}{}\n", "program group", context.GroupName);
  out += fmt::format("  {:<16}{}\n", "undo folder", context.UndoFolder);
  AppendApplications(out, script);
  AppendItems(out, script);
  return out;
}

}  // namespace vx::tools
