#include "settings/MenuScreen.h"

#include <cmath>
#include <optional>
#include <vector>

#include "app/Application.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Event.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Touch.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "host/GameUtil.h"
#include "settings/SelectPatternScreen.h"
#include "settings/SetPassScreen.h"
#include "settings/SetPinScreen.h"
#include "settings/SettingsHeader.h"
#include "settings/SetupBgScreen.h"
#include "store/LockCodeStore.h"
#include "store/LockSettings.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "store/StoreKeys.h"
#include "util/Util.h"
#include "widgets/TickAnimation.h"
#include "widgets/Toast.h"

namespace {

using namespace ResIds;

constexpr float kFontSize = 48;
constexpr float kWarningWidth = 550;
constexpr float kStyleY = 1035;
constexpr float kActiveY = 905;
constexpr float kIphoneRight = 650;
constexpr float kIphoneGap = 70;

eng::Label* makeLabel(const std::string& text, const char* name) {
  auto* label = eng::Label::createWithTTF(text, Fonts::kTitle, kFontSize);
  label->setName(name);
  label->setTextColor(eng::Color4B(255, 255, 255, 255));
  return label;
}

// Shows another picture, whole, on a sprite; its scale stays. A picture that cannot be loaded
// leaves the sprite as it was.
void setPicture(eng::Sprite* sprite, const std::string& path) {
  if (!sprite) return;
  eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(path);
  if (!texture) return;
  const eng::Size& size = texture->getContentSize();
  sprite->setSpriteFrame(eng::SpriteFrame::create(path, eng::Rect(0, 0, size.width, size.height)));
}

int storedStyle() { return LockSettings::lockStyle().value_or(StoreKeys::kStylePattern); }

}  // namespace

MenuScreen* MenuScreen::create() {
  auto* screen = new MenuScreen();
  screen->autorelease();
  return screen;
}

int MenuScreen::rowAt(float y) {
  // Truncation toward zero stretches row 0 down to y = 60 (exclusive). A touch far off the
  // screen is no row; it is never converted out of an int's range.
  const float row = std::trunc((y - kRowBase) / kRowHeight);
  if (!(row > -2 && row < 8)) return -1;
  return int(row);
}

// ---- layout

BaseLayer* MenuScreen::onCreateLayer() {
  mTouchRow = -1;
  mTouchSide = -1;
  // A new layer takes back only once it is ready: not during the fade-in after a screen that
  // was opened from here has finished.
  mIsEnable = false;
  BaseLayer* layer = BaseScreen::onCreateLayer();
  // The menu's title stands centred, with no icon.
  const SettingsHeader::Parts header = buildHeader(layer, {kImgMenuBackground, kTextAppName, -1, 360});
  buildWarning(layer);
  addMenu(layer, {header.back});
  mSpActive = eng::Sprite::create(Res::getImg(kImgMenuLock));
  const float iconWidth = mSpActive ? mSpActive->getContentSize().width : 0;
  buildRows(layer, iconWidth);
  buildStyleRow(layer, iconWidth);
  buildSeparators(layer);
  buildTick(layer);
  // The row shows the stored state from the start (also while the layer fades in); the tick
  // plays only when the state changes.
  const std::optional<bool> active = LockSettings::lockActive();
  mIsActive = active.value_or(false);
  showActive(mIsActive, false);
  // A store that cannot be read shows no state at all, not a default.
  if (!active) showStoredRows(false);
  return layer;
}

void MenuScreen::buildWarning(BaseLayer* layer) {
  mLbWarning = eng::Label::createWithTTF(Res::getString(kTextNoPassword), Fonts::kBold, kFontSize,
                                         eng::Size(kWarningWidth, 0), eng::TextHAlignment::CENTER);
  mLbWarning->setName("warning");
  mLbWarning->setPosition(360, mLbWarning->getContentSize().height);
  mLbWarning->setTextColor(eng::Color4B(0, 0, 255, 255));
  mLbWarning->setVisible(false);
  Util::reScaleSprite(mLbWarning);
  layer->addChild(mLbWarning, 0);
}

void MenuScreen::buildRows(BaseLayer* layer, float w) {
  struct Row {
    int img, text;
    float y;
    const char *icon, *label;
  };
  const Row rows[] = {
      {kImgMenuLock, kTextActivate, kActiveY, "iconActive", "lbActive"},
      {kImgMenuPassword, kTextMenuPassword, 775, "iconPassword", "lbPassword"},
      {kImgMenuPattern, kTextMenuPattern, 645, "iconPattern", "lbPattern"},
      {kImgMenuBackgroundIcon, kTextMenuBackground, 515, "iconBackground", "lbBackground"},
      {kImgMenuRate, kTextMenuRate, 385, "iconRate", "lbRate"},
      {kImgMenuShare, kTextMenuShare, 255, "iconShare", "lbShare"},
  };
  float shown = w;
  for (const Row& row : rows) {
    eng::Sprite* icon = row.img == kImgMenuLock ? mSpActive : eng::Sprite::create(Res::getImg(row.img));
    if (!icon) continue;
    icon->setName(row.icon);
    icon->setPosition(w, row.y);
    Util::reScaleSprite(icon);
    if (icon == mSpActive) shown = Util::shownWidth(icon);
    layer->addChild(icon, 0);
  }
  // The labels start where the lock icon's width, as it shows, puts them.
  for (const Row& row : rows) {
    auto* label = makeLabel(Res::getString(row.text), row.label);
    label->setAnchorPoint(eng::Vec2(0, 0.5f));
    label->setPosition(w + shown, row.y);
    Util::reScaleSprite(label);
    layer->addChild(label, 0);
    if (row.img == kImgMenuLock) mLbActive = label;
  }
}

void MenuScreen::buildStyleRow(BaseLayer* layer, float w) {
  mSpStylePattern = eng::Sprite::create(Res::getImg(kImgMenuStyle));
  if (mSpStylePattern) {
    mSpStylePattern->setName("stylePattern");
    mSpStylePattern->setPosition(w, kStyleY);
    Util::reScaleSprite(mSpStylePattern);
    layer->addChild(mSpStylePattern, 0);
  }
  auto* lbPattern = makeLabel(Res::getString(kTextStylePattern), "lbStylePattern");
  lbPattern->setAnchorPoint(eng::Vec2(0, 0.5f));
  // Where the rows below start their labels: the lock icon's width, as it shows, after it.
  lbPattern->setPosition(w + (mSpActive ? Util::shownWidth(mSpActive) : w), kStyleY);
  Util::reScaleSprite(lbPattern);
  layer->addChild(lbPattern, 0);
  auto* lbIphone = makeLabel(Res::getString(kTextStylePhone), "lbStyleIphone");
  lbIphone->setAnchorPoint(eng::Vec2(1, 0.5f));
  lbIphone->setPosition(kIphoneRight, kStyleY);
  Util::reScaleSprite(lbIphone);
  layer->addChild(lbIphone, 0);
  mSpStyleIphone = eng::Sprite::create(Res::getImg(kImgMenuStyle));
  if (mSpStyleIphone) {
    mSpStyleIphone->setName("styleIphone");
    Util::reScaleSprite(mSpStyleIphone);
    // As far left of its label as on the design shape, the gap and the icon taken as they show.
    const float own = mSpStyleIphone->getContentSize().width, shown = Util::shownWidth(mSpStyleIphone);
    const float edgeGap = (kIphoneGap - own / 2) * (own > 0 ? shown / own : 1);
    mSpStyleIphone->setPosition(kIphoneRight - Util::shownWidth(lbIphone) - edgeGap - shown / 2, kStyleY);
    layer->addChild(mSpStyleIphone, 0);
  }
  selectStyle(storedStyle());
}

void MenuScreen::buildSeparators(BaseLayer* layer) {
  // The separators lie on the row borders, above the rows' own pictures.
  for (int i = 0; i < 6; ++i) {
    auto* line = eng::Sprite::create(Res::getImg(kImgMenuLine));
    if (!line) continue;
    line->setName("line" + std::to_string(i));
    line->setPosition(360, kRowBase + kRowHeight * float(6 - i));
    line->setScale(0.96f, 1.5f);
    Util::reScaleLevelLine(line);
    layer->addChild(line, 5);
  }
}

void MenuScreen::buildTick(BaseLayer* layer) {
  mListFrame = TickAnimation::frames();
  mSpTick = TickAnimation::createSprite();
  if (mSpTick) {
    mSpTick->setName("tick");
    mSpTick->setPosition(630, kActiveY);
    mSpTick->setScale(0.5f);
    Util::reScaleSprite(mSpTick);
    mSpTick->setVisible(false);
    layer->addChild(mSpTick, 0);
  }
}

void MenuScreen::selectStyle(int style) {
  const bool pattern = style == StoreKeys::kStylePattern;
  setPicture(mSpStylePattern, Res::getImg(pattern ? kImgMenuStyleSelected : kImgMenuStyle));
  setPicture(mSpStyleIphone, Res::getImg(pattern ? kImgMenuStyle : kImgMenuStyleSelected));
}

void MenuScreen::showActive(bool active, bool animate) {
  if (active) {
    if (mSpTick) mSpTick->setVisible(true);
    if (animate) {
      playTick();
    } else if (mSpTick && !mListFrame.empty()) {
      mSpTick->stopAllActions();
      mSpTick->setSpriteFrame(mListFrame.back());  // the tick as it ends
    }
  } else if (mSpTick) {
    mSpTick->setVisible(false);
  }
  setPicture(mSpActive, Res::getImg(active ? kImgMenuUnlock : kImgMenuLock));
  if (mLbActive) mLbActive->setString(Res::getString(active ? kTextDeactivate : kTextActivate));
}

void MenuScreen::playTick() {
  if (!mSpTick || mListFrame.empty()) return;
  mSpTick->stopAllActions();
  TickAnimation::play(mSpTick, mListFrame);
}

void MenuScreen::showWarning() {
  if (!mLbWarning) return;
  mLbWarning->setVisible(true);
  mLbWarning->stopAllActions();
  mLbWarning->runAction(eng::RepeatForever::create(
      eng::Sequence::create(eng::FadeIn::create(kWarningFadeTime), eng::FadeOut::create(kWarningFadeTime))));
}

// ---- life cycle

void MenuScreen::onLayerCreated() {
  mStoreRead = showStored();
  if (!mStoreRead && mLayer) {
    // The menu shows nothing it has not read; the store is asked again until it answers.
    eng::logWarning("MenuScreen: the settings can not be read (%s); trying again",
                    eng::UserDefault::getInstance()->lastError().c_str());
    mLayer->schedule(
        [this](float) {
          if ((mStoreRead = showStored()) && mLayer) mLayer->unschedule(kRetryKey);
        },
        kStoreRetryInterval, kRetryKey);
  }
  SettingsScreen::onLayerCreated();
  GameUtil::showAdBanner();
}

bool MenuScreen::showStored() {
  auto* store = eng::UserDefault::getInstance();
  const std::optional<bool> firstUse = store->readBool(StoreKeys::kFirstUsing, true);
  const std::optional<bool> active = firstUse ? LockSettings::lockActive() : std::nullopt;
  const std::optional<int> style = active ? LockSettings::lockStyle() : std::nullopt;
  const bool read = firstUse && active && style;
  showStoredRows(read);
  if (!read) return false;
  // The layer was built showing what the store held then; a change since is shown ticking.
  const bool shown = mIsActive;
  mIsActive = *active;
  // The buttons were built from what the store held before.
  selectStyle(*style);
  if (*firstUse) {
    store->setBoolForKey(StoreKeys::kFirstUsing, false);
    store->setBoolForKey(StoreKeys::kLockActive, true);
    store->setIntegerForKey(StoreKeys::kStyleLock, StoreKeys::kStylePattern);
    if (store->flush()) {
      // The host hears that the lock is on before the menu shows it so.
      GameUtil::setActive(true);
      mIsActive = true;
      selectStyle(StoreKeys::kStylePattern);
    } else {
      eng::logWarning("MenuScreen: the first-use settings could not be saved; shown as stored");
      store->discardPending();
    }
  }
  showActive(mIsActive, mIsActive != shown);
  tellReset();
  return true;
}

void MenuScreen::tellReset() {
  auto* store = eng::UserDefault::getInstance();
  if (!store->getBoolForKey(StoreKeys::kStoreReset)) return;
  Toast::show(app::Application::getInstance(), Res::getString(kTextSettingsReset), kResetToastSeconds);
  store->setBoolForKey(StoreKeys::kStoreReset, false);
  // Told once; should that not be stored, it is told again next time.
  if (!store->flush()) store->discardPending();
}

void MenuScreen::showStoredRows(bool visible) {
  for (eng::Node* node : {static_cast<eng::Node*>(mSpActive), static_cast<eng::Node*>(mLbActive),
                          static_cast<eng::Node*>(mSpStylePattern), static_cast<eng::Node*>(mSpStyleIphone)}) {
    if (node) node->setVisible(visible);
  }
  if (!visible && mSpTick) mSpTick->setVisible(false);
}

void MenuScreen::onDestroyLayer() {
  BaseScreen::onDestroyLayer();
  GameUtil::hideBanner();
  // The layer takes its nodes with it.
  mLbWarning = nullptr;
  mSpTick = nullptr;
  mSpActive = nullptr;
  mLbActive = nullptr;
  mSpStylePattern = nullptr;
  mSpStyleIphone = nullptr;
}

void MenuScreen::onDestroy() {
  BaseScreen::onDestroy();
  mListFrame.clear();
}

// ---- input

bool MenuScreen::onTouchBegan(eng::Touch* touch, eng::Event* event) {
  BaseScreen::onTouchBegan(touch, event);
  const eng::Vec2 p = touch->getLocation();
  mTouchRow = rowAt(p.y);
  if (mTouchRow == kRowStyle) {
    // A touch between the two buttons keeps the side of the last one touched.
    if (p.x < kStyleLeftX)
      mTouchSide = 0;
    else if (p.x > kStyleRightX)
      mTouchSide = 1;
  }
  return true;
}

void MenuScreen::onTouchMoved(eng::Touch* touch, eng::Event* event) { BaseScreen::onTouchMoved(touch, event); }

void MenuScreen::onTouchEnded(eng::Touch* touch, eng::Event* event) {
  BaseScreen::onTouchEnded(touch, event);
  mIsEnable = false;
  if (mLbWarning) mLbWarning->setVisible(false);
  const eng::Vec2 p = touch->getLocation();
  const int row = rowAt(p.y);
  if (row != mTouchRow) {
    mIsEnable = true;
    return;
  }
  switch (row) {
    case kRowStyle:
      onStyleRow(p.x);
      break;
    case kRowActive:
      onActiveRow();
      break;
    case kRowPassword:
      disableControl();
      playTouchSound();
      if (storedStyle() != StoreKeys::kStylePattern)
        open(SetPinScreen::create(0));
      else
        open(SetPassScreen::create(0));
      break;
    case kRowPattern:
      // Off first: a second tap during the slide must not open the themes twice.
      disableControl();
      playTouchSound();
      open(SelectPatternScreen::create());
      break;
    case kRowBackground:
      // Controls off first: a second tap during the slide must not open it twice.
      disableControl();
      playTouchSound();
      open(SetupBgScreen::create());
      break;
    case kRowRate:
      playTouchSound();
      GameUtil::rate();
      break;
    case kRowShare:
      playTouchSound();
      GameUtil::shareApp();
      break;
    default:
      break;
  }
  mIsEnable = true;
}

void MenuScreen::onStyleRow(float x) {
  if (!mStoreRead) return;
  // Any non-zero style is the phone style.
  const bool phone = storedStyle() != StoreKeys::kStylePattern;
  auto* store = eng::UserDefault::getInstance();
  // Unlike the other rows, the style row plays no click.
  if (x < kStyleLeftX && mTouchSide == 0 && phone) {
    if (!LockCodeStore::hasPin()) {
      store->setIntegerForKey(StoreKeys::kStyleLock, StoreKeys::kStylePattern);
      selectStyle(saveOrRevert("MenuScreen") ? StoreKeys::kStylePattern : storedStyle());
    } else {
      // The passcode is proven first; a second tap during the slide must not open it twice.
      disableControl();
      open(SetPinScreen::create(1));
    }
  } else if (x > kStyleRightX && mTouchSide == 1 && !phone) {
    if (LockCodeStore::hasPattern()) {
      disableControl();
      open(SetPassScreen::create(1));
    } else {
      store->setIntegerForKey(StoreKeys::kStyleLock, StoreKeys::kStylePhone);
      selectStyle(saveOrRevert("MenuScreen") ? StoreKeys::kStylePhone : storedStyle());
    }
  }
  // A tap on the selected button, between the buttons, or ending on the other button than
  // the one it started on does nothing.
}

void MenuScreen::onActiveRow() {
  if (!mStoreRead) return;
  disableControl();
  playTouchSound();
  // Switching without a code for the current style is allowed; the warning says so.
  const bool codeMissing =
      storedStyle() == StoreKeys::kStylePattern ? !LockCodeStore::hasPattern() : !LockCodeStore::hasPin();
  if (codeMissing) showWarning();
  auto* store = eng::UserDefault::getInstance();
  store->setBoolForKey(StoreKeys::kLockActive, !mIsActive);
  // The row and the host follow what was stored, not what was asked for.
  const bool saved = saveOrRevert("MenuScreen");
  if (saved) {
    mIsActive = !mIsActive;
    showActive(mIsActive, true);
  }
  enableControl();
  if (saved) GameUtil::setActive(mIsActive);
}

// ---- handlers

void MenuScreen::goBack() {
  disableControl();
  eng::Director::getInstance()->end();
}

void MenuScreen::playTouchSound() { SettingsHeader::playClick(); }

void MenuScreen::open(BaseScreen* screen) {
  if (screen) app::Application::getInstance()->switchScreenWithAni(screen);
}
