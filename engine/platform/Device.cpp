/*
 * Works out a two-letter style language code from an override or, failing that, from the locale
 * variables of the environment. Both sources pass through the same trimming, and the mutex guards
 * the override, which can change between calls.
 */
#include "engine/platform/Device.h"

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace eng {
namespace {

std::mutex gMutex;
std::optional<std::string> gOverride;

// "vi_VN.UTF-8" -> "vi", "en_US" -> "en", "sr@latin" -> "sr", "C" / "POSIX" / "C.UTF-8" -> "".
std::string languageOf(const std::string& locale) {
  std::size_t end = locale.find_first_of("_.@-");
  std::string code = locale.substr(0, end);
  if (code == "C" || code == "POSIX") return "";
  for (char& c : code) {
    // One non-letter rejects the whole code, so "e1_US" gives "" rather than "e".
    if (!std::isalpha(static_cast<unsigned char>(c))) return "";
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return code;
}

}  // namespace

std::string Device::getLanguageCode() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    // An override of "" or "C" still counts: it yields "" without a look at the environment.
    if (gOverride) return languageOf(*gOverride);
  }
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string text = value;
    // LANGUAGE is a list of preferences, "vi:en"; the first one counts.
    if (std::string(name) == "LANGUAGE") {
      std::size_t start = text.find_first_not_of(':');
      // Only colons: the next variable is tried. For ":vi:en" start is 1 and the next colon is at
      // 3, so two characters, "vi", are kept.
      if (start == std::string::npos) continue;
      text = text.substr(start, text.find(':', start) - start);
    }
    return languageOf(text);
  }
  return "";
}

void Device::setLanguageOverride(const std::string& code) {
  std::lock_guard<std::mutex> lock(gMutex);
  gOverride = code;
}

void Device::clearLanguageOverride() {
  std::lock_guard<std::mutex> lock(gMutex);
  gOverride.reset();
}

}  // namespace eng
