#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {
std::mutex gLogMutex;
std::function<void(const std::string&)> gSink;
}  // namespace

void log(const char* format, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(gLogMutex);
  if (gSink) {
    gSink(buffer);
  } else {
    std::fprintf(stderr, "%s\n", buffer);
  }
}

void setLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  gSink = std::move(sink);
}

}  // namespace eng
