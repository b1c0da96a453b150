// The host application object's path macros: "<exe>" (the folder of the
// running setup program, with a trailing "/"), "<exen>" (its full path) and
// "<data>" (the application's data folder, which nothing sets, so it is
// removed). The values are fixed when the object is created; the provider is
// registered for the object's lifetime.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "host/path_macros.h"

namespace vx {

class TXHostApp {
 public:
  // `programPath` empty: the running program.
  explicit TXHostApp(std::string_view programPath = {});
  ~TXHostApp();
  TXHostApp(const TXHostApp&) = delete;
  TXHostApp& operator=(const TXHostApp&) = delete;

  const std::string& ExeFolder() const { return exeFolder_; }
  const std::string& ExeName() const { return exeName_; }
  const std::string& DataFolder() const { return dataFolder_; }

  // The provider's macros with their values, in the order they are replaced.
  std::array<TXMacroValue, 3> Macros() const;

 private:
  static void ExpandMacros(const void* owner, TXMacroText& text);

  std::string exeFolder_, exeName_, dataFolder_;
};

}  // namespace vx
