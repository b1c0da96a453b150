// Path macros: templates such as "<pf>App\" that install scripts use for
// their paths. Macro providers (the host system, the host application, the
// install engine) register here and are applied in registration order; then
// the built-in macros "<now>", "<low>", "<up>", "<short>" and "<reg>" are
// handled. Nothing here raises: an unknown macro stays as it is, a macro with
// an empty value is removed.
//
// The host's file system is case-sensitive, so "<low>" and "<up>" convert
// only the script's own text: every byte a provider substituted keeps its
// spelling ("<pf>App\<low>" gives the program-files folder as it is,
// followed by "app\").
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/date_time.h"

namespace vx {

struct TXMacroValue {
  std::string_view Macro;
  std::string_view Value;
};

// A text while its macros are expanded: the text and, for each byte,
// whether a provider's value put it there.
class TXMacroText {
 public:
  explicit TXMacroText(std::string_view text) : text_(text), substituted_(text.size(), false) {}

  const std::string& Text() const { return text_; }
  bool Substituted(size_t index) const { return substituted_[index]; }

  // Every occurrence of `macro` replaced by `value`, left to right; the
  // replaced text is not scanned again. Case-sensitive. The value's bytes
  // count as substituted.
  void Replace(std::string_view macro, std::string_view value);
  // Replace for each pair, in the given order; what a provider does.
  void Replace(std::span<const TXMacroValue> values);
  // Removes the occurrences of `macro` that lie wholly in the script's own
  // text; answers whether there were any.
  bool RemoveOwn(std::string_view macro);
  // Applies `convert` to every byte of the script's own text.
  template <class Convert>
  void ConvertOwn(Convert convert) {
    for (size_t i = 0; i < text_.size(); ++i) {
      if (!substituted_[i]) text_[i] = convert(text_[i]);
    }
  }

 private:
  std::string text_;
  std::vector<bool> substituted_;
};

// Replaces the provider's own macros in `text`. `owner` is the object the
// provider was registered with.
using TXMacroCallback = void (*)(const void* owner, TXMacroText& text);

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

// The clock "<now>" reads.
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
