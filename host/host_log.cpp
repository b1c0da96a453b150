/*
 * Sends each host log line to the installed sink, or else to standard error with the prefix
 * "velmora: ", under one mutex.
 */
#include "host/host_log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace vx {

namespace {

std::mutex gLock;
TXHostLogSink gSink;

}  // namespace

TXHostLogSink SetHostLogSink(TXHostLogSink sink) {
  std::lock_guard lock(gLock);
  std::swap(gSink, sink);
  return sink;
}

void HostLog(std::string_view line) {
  std::lock_guard lock(gLock);
  if (gSink) {
    // Called with the lock held, so lines arrive one at a time.
    gSink(line);
    return;
  }
  std::fprintf(stderr, "velmora: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace vx
