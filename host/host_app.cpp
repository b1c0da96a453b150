/*
 * Fixes the "<exe>", "<exen>" and "<data>" values from one program path at construction, and
 * serves them as a macro provider owned by this object until it is destroyed.
 */
#include "host/host_app.h"

#include "host/paths.h"
#include "host/process.h"

namespace vx {

TXHostApp::TXHostApp(std::string_view programPath) {
  const std::filesystem::path path =
      programPath.empty() ? RunningProgramPath() : ToHostPath(programPath);
  exeName_ = path.string();
  exeFolder_ = WithTrailingDelim(path.parent_path());
  RegisterMacroProvider(&TXHostApp::ExpandMacros, this);
}

TXHostApp::~TXHostApp() {
  UnregisterMacroProvider(&TXHostApp::ExpandMacros, this);
}

std::array<TXMacroValue, 3> TXHostApp::Macros() const {
  return {{{"<exe>", exeFolder_}, {"<exen>", exeName_}, {"<data>", dataFolder_}}};
}

void TXHostApp::ExpandMacros(const void* owner, TXMacroText& text) {
  // `owner` is the object passed at registration.
  text.Replace(static_cast<const TXHostApp*>(owner)->Macros());
}

}  // namespace vx
