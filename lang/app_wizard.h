// The application's language manager: keeps the languages the application
// can show, offers those allowed, and makes one of them the language in use.
// It knows no GUI: the controls that let the user choose a language (a menu,
// a combo box, a locale box) reach it through IXLanguageControl.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/object_list.h"
#include "lang/lg_objects.h"

namespace vx {

// A control that offers the available languages.
class IXLanguageControl {
 public:
  virtual ~IXLanguageControl() = default;
  // Shows these languages (in this order); `currentLgID` is the language in
  // use. Choosing entry i should call SelectLanguage(i) on the manager.
  virtual void FillLanguages(const std::vector<TXLgHeader*>& languages, uint32_t currentLgID) = 0;
  // Marks the entry of the language in use.
  virtual void MarkLanguage(int index) = 0;
};

class TXAppWizard : public TXComponent {
  VX_CLASS(TXAppWizard, TXComponent)
 public:
  TXAppWizard() = default;

  // The application every language must belong to.
  uint32_t AppID = 0;
  uint32_t AppVer = 0;
  // The languages offered, in this order; empty offers every language.
  TXLocaleIDStringList AllowedLanguages;
  // Runs after every language change, once the listeners have re-read.
  std::function<void()> OnLanguageChanged;

  // Adds the language file held in `stream` (which must outlive the
  // manager). Refused, without error, when the stream is empty; refused when
  // it does not load for this application or a language with its LgID is
  // already known. Answers whether it was added.
  bool AddLanguageStream(TStream& stream);
  // The same for a language file on disk.
  bool AddLanguageFile(const std::filesystem::path& fileName);

  // Makes available language `index` the language in use; out of range is
  // ignored. When its file fails to load, the first language held in a
  // stream is used instead and becomes the selected one.
  void SelectLanguage(int index);

  // Fills the control with the available languages and keeps it informed.
  void RegisterLanguageControl(IXLanguageControl& control);
  void UnregisterLanguageControl(IXLanguageControl& control);

  // Filters the languages by AllowedLanguages, sorts them and refills every
  // control.
  void RebuildAvailable();

  const TXLgHeaderList& Languages() const { return languages_; }
  const std::vector<TXLgHeader*>& Available() const { return available_; }
  int SelectedIndex() const { return selected_; }
  uint32_t CurrentLgID() const { return currentLgID_; }

 private:
  bool AddHeader(std::unique_ptr<TXLgHeader> header);
  void Fill(IXLanguageControl& control) const;

  TXLgHeaderList languages_;
  std::vector<TXLgHeader*> available_;
  std::vector<IXLanguageControl*> controls_;
  int selected_ = -1;
  uint32_t currentLgID_ = 0;
};

}  // namespace vx
