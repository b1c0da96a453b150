// velmora inspect FILE [--base N] [--check] [--extract GROUP:HEADER:RESOURCE]
//
// Prints a container's structure as JSON (offsets relative to the base), with
// --check also reads every resource and reports its checksum result and the
// SHA-256 of its decompressed bytes, and with --extract writes one resource's
// decompressed bytes to standard output.
#include "tools/inspect_command.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <fmt/core.h>

#include "core/error.h"
#include "core/strings.h"
#include "persist/container.h"
#include "persist/file_stream.h"
#include "persist/memory_stream.h"
#include "tools/sha256.h"

namespace vx::tools {

namespace {

// These fields are filled by CLI11 at parse time and read when the command runs. An empty extract
// means that the structure is printed instead.
struct InspectOptions {
  std::string file;
  int64_t base = 0;
  bool check = false;
  std::string extract;  // GROUP:HEADER:RESOURCE, when given
};

struct Extract {
  std::string group;
  int header = 0;
  int resource = 0;
};

// GROUP:HEADER:RESOURCE; the group name may itself contain colons.
std::optional<Extract> ParseExtract(std::string_view spec) {
  // The last colon ends the header number and the one before it ends the group, so "a:b:3:7" gives
  // r 5, h 3, header 3, resource 7 and group "a:b". A spec with fewer than two colons leaves
  // header empty and is refused.
  const size_t r = spec.rfind(':');
  const size_t h =
      r == std::string_view::npos || r == 0 ? std::string_view::npos : spec.rfind(':', r - 1);
  const auto header =
      h == std::string_view::npos ? std::nullopt : ParseInt64(spec.substr(h + 1, r - h - 1));
  const auto resource = r == std::string_view::npos ? std::nullopt : ParseInt64(spec.substr(r + 1));
  // The resource is capped at 65535 because Inspect narrows it to uint16_t, and the header is
  // capped at INT32_MAX because it is narrowed to int.
  if (!header || !resource || *header < 0 || *header > INT32_MAX || *resource < 0 ||
      *resource > 65535)
    return std::nullopt;
  return Extract{std::string(spec.substr(0, h)), static_cast<int>(*header),
                 static_cast<int>(*resource)};
}

// scanOk and error are the open call's own results. They are reported beside the container's
// end-seen and damaged flags, so a partial scan still yields the groups that were read.
Json Structure(const TXQStream& c, bool scanOk, int32_t error) {
  const TXRStreamInfo& info = c.Info();
  Json j;
  j["header"] = {{"version", int64_t{info.Version}},
                 {"kind", int64_t{info.Kind}},
                 {"appId", int64_t{info.AppID}},
                 {"appVer", int64_t{info.AppVer}},
                 {"param1", int64_t{info.Param1}},
                 {"param2", int64_t{info.Param2}},
                 {"name", info.Name}};
  j["scanOk"] = scanOk;
  j["endSeen"] = c.EndSeen();
  j["damaged"] = c.Damaged();
  j["error"] = int64_t{error};
  Json& groups = j["groups"] = Json::array();
  for (int g = 0; g < c.Groups().Count(); ++g) {
    const TXRGroupObject& group = c.Groups().Items(g);
    Json headers = Json::array();
    for (const auto& header : group.Headers) {
      Json resources = Json::array();
      for (const TXRResRec& r : header->Table)
        resources.push_back({{"id", int64_t{r.ID}}, {"size", r.Size}, {"crc", int64_t{r.CRC}}});
      headers.push_back({{"offset", header->Position},
                         {"kind", int64_t{header->HeaderKind}},
                         {"count", int64_t{header->Count}},
                         {"resources", std::move(resources)}});
    }
    groups.push_back({{"id", int64_t{group.ID}},
                      {"name", group.Name()},
                      {"offset", group.Position},
                      {"dataSize", group.DataSize},
                      {"dataCrc", int64_t{group.DataCRC}},
                      {"headers", std::move(headers)}});
  }
  return j;
}

// Reads every resource of every header in every group. A failed read is recorded with its error
// code instead of stopping, so one bad resource does not hide the rest.
Json Checks(TXQStream& c) {
  Json checks = Json::array();
  for (int g = 0; g < c.Groups().Count(); ++g) {
    const TXRGroupObject& group = c.Groups().Items(g);
    for (size_t h = 0; h < group.Headers.size(); ++h) {
      const TXRHeaderObject& header = *group.Headers[h];
      for (uint16_t r = 0; r < header.Count; ++r) {
        // Each resource gets a fresh buffer, so its hash covers only its own decompressed bytes.
        TMemoryStream bytes;
        const bool ok = c.ReadResource(header, r, nullptr, bytes);
        Json check = {{"group", group.Name()},
                      {"header", static_cast<int64_t>(h)},
                      {"index", int64_t{r}},
                      {"ok", ok},
                      {"error", int64_t{ok ? 0 : LastErrorCode()}}};
        // The hash is present only on successful reads. On failure the entry carries the nonzero
        // error code instead.
        if (ok) check["sha256"] = Sha256Hex(bytes.Bytes());
        checks.push_back(std::move(check));
      }
    }
  }
  return checks;
}

int Inspect(const InspectOptions& o) {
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
  // The error code is captured straight after the open, before later calls can replace it.
  const int32_t error = LastErrorCode();
  if (!c->IsOpen()) {
    fmt::print(stderr, "velmora inspect: {}: not a readable container (error {})\n", o.file, error);
    return 1;
  }
  if (!o.extract.empty()) {
    // The validator at registration already rejected any spec that ParseExtract cannot read, so
    // the dereference always has a value.
    const Extract e = *ParseExtract(o.extract);
    TMemoryStream bytes;
    if (!c->ReadResourceByIndex(e.group, e.header, static_cast<uint16_t>(e.resource), bytes, false,
                                nullptr)) {
      fmt::print(stderr, "velmora inspect: {}: cannot read resource {}:{}:{} (error {})\n", o.file,
                 e.group, e.header, e.resource, LastErrorCode());
      return 1;
    }
    const auto data = bytes.Bytes();
    // The bytes go to stdout raw, with no JSON around them, so they can be redirected into a file.
    std::fwrite(data.data(), 1, data.size(), stdout);
    // A write error that shows up only when stdout is flushed turns the status into 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  Json j = Structure(*c, scanOk, error);
  if (o.check) j["resourceChecks"] = Checks(*c);
  PrintJson(j);
  return 0;
}

}  // namespace

void AddInspectCommand(CLI::App& tool) {
  auto o = std::make_shared<InspectOptions>();
  CLI::App* inspect = AddCommand(
      tool, "inspect", "print a container's structure as JSON, check or extract resources",
      [o] { return Inspect(*o); });
  inspect->add_option("FILE", o->file, "a container file")->required();
  // NonNegativeNumber rejects a negative base at parse time.
  inspect->add_option("--base", o->base, "where the container starts in the file, in bytes")
      ->check(CLI::NonNegativeNumber);
  inspect->add_flag("--check", o->check, "read and check every resource");
  inspect
      ->add_option("--extract", o->extract,
                   "write one resource's bytes to standard output (GROUP:HEADER:RESOURCE)")
      ->check(CLI::Validator(
          [](const std::string& spec) {
            return ParseExtract(spec) ? std::string() : "needs GROUP:HEADER:RESOURCE";
          },
          "GROUP:HEADER:RESOURCE"));
}

}  // namespace vx::tools
