// Path macros: templates such as "<pf>App\" that install scripts use for
// their paths. Macro providers (the host system, the host application, the
// install engine) register here and are applied in registration order; then
// the built-in macros "<now>", "<low>", "<up>", "<short>" and "<reg>" are
// handled. Nothing here raises: an unknown macro stays as it is, a macro with
// an empty value is removed.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vx {

// Answers `text` with the provider's own macros replaced. `owner` is the
// object the provider was registered with.
using TXMacroCallback = std::string (*)(const void* owner, std::string_view text);

// Appends the pair unless the same pair is already registered.
void RegisterMacroProvider(TXMacroCallback callback, const void* owner);
// Removes the pair when present.
void UnregisterMacroProvider(TXMacroCallback callback, const void* owner);

// Applies every provider, then the built-in macros (when "<" is left).
// Providers run under the registry's lock and must not register or expand.
std::string ExpandPathMacros(std::string_view text);

// Every occurrence of `what` replaced by `with`, left to right; the replaced
// text is not scanned again. Case-sensitive.
std::string ReplaceAll(std::string text, std::string_view what, std::string_view with);

struct TXMacroValue {
  std::string_view Macro;
  std::string_view Value;
};
// ReplaceAll for each pair, in the given order; what a provider does.
std::string ReplaceMacros(std::string text, std::span<const TXMacroValue> values);

// A local date and time as "<now>" reads it.
struct TXLocalDateTime {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
using TXLocalClock = TXLocalDateTime (*)();

// Replaces the clock "<now>" reads; nullptr restores the system's local
// clock. Answers the previous clock.
TXLocalClock SetMacroClock(TXLocalClock clock);

// Days since 30 December 1899, ".", and the ten-thousandths of the day
// (truncated, no leading zeros): 10 January 2025 12:00 gives "45667.5000".
std::string DayStamp(const TXLocalDateTime& at);

// The short form of a path. Linux has no separate short names, so an
// existing path is its own short form; a path that does not exist has none
// and gives an empty text.
std::string ShortPathName(std::string_view path);

}  // namespace vx
