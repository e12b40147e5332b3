/*
 * Lets the user fill nine slots with photos and stores their paths together on OK. A touch
 * remembers its slot and asks the picker; the answer arrives on the host's thread, is parked in
 * mPathPicked under the mutex, and is turned into a disc on the main thread. mListPath changes
 * only once a disc exists, and it is what OK writes. Each way out withdraws the pending request
 * before the screen goes, since the callbacks hold a bare pointer to it.
 */
#include "settings/SetItemScreen.h"

#include "app/Application.h"
#include "engine/scene/Actions.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Event.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "host/GallaryHelper.h"
#include "settings/PickedPhotoCopies.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "store/StoreKeys.h"
#include "util/Util.h"
#include "widgets/Toast.h"

namespace {
using namespace ResIds;
constexpr float kHintSize = 40;
constexpr float kHintFade = 1.0f;
constexpr float kArrowSwing = 0.5f;
}  // namespace

SetItemScreen* SetItemScreen::create() {
  auto* screen = new SetItemScreen();
  screen->autorelease();
  return screen;
}

// Covers a screen that is deleted without having gone through onDestroy.
SetItemScreen::~SetItemScreen() { stopWaiting(); }

eng::Vec2 SetItemScreen::slotCentre(int slot) {
  // Slot 5 is row 1, column 2: x = 135 + 2 x 225 = 585, y = 800 - 225 = 575.
  return eng::Vec2(kFirstSlotX + kSlotPitch * float(slot % 3), kFirstSlotY - kSlotPitch * float(slot / 3));
}

// ---- layout

BaseLayer* SetItemScreen::onCreateLayer() {
  BaseLayer* layer = BaseScreen::onCreateLayer();
  const SettingsHeader::Parts header = buildHeader(layer, {kImgSetupBackground, kTextMyPhoto, kImgThemeUpload, 400});
  // It looks the same whether on or off, and reacts only once a slot has been touched.
  mBtOk = createOkButton([this](eng::Ref* sender) { btOkClick(sender); });
  addMenu(layer, {header.back, mBtOk});
  buildSlots(layer);

  mLbStatus = eng::Label::createWithTTF(Res::getString(kTextSelectItem), Fonts::kTitle, kHintSize);
  mLbStatus->setName("status");
  mLbStatus->setPosition(360, 960);
  Util::reScaleSprite(mLbStatus);
  layer->addChild(mLbStatus, 0);
  mLbStatus->runAction(eng::RepeatForever::create(
      eng::Sequence::create(eng::FadeOut::create(kHintFade), eng::FadeIn::create(kHintFade))));
  return layer;
}

void SetItemScreen::buildSlots(BaseLayer* layer) {
  for (int n = 0; n < kSlots; ++n) {
    const eng::Vec2 centre = slotCentre(n);
    eng::Sprite* frame = eng::Sprite::create(Res::getImg(kImgPatternNode));
    // Stored even when null, so that an index always means the same slot; slotAt skips the empty
    // ones.
    mSpItems[std::size_t(n)] = frame;
    if (frame) {
      frame->setName("frame" + std::to_string(n));
      frame->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
      frame->setPosition(centre);
      Util::reScaleSprite(frame);
      layer->addChild(frame, 0);
    }
    eng::Sprite* arrow = eng::Sprite::create(Res::getImg(kImgArrow));
    mSpArrows[std::size_t(n)] = arrow;
    if (!arrow) continue;
    arrow->setName("arrow" + std::to_string(n));
    arrow->setPosition(centre.x, centre.y - 4);
    arrow->setScale(1.2f);
    arrow->setRotation(90);
    Util::reScaleSprite(arrow);  // turned upright: its own height lies across the screen
    // Swing and squeeze both take half a second each way, so they stay in step over a one-second
    // cycle.
    auto* move = eng::MoveBy::create(kArrowSwing, eng::Vec2(0, 10));
    auto* squeeze = eng::ScaleBy::create(kArrowSwing, 1, 0.7f);
    arrow->runAction(eng::RepeatForever::create(eng::Sequence::create(move, move->reverse())));
    arrow->runAction(eng::RepeatForever::create(eng::Sequence::create(squeeze, squeeze->reverse())));
    layer->addChild(arrow, 2);
  }
}

// ---- life cycle

void SetItemScreen::onDestroyLayer() {
  // Done while the label surely still exists: it is a child of the layer that the base call takes
  // down.
  if (mLbStatus) mLbStatus->stopAllActions();
  BaseScreen::onDestroyLayer();
  mLbStatus = nullptr;
  mSpItems.fill(nullptr);
  mSpArrows.fill(nullptr);
  mBtOk = nullptr;
}

void SetItemScreen::onDestroy() {
  // Must come before the sweep below, or a late answer could bring in a path whose copy has just
  // been removed.
  stopWaiting();
  BaseScreen::onDestroy();
  // Left with OK or without: the photos picked here and not stored go.
  PickedPhotoCopies::removeUnused();
}

void SetItemScreen::stopWaiting() { GallaryHelper::getInstance()->withdraw(this); }

// ---- input

int SetItemScreen::slotAt(const eng::Vec2& p) const {
  const eng::Sprite* first = mSpItems[0];
  // Without the first frame there is no size to test against, so no slot can be hit.
  if (!first) return -1;
  // All frames share the picture; the test is on its unscaled size, edges excluded.
  const float w = first->getContentSize().width, h = first->getContentSize().height;
  // The loop runs on after a hit, so where frames overlap the higher slot wins. With a picture 200
  // wide, slot 0 takes x between 35 and 235, both excluded.
  int hit = -1;
  for (int n = 0; n < kSlots; ++n) {
    if (!mSpItems[std::size_t(n)]) continue;
    const eng::Vec2 c = mSpItems[std::size_t(n)]->getPosition();
    if (c.x - w / 2 < p.x && p.x < c.x + w / 2 && c.y - h / 2 < p.y && p.y < c.y + h / 2) hit = n;
  }
  return hit;
}

void SetItemScreen::onTouchEnded(eng::Touch* touch, eng::Event*) {
  const int slot = slotAt(touch->getLocation());
  if (slot < 0) return;
  if (mBtOk) mBtOk->setEnabled(true);
  // The picker's answer carries only a path, so the slot it belongs to has to be remembered here.
  mSelectIndex = slot;
  // The last argument names this screen as the one waiting; stopWaiting withdraws by the same
  // pointer.
  GallaryHelper::getInstance()->pickerGallary([this](const std::string& path) { getImgFromLibrary(path); }, this);
}

void SetItemScreen::getImgFromLibrary(const std::string& path) {
  {
    // Held for the copy alone and released before the post, because createImgForLibrary takes the
    // same mutex.
    std::lock_guard<std::mutex> lock(mPathMutex);
    mPathPicked = path;
  }
  // Runs only while this screen is still the one waiting for the picker.
  GallaryHelper::getInstance()->postToMainThread(
      this, [this]() { createImgForLibrary(); }, path);
}

void SetItemScreen::createImgForLibrary() {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(mPathMutex);
    // Copied out so that the picture is made without holding up the host's thread.
    path = mPathPicked;
  }
  eng::Sprite* frame = mSpItems[std::size_t(mSelectIndex)];
  // A frame 200 wide gives a radius of 100 - 15 = 85. A missing frame or an empty path leaves the
  // disc null and ends in the toast.
  const float radius = frame ? frame->getContentSize().width / 2 - kDiscInset : 0;
  eng::ClippingNode* disc = frame && !path.empty() ? Util::createCircleImage(path, radius) : nullptr;
  if (!disc) {
    // The slot stays as it was, disc and path alike: what OK stores is what the user sees.
    Toast::show(app::Application::getInstance(), Res::getString(kTextNotCreatedImg), kToastDuration);
    return;
  }
  mListPath[std::size_t(mSelectIndex)] = path;
  // A second pick for the same slot replaces the earlier disc instead of lying over it.
  frame->removeChildByTag(kTagDisc, true);
  disc->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  disc->setPosition(frame->getContentSize().width / 2, frame->getContentSize().height / 2);
  frame->addChild(disc, 0, kTagDisc);
}

// ---- handlers

void SetItemScreen::btOkClick(eng::Ref*) {
  // A further click while the screen is already leaving must not save and leave again.
  if (mIsLeaving) return;
  mIsEnable = false;
  disableControl();
  playClick();
  if (!saveDataForItemLock()) {
    // Nothing was stored: the screen stays as it was.
    enableControl();
    mIsEnable = true;
    return;
  }
  // Withdrawn before leaving, so that no answer changes a slot after its path was stored.
  stopWaiting();
  leave();
}

bool SetItemScreen::saveDataForItemLock() {
  auto* store = eng::UserDefault::getInstance();
  store->setBoolForKey(StoreKeys::kData, true);
  // All nine keys are written each time. The list starts empty and is not filled from the store,
  // so a slot left unpicked in this visit is written as "" over an earlier photo.
  for (int n = 0; n < kSlots; ++n) store->setStringForKey(StoreKeys::itemLock(n).c_str(), mListPath[std::size_t(n)]);
  return saveOrRevert("SetItemScreen");
}

void SetItemScreen::goBack() {
  // Nothing is written here; the photos picked in this visit are cleared away later, in onDestroy.
  stopWaiting();
  leave();
}
