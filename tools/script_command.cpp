// velmora script dump FILE [--undo]
//
// Loads an install-data file with the install filer (with --undo, an undo
// log with the uninstall filer) and prints it as JSON: every published
// property by its stored name, scalar values in their stored text form,
// nested objects as objects and collections and lists as arrays, the top
// image's SHA-256, and each item with the SHA-256 of a file item's content.
#include "tools/script_command.h"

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
#include "tools/json_writer.h"
#include "tools/sha256.h"

namespace vx::tools {

namespace {

void WriteObject(JsonWriter& j, const TObject& obj);

void WriteMembers(JsonWriter& j, const TObject& obj) {
  j.BeginArray();
  if (const auto* c = dynamic_cast<const TCollection*>(&obj)) {
    for (int i = 0; i < c->Count(); ++i) WriteObject(j, c->Item(i));
  } else if (const auto* l = dynamic_cast<const TXCustomObjectList*>(&obj)) {
    for (int i = 0; i < l->Count(); ++i) WriteObject(j, l->Item(i));
  }
  j.EndArray();
}

void WriteProperties(JsonWriter& j, const TObject& obj) {
  for (const TXPropInfo* p : obj.ClassType().Properties()) {
    switch (p->Kind()) {
      case TXTypeKind::Object: {
        const TObject* nested = p->GetObject(obj);
        if (nested == nullptr) break;
        j.Key(p->Name());
        const bool members = dynamic_cast<const TCollection*>(nested) != nullptr ||
                             dynamic_cast<const TXCustomObjectList*>(nested) != nullptr;
        members ? WriteMembers(j, *nested) : WriteObject(j, *nested);
        break;
      }
      case TXTypeKind::Stream:
      case TXTypeKind::Interface:
        break;
      default:
        j.Key(p->Name()).Value(PropertyText(obj, *p));
    }
  }
}

void WriteObject(JsonWriter& j, const TObject& obj) {
  j.BeginObject().Key("class").Value(obj.ClassName());
  WriteProperties(j, obj);
  j.EndObject();
}

}  // namespace

int ScriptCommand(std::span<const std::string_view> args) {
  if (args.size() < 2 || args[0] != "dump" || args.size() > 3 ||
      (args.size() == 3 && args[2] != "--undo")) {
    fmt::print(stderr, "usage: velmora script dump FILE [--undo]\n");
    return 2;
  }
  RegisterPersistClasses();
  RegisterInstallClasses();
  const std::string file(args[1]);
  const bool undo = args.size() == 3;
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
  JsonWriter j;
  j.BeginObject().Key("root");
  WriteObject(j, *script);
  j.Key("topImageSha256").Value(Sha256Hex(script->Design->TopImage->DataStream.Bytes()));
  j.Key("items").BeginArray();
  for (int i = 0; i < script->Items.Count(); ++i) {
    const TXUICustomItem& item = script->Items.Items(i);
    j.BeginObject().Key("class").Value(item.ClassName());
    WriteProperties(j, item);
    if (const auto* fileItem = dynamic_cast<const TXUIFileItem*>(&item)) {
      j.Key("dataSha256").Value(Sha256Hex(fileItem->Data->DataStream.Bytes()));
    }
    j.EndObject();
  }
  j.EndArray().EndObject();
  fmt::print("{}\n", j.Text());
  return 0;
}

}  // namespace vx::tools
