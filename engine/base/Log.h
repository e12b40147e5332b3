#pragma once
// The engine's diagnostic log: plain lines on standard error, no levels.
#include <functional>
#include <string>

namespace eng {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests may capture the log; an empty sink restores standard error.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace eng
