/*
 * Holds the process-wide language and its listener list in one function-local static, set up and
 * reset by StartLanguage and ShutdownLanguage. A TXLg notifies through Changed only when it is the
 * current instance, and NotifyLanguageChanged does nothing while the suspension counter is above
 * zero. A listener is identified by its function together with its component, so one function may
 * be registered for several components.
 */
#include "lang/lg_language.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/strings.h"

namespace vx {

namespace {

struct ListenerPair {
  TXLanguageListener listener;
  TObject* component;
  // Pairs compare by both members, which removal and the skip of removed pairs rely on.
  bool operator==(const ListenerPair&) const = default;
};

// The language objects belong to the main thread: nothing here is locked.
struct LanguageState {
  std::unique_ptr<TXLg> language;
  std::vector<ListenerPair> listeners;
  int suspended = 0;
};

LanguageState& Globals() {
  static LanguageState state;
  return state;
}

}  // namespace

void TXLg::Clear() {
  Words.Clear();
  if (BItems) BItems->Clear();
}

uint32_t TXLg::LanguageID() const {
  const std::optional<uint64_t> id = ParseUInt64(GetText(kWordLanguageID));
  // A value above UINT32_MAX, such as 4294967296, gives 0 rather than a truncated identifier.
  return id && *id <= UINT32_MAX ? static_cast<uint32_t>(*id) : 0;
}

bool TXLg::LoadWords(TStream& stream, bool rewind) {
  if (rewind) stream.SetPosition(0);
  const bool ok = Words.LoadWords(stream);
  // Notifies even when the load failed.
  if (Notify) Changed();
  return ok;
}

TXBI* TXLg::AddBinaryItem(std::string_view dataClass, TStream& stream, std::string_view name) {
  TXBI& item = BItems->Add();
  item.SetDisplayName(std::string(name));
  if (item.Data->LoadFromStream(dataClass, stream)) return &item;
  // The item was appended before loading, so a failure deletes it by its index.
  BItems->Delete(item.Index());
  return nullptr;
}

bool TXLg::AssignFrom(const TPersistent* source) {
  const auto* other = dynamic_cast<const TXLg*>(source);
  if (other == nullptr) return false;
  Words = other->Words;
  BItems->Assign(other->BItems.get());
  Notify = other->Notify;
  // Unlike LoadWords, notifies whatever Notify holds.
  Changed();
  return true;
}

void TXLg::Changed() {
  if (this == Current()) NotifyLanguageChanged();
}

TXLg* TXLg::Current() {
  return Globals().language.get();
}

std::string LgText(uint32_t key) {
  const TXLg* lg = TXLg::Current();
  return lg != nullptr ? lg->GetText(key) : std::string();
}

void StartLanguage() {
  LanguageState& s = Globals();
  // Listeners and suspensions of a previous run are dropped; a second call replaces the language
  // and frees the old instance.
  s.listeners.clear();
  s.suspended = 0;
  s.language = New<TXLg>();
}

void ShutdownLanguage() {
  LanguageState& s = Globals();
  s.listeners.clear();
  s.suspended = 0;
  s.language.reset();
}

void AddLanguageListener(TXLanguageListener listener, TObject* component) {
  Globals().listeners.push_back({listener, component});
  // Called at once so a new listener reads the current texts without waiting for the next change.
  if (Globals().suspended == 0) listener(component);
}

void RemoveLanguageListener(TXLanguageListener listener, TObject* component) {
  auto& list = Globals().listeners;
  const auto it = std::find(list.begin(), list.end(), ListenerPair{listener, component});
  // Only the first matching pair is removed, so a pair added twice needs two removals.
  if (it != list.end()) list.erase(it);
}

void SuspendLanguageNotify() {
  ++Globals().suspended;
}

void ResumeLanguageNotify(bool notify) {
  LanguageState& s = Globals();
  // The counter stops at zero, so an extra Resume leaves it at zero; with notify,
  // NotifyLanguageChanged still returns at once while other suspensions remain.
  if (s.suspended > 0) --s.suspended;
  if (notify) NotifyLanguageChanged();
}

void NotifyLanguageChanged() {
  LanguageState& s = Globals();
  if (s.suspended > 0) return;
  // A listener may add or remove listeners while it runs: the pass walks a
  // copy and skips pairs removed in the meantime.
  const std::vector<ListenerPair> pass = s.listeners;
  for (const ListenerPair& pair : pass) {
    if (std::find(s.listeners.begin(), s.listeners.end(), pair) == s.listeners.end()) continue;
    pair.listener(pair.component);
  }
}

}  // namespace vx
