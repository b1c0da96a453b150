#include "wizard/download_flow.h"

#include <algorithm>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/string_list.h"
#include "core/words.h"
#include "engine/aspects.h"
#include "host/dialogs.h"
#include "host/restart.h"
#include "lang/lg_language.h"
#include "net/future.h"
#include "net/http.h"
#include "net/params.h"
#include "net/protocol.h"
#include "net/services.h"
#include "net/smart.h"
#include "net/worker_threads.h"
#include "persist/memory_stream.h"
#include "wizard/install_engine.h"
#include "wizard/working_frames.h"

namespace vx {

namespace {

// Why a run failed: "RESTART" sends the user back to the start after what
// was shown; "HTTP" shows that the download failed first. Anything else
// ends the application.
constexpr std::string_view kReasonRestart = "RESTART";
constexpr std::string_view kReasonHTTP = kFailureHTTP;

// The install-data files of a run, fetched into memory in file-list order.
class TXFetchedFiles : public TObject {
 public:
  std::vector<std::unique_ptr<TMemoryStream>> Streams;
};

// One run of the page: the page and its guardian, copied into every step's
// closures. Handlers that touch the page look at the guardian first, so a
// result arriving after the page is gone does nothing.
class TXDownloadRun {
 public:
  explicit TXDownloadRun(TXInstallDownloadFrm& page)
      : page_(&page), engine_(page.Engine), guardian_(&page.Guardian()) {}

  void DownloadCode() const;

 private:
  TXInstallWizardEngine& Engine() const { return *engine_; }
  TNxProgressManager& Progress() const { return page_->ProgressManager(); }
  bool Terminated() const { return guardian_->IsTerminated(); }

  void StartWork() const;
  void DownloadData(const std::string& payload) const;
  void SearchInstalledVersion(const TXPayloadFiles& files) const;
  void DownloadSetup(const std::string& url, const std::string& message) const;
  void DownloadFiles(const std::vector<std::string>& items) const;
  void LoadDownloadedData(const std::shared_ptr<TXFetchedFiles>& fetched) const;
  void DoInstall() const;
  void FinishWork(bool success, std::string_view reason = {}) const;
  // A transfer's progress, moved onto the segment open when it arrives on
  // the user-interface thread.
  TNxProgressSink CurrentSegmentSink() const;

  TXInstallDownloadFrm* page_;
  TXInstallWizardEngine* engine_;  // outlives the page
  XRef<INxGuardian> guardian_;
};

void ShowMessage(const std::string& text, int icon, const TXCommandSet& buttons,
                 uint32_t word = 0) {
  MessageDialog(text, {}, icon, buttons, mrOK, word);
}

void TXDownloadRun::StartWork() const {
  Engine().Cancellable = true;
  page_->StartProgress(LgText(WordStartWork) + "...");
}

TNxProgressSink TXDownloadRun::CurrentSegmentSink() const {
  TNxProgressManager* progress = &Progress();
  XRef<INxGuardian> guardian = guardian_;
  return [guardian, progress](int32_t permille) {
    guardian->Queue([progress, permille] {
      if (TNxProgress* current = progress->Current())
        current->SetPermille(static_cast<uint16_t>(std::max(permille, 0)));
    });
  };
}

void TXDownloadRun::DownloadCode() const {
  StartWork();
  Progress().Root()->SubProgress(kShareRequest);
  const std::string url = Engine().ServerUrl;
  const std::string product = Engine().ProductId;
  const std::string version = Engine().SetupVersion;
  const TXDownloadRun run = *this;
  NxFuture::Async([url, product, version, sink = CurrentSegmentSink()]() -> XRef<INxFuture> {
    auto fields = NxSmart<TStringList>();
    TXServiceManager* services = NetServices();
    if (services == nullptr) throw std::logic_error("the network library is not started");
    services->Get<IXHTTPParamsService>(kIID_IXHTTPParamsService)
        ->NewPostWriter(fields->Get())
        ->Add(kFieldApp, product)
        .Add(kFieldVersion, version);
    // Its reports reach the request's segment: that stays the open one until
    // the payload is handled, which comes after every report queued before.
    return TNxHTTP::Post(url, fields->Get(), sink);
  })
      ->Synchronized()
      ->OnSuccess([run](const TNxValue& payload) {
        if (!run.Terminated()) run.DownloadData(payload.AsBytes());
      })
      ->OnError([run](const std::string&) {
        if (!run.Terminated()) run.FinishWork(false, kReasonHTTP);
      });
}

void TXDownloadRun::DownloadData(const std::string& payload) const {
  TXInstallWizardEngine& engine = Engine();
  const std::string link = ExtractTagValue(kKeySetupLink, payload);
  const std::string message = engine.PickLocalizedText(kKeyMessage, payload);
  if (!link.empty()) {
    DownloadSetup(link, message);
    return;
  }
  engine.ResultTitle = engine.PickLocalizedText(kKeyTitle, payload);
  engine.ResultSubtitle = engine.PickLocalizedText(kKeySubtitle, payload);
  engine.ResultLink = engine.PickLocalizedText(kKeyLink, payload);
  if (!message.empty()) {
    ShowMessage(message, kIconWarning, TXCmdOK);
    FinishWork(false, kReasonRestart);
    return;
  }
  const TXPayloadFiles files = TXPayloadFiles::FromPayload(payload);
  page_->WorkingView().SetCaption(kMainSubTitle, engine.ResultSubtitle);
  if (files.HasBaseSearch()) {
    SearchInstalledVersion(files);
  } else {
    DownloadFiles(files.FileList(false));
  }
}

// Whether the offered version is installed decides, in Typical mode,
// whether the base package is fetched. Search data that cannot be fetched
// counts as nothing installed.
void TXDownloadRun::SearchInstalledVersion(const TXPayloadFiles& files) const {
  TXInstallWizardEngine* engine = &Engine();
  const TXDownloadRun run = *this;
  NxFuture::Async([engine, files](const XRef<INxPromise>& promise) {
    std::unique_ptr<TMemoryStream> stream = TNxHTTP::Get(files.BaseSearch);
    if (stream) stream->SetPosition(0);
    promise->SetValue(TNxValue(engine->IsInstalledVersionCurrent(stream.get(), files.Version)));
  })
      ->Synchronized()
      ->OnSuccess([run, files](const TNxValue& current) {
        if (run.Terminated()) return;
        run.DownloadFiles(files.FileList(run.Engine().Typical && current.AsBoolean()));
      })
      ->OnError([run](const std::string&) {
        if (!run.Terminated()) run.FinishWork(false, kReasonHTTP);
      });
}

void TXDownloadRun::DownloadSetup(const std::string& url, const std::string& message) const {
  Progress().Root()->SubProgress(kShareSetupProgram);
  TXInstallWizardEngine* engine = &Engine();
  const TXDownloadRun run = *this;
  NxFuture::Async([url, sink = CurrentSegmentSink()](const XRef<INxPromise>& promise) {
    std::shared_ptr<TMemoryStream> stream = TNxHTTP::Get(url, sink);
    // Only a program for this machine may replace the running one: an error
    // page or a truncated download at the link counts as a failed fetch.
    if (!stream || !IsProgramImageForHost(std::as_bytes(stream->Bytes()))) {
      promise->SetError(std::string(kFailureHTTP));
      return;
    }
    promise->SetValue(TNxValue(std::move(stream)));
  })
      ->Synchronized()
      // The restart touches no page: it runs even while the page goes away.
      ->OnSuccess([engine, message](const TNxValue& value) {
        const auto program = value.AsObject<TMemoryStream>();
        try {
          TNxRestartRequest request;
          request.Typical = engine->Typical;
          request.CurrentLgID = engine->CurrentLgID();
          request.Terminate = [engine] { engine->Terminate(TXSetupExit::Restarted); };
          request.ExtraArguments = engine->RestartArguments;
          Restart(std::as_bytes(program->Bytes()), request);
        } catch (const std::exception&) {
          ShowMessage(message, kIconError, TXCmdClose);
          engine->Terminate(TXSetupExit::Failed);
        }
      })
      ->OnError([run](const std::string&) {
        if (!run.Terminated()) run.FinishWork(false, kReasonHTTP);
      });
}

void TXDownloadRun::DownloadFiles(const std::vector<std::string>& items) const {
  if (items.empty()) {
    ShowMessage(LgText(WordDownloadFailed), kIconWarning, TXCmdOK, WordDownloadFailed);
    FinishWork(false, kReasonRestart);
    return;
  }
  TNxProgress* files =
      Progress().Root()->SubProgress(Engine().Typical ? kShareFilesTypical : kShareFilesAdvanced);
  auto fetched = std::make_shared<TXFetchedFiles>();
  const XRef<INxGuardian> guardian = guardian_;
  const TXDownloadRun run = *this;
  NxFuture::Async([items, files, fetched, guardian,
                   sink = CurrentSegmentSink()](const XRef<INxPromise>& promise) {
    const auto share = static_cast<uint8_t>(100 / items.size());
    for (const std::string& item : items) {
      // Each file's segment is opened on the user-interface thread before
      // its transfer reports into it.
      const bool opened = NxSynchronize([&] {
        if (!guardian->IsTerminated()) files->SubProgress(share);
      });
      // Dropped: the program is shutting down.
      if (!opened) {
        promise->SetError(std::string(kFailureHTTP));
        return;
      }
      std::unique_ptr<TMemoryStream> stream = TNxHTTP::Get(item, sink);
      if (!stream) {
        promise->SetError(std::string(kFailureHTTP));
        return;
      }
      fetched->Streams.push_back(std::move(stream));
    }
    promise->SetValue(TNxValue(fetched));
  })
      ->Synchronized()
      ->OnSuccess([run, fetched](const TNxValue&) {
        if (!run.Terminated()) run.LoadDownloadedData(fetched);
      })
      ->OnError([run, fetched](const std::string&) {
        fetched->Streams.clear();
        if (!run.Terminated()) run.FinishWork(false, kReasonHTTP);
      });
}

void TXDownloadRun::LoadDownloadedData(const std::shared_ptr<TXFetchedFiles>& fetched) const {
  TXInstallWizardEngine& engine = Engine();
  try {
    TNxProgress* segment =
        Progress().Root()->SubProgress(LgText(WordLoadData) + "...", kShareLoading);
    segment->SetMax(static_cast<uint32_t>(fetched->Streams.size()));
    bool first = true;
    for (const std::unique_ptr<TMemoryStream>& stream : fetched->Streams) {
      stream->SetPosition(0);
      if (!(first ? engine.LoadScript(*stream) : engine.MergeScript(*stream)))
        throw std::runtime_error("Error");
      first = false;
      segment->Step();
    }
    // The script holds what it needs; the fetched bytes go before the run.
    fetched->Streams.clear();
    DoInstall();
  } catch (const std::exception&) {
    fetched->Streams.clear();
    ShowMessage(kInstallationFailed, kIconError, TXCmdClose);
    engine.Terminate(TXSetupExit::Failed);
  }
}

void TXDownloadRun::DoInstall() const {
  TXInstallWizardEngine& engine = Engine();
  if (!engine.Typical) {
    FinishWork(true);
    return;
  }
  engine.Cancellable = false;
  auto cancel = MakeNotification<TXWizardCancelButtonChangedAspect>(page_);
  cancel->GetTypedAspect().Caption = LgText(WordCancel);
  page_->GetObservable().Notify(*cancel);
  Progress().Root()->SubProgress(LgText(WordInstallProgress) + "...", kShareInstall);

  const TXDownloadRun run = *this;
  page_->StartInstallRun()
      ->OnSuccess([run](const TNxValue&) {
        if (!run.Terminated()) run.FinishWork(true);
      })
      ->OnError([run](const std::string&) {
        if (!run.Terminated()) run.Progress().Stop();
        run.Engine().Terminate(TXSetupExit::Failed);
      });
}

void TXDownloadRun::FinishWork(bool success, std::string_view reason) const {
  TXInstallWizardEngine& engine = Engine();
  // A run that succeeded shows a full bar, whatever its last phase reported.
  if (success && Progress().Root() != nullptr) Progress().Root()->Finish();
  Progress().Stop();
  if (success) {
    if (engine.Typical) {
      engine.PostToView(MakeNotification<TXInstallCompletedAspect>());
    } else {
      engine.PostToView(MakeNotification<TXDownloadCompletedAspect>());
    }
    return;
  }
  if (reason == kReasonHTTP) {
    ShowMessage(LgText(WordDownloadFailed), kIconWarning, TXCmdOK, WordDownloadFailed);
  } else if (reason != kReasonRestart) {
    engine.Terminate(TXSetupExit::Failed);
    return;
  }
  engine.PostToView(MakeNotification<TXInstallRetryAspect>());
}

}  // namespace

void RunDownloadFlow(TXInstallDownloadFrm& page) {
  TXDownloadRun(page).DownloadCode();
}

}  // namespace vx
