/*
 * Implements the parameter writers and the service that hands them out. Each writer adds pairs
 * through its own Add, and the helpers of TXCustomHTTPParamsWriter build the locale, screen,
 * version and application pairs on top of that Add, returning the writer so calls chain. The
 * service creates every writer as a counted object, and only NewPostWriter clears the caller's
 * list first.
 */
#include "net/params.h"

#include <fmt/core.h>

#include "core/words.h"
#include "host/file_version.h"
#include "host/host_locale.h"
#include "host/process.h"
#include "host/screen.h"
#include "lang/lg_language.h"

namespace vx {

namespace {

template <class T, class... A>
XRef<IXHTTPParamsWriter> NewWriter(A&&... args) {
  // The released pointer is handed to the counted reference, which keeps the new object from then
  // on.
  return XRef<IXHTTPParamsWriter>(New<T>(std::forward<A>(args)...).release());
}

}  // namespace

IXHTTPParamsWriter& TXCustomHTTPParamsWriter::AddLocale() {
  const TXLg* lg = TXLg::Current();
  // Four lowercase hex digits, zero-padded; "0000" when no language is current.
  Add("lg", fmt::format("{:04x}", lg != nullptr ? lg->LanguageID() : 0));
  Add("lgiso", LgText(kWordLanguageIso));
  // The user's language comes from the host's locale service; before it has
  // started, from the process locale directly.
  std::optional<TXHostLocale> own;
  TXHostLocale* locale = TXHostLocale::Current();
  // own keeps the fallback locale alive until the function returns.
  if (locale == nullptr) locale = &own.emplace();
  Add("loc", locale->UserLanguageHex());
  Add("locp", locale->UserPrimaryLanguageHex());
  return Add("lociso", locale->UserLanguageCountry());
}

IXHTTPParamsWriter& TXCustomHTTPParamsWriter::AddScreen() {
  const std::optional<TXScreenSize> screen = PrimaryScreenSize();
  if (!screen || screen->Width == 0 || screen->Height == 0) return *this;
  Add("scr", fmt::format("{}x{}", screen->Width, screen->Height));
  // The first decimal of width / height: 1280 x 1024 is 1.25, giving "2".
  const uint64_t tenths = uint64_t{screen->Width} * 10 / screen->Height;
  return Add("scrr", fmt::format("{}", tenths % 10));
}

IXHTTPParamsWriter& TXCustomHTTPParamsWriter::AddVersion() {
  return Add("version", FileVersion(RunningProgramPath().string()).ToText());
}

IXHTTPParamsWriter& TXCustomHTTPParamsWriter::AddSystemInfo() {
  return AddLocale().AddScreen();
}

IXHTTPParamsWriter& TXCustomHTTPParamsWriter::AddApp(std::string_view app, std::string_view release,
                                                     std::string_view cgi) {
  return Add("app", app).Add("release", release).Add("cgi", cgi).AddLocale();
}

IXHTTPParamsWriter& TXPostParamsStringsWriter::Add(std::string_view name, std::string_view value) {
  std::string line;
  line.reserve(name.size() + value.size() + 1);
  line.append(name).append("=").append(value);
  list_->Add(std::move(line));
  return *this;
}

IXHTTPParamsWriter& TXGetParamsWriter::Add(std::string_view name, std::string_view value) {
  // The "&" goes only between pairs, so a starting query "a=1" plus Add("b", "2") gives "a=1&b=2".
  if (!query_.empty()) query_.push_back('&');
  query_.append(name).append("=").append(value);
  return *this;
}

XRef<IXHTTPParamsWriter> TXHTTPParamsService::NewPostWriter(TStrings& list) {
  list.Clear();
  return NewWriter<TXPostParamsStringsWriter>(&list);
}

XRef<IXHTTPParamsWriter> TXHTTPParamsService::NewPostWriterAppend(TStrings& list) {
  return NewWriter<TXPostParamsStringsWriter>(&list);
}

XRef<IXHTTPParamsWriter> TXHTTPParamsService::NewPostWriterWithText(std::string_view line) {
  // Made directly as TXPostParamsWriter, since AddLine is not on the interface.
  auto writer = New<TXPostParamsWriter>();
  writer->AddLine(line);
  return XRef<IXHTTPParamsWriter>(writer.release());
}

XRef<IXHTTPParamsWriter> TXHTTPParamsService::NewOwnPostWriter() {
  return NewWriter<TXPostParamsWriter>();
}

XRef<IXHTTPParamsWriter> TXHTTPParamsService::NewGetWriter() {
  return NewWriter<TXGetParamsWriter>(std::string());
}

XRef<IXHTTPParamsWriter> TXHTTPParamsService::NewGetWriterWithText(std::string_view query) {
  return NewWriter<TXGetParamsWriter>(std::string(query));
}

}  // namespace vx
