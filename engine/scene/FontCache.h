#pragma once
// Fonts by file path: each file gets a private fontconfig configuration and pango font map,
// so a system font of the same family can never stand in for it.
#include <string>

typedef struct _PangoContext PangoContext;

namespace eng {

class FontCache {
 public:
  struct Font {
    PangoContext* context = nullptr;
    std::string family;
    bool loaded = false;  // false: the file was unusable and a system font stands in
  };
  static FontCache* getInstance();
  const Font& fontForFile(const std::string& fontFile);
  void clear();

 private:
  struct Impl;
  Impl* impl();
};

}  // namespace eng
