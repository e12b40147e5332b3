#pragma once
// Geometry of the four-key passcode keypad, the same on the lock screen's keypad page and on the
// passcode setup screen: where each key and code dot sits, which digit a key shows, and which
// key or delete corner a touch lands on. Positions are design points, origin at the bottom left.
#include <array>
#include <functional>

#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"

namespace eng {
class Node;
class Sequence;
class Sprite;
}  // namespace eng

class KeypadLayout {
 public:
  static constexpr int kKeyCount = 10;
  static constexpr int kCodeLength = 4;
  // Half the side of a key's touch square; the squares (180 x 180) do not overlap because the
  // key centres are 200 points apart.
  static constexpr float kKeyHalfSize = 90;

  KeypadLayout() = delete;

  // Keys 0..8 in rows of three from the top (1 2 3 / 4 5 6 / 7 8 9), key 9 alone below the
  // middle column. An index outside 0..9 gives (0, 0).
  static eng::Vec2 keyCentre(int keyIndex);
  // The digit key k shows: (k + 1) mod 10, so key 9 shows 0.
  static int digitOfKey(int keyIndex);
  // The key whose touch square strictly contains the point, -1 for none.
  static int getIndexNumber(const eng::Vec2& point);

  // Where code dot l (0..3) sits.
  static eng::Vec2 dotPosition(int dotIndex);

  // The corner areas of "Delete All" (bottom left) and "Delete" (bottom right). They only act
  // while their label is shown; otherwise they are plain empty space (no key lies there).
  static bool isInDeleteAllArea(const eng::Vec2& point);
  static bool isInDeleteArea(const eng::Vec2& point);
  // What a touch start lands on: a delete corner whose label is shown (side 0 "Delete All",
  // 1 "Delete"), else a key (or -1). Exactly one of the two is set, or neither.
  struct Target {
    int deleteSide = -1;
    int key = -1;
  };
  static Target touchTarget(const eng::Vec2& point, bool deleteAllShown, bool deleteShown);
  // The labels' places: "Delete All" by its lower left corner, "Delete" by its lower right.
  static eng::Vec2 deleteAllLabelPosition() { return eng::Vec2(25, 15); }
  static eng::Vec2 deleteLabelPosition() { return eng::Vec2(695, 15); }

  // The pieces both keypads build and run the same way.
  // The dot shake after a wrong code: horizontal moves relative to where a dot is, back to the
  // start after 0.35 s.
  struct ShakeStep {
    float duration;
    float dx;
  };
  static constexpr std::array<ShakeStep, 5> kShake{
      {{0.0625f, -50}, {0.1125f, 90}, {0.0875f, -70}, {0.0625f, 50}, {0.025f, -20}}};
  static constexpr float kFlashTime = 0.5f;

  // Adds the ten keys to parent in key order, each as its picture, its digit and its flash
  // picture (transparent until flashed), and appends the flash pictures to keysOver.
  static void addKeys(eng::Node* parent, eng::RefVector<eng::Sprite>& keysOver);
  // Shows a key's flash picture at full opacity and fades it out.
  static void flashKey(eng::Sprite* over);
  // One dot's shake; done (when given) runs when it has ended.
  static eng::Sequence* createShake(std::function<void()> done = {});
};
