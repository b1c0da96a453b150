// The wizard engine: everything one setup cycle knows. The product's
// configuration, the user's choices (mode, language, folders, components),
// the install script fetched from the server with the texts the server sent,
// and whether work is running. The values the install run reads (folders,
// group, selected components) live in the shared run context.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "engine/engine.h"
#include "graphics/images_box.h"
#include "host/params.h"
#include "install/run_callback.h"
#include "install/script.h"
#include "wizard/view_gear.h"

namespace vx {

class IXInstallMainWindow;
class TXInstallDownloadFrm;

// Runs the install script, reporting progress through the callback; answers
// whether the run completed. The engine's is the install run of the install
// engine.
using TXInstallRunner = std::function<bool(TXInstall& script, const TXRunCallback& callback)>;
// Starts the server request and the downloads of the download page.
using TXDownloadFlow = std::function<void(TXInstallDownloadFrm& page)>;

// How a setup run ended, for the program's exit status.
enum class TXSetupExit { Completed, Cancelled, Failed, Restarted };

class TXInstallWizardEngine : public TXEngine {
  VX_CLASS(TXInstallWizardEngine, TXEngine)
 public:
  ~TXInstallWizardEngine() override;
  TXObject* Initialize() override;

  // Starts a new setup cycle: an empty script, the run context reset (the
  // language stays), the server's texts cleared; then every page is told to
  // rebuild its contents (TXInstallInitAspect on the engine's observers).
  void Reset();
  // Makes the script in the stream the current one and proposes its folder,
  // group and components. False when it does not load; the current script
  // is then empty.
  bool LoadScript(TStream& stream);
  // Adds the items of the script in the stream to the current one.
  bool MergeScript(TStream& stream);
  // Whether the installed copy that the version search of the script in the
  // stream finds holds, as its main program, the version `version`. Any
  // failure, and a missing stream, answer false.
  bool IsInstalledVersionCurrent(TStream* stream, std::string_view version);
  // Selects bit 0 and every component meant for every language or for the
  // current one.
  void SelectComponentsByLanguage();
  // The pages that apply to the current script.
  bool HasComponentsChoice() const;
  bool HasFolderChoice() const { return !Script->DefaultFolderName.empty(); }
  bool HasGroupChoice() const { return !Script->DefaultGroupName.empty(); }
  // The server's text `name` in the payload, in the user-interface language.
  std::string PickLocalizedText(std::string_view name, std::string_view text) const;
  void SetCurrentLgID(int32_t id);
  int32_t CurrentLgID() const;
  // When the wizard has finished: opens the server's link and starts the
  // installed program when asked to.
  void Finish();

  // The command line of a restart carries the mode and the language.
  bool WrittenByRestart() const;
  // When the command line was written by a restart: takes the mode and the
  // language from it and removes the predecessor's backup it names.
  void ReadCommandLine();
  // Makes the engine own the main window's observable (so that what is
  // posted to it passes through the engine's queue) and remembers the window.
  void AttachMainWindow(IXInstallMainWindow& window);
  // Ends the application: the message loop stops after the current message.
  // `exit` says why; the cancel of a page is the default.
  void Terminate(TXSetupExit exit = TXSetupExit::Cancelled);
  // How the run ended: as Terminate was told, else Completed once the
  // wizard has finished, else Cancelled (the window was closed).
  TXSetupExit Exit() const;

  // Posts the notification to the view gear, through the engine's queue.
  void PostToView(const XRef<IXNotification>& notification);

  // Configuration. The pictures of the window and the pages ("icon", "bg",
  // "logo", "logo_x2"), not owned; null when the front-end shows none.
  const TXImagesBox* Images = nullptr;
  uint32_t WindowColor = 0;
  uint32_t PanelColor = 0;
  uint32_t TitleColor = 0;
  int32_t TitleFontSize = 16;
  std::string ProductId;
  std::string ServerUrl;
  std::string ProductName;
  std::string SetupVersion;

  // The setup cycle.
  bool Typical = true;
  bool LaunchProgram = false;
  std::vector<std::string> ChosenItems;
  std::unique_ptr<TXInstall> Script;
  std::string ResultSubtitle;
  std::string ResultTitle;
  std::string ResultLink;
  std::unique_ptr<TNxParams> Params;
  IXInstallMainWindow* MainWindow = nullptr;  // not owned
  std::unique_ptr<TXInstallViewGear> ViewGear;
  bool Cancellable = true;
  bool Finished = false;

  // Pieces of the command line that a restart passes on to the new program
  // after its own (the front-end's options, already quoted).
  std::string RestartArguments;

  // The work the pages start.
  TXInstallRunner RunInstall;
  TXDownloadFlow StartDownload;

 private:
  std::optional<TXSetupExit> exit_;
};

// The logic of the page shown now, which the front-end's user is answering.
// Raises EInvalidOperation when the page shown is not a TFrame.
template <class TFrame>
TFrame& CurrentFrame(const TXInstallWizardEngine& engine) {
  const auto* state = engine.ViewGear ? engine.ViewGear->PageGear->Current : nullptr;
  auto* frame = state != nullptr ? dynamic_cast<TFrame*>(state->View) : nullptr;
  if (frame == nullptr) throw EInvalidOperation("the page shown is not the one answered");
  return *frame;
}

}  // namespace vx
