#pragma once
// The engine's log: plain lines on standard error, each of a level. Diagnostic lines (log())
// tell what the program does; notices are output a user asked for (an input trace); warnings
// and errors are what went wrong. Standard error shows the levels from a threshold up (warnings
// by default); a sink, set by tests, receives every line.
#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Diagnostic, Notice, Warning, Error };

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The lowest level written to standard error (LogLevel::Notice until set).
void setLogThreshold(LogLevel level);
LogLevel logThreshold();

// Tests may capture the log; an empty sink restores standard error.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace eng
