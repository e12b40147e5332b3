#pragma once
// What every settings screen shows and does alike: the background, the title bar with the
// title (and its icon, just left of it) and the back button; the click of buttons and rows;
// whether a dialog is open.
#include <functional>
#include <string>

class BaseLayer;
namespace eng {
class Label;
class MenuItemImage;
class Ref;
class Sprite;
}  // namespace eng

class SettingsHeader {
 public:
  static constexpr float kTitleY = 1150;

  struct Options {
    int backgroundImg;  // R_Img index of the full-screen background
    int titleText;      // text index of the title
    int titleIconImg;   // R_Img index of the icon left of the title; -1 for none
    float titleX = 400;
    // A theme's own pictures and title, in place of the indices above when not empty.
    std::string backgroundPath = {};
    std::string titleBarPath = {};
    std::string titleIconPath = {};
    std::string titleString = {};
  };
  struct Parts {
    eng::Sprite* background = nullptr;
    eng::Label* title = nullptr;
    eng::MenuItemImage* back = nullptr;  // not yet in a menu: the screen adds it to its own
  };

  // Adds the background, the title bar, the title and its icon to the layer, in that order,
  // and makes the back button at (50, 1150).
  static Parts build(BaseLayer* layer, const Options& options, std::function<void(eng::Ref*)> onBack);
  static void playClick();
  static bool isDialogOpen();
};
