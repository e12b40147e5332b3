// The keypad geometry shared by the lock keypad and the passcode setup.
#include <gtest/gtest.h>

#include "widgets/KeypadLayout.h"

namespace {

TEST(KeypadLayoutTest, KeyCentresAndDigits) {
  struct Case {
    int key;
    float x, y;
    int digit;
  } cases[] = {
      {0, 160, 820, 1}, {1, 360, 820, 2}, {2, 560, 820, 3}, {3, 160, 620, 4}, {4, 360, 620, 5},
      {5, 560, 620, 6}, {6, 160, 420, 7}, {7, 360, 420, 8}, {8, 560, 420, 9}, {9, 360, 220, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeypadLayout::keyCentre(c.key), eng::Vec2(c.x, c.y)) << c.key;
    EXPECT_EQ(KeypadLayout::digitOfKey(c.key), c.digit) << c.key;
    EXPECT_EQ(KeypadLayout::getIndexNumber(eng::Vec2(c.x, c.y)), c.key) << c.key;
  }
}

TEST(KeypadLayoutTest, HitSquaresAreStrictAndLeaveGapsBetweenKeys) {
  struct Case {
    float x, y;
    int key;
  } cases[] = {
      // Key 4 (360, 620): 90 points off on any side is outside, just inside is on it.
      {450, 620, -1},
      {449.9f, 620, 4},
      {270, 620, -1},
      {270.1f, 620, 4},
      {360, 710, -1},
      {360, 709.9f, 4},
      {360, 530, -1},
      {360, 530.1f, 4},
      {449.9f, 709.9f, 4},
      {450, 709.9f, -1},
      // The 20-point gaps between squares, across and down.
      {260, 820, -1},
      {460, 420, -1},
      {160, 720, -1},
      {560, 520, -1},
      {260, 720, -1},
      // Key 9 sits alone: nothing beside it.
      {160, 220, -1},
      {560, 220, -1},
      {269.9f, 220, -1},
      {270.1f, 220, 9},
      {360, 130.1f, 9},
      {360, 130, -1},
      // Outside the keypad.
      {360, 1000, -1},
      {20, 20, -1},
      {700, 1190, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(KeypadLayout::getIndexNumber(eng::Vec2(c.x, c.y)), c.key) << c.x << ", " << c.y;
}

TEST(KeypadLayoutTest, DotsAndDeleteCorners) {
  // Four dots 64 points apart, centred on the 720-point-wide screen: (264 + 456) / 2 = 360.
  const float dotX[] = {264, 328, 392, 456};
  ASSERT_EQ(KeypadLayout::kCodeLength, 4);
  for (int l = 0; l < 4; ++l) EXPECT_EQ(KeypadLayout::dotPosition(l), eng::Vec2(dotX[l], 992)) << l;

  struct Case {
    float x, y;
    bool all, one;
  } cases[] = {
      {165, 40, true, false},  {169.9f, 79.9f, true, false}, {170, 40, false, false}, {100, 80, false, false},
      {600, 40, false, true},  {550.1f, 0, false, true},     {550, 40, false, false}, {600, 80, false, false},
      {360, 40, false, false}, {165, 200, false, false},
  };
  for (const auto& c : cases) {
    eng::Vec2 p(c.x, c.y);
    EXPECT_EQ(KeypadLayout::isInDeleteAllArea(p), c.all) << c.x << ", " << c.y;
    EXPECT_EQ(KeypadLayout::isInDeleteArea(p), c.one) << c.x << ", " << c.y;
    // No key reaches into either corner.
    if (c.all || c.one) {
      EXPECT_EQ(KeypadLayout::getIndexNumber(p), -1);
    }
  }
}

}  // namespace
