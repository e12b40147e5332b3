#pragma once
// Facts about the device: its language code.
#include <string>

namespace eng {

class Device {
 public:
  // Two-letter code from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), lower case; ""
  // when none is set or it is "C"/"POSIX". An override (the desktop's --lang) wins.
  static std::string getLanguageCode();
  static void setLanguageOverride(const std::string& code);
  static void clearLanguageOverride();
};

}  // namespace eng
