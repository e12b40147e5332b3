/*
 * Formats printf-style lines and hands them to a sink or to standard error. The public logging
 * functions differ only in the level they pass to write(), which formats on its own stack and
 * takes the lock just to deliver the line.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {
std::mutex gLogMutex;
std::function<void(const std::string&)> gSink;
std::atomic<LogLevel> gThreshold{LogLevel::Notice};

void write(LogLevel level, const char* format, va_list args) {
  char buffer[4096];
  // Cuts a longer line to 4095 characters and the terminator.
  vsnprintf(buffer, sizeof buffer, format, args);
  std::lock_guard<std::mutex> lock(gLogMutex);
  // The sink runs with the lock held, so it must not log or call setLogSink itself: the mutex is
  // not recursive.
  if (gSink) {
    gSink(buffer);
  } else if (level >= gThreshold.load()) {
    std::fprintf(stderr, "%s\n", buffer);
  }
}
}  // namespace

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(LogLevel::Diagnostic, format, args);
  va_end(args);
}

void logNotice(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(LogLevel::Notice, format, args);
  va_end(args);
}

void logWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(LogLevel::Warning, format, args);
  va_end(args);
}

void logError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(LogLevel::Error, format, args);
  va_end(args);
}

void setLogThreshold(LogLevel level) { gThreshold = level; }
LogLevel logThreshold() { return gThreshold.load(); }

void setLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  gSink = std::move(sink);
}

}  // namespace eng
