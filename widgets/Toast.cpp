#include "widgets/Toast.h"

#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "store/Res.h"
#include "util/Util.h"

eng::RefVector<Toast> Toast::mListWait4Show;
bool Toast::mIsShowing = false;

namespace {
constexpr const char* kFont = "fonts/UTM Duepuntozero_1.ttf";
constexpr float kFontSize = 40;
constexpr float kPadX = 20, kPadY = 10, kLabelRaise = 5;
const eng::Vec2 kPosition(360, 150);
const eng::Rect kCentre(5, 5, 2, 2);

eng::FiniteTimeAction* fadeInOut(float duration) {
  return eng::Sequence::create(eng::FadeIn::create(Toast::kFade), eng::DelayTime::create(duration),
                               eng::FadeOut::create(Toast::kFade));
}
}  // namespace

void Toast::show(eng::Scene* scene, const std::string& text, float duration) {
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
  auto* label = eng::Label::createWithTTF(mText, kFont, kFontSize);
  Util::reScaleSprite(label);
  label->setTextColor(eng::Color4B(255, 255, 255, 255));
  label->setMaxLineWidth(kMaxLineWidth);
  label->setAlignment(eng::TextHAlignment::CENTER);
  // The stretch is taken back twice on the label, as on the phone.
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
  setPosition(kPosition);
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
