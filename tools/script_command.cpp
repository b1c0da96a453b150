// velmora script dump FILE [--undo]
//
// Loads an install-data file with the install filer (with --undo, an undo
// log with the uninstall filer) and prints it as JSON: every published
// property by its stored name, scalar values in their stored text form,
// nested objects as objects and collections and lists as arrays, the top
// image's SHA-256, and each item with the SHA-256 of a file item's content.
#include "tools/script_command.h"

#include <memory>
#include <string>

#include <fmt/core.h>

#include "core/collection.h"
#include "core/error.h"
#include "core/object_list.h"
#include "install/items.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "persist/file_stream.h"
#include "persist/persist_classes.h"
#include "persist/xml_object_document.h"
#include "tools/sha256.h"

namespace vx::tools {

namespace {

Json ObjectJson(const TObject& obj);

Json MembersJson(const TObject& obj) {
  Json members = Json::array();
  if (const auto* c = dynamic_cast<const TCollection*>(&obj)) {
    for (int i = 0; i < c->Count(); ++i) members.push_back(ObjectJson(c->Item(i)));
  } else if (const auto* l = dynamic_cast<const TXCustomObjectList*>(&obj)) {
    for (int i = 0; i < l->Count(); ++i) members.push_back(ObjectJson(l->Item(i)));
  }
  return members;
}

// Adds the object's published properties to `j`, in their declared order.
void AddProperties(Json& j, const TObject& obj) {
  for (const TXPropInfo* p : obj.ClassType().Properties()) {
    switch (p->Kind()) {
      case TXTypeKind::Object: {
        const TObject* nested = p->GetObject(obj);
        if (nested == nullptr) break;
        const bool members = dynamic_cast<const TCollection*>(nested) != nullptr ||
                             dynamic_cast<const TXCustomObjectList*>(nested) != nullptr;
        j[p->Name()] = members ? MembersJson(*nested) : ObjectJson(*nested);
        break;
      }
      case TXTypeKind::Stream:
      case TXTypeKind::Interface:
        break;
      default:
        j[p->Name()] = PropertyText(obj, *p);
    }
  }
}

Json ObjectJson(const TObject& obj) {
  Json j = {{"class", obj.ClassName()}};
  AddProperties(j, obj);
  return j;
}

int Dump(const std::string& file, bool undo) {
  RegisterPersistClasses();
  RegisterInstallClasses();
  std::unique_ptr<TXCustomUI> script;
  bool ok = false;
  if (undo) {
    script = New<TXUndo>();
    ok = LoadObjectFromFile<TXUninstallFiler>(*script, 0, file);
  } else {
    script = New<TXInstall>();
    ok = LoadObjectFromFile<TXInstallFiler>(*script, 0, file);
  }
  if (!ok) {
    fmt::print(stderr, "velmora script: {}: refused (error {})\n", file, LastErrorCode());
    return 1;
  }
  Json j = {{"root", ObjectJson(*script)},
            {"topImageSha256", Sha256Hex(script->Design->TopImage->DataStream.Bytes())}};
  Json& items = j["items"] = Json::array();
  for (int i = 0; i < script->Items.Count(); ++i) {
    const TXUICustomItem& item = script->Items.Items(i);
    Json entry = ObjectJson(item);
    if (const auto* fileItem = dynamic_cast<const TXUIFileItem*>(&item)) {
      entry["dataSha256"] = Sha256Hex(fileItem->Data->DataStream.Bytes());
    }
    items.push_back(std::move(entry));
  }
  PrintJson(j);
  return 0;
}

}  // namespace

void AddScriptCommand(CLI::App& tool) {
  CLI::App* script = AddCommand(tool, "script", "print an install script or undo log as JSON");
  struct Arguments {
    std::string file;
    bool undo = false;
  };
  auto a = std::make_shared<Arguments>();
  CLI::App* dump = AddCommand(*script, "dump", "print an install script (or undo log) as JSON",
                              [a] { return Dump(a->file, a->undo); });
  dump->add_option("FILE", a->file, "an install-data file, or an undo log with --undo")->required();
  dump->add_flag("--undo", a->undo, "the file is an undo log");
}

}  // namespace vx::tools
