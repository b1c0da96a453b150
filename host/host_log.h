// The host layer's log: one line per call that has no effect on this host,
// so a script's intent stays visible. Lines go to standard error unless a
// sink is installed (the front-end's log window, a test's recorder).
#pragma once

#include <functional>
#include <string_view>

namespace vx {

using TXHostLogSink = std::function<void(std::string_view line)>;

// Installs the sink (an empty one restores standard error); answers the
// previous one.
TXHostLogSink SetHostLogSink(TXHostLogSink sink);
void HostLog(std::string_view line);

}  // namespace vx
