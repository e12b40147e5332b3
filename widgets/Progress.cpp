#include "widgets/Progress.h"

#include "app/Application.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Touch.h"
#include "store/Res.h"
#include "util/Util.h"

bool Progress::isShowing = false;
Progress* Progress::mInstance = nullptr;

namespace {
constexpr const char* kCaptionFont = "fonts/UTM DuepuntozeroBold_1.ttf";
constexpr float kCaptionSize = 40;
constexpr int kCaptionText = 35;
constexpr uint8_t kShadeAlpha = 120;
const eng::Vec2 kSpinnerPosition(360, 600);
constexpr float kCaptionDrop = 70;
}  // namespace

void Progress::show(bool) {
  if (isShowing) return;
  isShowing = true;
  mInstance = create();
  app::Application::getInstance()->addDialog(mInstance);
}

void Progress::hide() {
  if (!mInstance) return;
  Progress* dialog = mInstance;
  if (dialog->mSpinner) dialog->mSpinner->stopAllActions();
  dialog->stopAllActions();
  app::Application::getInstance()->removeDialog(dialog);  // leaving the scene resets isShowing
  mInstance = nullptr;
}

void Progress::setBackHandler(std::function<void(bool byButton)> onBack, const eng::Rect& backButton) {
  if (!mInstance) return;
  mInstance->mOnBack = std::move(onBack);
  mInstance->mBackButton = backButton;
}

void Progress::onLayerKeyReleased(int keyCode) {
  if (keyCode == int(eng::KeyCode::KEY_BACK)) askBack(false);
}

void Progress::onTouchEnded(eng::Touch* touch, eng::Event*) {
  if (mBackButton.containsPoint(touch->getLocation())) askBack(true);
}

void Progress::askBack(bool byButton) {
  if (!mOnBack) return;
  // Run after the event has been handled, so that the screen below, enabled again as the
  // spinner closes, does not take the same key or touch as a second back.
  eng::RefPtr<Progress> self(this);
  eng::Director::getInstance()->getScheduler()->performFunctionInMainThread([self, byButton]() {
    if (mInstance != self.get() || !self->mOnBack) return;
    std::function<void(bool)> onBack = self->mOnBack;
    onBack(byButton);
  });
}

Progress* Progress::create() {
  auto* dialog = new Progress();
  dialog->autorelease();
  dialog->init();
  return dialog;
}

Progress::~Progress() {
  if (mInstance == this) mInstance = nullptr;
}

bool Progress::init() {
  setAnchorPoint(eng::Vec2(0, 0));
  setPosition(0, 0);

  auto* shade = eng::LayerColor::create(eng::Color4B(0, 0, 0, kShadeAlpha), 720, 1200);
  shade->setPosition(0, 0);
  addChild(shade);

  const std::string sheet = Res::getImg(0);
  for (int k = 0; k < kFrameCount; ++k) {
    eng::Rect rect(float(k % 3 * kFrameSide), float(k / 3 * kFrameSide), kFrameSide, kFrameSide);
    if (eng::SpriteFrame* frame = eng::SpriteFrame::create(sheet, rect)) mListFrame.emplace_back(frame);
  }
  // Without its picture the spinner is an empty sprite: the dialog still blocks input.
  mSpinner = eng::Sprite::create(sheet, eng::Rect(0, 0, kFrameSide, kFrameSide));
  if (!mSpinner) mSpinner = eng::Sprite::create();
  mSpinner->setPosition(kSpinnerPosition);
  mSpinner->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  // The spinner stays round on a stretched screen, taken back as every picture is; each quarter
  // turn exchanges the two scales (endAnimation), which keeps it round as it turns.
  mSpinner->setScale(kBaseScale);
  Util::reScaleSprite(mSpinner);
  mSpinnerScaleX = mSpinner->getScaleX();
  mSpinnerScaleY = mSpinner->getScaleY();
  addChild(mSpinner);

  auto* caption = eng::Label::createWithTTF(Res::getString(kCaptionText), kCaptionFont, kCaptionSize);
  caption->setName("caption");
  caption->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  Util::reScaleSprite(caption);
  // Under the ring as both show, with the gap they have on a screen of the design area's shape:
  // the ring reaches down by its shown height (the same at every quarter turn, the upright
  // scale passing to the other axis), the caption up by half its own.
  const float halfText = caption->getContentSize().height / 2;
  const float gap = kCaptionDrop - kFrameSide / 2.f * kBaseScale - halfText;
  const float drop = kFrameSide / 2.f * mSpinnerScaleY + gap + halfText * caption->getScaleY();
  caption->setPosition(kSpinnerPosition.x, kSpinnerPosition.y - drop);
  caption->setTextColor(eng::Color4B(255, 255, 255, 255));
  addChild(caption);

  if (mListFrame.size() == std::size_t(kFrameCount)) {
    std::vector<eng::SpriteFrame*> frames;
    for (const auto& f : mListFrame) frames.push_back(f.get());
    auto* animation = eng::Animation::createWithSpriteFrames(frames, kFrameDelay);
    auto* cycle =
        eng::Sequence::create(eng::Animate::create(animation), eng::CallFunc::create([this]() { endAnimation(); }));
    mSpinner->runAction(eng::RepeatForever::create(cycle));
  }
  return true;
}

void Progress::endAnimation() {
  const int r = int(mSpinner->getRotation()) + 90;
  std::swap(mSpinnerScaleX, mSpinnerScaleY);
  mSpinner->setRotation(float(r));
  mSpinner->setScaleX(mSpinnerScaleX);
  mSpinner->setScaleY(mSpinnerScaleY);
}

void Progress::onExit() {
  BaseDialog::onExit();
  isShowing = false;
  if (mInstance == this) mInstance = nullptr;
  mListFrame.clear();
  mOnBack = nullptr;
}
