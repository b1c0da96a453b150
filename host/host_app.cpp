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

std::string TXHostApp::ExpandMacros(const void* owner, std::string_view text) {
  const auto macros = static_cast<const TXHostApp*>(owner)->Macros();
  return ReplaceMacros(std::string(text), macros);
}

}  // namespace vx
