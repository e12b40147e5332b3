#include "lock/HomeLockScreen.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/WallClock.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"
#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/Event.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Touch.h"
#include "engine/storage/UserDefault.h"
#include "store/LockCodeStore.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "store/StoreKeys.h"
#include "store/WrongCodeWait.h"
#include "util/Util.h"
#include "widgets/LockBackground.h"
#include "widgets/NodeLock.h"

namespace {
using namespace ResIds;
constexpr float kBubbleCell = 192;
}  // namespace

HomeLockScreen* HomeLockScreen::instance = nullptr;

HomeLockScreen::HomeLockScreen() : mRandom(std::random_device{}()) {}

HomeLockScreen::~HomeLockScreen() {
  for (auto* f : mBubbleFrames) f->release();
  if (instance == this) instance = nullptr;
}

HomeLockScreen* HomeLockScreen::create() {
  auto* screen = new HomeLockScreen();
  screen->autorelease();
  instance = screen;
  return screen;
}

// ---- layout

BaseLayer* HomeLockScreen::onCreateLayer() {
  BaseLayer* layer = BaseScreen::onCreateLayer();
  mUpdateShown = false;
  mLanguage = LunarCalendar::languageOf(eng::Device::getLanguageCode());
  // Every picture starts decoding first; the background, the largest (a camera photo takes
  // longest), is taken last, so that the rest of the screen is built while it decodes.
  const std::string bgPath = eng::UserDefault::getInstance()->getStringForKey(StoreKeys::kBackground);
  preloadPictures(bgPath);
  buildGrid(layer);
  buildClock(layer);
  buildMessages(layer);
  // The rest of the screen is drawn once while the background (a camera photo takes longest)
  // still decodes: its first frame then finds everything but the background made.
  if (LockBackground::isDecoding(bgPath)) eng::Director::getInstance()->prepareFrame(layer);
  LockBackground::add(layer, bgPath);
  loadDataForPass();
  if (!mHasPattern) {
    mLbWrong->setString(Res::getString(kTextTouchToUnlock));
    Util::fitWidth(mLbWrong, Util::kTextRoom);  // the Vietnamese hint is wider than the screen
    mLbWrong->setVisible(true);
  } else {
    // A lock started during a wait shows it.
    WrongCodeWait::getInstance()->load();
    mWait.setLabel(mLbWrong, Res::getString(kTextWrongPassword));
    mWait.refresh();
  }
  return layer;
}

void HomeLockScreen::buildGrid(BaseLayer* layer) {
  mListItem.clear();
  for (auto* f : mBubbleFrames) f->release();
  mBubbleFrames.clear();
  for (int k = 0; k < 10; ++k) {
    auto* frame = eng::SpriteFrame::create(
        Res::getImg(kImgBubbleBurst),
        eng::Rect(kBubbleCell * float(k % 5), kBubbleCell * float(k / 5), kBubbleCell, kBubbleCell));
    if (!frame) continue;
    frame->retain();
    mBubbleFrames.push_back(frame);
  }

  const int pack = getPackDefault();
  mGrid.clearNodes();
  for (int i = 0; i < PatternGrid::kNodes; ++i) {
    const eng::Vec2 centre = PatternGrid::nodeCentre(i);
    NodeLock* node = createNode(i, pack);
    if (node) {
      node->setPosition(centre);
      node->setScale(0.8f);
      layer->addChild(node, 2);
    }
    mGrid.setNode(i, node);
    if (eng::Scale9Sprite* line = PatternGrid::createLine(i)) {
      layer->addChild(line, 0);
      mGrid.setLine(i, line);
    }
    auto* bubble = eng::Sprite::create(Res::getImg(kImgBubble));
    if (bubble) {
      bubble->setPosition(centre);
      bubble->setScale(0.6f);
      Util::reScaleSprite(bubble);
      bubble->setVisible(true);
      layer->addChild(bubble, 3);
    }
    mBubbles[i] = bubble;
  }
}

void HomeLockScreen::buildClock(BaseLayer* layer) {
  getTime();
  initMonth();
  mLbTime = eng::Label::createWithTTF(LunarCalendar::timeText(mTime.tm_hour, mTime.tm_min), Fonts::kTitle, 150);
  mLbTime->setName("time");
  // Centred on its middle, so that every later time stays centred over the date, whatever its
  // digits' widths.
  mLbTime->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  mLbTime->setPosition(360, 1100);
  Util::reScaleSprite(mLbTime);
  layer->addChild(mLbTime, 0);
  const float belowTime = mLbTime->getPositionY() - mLbTime->getContentSize().height / 2;

  mLbDate = eng::Label::createWithTTF(
      LunarCalendar::dateText(mTime.tm_mday, mMonthNames, mTime.tm_mon, mTime.tm_year + 1900), Fonts::kBold, 48);
  mLbDate->setName("date");
  mLbDate->setPosition(360, belowTime);
  Util::reScaleSprite(mLbDate);
  layer->addChild(mLbDate, 0);

  mLbLunar = eng::Label::createWithTTF("", Fonts::kBold, 40);
  mLbLunar->setName("lunar");
  mLbLunar->setPosition(360, belowTime - 50);
  mLbLunar->setTextColor(eng::Color4B(167, 11, 11, 255));
  Util::reScaleSprite(mLbLunar);
  layer->addChild(mLbLunar, 0);
}

void HomeLockScreen::buildMessages(BaseLayer* layer) {
  mLbWrong = eng::Label::createWithTTF(Res::getString(kTextWrongPassword), Fonts::kTitle, 48);
  mLbWrong->setName("wrong");
  mLbWrong->setPosition(360, kMessageY);
  mLbWrong->setTextColor(eng::Color4B(255, 0, 0, 255));
  Util::reScaleSprite(mLbWrong);
  mLbWrong->setVisible(false);
  layer->addChild(mLbWrong, 0);

  mLbTet = eng::Label::createWithTTF("", Fonts::kBold, 60, eng::Size(0, 0), eng::TextHAlignment::CENTER);
  mLbTet->setName("tet");
  mLbTet->setPosition(360, 135);
  mLbTet->setTextColor(eng::Color4B(255, 255, 255, 255));
  mLbTet->setLineHeight(0.75f * mLbTet->getFontLineHeight());
  Util::reScaleSprite(mLbTet);
  layer->addChild(mLbTet, 0);

  startBlink();
}

void HomeLockScreen::startBlink() {
  mLbWrong->runAction(eng::RepeatForever::create(
      eng::Sequence::create(eng::FadeOut::create(1), eng::FadeIn::create(1), eng::DelayTime::create(0.3f))));
}

void HomeLockScreen::preloadPictures(const std::string& background) {
  // Every picture of the screen is decoded side by side (the user's may be camera photos),
  // each at the size it is kept, while the fonts load here.
  const eng::Size none;
  const std::string bg = background.empty() ? Res::getImg(kImgDefaultLockBackground) : background;
  std::vector<eng::TextureCache::Wanted> pictures{{bg, Util::backgroundCoverSize(), true},
                                                  {Res::getImg(kImgBubbleBurst), none},
                                                  {Res::getImg(kImgBubble), none},
                                                  {Res::getImg(ResIds::kImgSegment), none}};
  bool photos = false;
  for (int i = 0; i < PatternGrid::kNodes; ++i) {
    const std::string value = eng::UserDefault::getInstance()->getStringForKey(StoreKeys::itemLock(i).c_str());
    if (value.empty()) continue;
    const bool photo = findMyImage(value) == NodeLock::kKindPhoto;
    const float side = float(photo ? Util::circleImageShortSide(NodeLock::discRadius()) : Util::itemLockShortSide());
    pictures.push_back({value, eng::Size(side, side)});
    photos = photos || photo;
  }
  if (photos) pictures.push_back({Res::getImg(ResIds::kImgNodeFrame), none});  // a photo's frame
  eng::TextureCache::getInstance()->preload(pictures);
  eng::Label::preloadFont(Fonts::kTitle);
  eng::Label::preloadFont(Fonts::kBold);
}

NodeLock* HomeLockScreen::createNode(int i, int pack) {
  const std::string value = eng::UserDefault::getInstance()->getStringForKey(StoreKeys::itemLock(i).c_str());
  if (!value.empty()) {
    if (NodeLock* node = NodeLock::create(value, findMyImage(value))) {
      mListItem.push_back(value);
      return node;
    }
  }
  // An unchosen node (or one whose photo is gone) repeats an item chosen before it, or shows
  // a seasonal picture when there is none.
  std::string path;
  if (!mListItem.empty()) {
    path = mListItem[mRandom() % mListItem.size()];
  } else {
    path = getImgDefault(pack);
  }
  return NodeLock::create(path, findMyImage(path));
}

// ---- life cycle

void HomeLockScreen::onUpdate(float) {
  mUpdateShown = mLbTime != nullptr;
  LunarCalendar::refresh(eng::WallClock::localNow(), mLanguage, mMonthNames, {mLbTime, mLbDate, mLbLunar, mLbTet});
  refreshWait();
  placeMessage();
}

double HomeLockScreen::getUpdateQuietTime() const {
  // New labels get their calendar texts from the first update; then they change with the minute.
  if (!mLbTime) return 1e9;
  if (!mUpdateShown) return 0;
  const double clock = eng::WallClock::secondsToNextMinute();
  // A wait after wrong codes counts down once a second.
  return mHasPattern && mLbWrong ? std::min(clock, mWait.getQuietTime()) : clock;
}

void HomeLockScreen::placeMessage() {
  if (!mLbWrong || !mLbTet) return;
  // The two-line greeting reaches up to the message's place: the message then stands just
  // above it, still clear of the bottom row of nodes.
  float y = kMessageY;
  if (!mLbTet->getString().empty()) {
    const eng::Rect tet = mLbTet->getBoundingBox(), message = mLbWrong->getBoundingBox();
    y = std::max(y, tet.origin.y + tet.size.height + message.size.height / 2);
  }
  if (y != mLbWrong->getPositionY()) mLbWrong->setPositionY(y);
}

void HomeLockScreen::enableControl() {
  BaseScreen::enableControl();
  if (mLayer) mLayer->enableControl();
}

void HomeLockScreen::disableControl() {
  BaseScreen::disableControl();
  if (mLayer) mLayer->disableControl();
}

void HomeLockScreen::onLayerCreated() {
  loadDataForPass();
  enableControl();
}

void HomeLockScreen::onDestroyLayer() {
  BaseScreen::onDestroyLayer();
  if (mLbWrong) mLbWrong->stopAllActions();
  mWait.forget();
  // The layer and everything on it go now.
  mLbTime = mLbDate = mLbLunar = mLbTet = mLbWrong = nullptr;
  mUpdateShown = false;
  mBubbles.fill(nullptr);
  mGrid.clearNodes();
}

void HomeLockScreen::onDestroy() {
  BaseScreen::onDestroy();
  if (instance == this) instance = nullptr;
  mGrid.clearDraw();
  mListItem.clear();
}

void HomeLockScreen::forgetDrawing() {
  mIsDrawing = false;
  mGrid.resetLine();
  mGrid.clearDraw();
  for (auto* bubble : mBubbles)
    if (bubble) bubble->setVisible(true);
}

void HomeLockScreen::getTime() { mTime = eng::WallClock::localNow(); }

void HomeLockScreen::loadDataForPass() { mHasPattern = LockCodeStore::hasPattern(); }

bool HomeLockScreen::isWaiting() const { return mHasPattern && WrongCodeWait::getInstance()->isWaiting(); }

void HomeLockScreen::refreshWait() {
  // The countdown; once the wait is over the screen is as before it, the message hidden.
  if (mHasPattern && mLbWrong && mWait.refresh() == WaitMessage::Change::Ended) startBlink();
}

int HomeLockScreen::findMyImage(const std::string& path) {
  return path.find(kPhotoMarker) != std::string::npos ? NodeLock::kKindPhoto : NodeLock::kKindPicture;
}

int HomeLockScreen::getPackDefault() const {
  std::tm now = eng::WallClock::localNow();
  const int month = now.tm_mon + 1, day = now.tm_mday;
  if (month == 12 && day <= 27) return 0;
  if ((month == 12 && day >= 28) || month == 1 || month == 2) return 1;
  return 2;
}

std::string HomeLockScreen::getImgDefault(int pack) {
  if (pack == 0) return Res::getImgNoel(int(mRandom() % 40) + 2);
  if (pack == 1) return Res::getImgLunar(int(mRandom() % 12));
  return Res::getImg(kImgPatternNode);
}

// ---- input

bool HomeLockScreen::onTouchBegan(eng::Touch* touch, eng::Event* event) {
  refreshWait();
  const bool waiting = isWaiting();
  if (mLbWrong && !waiting) mLbWrong->setVisible(false);
  BaseScreen::onTouchBegan(touch, event);
  if (waiting) {
    // The countdown stays; nothing is drawn and the touch is no code.
    mIsDrawing = false;
    return true;
  }
  mIsDrawing = true;  // a drawing may start outside the grid and pick up its first node later
  int hit = mGrid.begin(touch->getLocation());
  if (hit >= 0) {
    if (mBubbles[hit]) mBubbles[hit]->setVisible(false);
    createEffectBub(hit);
  }
  return true;
}

void HomeLockScreen::onTouchMoved(eng::Touch* touch, eng::Event* event) {
  BaseScreen::onTouchMoved(touch, event);
  if (!mIsDrawing) return;
  int joined = mGrid.move(touch->getLocation());
  if (joined >= 0) {
    if (mBubbles[joined]) mBubbles[joined]->setVisible(false);
    createEffectBub(joined);
  }
}

void HomeLockScreen::onTouchEnded(eng::Touch* touch, eng::Event* event) {
  BaseScreen::onTouchEnded(touch, event);
  if (mIsDrawing) {
    mGrid.hideLines();
    for (auto* bubble : mBubbles)
      if (bubble) bubble->setVisible(true);
  }
  if (!mHasPattern) {
    unlock();
    return;
  }
  // A touch during a wait, or a drawing dropped on the way to the background, is no code.
  if (!mIsDrawing) return;
  if (LockCodeStore::checkPattern(mGrid.sequence())) {
    WrongCodeWait::getInstance()->recordRight();
    unlock();
    return;
  }
  WrongCodeWait::getInstance()->recordWrong();
  if (mLbWrong) {
    mLbWrong->setString(Res::getString(kTextWrongPassword));
    mLbWrong->setVisible(true);
    // From the fifth wrong code on, the wait stands in its place.
    mWait.refresh();
  }
}

void HomeLockScreen::onKeyReleased(eng::KeyCode keyCode, eng::Event*) {
  if (keyCode == eng::KeyCode::KEY_BACK && !mHasPattern) unlock();
}

// ---- effects and unlocking

void HomeLockScreen::createEffectBub(int index) {
  if (!mLayer || index < 0 || index >= PatternGrid::kNodes) return;
  auto* burst = eng::Sprite::create(Res::getImg(kImgBubbleBurst), eng::Rect(0, 0, kBubbleCell, kBubbleCell));
  if (!burst) return;
  burst->setPosition(PatternGrid::nodeCentre(index));
  Util::reScaleSprite(burst);
  mLayer->addChild(burst, 4);
  // Plays once and stays on its last frame until the layer goes.
  burst->runAction(eng::Animate::create(eng::Animation::createWithSpriteFrames(mBubbleFrames, kBurstFrameTime)));
}

void HomeLockScreen::unlock() { eng::Director::getInstance()->end(); }
