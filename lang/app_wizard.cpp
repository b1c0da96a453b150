/*
 * Keeps the owned headers in languages_, a filtered and sorted view of pointers into them in
 * available_, and the registered controls. Headers enter only through AddHeader, which refuses bad
 * or duplicate ones and then rebuilds the view. RebuildAvailable keeps the selected header across
 * rebuilds and refills every control. SelectLanguage passes the chosen header to ActivateLanguage,
 * then records the header actually used and marks its entry in every control.
 */
#include "lang/app_wizard.h"

#include <algorithm>

#include "core/error.h"
#include "lang/lg_filer.h"

namespace vx {

bool TXAppWizard::AddHeader(std::unique_ptr<TXLgHeader> header) {
  // A null header means the language did not load for this application; refusing a known LgID
  // keeps each LgID at most once in languages_.
  if (!header || languages_.IndexOfLgID(header->LgID) >= 0) return false;
  languages_.Add(std::move(header));
  RebuildAvailable();
  return true;
}

bool TXAppWizard::AddLanguageStream(TStream& stream) {
  if (stream.Size() == 0) return false;
  return AddHeader(ReadLanguageHeader(stream, AppID, AppVer));
}

bool TXAppWizard::AddLanguageFile(const std::filesystem::path& fileName) {
  return AddHeader(ReadLanguageHeaderFromFile(fileName, AppID, AppVer));
}

void TXAppWizard::RebuildAvailable() {
  // The selection is remembered by pointer, not index, because filtering and sorting move entries;
  // the pointers stay valid because languages_ keeps each header in its own unique_ptr.
  const TXLgHeader* selected = selected_ >= 0 && selected_ < static_cast<int>(available_.size())
                                   ? available_[selected_]
                                   : nullptr;
  available_.clear();
  for (int i = 0; i < AllowedLanguages.Count(); ++i) {
    const int found = languages_.IndexOfLgID(AllowedLanguages.LgIDAt(i));
    if (found < 0) continue;
    TXLgHeader* header = &languages_.Items(found);
    // AllowedLanguages may name one identifier twice, and every unparsable entry maps to the
    // default LgID, so this check keeps each header in the view once.
    if (std::find(available_.begin(), available_.end(), header) == available_.end()) {
      available_.push_back(header);
    }
  }
  // When no allowed identifier matches a held language, or AllowedLanguages is empty, every held
  // language is offered.
  if (available_.empty()) {
    for (int i = 0; i < languages_.Count(); ++i) available_.push_back(&languages_.Items(i));
  }
  SortLanguages(available_);
  const auto at = std::find(available_.begin(), available_.end(), selected);
  // -1 when the previously selected header is no longer available, for example after it was
  // filtered out.
  selected_ = at == available_.end() ? -1 : static_cast<int>(at - available_.begin());
  for (IXLanguageControl* control : controls_) Fill(*control);
}

void TXAppWizard::SelectLanguage(int index) {
  if (index < 0 || index >= static_cast<int>(available_.size())) return;
  // After a failed load ActivateLanguage may answer a fallback header that is not in available_;
  // selected_ then becomes -1 while currentLgID_ still follows the header used.
  const TXLgHeader* used = ActivateLanguage(*available_[index], languages_, AppID, AppVer);
  if (used == nullptr) return;
  const auto at = std::find(available_.begin(), available_.end(), used);
  selected_ = at == available_.end() ? -1 : static_cast<int>(at - available_.begin());
  currentLgID_ = used->LgID;
  // Runs after ActivateLanguage has already notified the language listeners.
  if (OnLanguageChanged) OnLanguageChanged();
  for (IXLanguageControl* control : controls_) control->MarkLanguage(selected_);
}

void TXAppWizard::Fill(IXLanguageControl& control) const {
  control.FillLanguages(available_, currentLgID_);
  control.MarkLanguage(selected_);
}

void TXAppWizard::RegisterLanguageControl(IXLanguageControl& control) {
  if (std::find(controls_.begin(), controls_.end(), &control) == controls_.end()) {
    controls_.push_back(&control);
  }
  // Filled even when already registered, so registering a control twice only refreshes it.
  Fill(control);
}

void TXAppWizard::UnregisterLanguageControl(IXLanguageControl& control) {
  std::erase(controls_, &control);
}

}  // namespace vx
