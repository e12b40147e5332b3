#include "lock/HomeIphoneScreen.h"

#include <vector>

#include "app/Baselayout.h"
#include "engine/base/Log.h"
#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/Event.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Layout.h"
#include "lock/HomeIphoneHourLayer.h"
#include "lock/HomeIphoneLockLayer.h"
#include "lock/LunarCalendar.h"
#include "store/LockCodeStore.h"
#include "store/Res.h"
#include "store/StoreKeys.h"
#include "util/Util.h"
#include "widgets/LockBackground.h"

namespace {

constexpr uint8_t kDimAlpha = 50;

Baselayout* pageAt(eng::PageView* view, long index) {
  if (!view || index < 0) return nullptr;
  return dynamic_cast<Baselayout*>(view->getPage(int(index)));
}

}  // namespace

HomeIphoneScreen* HomeIphoneScreen::create() {
  auto* screen = new HomeIphoneScreen();
  screen->autorelease();
  return screen;
}

// ---- layout

BaseLayer* HomeIphoneScreen::onCreateLayer() {
  BaseLayer* layer = BaseLayer::create();
  mLanguage = LunarCalendar::languageOf(eng::Device::getLanguageCode());

  // A chosen picture that has gone (a deleted photo) falls back to the built-in background.
  LockBackground::add(layer, eng::UserDefault::getInstance()->getStringForKey(StoreKeys::kBackground));

  auto* dim = eng::LayerColor::create(eng::Color4B(0, 0, 0, kDimAlpha), 720, 1200);
  dim->setName("dim");
  dim->setAnchorPoint(eng::Vec2(0.5f, 0.5f));  // a colour layer is placed by its corner anyway
  dim->setPosition(0, 0);
  layer->addChild(dim, 0);

  createViewPager(layer);
  mHasPin = LockCodeStore::hasPin();
  return layer;
}

void HomeIphoneScreen::createViewPager(BaseLayer* layer) {
  auto* view = eng::PageView::create();
  view->setName("pageView");
  view->setAnchorPoint(eng::Vec2(0, 0));
  view->setContentSize(eng::Size(720, 1200));
  view->setPosition(0, 0);
  view->removeAllPages();
  // A drag longer than a quarter of the page turns it on release; a shorter one springs back.
  view->setUsingCustomScrollThreshold(true);
  view->setCustomScrollThreshold(view->getContentSize().width * kScrollThresholdShare);
  view->addEventListener([this](eng::Ref* sender, eng::PageView::EventType type) { pageViewEvent(sender, type); });
  layer->addChild(view, 0);
  mPageView = view;
}

// ---- life cycle

void HomeIphoneScreen::onLayerCreated() {
  setKeyPadEnable(true);  // the back key; the pages and the page view take the touches
  if (!mPageView) return;
  HomeIphoneLockLayer* keypad = HomeIphoneLockLayer::create(this);
  keypad->setName("keypad");
  mPageView->insertPage(keypad, kKeypadPage);
  HomeIphoneHourLayer* clock = HomeIphoneHourLayer::create(this);
  clock->setName("clock");
  mPageView->insertPage(clock, kClockPage);
  // Without a passcode the keypad page stays in the view but shows nothing: swiping to it
  // reveals the background, and arriving there unlocks.
  if (!mHasPin) keypad->setVisible(false);
  // The turning event at the end of this scroll makes the clock the current page.
  mPageView->scrollToPage(kClockPage);
}

void HomeIphoneScreen::onUpdate(float dt) {
  if (!mPageView) return;
  if (Baselayout* page = pageAt(mPageView, mPageView->getCurrentPageIndex())) page->onUpdate(dt);
}

double HomeIphoneScreen::getUpdateQuietTime() const {
  if (!mPageView) return 1e9;
  Baselayout* page = pageAt(mPageView, mPageView->getCurrentPageIndex());
  return page ? page->getUpdateQuietTime() : 1e9;
}

void HomeIphoneScreen::enableControl() {
  setKeyPadEnable(true);
  if (!mPageView) return;
  mPageView->setTouchEnabled(true);
  if (Baselayout* page = pageAt(mPageView, mPageView->getCurrentPageIndex())) page->enableControl();
}

void HomeIphoneScreen::disableControl() {
  setKeyPadEnable(false);
  if (!mPageView) return;
  mPageView->setTouchEnabled(false);
  if (Baselayout* page = pageAt(mPageView, mPageView->getCurrentPageIndex())) page->disableControl();
}

void HomeIphoneScreen::onDestroyLayer() {
  setKeyPadEnable(false);
  if (mPageView) mPageView->removeAllPages();
  // The page view goes with the layer; a later layer builds its own.
  mPageView = nullptr;
}

void HomeIphoneScreen::onDestroy() { BaseScreen::onDestroy(); }

void HomeIphoneScreen::forgetEntry() {
  if (!mPageView) return;
  if (auto* keypad = dynamic_cast<HomeIphoneLockLayer*>(mPageView->getPage(0))) keypad->forgetEntry();
}

void HomeIphoneScreen::finishApp() {
  if (mPageView) {
    // Copied: a page's clean-up must not change the list being walked.
    std::vector<eng::Layout*> pages = mPageView->getPages();
    for (eng::Layout* layout : pages)
      if (auto* page = dynamic_cast<Baselayout*>(layout)) page->onDestroy();
  }
  eng::Director::getInstance()->end();
}

// ---- input

void HomeIphoneScreen::onKeyReleased(eng::KeyCode keyCode, eng::Event*) {
  // With a passcode stored the keypad is the only way out.
  if (keyCode == eng::KeyCode::KEY_BACK && !mHasPin) finishApp();
}

void HomeIphoneScreen::pageViewEvent(eng::Ref*, eng::PageView::EventType type) {
  if (type != eng::PageView::EventType::TURNING || !mPageView) return;
  long prev = mPageView->getPrePageIndex();
  long cur = mPageView->getCurrentPageIndex();
  if (prev == cur) return;  // the drag sprang back to the page it started on
  // The first turn (the opening scroll) has no page to leave.
  if (Baselayout* left = pageAt(mPageView, prev)) left->onFinishShow();
  mPageView->setPrePage(cur);
  if (Baselayout* shown = pageAt(mPageView, cur)) shown->onShowLayout();
}
