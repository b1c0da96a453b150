// velmora inspect FILE [--base N] [--check] [--extract GROUP:HEADER:RESOURCE]
//
// Prints a container's structure as JSON (offsets relative to the base), with
// --check also reads every resource and reports its checksum result and the
// SHA-256 of its decompressed bytes, and with --extract writes one resource's
// decompressed bytes to standard output.
#include "tools/inspect_command.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include <fmt/core.h>

#include "core/error.h"
#include "core/strings.h"
#include "persist/container.h"
#include "persist/file_stream.h"
#include "persist/memory_stream.h"
#include "tools/json_writer.h"
#include "tools/sha256.h"

namespace vx::tools {

namespace {

struct InspectOptions {
  std::string file;
  int64_t base = 0;
  bool check = false;
  bool extract = false;
  std::string group;
  int header = 0;
  int resource = 0;
};

InspectOptions ParseInspect(std::span<const std::string_view> args) {
  InspectOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    auto next = [&]() -> std::string_view {
      if (i + 1 >= args.size()) throw std::invalid_argument(fmt::format("{} needs a value", a));
      return args[++i];
    };
    if (a == "--check") {
      o.check = true;
    } else if (a == "--base") {
      const auto base = ParseInt64(next());
      if (!base || *base < 0) throw std::invalid_argument("--base needs a number of bytes");
      o.base = *base;
    } else if (a == "--extract") {
      // GROUP:HEADER:RESOURCE; the group name may itself contain colons.
      const std::string_view spec = next();
      const size_t r = spec.rfind(':');
      const size_t h = r == std::string_view::npos ? r : spec.rfind(':', r - 1);
      const auto header =
          h == std::string_view::npos ? std::nullopt : ParseInt64(spec.substr(h + 1, r - h - 1));
      const auto resource =
          r == std::string_view::npos ? std::nullopt : ParseInt64(spec.substr(r + 1));
      if (!header || !resource || *header < 0 || *resource < 0 || *resource > 65535) {
        throw std::invalid_argument("--extract needs GROUP:HEADER:RESOURCE");
      }
      o.extract = true;
      o.group = std::string(spec.substr(0, h));
      o.header = static_cast<int>(*header);
      o.resource = static_cast<int>(*resource);
    } else if (!a.empty() && a.front() == '-') {
      throw std::invalid_argument(fmt::format("unknown option {}", a));
    } else if (o.file.empty()) {
      o.file = std::string(a);
    } else {
      throw std::invalid_argument("inspect takes one file");
    }
  }
  if (o.file.empty())
    throw std::invalid_argument(
        "usage: velmora inspect FILE [--base N] [--check] [--extract G:H:R]");
  return o;
}

void WriteStructure(JsonWriter& j, const TXQStream& c, bool scanOk, int32_t error) {
  const TXRStreamInfo& info = c.Info();
  j.BeginObject().Key("header").BeginObject();
  j.Key("version").Value(int64_t{info.Version});
  j.Key("kind").Value(int64_t{info.Kind});
  j.Key("appId").Value(int64_t{info.AppID});
  j.Key("appVer").Value(int64_t{info.AppVer});
  j.Key("param1").Value(int64_t{info.Param1});
  j.Key("param2").Value(int64_t{info.Param2});
  j.Key("name").Value(info.Name);
  j.EndObject();
  j.Key("scanOk").Value(scanOk);
  j.Key("endSeen").Value(c.EndSeen());
  j.Key("damaged").Value(c.Damaged());
  j.Key("error").Value(int64_t{error});
  j.Key("groups").BeginArray();
  for (int g = 0; g < c.Groups().Count(); ++g) {
    const TXRGroupObject& group = c.Groups().Items(g);
    j.BeginObject();
    j.Key("id").Value(int64_t{group.ID});
    j.Key("name").Value(group.Name());
    j.Key("offset").Value(group.Position);
    j.Key("dataSize").Value(group.DataSize);
    j.Key("dataCrc").Value(int64_t{group.DataCRC});
    j.Key("headers").BeginArray();
    for (const auto& header : group.Headers) {
      j.BeginObject();
      j.Key("offset").Value(header->Position);
      j.Key("kind").Value(int64_t{header->HeaderKind});
      j.Key("count").Value(int64_t{header->Count});
      j.Key("resources").BeginArray();
      for (const TXRResRec& r : header->Table) {
        j.BeginObject();
        j.Key("id").Value(int64_t{r.ID});
        j.Key("size").Value(r.Size);
        j.Key("crc").Value(int64_t{r.CRC});
        j.EndObject();
      }
      j.EndArray().EndObject();
    }
    j.EndArray().EndObject();
  }
  j.EndArray();
}

void WriteChecks(JsonWriter& j, TXQStream& c) {
  j.Key("resourceChecks").BeginArray();
  for (int g = 0; g < c.Groups().Count(); ++g) {
    const TXRGroupObject& group = c.Groups().Items(g);
    for (size_t h = 0; h < group.Headers.size(); ++h) {
      const TXRHeaderObject& header = *group.Headers[h];
      for (uint16_t r = 0; r < header.Count; ++r) {
        TMemoryStream bytes;
        const bool ok = c.ReadResource(header, r, nullptr, bytes);
        j.BeginObject();
        j.Key("group").Value(group.Name());
        j.Key("header").Value(static_cast<int64_t>(h));
        j.Key("index").Value(int64_t{r});
        j.Key("ok").Value(ok);
        j.Key("error").Value(int64_t{ok ? 0 : LastErrorCode()});
        if (ok) j.Key("sha256").Value(Sha256Hex(bytes.Bytes()));
        j.EndObject();
      }
    }
  }
  j.EndArray();
}

}  // namespace

int InspectCommand(std::span<const std::string_view> args) {
  const InspectOptions o = ParseInspect(args);
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(o.file, fmOpenRead | fmShareDenyWrite);
  } catch (const EFOpenError& e) {
    fmt::print(stderr, "velmora inspect: {}\n", e.what());
    return 1;
  }
  // Opened over the stream, the container stays open when the scan fails, so
  // a damaged container is still described; only a bad file header closes it.
  auto c = New<TXQStream>();
  const bool scanOk = c->OpenStream(omRead, *file, false, nullptr, o.base);
  const int32_t error = LastErrorCode();
  if (!c->IsOpen()) {
    fmt::print(stderr, "velmora inspect: {}: not a readable container (error {})\n", o.file, error);
    return 1;
  }
  if (o.extract) {
    TMemoryStream bytes;
    if (!c->ReadResourceByIndex(o.group, o.header, static_cast<uint16_t>(o.resource), bytes, false,
                                nullptr)) {
      fmt::print(stderr, "velmora inspect: {}: cannot read resource {}:{}:{} (error {})\n", o.file,
                 o.group, o.header, o.resource, LastErrorCode());
      return 1;
    }
    const auto data = bytes.Bytes();
    std::fwrite(data.data(), 1, data.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  JsonWriter j;
  WriteStructure(j, *c, scanOk, error);
  if (o.check) WriteChecks(j, *c);
  j.EndObject();
  fmt::print("{}\n", j.Text());
  return 0;
}

}  // namespace vx::tools
