/*
 * Maps the keypad both ways: key and dot numbers to design points for drawing, and touch points
 * back to a key or delete corner. It keeps no state; drawing and hit testing agree because addKeys
 * and getIndexNumber both ask keyCentre. The flash and the shake act on sprites the caller holds.
 */
#include "widgets/KeypadLayout.h"

#include <string>
#include <vector>

#include "engine/base/RefVector.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "util/Util.h"

namespace {

// A picture that cannot be loaded still gives a node, so every key has its three parts.
eng::Sprite* makeSprite(const std::string& file) {
  if (eng::Sprite* sprite = eng::Sprite::create(file)) return sprite;
  return eng::Sprite::create();
}
}  // namespace

// Index 5 is column 2 of row 1, which gives (560, 620). Key 9 needs its own case because the
// formula would put it at (160, 220), under the left column.
eng::Vec2 KeypadLayout::keyCentre(int keyIndex) {
  if (keyIndex < 0 || keyIndex >= kKeyCount) return eng::Vec2(0, 0);
  if (keyIndex == 9) return eng::Vec2(360, 220);
  return eng::Vec2(160.f + 200.f * float(keyIndex % 3), 820.f - 200.f * float(keyIndex / 3));
}

int KeypadLayout::digitOfKey(int keyIndex) { return (keyIndex + 1) % 10; }

// The squares leave gaps of 20 points: key 0 ends at x 250 and key 1 starts at 270, so (260, 820)
// gives -1.
int KeypadLayout::getIndexNumber(const eng::Vec2& point) {
  for (int k = 0; k < kKeyCount; ++k) {
    eng::Vec2 c = keyCentre(k);
    // Strict on every side: a touch exactly on the edge of a square belongs to no key.
    if (c.x - kKeyHalfSize < point.x && point.x < c.x + kKeyHalfSize && c.y - kKeyHalfSize < point.y &&
        point.y < c.y + kKeyHalfSize)
      return k;
  }
  return -1;
}

eng::Vec2 KeypadLayout::dotPosition(int dotIndex) { return eng::Vec2(264.f + 64.f * float(dotIndex), 992); }

bool KeypadLayout::isInDeleteAllArea(const eng::Vec2& point) { return point.x < 170 && point.y < 80; }

bool KeypadLayout::isInDeleteArea(const eng::Vec2& point) { return point.x > 550 && point.y < 80; }

KeypadLayout::Target KeypadLayout::touchTarget(const eng::Vec2& point, bool deleteAllShown, bool deleteShown) {
  Target t;
  if (isInDeleteAllArea(point) && deleteAllShown) {
    t.deleteSide = 0;
  } else if (isInDeleteArea(point) && deleteShown) {
    t.deleteSide = 1;
  } else {
    // A corner whose label is hidden ends up here and still yields -1, because the lowest key
    // square starts at y 130, above the corners' limit of 80.
    t.key = getIndexNumber(point);
  }
  return t;
}

void KeypadLayout::addKeys(eng::Node* parent, eng::RefVector<eng::Sprite>& keysOver) {
  for (int k = 0; k < kKeyCount; ++k) {
    const eng::Vec2 centre = keyCentre(k);
    eng::Sprite* key = makeSprite(Res::getImg(ResIds::kImgPinKey));
    key->setName("key" + std::to_string(k));
    key->setPosition(centre);
    Util::reScaleSprite(key);
    parent->addChild(key, 0);

    auto* digit = eng::Label::createWithTTF(std::to_string(digitOfKey(k)), Fonts::kTitle, 60);
    digit->setName("digit" + std::to_string(k));
    digit->setPosition(centre);
    Util::reScaleSprite(digit);
    parent->addChild(digit, 0);

    eng::Sprite* over = makeSprite(Res::getImg(ResIds::kImgPinKeyOver));
    over->setName("keyOver" + std::to_string(k));
    over->setPosition(centre);
    Util::reScaleSprite(over);
    over->setOpacity(0);
    parent->addChild(over, 0);
    // Appending in key order makes entry k the flash of key k, provided the list came in empty;
    // KeypadPanel::typeKey relies on that index.
    keysOver.pushBack(over);
  }
}

void KeypadLayout::flashKey(eng::Sprite* over) {
  if (!over) return;
  // A key typed again within the half second still has its fade running, which would go on
  // lowering the opacity set below.
  over->stopAllActions();
  over->setOpacity(255);
  over->runAction(eng::FadeOut::create(kFlashTime));
}

eng::Sequence* KeypadLayout::createShake(std::function<void()> done) {
  std::vector<eng::FiniteTimeAction*> moves;
  moves.reserve(kShake.size() + 1);
  // Each move starts where the last one ended: the offsets run -50, 40, -30, 20, 0, so the dot
  // finishes where it began.
  for (const ShakeStep& step : kShake) moves.push_back(eng::MoveBy::create(step.duration, eng::Vec2(step.dx, 0)));
  if (done) moves.push_back(eng::CallFunc::create(std::move(done)));
  return eng::Sequence::create(moves);
}
