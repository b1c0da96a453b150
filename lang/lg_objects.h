// The objects of a language file: the header that names a language and the
// application it belongs to, the project that adds the word table and the
// binary items, lists of headers and lists of language identifiers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/persistent.h"
#include "core/string_list.h"
#include "persist/memory_stream.h"
#include "persist/stream_object.h"

namespace vx {

// A binary item of a language (Name and Data).
class TXBI : public TXStreamItem {
  VX_CLASS(TXBI, TXStreamItem)
};

class TXBCollection : public TXStreamCollection<TXBI> {
  VX_CLASS(TXBCollection, TXStreamCollection<TXBI>)
};

class TXLgHeader : public TXNamedPersistent {
  VX_CLASS(TXLgHeader, TXNamedPersistent)
 public:
  uint32_t LgID = 0;
  uint32_t AppID = 0;
  uint32_t AppVer = 0;
  std::string Revision;
  std::string Author;
  std::string Contact;
  std::string Comments;
  std::string Data;

  // Where the language was found: a file, or a stream (not owned).
  std::filesystem::path FileName;
  TStream* Stream = nullptr;

  void Clear() override;
  // Copies everything, the place it was found included.
  bool AssignFrom(const TPersistent* source) override;

  static void Describe(ClassBuilder<TXLgHeader>& c) {
    c.Property("Name", &TXLgHeader::GetName, &TXLgHeader::SetName).NotCopied();
    c.Property("LgID", &TXLgHeader::LgID);
    c.Property("AppID", &TXLgHeader::AppID);
    c.Property("AppVer", &TXLgHeader::AppVer);
    c.Property("Revision", &TXLgHeader::Revision);
    c.Property("Author", &TXLgHeader::Author);
    c.Property("Contact", &TXLgHeader::Contact);
    c.Property("Comments", &TXLgHeader::Comments);
    c.Property("Data", &TXLgHeader::Data);
  }
};

// A whole language: the header, the word table bytes and the binary items.
class TXLgProject : public TXLgHeader {
  VX_CLASS(TXLgProject, TXLgHeader)
 public:
  TMemoryStream Words;
  std::unique_ptr<TXBCollection> BItems;

  void Initialize() override { BItems = New<TXBCollection>(); }
  void Clear() override;
  bool AssignFrom(const TPersistent* source) override;
};

// An owning list of language headers.
class TXLgHeaderList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TXLgHeader& Items(int index) const { return *items_.at(static_cast<size_t>(index)); }
  TXLgHeader& Add(std::unique_ptr<TXLgHeader> header);
  void Clear() { items_.clear(); }

  // The first header with that LgID, or -1.
  int IndexOfLgID(uint32_t lgID) const;
  // The first header whose source stream is set, or -1.
  int FirstWithStream() const;
  // With two or more headers: the default language (9) first, the others by
  // Name ignoring case.
  void SortLanguages();

 private:
  std::vector<std::unique_ptr<TXLgHeader>> items_;
};

// The order SortLanguages gives: whether `a` comes before `b`.
bool LanguageBefore(const TXLgHeader& a, const TXLgHeader& b);
// Sorts non-owning lists of headers the same way.
void SortLanguages(std::vector<TXLgHeader*>& headers);

// A list of language identifiers as decimal text with a default identifier.
class TXLocaleIDStringList : public TStringList {
  VX_CLASS(TXLocaleIDStringList, TStringList)
 public:
  TXLocaleIDStringList() = default;

  uint32_t DefaultLgID() const { return defaultLgID_; }
  // Fires OnDefaultChanged when a handler is assigned.
  void SetDefaultLgID(uint32_t lgID);
  std::function<void()> OnDefaultChanged;

  // The entry parsed as decimal; 9 when it does not parse.
  uint32_t LgIDAt(int index) const;

  // From another such list also copies the default.
  void Assign(const TPersistent* source) override;

 private:
  uint32_t defaultLgID_ = 9;
};

// Registers the language classes with the class registry, together with
// those of the persistence layer they stand on. Safe to call more than once.
void RegisterLanguageClasses();

}  // namespace vx
