#include "widgets/Toast.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItemImage.h"
#include "store/Res.h"
#include "util/Util.h"

eng::RefVector<Toast> Toast::mListWait4Show;
bool Toast::mIsShowing = false;
std::string Toast::mShowingText;

namespace {
constexpr const char* kFont = "fonts/UTM Duepuntozero_1.ttf";
constexpr float kFontSize = 40;
constexpr float kPadX = 20, kPadY = 10, kLabelRaise = 5;
const eng::Vec2 kPosition(360, 150);
const eng::Rect kCentre(5, 5, 2, 2);

constexpr float kButtonClearance = 8;

bool shownOnScreen(const eng::Node* node) {
  for (; node; node = node->getParent())
    if (!node->isVisible()) return false;
  return true;
}

void collectButtons(const eng::Node* node, std::vector<eng::Rect>& boxes) {
  for (const eng::Node* child : node->getChildren()) {
    if (!child->isVisible()) continue;
    if (dynamic_cast<const eng::MenuItemImage*>(child)) {
      // The item's box in the scene's frame, through its parents.
      const eng::Rect local = child->getBoundingBox();
      const eng::Node* parent = child->getParent();
      const eng::Vec2 low = parent->convertToWorldSpace(local.origin);
      const eng::Vec2 high = parent->convertToWorldSpace(local.origin + eng::Vec2(local.size.width, local.size.height));
      boxes.emplace_back(std::min(low.x, high.x), std::min(low.y, high.y), std::fabs(high.x - low.x),
                         std::fabs(high.y - low.y));
    }
    collectButtons(child, boxes);
  }
}

// The height at which a w x h toast centred at x covers none of the scene's buttons: its own
// height unless a button lies under it, else just above the highest button in its way.
float clearOfButtons(const eng::Node* scene, float x, float y, float w, float h) {
  std::vector<eng::Rect> buttons;
  if (scene && shownOnScreen(scene)) collectButtons(scene, buttons);
  // Lowest first, so that a toast raised over one button is checked against those above it.
  std::sort(buttons.begin(), buttons.end(),
            [](const eng::Rect& a, const eng::Rect& b) { return a.origin.y < b.origin.y; });
  for (const eng::Rect& b : buttons) {
    const bool acrossX = x - w / 2 < b.origin.x + b.size.width && b.origin.x < x + w / 2;
    const bool acrossY = y - h / 2 < b.origin.y + b.size.height && b.origin.y < y + h / 2;
    if (acrossX && acrossY) y = b.origin.y + b.size.height + kButtonClearance + h / 2;
  }
  return y;
}

eng::FiniteTimeAction* fadeInOut(float duration) {
  return eng::Sequence::create(eng::FadeIn::create(Toast::kFade), eng::DelayTime::create(duration),
                               eng::FadeOut::create(Toast::kFade));
}
}  // namespace

void Toast::show(eng::Scene* scene, const std::string& text, float duration) {
  if (mIsShowing) {
    if (text == mShowingText) return;
    for (const Toast* waiting : mListWait4Show)
      if (waiting->getText() == text) return;
  }
  Toast* toast = create(scene, text, duration);
  if (mIsShowing) {
    mListWait4Show.pushBack(toast);
  } else {
    toast->show();
  }
}

Toast* Toast::create(eng::Scene* scene, const std::string& text, float duration) {
  auto* toast = new Toast();
  toast->mScene = scene;
  toast->mText = text;
  toast->mDuration = duration;
  toast->autorelease();
  return toast;
}

void Toast::show() {
  mIsShowing = true;
  mShowingText = mText;
  auto* label = eng::Label::createWithTTF(mText, kFont, kFontSize);
  label->setTextColor(eng::Color4B(255, 255, 255, 255));
  label->setMaxLineWidth(kMaxLineWidth);
  label->setAlignment(eng::TextHAlignment::CENTER);
  // Taken back once: a second time would squeeze the text on any screen not shaped like the
  // design area.
  Util::reScaleSprite(label);

  const float w = label->getContentSize().width * label->getScaleX() + kPadX;
  const float h = label->getContentSize().height * label->getScaleY() + kPadY;

  eng::Node* background = eng::Scale9Sprite::create(Res::getImg(1), kCentre);
  // Without its picture the message still shows, on an empty node of the same size.
  if (!background) background = eng::Node::create();
  background->setContentSize(eng::Size(w, h));
  background->setAnchorPoint(eng::Vec2(0, 0));
  background->setPosition(0, 0);

  setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  setContentSize(eng::Size(w, h));
  label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  label->setPosition(w / 2, h / 2 + kLabelRaise);

  addChild(background);
  addChild(label);
  // Raised over the screen's buttons when one lies where the toast shows (the photo screen's
  // OK): the message never hides what the user may want to press next.
  setPosition(kPosition.x, clearOfButtons(mScene, kPosition.x, kPosition.y, w, h));
  if (mScene) mScene->addChild(this, kZ, kTag);

  background->setOpacity(1);
  label->setOpacity(1);
  label->stopAllActions();
  label->runAction(fadeInOut(mDuration));
  background->stopAllActions();
  background->runAction(eng::Sequence::create(fadeInOut(mDuration), eng::CallFunc::create([this]() { endShow(); })));
}

void Toast::endShow() {
  eng::RefPtr<Toast> keep(this);
  mEnding = true;
  removeFromParentAndCleanup(true);
  if (mListWait4Show.empty()) {
    mIsShowing = false;
  } else {
    eng::RefPtr<Toast> next(mListWait4Show.front());
    next->show();
    mListWait4Show.erase(0);
  }
}

void Toast::onExit() {
  eng::Node::onExit();
  // A toast torn down with its scene never reaches endShow: the queue goes with the scene, and
  // the next toast is shown at once instead of waiting for ever.
  if (!mEnding && mIsShowing) {
    mIsShowing = false;
    mListWait4Show.clear();
  }
}
