// install_stopping_run DATA N
//
// A test program: installs from the install-data file DATA as `velmora
// install --yes` does (the script's own folder and group, component 0,
// every question answered with its default) and stops itself (SIGSTOP) at
// the N-th point of the run, after printing "stopped at N: WHAT" on standard
// output, so that a test can kill it with SIGKILL at exactly that point.
// The points are the start of every item and every call of the file layer
// that changes the disk. When the run ends before the N-th point, it prints
// "completed after M points" and exits with 0 (1 when the run failed).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "core/error.h"
#include "host/console_dialogs.h"
#include "host/dialogs.h"
#include "host/file_layer.h"
#include "host/path_macros.h"
#include "host/paths.h"
#include "install/install_process.h"
#include "install/install_run.h"
#include "install/run_context.h"
#include "install/script.h"
#include "install/script_filer.h"
#include "persist/file_stream.h"

namespace vx {
namespace {

// Counts the points of the run and stops the process at the chosen one.
class TXStopPoints {
 public:
  explicit TXStopPoints(uint64_t stopAt) : stopAt_(stopAt) {}

  void Reached(std::string_view what) {
    if (++count_ != stopAt_) return;
    fmt::print("stopped at {}: {}\n", count_, what);
    std::fflush(stdout);
    ::raise(SIGSTOP);
  }
  uint64_t Count() const { return count_; }

 private:
  uint64_t stopAt_;
  uint64_t count_ = 0;
};

// Passes every call to the host's layer; the calls that change the disk
// are points of the run.
class TXStoppingFileLayer final : public IXFileLayer {
 public:
  explicit TXStoppingFileLayer(TXStopPoints& points) : points_(points) {}

  bool CreateFolders(std::string_view folder) override {
    return At("create folders", folder).CreateFolders(folder);
  }
  bool RemoveFolder(std::string_view folder) override {
    return At("remove folder", folder).RemoveFolder(folder);
  }
  std::vector<std::string> SubFolders(std::string_view folder) override {
    return inner_.SubFolders(folder);
  }
  std::vector<std::string> FindFiles(std::string_view folder, std::string_view masks) override {
    return inner_.FindFiles(folder, masks);
  }
  bool WriteFile(std::string_view path, std::string_view bytes) override {
    return At("write", path).WriteFile(path, bytes);
  }
  bool CopyFile(std::string_view source, std::string_view target) override {
    return At("copy to", target).CopyFile(source, target);
  }
  bool MoveFile(std::string_view source, std::string_view target, bool replace) override {
    return At("move to", target).MoveFile(source, target, replace);
  }
  bool DeleteFile(std::string_view path) override { return At("delete", path).DeleteFile(path); }
  bool Exists(std::string_view path) override { return inner_.Exists(path); }
  bool IsFolder(std::string_view path) override { return inner_.IsFolder(path); }
  bool IsReadOnly(std::string_view path) override { return inner_.IsReadOnly(path); }
  bool SetReadOnly(std::string_view path, bool readOnly) override {
    return At("set read-only", path).SetReadOnly(path, readOnly);
  }
  std::optional<double> LastWriteTime(std::string_view path) override {
    return inner_.LastWriteTime(path);
  }
  bool SetLastWriteTime(std::string_view path, double localDateTime) override {
    return At("set time", path).SetLastWriteTime(path, localDateTime);
  }
  VersionRecord Version(std::string_view path) override { return inner_.Version(path); }
  bool Flush() override { return At("flush", "").Flush(); }

 private:
  IXFileLayer& At(std::string_view call, std::string_view path) {
    points_.Reached(fmt::format("{} {}", call, path));
    return inner_;
  }

  TXStopPoints& points_;
  IXFileLayer& inner_ = HostFileLayer();
};

int Run(const std::string& data, uint64_t stopAt) {
  const TXInstallProcess process;
  auto script = New<TXInstall>();
  {
    TFileStream stream(data, fmOpenRead | fmShareDenyWrite);
    if (!LoadScript(*script, stream)) {
      fmt::print(stderr, "{}: not readable install data (error {})\n", data, LastErrorCode());
      return 2;
    }
  }
  TXRunContext& run = RunContext();
  run.Reset();
  run.CurrentLgID = kDefaultLgID;
  run.InstallFolder = WithTrailingDelim(ToHostPath(ExpandPathMacros(script->DefaultFolderName)));
  run.GroupName = ExpandPathMacros(script->DefaultGroupName);
  run.SelectedComponents = TXComponentSet{0};

  TXScriptedDialogs dialogs;
  InstallDialogs(&dialogs);
  TXStopPoints points(stopAt);
  TXStoppingFileLayer files(points);
  SetFileLayer(&files);
  const bool completed = InstallRun(*script, [&](TXUISection, int32_t, const std::string& target) {
    points.Reached("item " + target);
  });
  SetFileLayer(nullptr);
  InstallDialogs(nullptr);
  fmt::print("completed after {} points\n", points.Count());
  return completed ? 0 : 1;
}

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: install_stopping_run DATA N\n");
    return 2;
  }
  try {
    return vx::Run(argv[1], std::strtoull(argv[2], nullptr, 10));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "install_stopping_run: %s\n", e.what());
    return 2;
  }
}
