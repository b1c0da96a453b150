// Request-parameter writers: they collect the name=value pairs of a form
// POST (as lines of a string list, encoded later by the HTTP client) or of a
// GET query (joined by "&" as built). No writer escapes anything. Writers
// are counted objects handed out as IXHTTPParamsWriter by the
// IXHTTPParamsService of the network library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/object.h"
#include "core/ref.h"
#include "core/string_list.h"

namespace vx {

inline constexpr std::string_view kIID_IXHTTPParamsWriter =
    "{6E066971-2DB9-417E-8103-C34F3C16B65D}";
inline constexpr std::string_view kIID_IXHTTPParamsService =
    "{541D22B2-C37E-4976-BCC4-70764FDB1801}";

class IXHTTPParamsWriter : public virtual IXInterface {
 public:
  virtual IXHTTPParamsWriter& Add(std::string_view name, std::string_view value) = 0;
  // "lg", "lgiso" (the language file in use), "loc", "locp", "lociso" (the
  // user's default language).
  virtual IXHTTPParamsWriter& AddLocale() = 0;
  // "scr" (width "x" height) and "scrr" (first decimal of width / height)
  // when a display with a non-zero size is known; nothing otherwise.
  virtual IXHTTPParamsWriter& AddScreen() = 0;
  // "version": the running program's file version, four numbers.
  virtual IXHTTPParamsWriter& AddVersion() = 0;
  // AddLocale, then AddScreen.
  virtual IXHTTPParamsWriter& AddSystemInfo() = 0;
  // "app", "release", "cgi", then AddLocale.
  virtual IXHTTPParamsWriter& AddApp(std::string_view app, std::string_view release,
                                     std::string_view cgi) = 0;
  virtual std::string GetText() const = 0;
};

class TXCustomHTTPParamsWriter : public TXManagedObject, public IXHTTPParamsWriter {
  VX_CLASS(TXCustomHTTPParamsWriter, TXManagedObject)
 public:
  explicit TXCustomHTTPParamsWriter(ConstructKey key) : TXManagedObject(key, rmPlain) {}

  int32_t AddRef() override { return TXManagedObject::AddRef(); }
  int32_t Release() override { return TXManagedObject::Release(); }

  IXHTTPParamsWriter& AddLocale() override;
  IXHTTPParamsWriter& AddScreen() override;
  IXHTTPParamsWriter& AddVersion() override;
  IXHTTPParamsWriter& AddSystemInfo() override;
  IXHTTPParamsWriter& AddApp(std::string_view app, std::string_view release,
                             std::string_view cgi) override;
};

// Appends "name=value" lines to a string list it does not own.
class TXPostParamsStringsWriter : public TXCustomHTTPParamsWriter {
  VX_CLASS(TXPostParamsStringsWriter, TXCustomHTTPParamsWriter)
 public:
  TXPostParamsStringsWriter(ConstructKey key, TStrings* list)
      : TXCustomHTTPParamsWriter(key), list_(list) {}

  IXHTTPParamsWriter& Add(std::string_view name, std::string_view value) override;
  // Every line followed by a line break.
  std::string GetText() const override { return list_->Text(); }

 protected:
  TStrings* list_;
};

// The same over a list of its own.
class TXPostParamsWriter : public TXPostParamsStringsWriter {
  VX_CLASS(TXPostParamsWriter, TXPostParamsStringsWriter)
 public:
  explicit TXPostParamsWriter(ConstructKey key)
      : TXPostParamsStringsWriter(key, nullptr), own_(std::make_unique<TStringList>()) {
    list_ = own_.get();
  }

  const TStrings& Lines() const { return *own_; }
  void AddLine(std::string_view line) { own_->Add(std::string(line)); }

 private:
  std::unique_ptr<TStringList> own_;
};

// Builds a query text: "name=value" pairs joined by "&".
class TXGetParamsWriter : public TXCustomHTTPParamsWriter {
  VX_CLASS(TXGetParamsWriter, TXCustomHTTPParamsWriter)
 public:
  TXGetParamsWriter(ConstructKey key, std::string query)
      : TXCustomHTTPParamsWriter(key), query_(std::move(query)) {}

  IXHTTPParamsWriter& Add(std::string_view name, std::string_view value) override;
  std::string GetText() const override { return query_; }

 private:
  std::string query_;
};

class IXHTTPParamsService : public virtual IXInterface {
 public:
  // Clears `list`, then a writer over it (the caller keeps the list).
  virtual XRef<IXHTTPParamsWriter> NewPostWriter(TStrings& list) = 0;
  // A writer over `list`, keeping its lines.
  virtual XRef<IXHTTPParamsWriter> NewPostWriterAppend(TStrings& list) = 0;
  // A writer with a list of its own that starts with `line`.
  virtual XRef<IXHTTPParamsWriter> NewPostWriterWithText(std::string_view line) = 0;
  virtual XRef<IXHTTPParamsWriter> NewOwnPostWriter() = 0;
  virtual XRef<IXHTTPParamsWriter> NewGetWriter() = 0;
  virtual XRef<IXHTTPParamsWriter> NewGetWriterWithText(std::string_view query) = 0;
};

class TXHTTPParamsService : public TXManagedObject, public IXHTTPParamsService {
  VX_CLASS(TXHTTPParamsService, TXManagedObject)
 public:
  explicit TXHTTPParamsService(ConstructKey key) : TXManagedObject(key, rmAtomic) {}

  int32_t AddRef() override { return TXManagedObject::AddRef(); }
  int32_t Release() override { return TXManagedObject::Release(); }

  XRef<IXHTTPParamsWriter> NewPostWriter(TStrings& list) override;
  XRef<IXHTTPParamsWriter> NewPostWriterAppend(TStrings& list) override;
  XRef<IXHTTPParamsWriter> NewPostWriterWithText(std::string_view line) override;
  XRef<IXHTTPParamsWriter> NewOwnPostWriter() override;
  XRef<IXHTTPParamsWriter> NewGetWriter() override;
  XRef<IXHTTPParamsWriter> NewGetWriterWithText(std::string_view query) override;
};

}  // namespace vx
