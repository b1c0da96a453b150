/*
 * Expands path macros in two stages. ExpandPathMacros first runs each registered provider
 * callback, in order, on one TXMacroText while holding the registry lock. Only if a "<" remains
 * does it pass the text to ExpandBuiltIns. TXMacroText keeps one flag per byte, which Replace sets
 * for inserted bytes and which RemoveOwn and ConvertOwn read. The clock that "<now>" reads is an
 * atomic function pointer that SetMacroClock swaps.
 */
#include "host/path_macros.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "core/string_list.h"
#include "core/strings.h"
#include "host/paths.h"

namespace vx {
namespace {

struct Provider {
  TXMacroCallback Callback;
  const void* Owner;
  // Equality compares both callback and owner, so one callback can be registered once per owner.
  bool operator==(const Provider&) const = default;
};

struct Registry {
  std::recursive_mutex Lock;
  std::vector<Provider> Providers;
};

Registry& Providers() {
  // Created on first call, so registering from another file's static initialiser does not depend
  // on initialisation order.
  static Registry registry;
  return registry;
}

TXLocalDateTime SystemLocalTime() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return LocalDateTimeOf(now);
}

// Atomic, so SetMacroClock can swap the clock while another thread expands "<now>".
std::atomic<TXLocalClock> gClock{&SystemLocalTime};

// Replaces every line containing `macro` by the part before it followed by
// `rest` of the part after it; joins with CR LF and trims the result.
template <class RestFn>
std::string ForEachMacroLine(const std::string& text, std::string_view macro, RestFn rest) {
  TStringList lines;
  lines.SetText(text);
  std::string out;
  for (const std::string& line : lines.Lines()) {
    const size_t at = line.find(macro);
    if (at == std::string::npos) {
      out += line;
    } else {
      out += line.substr(0, at);
      // Only the first occurrence on a line counts, and the macro acts on what follows it:
      // x<short>/a gives x followed by ShortPathName("/a").
      out += rest(std::string_view(line).substr(at + macro.size()));
    }
    out += "\r\n";
  }
  return std::string(Trim(out));
}

bool IsRegChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '!' || c == '#' || c == '*' || c == '-' || c == '.' || c == ':' || c == '_';
}

// The text trimmed, every character outside the allowed set turned into "_"
// (one "_" per character, however many bytes its UTF-8 form has).
std::string RegName(std::string_view rest) {
  std::string out;
  for (unsigned char c : Trim(rest)) {
    // The lead byte of a multi-byte character is outside the set and becomes the single "_", so a
    // two-byte "é" gives one "_".
    if ((c & 0xC0) == 0x80) continue;  // continuation byte of the same character
    out += IsRegChar(c) ? static_cast<char>(c) : '_';
  }
  return out;
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ExpandBuiltIns(TXMacroText expanding) {
  // The clock is read once, so every "<now>" in the text gets the same stamp.
  if (expanding.Text().find("<now>") != std::string::npos)
    expanding.Replace("<now>", DayStamp(gClock.load()()));
  // Each macro is removed before its conversion runs. When both are present the upper-case pass
  // runs last, so the script's text ends in upper case.
  if (expanding.RemoveOwn("<low>")) expanding.ConvertOwn(AsciiLower);
  if (expanding.RemoveOwn("<up>")) expanding.ConvertOwn(AsciiUpper);
  // From here on the per-byte flags are dropped, so "<short>" and "<reg>" work on plain text.
  std::string text = expanding.Text();
  if (text.find("<short>") != std::string::npos)
    text = ForEachMacroLine(text, "<short>", ShortPathName);
  if (text.find("<reg>") != std::string::npos) text = ForEachMacroLine(text, "<reg>", RegName);
  return text;
}

}  // namespace

void RegisterMacroProvider(TXMacroCallback callback, const void* owner) {
  Registry& r = Providers();
  std::lock_guard lock(r.Lock);
  const Provider p{callback, owner};
  // A pair that is already registered is not appended again, so it runs once per expansion.
  if (std::find(r.Providers.begin(), r.Providers.end(), p) == r.Providers.end())
    r.Providers.push_back(p);
}

void UnregisterMacroProvider(TXMacroCallback callback, const void* owner) {
  Registry& r = Providers();
  std::lock_guard lock(r.Lock);
  std::erase(r.Providers, Provider{callback, owner});
}

std::string ExpandPathMacros(std::string_view text) {
  TXMacroText expanding(text);
  {
    Registry& r = Providers();
    std::lock_guard lock(r.Lock);
    // The lock is held for the whole pass, so a provider unregistered from another thread waits
    // until the pass ends.
    for (const Provider& p : r.Providers) p.Callback(p.Owner, expanding);
  }
  // Without a "<", no built-in macro can match, so the text is returned as the providers left it.
  if (expanding.Text().find('<') == std::string::npos) return expanding.Text();
  return ExpandBuiltIns(std::move(expanding));
}

void TXMacroText::Replace(std::string_view macro, std::string_view value) {
  if (macro.empty() || text_.find(macro) == std::string::npos) return;
  std::string text;
  std::vector<bool> substituted;
  size_t from = 0;
  // The search resumes after each inserted value, so a value holding the macro is not expanded
  // again: replacing "<a>" by "<a><a>" in "<a>" gives "<a><a>".
  for (size_t at = text_.find(macro); at != std::string::npos; at = text_.find(macro, from)) {
    text.append(text_, from, at - from);
    // The copied bytes keep their flags, so bytes substituted by an earlier provider stay marked.
    substituted.insert(substituted.end(), substituted_.begin() + static_cast<ptrdiff_t>(from),
                       substituted_.begin() + static_cast<ptrdiff_t>(at));
    text += value;
    substituted.insert(substituted.end(), value.size(), true);
    from = at + macro.size();
  }
  text.append(text_, from);
  substituted.insert(substituted.end(), substituted_.begin() + static_cast<ptrdiff_t>(from),
                     substituted_.end());
  text_ = std::move(text);
  substituted_ = std::move(substituted);
}

void TXMacroText::Replace(std::span<const TXMacroValue> values) {
  for (const TXMacroValue& v : values) Replace(v.Macro, v.Value);
}

bool TXMacroText::RemoveOwn(std::string_view macro) {
  bool removed = false;
  // After a removal the search restarts at the same position, because the following text has moved
  // into it.
  for (size_t at = text_.find(macro); at != std::string::npos; at = text_.find(macro, at)) {
    const auto first = substituted_.begin() + static_cast<ptrdiff_t>(at);
    const auto last = first + static_cast<ptrdiff_t>(macro.size());
    // An occurrence with even one substituted byte is kept, for example a value ending in "<lo"
    // followed by script text "w>".
    if (std::find(first, last, true) != last) {
      ++at;  // part of a substituted value: its spelling stays
      continue;
    }
    text_.erase(at, macro.size());
    substituted_.erase(first, last);
    removed = true;
  }
  return removed;
}

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  if (what.empty()) return text;
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
    out.append(text, from, at - from);
    out += with;
    from = at + what.size();
  }
  // With no match, from is still 0 and the input is returned without a copy.
  if (from == 0) return text;
  out.append(text, from);
  return out;
}

TXLocalClock SetMacroClock(TXLocalClock clock) {
  // nullptr is never stored, so ExpandBuiltIns can call the loaded pointer without a check.
  return gClock.exchange(clock != nullptr ? clock : &SystemLocalTime);
}

std::string DayStamp(const TXLocalDateTime& at) {
  const int64_t days = DaysSince1899(at.Year, at.Month, at.Day);
  const int64_t msOfDay =
      ((at.Hour * 60 + at.Minute) * 60 + at.Second) * int64_t{1000} + at.Millisecond;
  // Integer division truncates: 12:00 is 43,200,000 ms, and times 10000 over 86,400,000 gives
  // 5000. 23:59:59.999 gives 9999, and 00:01 gives 6, printed as ".6".
  const int64_t tenThousandths = msOfDay * 10000 / 86'400'000;
  return std::to_string(days) + "." + std::to_string(tenThousandths);
}

std::string ShortPathName(std::string_view path) {
  if (path.empty()) return {};
  std::error_code ec;
  // The error-code overload keeps a failing check, such as one denied permission, from throwing;
  // such a path reads as not existing.
  if (!std::filesystem::exists(ToHostPath(path), ec)) return {};
  return std::string(path);
}

}  // namespace vx
