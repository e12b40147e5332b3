#include "lock/HomeIphoneHourLayer.h"

#include <vector>

#include "engine/base/WallClock.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "lock/HomeIphoneScreen.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "util/Util.h"

namespace {

constexpr const char* kFontRegular = Fonts::kTitle;
constexpr const char* kFontBold = Fonts::kBold;
constexpr float kTimeY = 1010;

// The slide hint sheets: frames in two columns, row by row from the top left.
struct HintSheet {
  int image;  // index into the general picture table
  int frames;
  float frameWidth;
};
constexpr HintSheet kHintVietnamese{31, 10, 660};  // "set_pin/slice_tv.png"
constexpr HintSheet kHintEnglish{30, 8, 400};      // "set_pin/slice.png"
constexpr float kHintFrameHeight = 50;

}  // namespace

HomeIphoneHourLayer* HomeIphoneHourLayer::create(HomeIphoneScreen* screen) {
  auto* page = new HomeIphoneHourLayer(screen);
  page->initMonth();
  page->autorelease();
  page->onCreateLayout();
  page->disableControl();
  page->setContentSize(eng::Size(720, 1200));
  return page;
}

int HomeIphoneHourLayer::language() const { return mScreen ? mScreen->mLanguage : 1; }

// ---- layout

void HomeIphoneHourLayer::onCreateLayout() {
  // The date and lunar lines hang below the time by the height of one line of its font, so
  // the time is measured on a single space before any real text is set.
  mLbTime = eng::Label::createWithTTF(" ", kFontRegular, 156);
  mLbTime->setName("lbTime");
  mLbTime->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  mLbTime->setPosition(360, kTimeY);
  Util::reScaleSprite(mLbTime);
  addChild(mLbTime, 0);
  const float timeHalf = mLbTime->getContentSize().height / 2;

  mLbDate = eng::Label::createWithTTF("", kFontBold, 50);
  mLbDate->setName("lbDate");
  mLbDate->setPosition(360, kTimeY - timeHalf - 10);
  Util::reScaleSprite(mLbDate);
  addChild(mLbDate, 0);

  mLbLunar = eng::Label::createWithTTF("", kFontBold, 42);
  mLbLunar->setName("lbLunar");
  mLbLunar->setTextColor(eng::Color4B(167, 11, 11, 255));
  mLbLunar->setPosition(360, kTimeY - timeHalf - 70);
  Util::reScaleSprite(mLbLunar);
  addChild(mLbLunar, 0);

  mLbTet = eng::Label::createWithTTF("", kFontBold, 60, eng::Size(0, 0), eng::TextHAlignment::CENTER);
  mLbTet->setName("lbTet");
  mLbTet->setTextColor(eng::Color4B(255, 255, 255, 255));
  // The greeting has two lines, packed closer than the font's own spacing.
  mLbTet->setLineHeight(mLbTet->getFontLineHeight() * 0.75f);
  mLbTet->setPosition(360, 580);
  Util::reScaleSprite(mLbTet);
  addChild(mLbTet, 0);

  const HintSheet& sheet = language() == 0 ? kHintVietnamese : kHintEnglish;
  const std::string file = Res::getImg(sheet.image);
  std::vector<eng::SpriteFrame*> frames;
  for (int k = 0; k < sheet.frames; ++k) {
    eng::Rect rect(sheet.frameWidth * float(k % 2), kHintFrameHeight * float(k / 2), sheet.frameWidth,
                   kHintFrameHeight);
    if (eng::SpriteFrame* frame = eng::SpriteFrame::create(file, rect)) frames.push_back(frame);
  }
  mSlideHint = eng::Sprite::create();
  mSlideHint->setName("slideHint");
  mSlideHint->setContentSize(eng::Size(2, 2));
  mSlideHint->setPosition(360, 150);
  Util::reScaleSprite(mSlideHint);
  addChild(mSlideHint, 0);
  // A missing sheet leaves the hint empty rather than playing a broken loop.
  if (frames.size() == std::size_t(sheet.frames)) {
    auto* animation = eng::Animation::createWithSpriteFrames(frames, kFrameTime);
    mSlideHint->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
  }

  showTime();
}

// ---- life cycle

void HomeIphoneHourLayer::onShowLayout() { Baselayout::onShowLayout(); }

void HomeIphoneHourLayer::onFinishShow() { Baselayout::onFinishShow(); }

void HomeIphoneHourLayer::onUpdate(float) {
  showTime();
  mUpdateShown = true;
}

// ---- calendar

void HomeIphoneHourLayer::showTime() {
  LunarCalendar::refresh(eng::WallClock::localNow(), language(), mMonthNames, {mLbTime, mLbDate, mLbLunar, mLbTet});
}

void HomeIphoneHourLayer::initMonth() { mMonthNames = LunarCalendar::initMonth(language()); }

void HomeIphoneHourLayer::convertSolar2Lunar(int day, int month0, int year) {
  LunarCalendar::applyLunar(LunarCalendar::convertSolar2Lunar(day, month0, year), mLbLunar, mLbTet);
}

int HomeIphoneHourLayer::getDayOfMonth(int month0, int year) { return LunarCalendar::getDayOfMonth(month0, year); }

int HomeIphoneHourLayer::countToLunar(int day, int month0, int year, int tetIndex) {
  return LunarCalendar::countToLunar(day, month0, year, tetIndex);
}
