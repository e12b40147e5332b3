#pragma once
// The full-screen background of both lock screens: the chosen picture, or the built-in one
// when nothing is chosen or the chosen picture cannot be shown (a deleted or broken photo).
#include <string>

class BaseLayer;
namespace eng {
class Sprite;
}  // namespace eng

class LockBackground {
 public:
  LockBackground() = delete;
  // Adds the background (named "background") at the bottom of the layer, under everything
  // added before or after it; null, with a log line, only when not even the built-in picture
  // loads.
  static eng::Sprite* add(BaseLayer* layer, const std::string& chosenPath);
  // The picture add would show first is still being decoded ahead.
  static bool isDecoding(const std::string& chosenPath);
  static constexpr int kZ = -1;
};
