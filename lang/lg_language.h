// The language in use: one process-wide TXLg holding the active word table
// and binary items, and the listeners that re-read their texts when the
// language changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/persistent.h"
#include "lang/lg_objects.h"
#include "lang/lg_words.h"

namespace vx {

class TXLg : public TXPersistent {
  VX_CLASS(TXLg, TXPersistent)
 public:
  TXW Words;
  std::unique_ptr<TXBCollection> BItems;
  // When set, loading words into the process-wide instance notifies the
  // listeners.
  bool Notify = true;

  void Initialize() override { BItems = New<TXBCollection>(); }
  // Empties the words and the binary items.
  void Clear() override;

  // The number held by word 1; 0 when it is absent or not a number.
  uint32_t LanguageID() const;
  std::string GetText(uint32_t key) const { return Words.GetText(key); }

  // Appends the stream's word table (rewound first when asked), then
  // notifies when this is the process-wide instance and Notify is set.
  bool LoadWords(TStream& stream, bool rewind = true);
  // Appends a binary item named `name` holding the stream's data with that
  // data class; null (and nothing appended) when the data cannot be loaded.
  TXBI* AddBinaryItem(std::string_view dataClass, TStream& stream, std::string_view name);
  // From another TXLg: its words, binary items and notify flag; notifies
  // when this is the process-wide instance.
  bool AssignFrom(const TPersistent* source) override;

  // The process-wide instance, or null before start-up and after shut-down.
  static TXLg* Current();

 private:
  void Changed();
};

// The text of `key` in the language in use; empty when the key is absent or
// no language has been started.
std::string LgText(uint32_t key);

// Creates the process-wide language and the empty listener list.
void StartLanguage();
// Empties the listener list, then frees the process-wide language.
void ShutdownLanguage();

// A listener: called with its component whenever the language changes.
using TXLanguageListener = void (*)(TObject* component);

// Appends the pair and, unless notifications are suspended, calls it at once.
void AddLanguageListener(TXLanguageListener listener, TObject* component);
void RemoveLanguageListener(TXLanguageListener listener, TObject* component);
// Suspensions nest: notifications resume when every suspension has ended.
void SuspendLanguageNotify();
// Ends one suspension; with `notify`, notifies once none is left.
void ResumeLanguageNotify(bool notify);
// Unless suspended, calls every listener in list order with its component.
// An exception from a listener ends the pass and reaches the caller.
void NotifyLanguageChanged();

}  // namespace vx
