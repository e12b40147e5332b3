#include "settings/SetupBgScreen.h"

#include <algorithm>

#include "ParserData/ParserJson.h"
#include "app/Application.h"
#include "engine/base/RefPtr.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Event.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Touch.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "host/GallaryHelper.h"
#include "host/GameUtil.h"
#include "net/DataLoader.h"
#include "net/ImageLoader.h"
#include "settings/PickedPhotoCopies.h"
#include "store/BgServiceSetting.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "store/StoreKeys.h"
#include "util/Util.h"
#include "widgets/Progress.h"
#include "widgets/TickAnimation.h"
#include "widgets/Toast.h"

namespace {

using namespace ResIds;

constexpr float kLibraryY = 1050;
constexpr float kLibraryBarY = 1048;
constexpr float kTextSize = 42;
constexpr eng::Vec2 kPreviewPos{360, 600};
constexpr eng::Vec2 kOkPos{360, 55};
constexpr float kNextX = 670;
constexpr float kBlinkFade = 0.5f;
constexpr float kArrowSwing = 1.0f;
constexpr float kArrowSwingDistance = 20;
constexpr float kHintClearance = 8;
// The header's pieces stand above the preview, which is added later at the background's z.
constexpr int kZHeader = 10, kZTitle = 11, kZArrows = 3;

void raise(BaseLayer* layer, const char* name, int z) {
  if (eng::Node* node = layer->getChildByName(name)) node->setLocalZOrder(z);
}

eng::FiniteTimeAction* blink() {
  return eng::Sequence::create(eng::FadeIn::create(kBlinkFade), eng::FadeOut::create(kBlinkFade));
}

}  // namespace

SetupBgScreen* SetupBgScreen::create() {
  auto* screen = new SetupBgScreen();
  screen->autorelease();
  return screen;
}

SetupBgScreen::~SetupBgScreen() {
  // An answer from the picker must never reach a screen that is gone.
  GallaryHelper::getInstance()->withdraw(this);
}

// ---- layout

BaseLayer* SetupBgScreen::onCreateLayer() {
  BaseLayer* layer = BaseScreen::onCreateLayer();
  const SettingsHeader::Parts header =
      buildHeader(layer, {kImgMenuBackground, kTextBackgroundTitle, kImgMenuBackgroundIcon, 400});
  raise(layer, "titleBar", kZHeader);
  raise(layer, "title", kZTitle);
  raise(layer, "titleIcon", kZTitle);
  buildLibraryRow(layer);
  buildHint(layer);
  if (header.back) mBackArea = header.back->getBoundingBox();
  buildButtons(layer, header.back);
  buildPreview(layer);
  buildArrows(layer);
  placeHint();

  mListFrame = TickAnimation::frames();
  return layer;
}

void SetupBgScreen::buildLibraryRow(BaseLayer* layer) {
  if (auto* bar = eng::Sprite::create(Res::getImg(kImgTitleBar))) {
    bar->setName("libraryBar");
    bar->setPosition(360, kLibraryBarY);
    layer->addChild(bar, kZHeader);
  }
  float textX = 5;
  float textY = kLibraryY - 2;
  if (auto* icon = eng::Sprite::create(Res::getImg(kImgThemeUpload))) {
    icon->setName("libraryIcon");
    Util::reScaleSprite(icon);
    // Its own width in from the edge and the text 5 points after it, both as they show.
    const float w = Util::shownWidth(icon);
    icon->setPosition(w, kLibraryY);
    layer->addChild(icon, kZTitle);
    textX = icon->getPositionX() + w / 2 + 5;
    textY = icon->getPositionY() - 2;
  }
  auto* text = eng::Label::createWithTTF(Res::getString(kTextLibraryPhoto), Fonts::kBold, kTextSize);
  text->setName("lbLibrary");
  text->setAnchorPoint(eng::Vec2(0, 0.5f));
  text->setPosition(textX, textY);
  Util::reScaleSprite(text);
  layer->addChild(text, kZHeader);
}

void SetupBgScreen::buildHint(BaseLayer* layer) {
  mLbTouch = eng::Label::createWithTTF(Res::getString(kTextTouchToPick), Fonts::kBold, kTextSize);
  mLbTouch->setName("lbTouch");
  mLbTouch->setPosition(kPreviewPos);
  mLbTouch->setAlignment(eng::TextHAlignment::CENTER);
  Util::reScaleSprite(mLbTouch);
  layer->addChild(mLbTouch, kZHeader);

  mSpArrow = eng::Sprite::create(Res::getImg(kImgSegment));
  if (!mSpArrow) return;
  mSpArrow->setName("arrow");
  Util::reScaleSprite(mSpArrow);
  layer->addChild(mSpArrow, kZHeader);
}

void SetupBgScreen::placeHint() {
  // The hint stands centred between the two step arrows with its own arrow left of it; a hint
  // too wide for that room (the Vietnamese one) wraps onto a second line rather than running
  // into the arrows or off the screen.
  const float arrowWidth = mSpArrow ? Util::shownWidth(mSpArrow) : 0;
  const float left = (mSpPrev ? mSpPrev->getPositionX() + Util::shownWidth(mSpPrev) / 2 : 0) + kHintClearance;
  const float right = (mSpNext ? mSpNext->getPositionX() - Util::shownWidth(mSpNext) / 2 : 720) - kHintClearance;
  // At rest the arrow's right end is half its width short of the hint, and its swing (20
  // points at the design shape, as far as it shows, ending at half its width) stops short of
  // it too; its left end lies 1.5 widths out.
  const float half = std::min(right - kPreviewPos.x, kPreviewPos.x - left - 1.5f * arrowWidth);
  if (half > 0 && Util::shownWidth(mLbTouch) > 2 * half && mLbTouch->getScaleX() > 0)
    mLbTouch->setMaxLineWidth(2 * half / mLbTouch->getScaleX());
  if (!mSpArrow) return;
  mSpArrow->setPosition(kPreviewPos.x - Util::shownWidth(mLbTouch) / 2 - arrowWidth, kPreviewPos.y - 2);
  // Swings toward the hint and swells, both at once, for as long as the screen is up.
  const float content = mSpArrow->getContentSize().width;
  const float swing = content > 0 ? kArrowSwingDistance * arrowWidth / content : 0;
  auto* move = eng::MoveBy::create(kArrowSwing, eng::Vec2(swing, 0));
  mSpArrow->runAction(eng::RepeatForever::create(eng::Sequence::create(move, move->reverse())));
  auto* swell = eng::ScaleBy::create(kArrowSwing, 0.5f, 1.3f);
  mSpArrow->runAction(eng::RepeatForever::create(eng::Sequence::create(swell, swell->reverse())));
}

void SetupBgScreen::buildButtons(BaseLayer* layer, eng::MenuItemImage* back) {
  mBtOk = eng::MenuItemImage::create(Res::getImg(kImgBgCircle), Res::getImg(kImgBgCircle),
                                     [this](eng::Ref* sender) { btOkClick(sender); });
  if (mBtOk) {
    mBtOk->setName("btOk");
    mBtOk->setPosition(kOkPos);
    Util::reScaleSprite(mBtOk);
  }
  mSpOkTick = eng::Sprite::create(Res::getImg(kImgBgTick));
  if (mSpOkTick) {
    mSpOkTick->setName("okTick");
    mSpOkTick->setPosition(kOkPos);
    Util::reScaleSprite(mSpOkTick);
    layer->addChild(mSpOkTick, kZHeader);
  }
  addMenu(layer, {back, mBtOk})->setLocalZOrder(kZHeader);
}

void SetupBgScreen::buildPreview(BaseLayer* layer) {
  mSpPreview = eng::Sprite::create(Res::getImg(kImgBgSetupBackground));
  if (!mSpPreview) mSpPreview = eng::Sprite::create();
  mSpPreview->setName("preview");
  mSpPreview->setPosition(kPreviewPos);
  Util::reScaleBackgroung(mSpPreview);
  layer->addChild(mSpPreview, 0);
}

void SetupBgScreen::buildArrows(BaseLayer* layer) {
  mActionNext = blink();
  mActionPrev = blink();
  mSpNext = eng::Sprite::create(Res::getImg(kImgBgNext));
  if (mSpNext) {
    mSpNext->setName("next");
    mSpNext->setPosition(kNextX, kPreviewPos.y);
    Util::reScaleSprite(mSpNext);
    layer->addChild(mSpNext, kZArrows);
  }
  mSpPrev = eng::Sprite::create(Res::getImg(kImgBgNext));
  if (mSpPrev) {
    mSpPrev->setName("prev");
    mSpPrev->setRotation(180);
    mSpPrev->setPosition(720 - kNextX, kPreviewPos.y);
    Util::reScaleSprite(mSpPrev);
    layer->addChild(mSpPrev, kZArrows);
  }
  // Seen only while they blink.
  if (mSpNext) mSpNext->setOpacity(0);
  if (mSpPrev) mSpPrev->setOpacity(0);
  blinkArrows();
}

void SetupBgScreen::blinkArrows() {
  if (mSpNext) {
    mSpNext->stopAllActions();
    mSpNext->runAction(mActionNext.get());
  }
  if (mSpPrev) {
    mSpPrev->stopAllActions();
    mSpPrev->runAction(mActionPrev.get());
  }
}

// ---- life cycle

void SetupBgScreen::onLayerCreated() {
  mListPathBg.clear();
  for (int i = 0; i < kBuiltInCount; ++i) mListPathBg.push_back(Res::getImg(kImgBgSetupBackground + i));
  SettingsScreen::onLayerCreated();
}

void SetupBgScreen::onDestroy() {
  mIsDestroyed = true;
  GallaryHelper::getInstance()->withdraw(this);
  BaseScreen::onDestroy();
  // Left with OK or without: the photos picked here and not stored go.
  PickedPhotoCopies::removeUnused();
  mListFrame.clear();
  mListModel.clear();
  mListPathBg.clear();
  mActionNext.reset();
  mActionPrev.reset();
  mBtOk = nullptr;
  mLbTouch = nullptr;
  mSpArrow = nullptr;
  mSpPreview = nullptr;
  mSpOkTick = nullptr;
  mSpNext = nullptr;
  mSpPrev = nullptr;
}

// ---- input

bool SetupBgScreen::onTouchBegan(eng::Touch* touch, eng::Event* event) {
  BaseScreen::onTouchBegan(touch, event);
  mPosBegin = touch->getLocation();
  blinkArrows();
  return true;
}

void SetupBgScreen::onTouchMoved(eng::Touch* touch, eng::Event* event) { BaseScreen::onTouchMoved(touch, event); }

void SetupBgScreen::onTouchEnded(eng::Touch* touch, eng::Event* event) {
  BaseScreen::onTouchEnded(touch, event);
  mPosEnd = touch->getLocation();
  // Once OK has stored its choice the preview takes no further step.
  if (mIsConfirmed) return;
  const float y = mPosEnd.y;
  if (y > kPreviewTop && y < kLibraryTop) {
    GallaryHelper::getInstance()->pickerGallaryForBackGround(
        [this](const std::string& path) { getImgFromLibrary(path); }, this);
    return;
  }
  if (!(y > kPreviewBottom && y < kPreviewTop)) return;  // the buttons are the menu's
  playClick();
  // A tap, or a finger that went left, steps forward; any move to the right steps back.
  if (mPosBegin.x - mPosEnd.x >= 0)
    stepForward();
  else
    stepBack();
}

void SetupBgScreen::stepForward() {
  ++mIndexBg;
  const int count = int(mListPathBg.size());
  if (mIndexBg < count) {
    showEntry();
    return;
  }
  if (mPictureInFlight) {
    // The next picture is on its way already: the user waits for it at its place.
    mIndexBg = count;
    mAwaitingPicture = true;
    return;
  }
  if (!mListModel.empty()) {
    ++mIndexModel;
    if (mIndexModel < int(mListModel.size())) {
      // mIndexBg stays one past the end, where the picture will be appended.
      mIsLoadingImage = 1;
      fetchPicture();
      return;
    }
  }
  // No page yet, or every background of this one used: the next page.
  mIndexBg = count - 1;
  mIndexModel = -1;
  loadDataForPathIMG(mPageIndex);
}

void SetupBgScreen::stepBack() {
  mAwaitingPicture = false;
  mIndexBg = std::max(mIndexBg - 1, 0);
  showEntry();
}

void SetupBgScreen::showEntry() {
  if (mListPathBg.empty()) return;
  mIndexBg = std::min(mIndexBg, int(mListPathBg.size()) - 1);
  mPathSelect = mListPathBg[std::size_t(mIndexBg)];
  if (!mPathSelect.empty()) showOnPreview(mPathSelect);
}

void SetupBgScreen::showOnPreview(const std::string& path) {
  if (!mSpPreview) return;
  std::string shown = path;
  eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(shown);
  if (!texture) {
    shown = Res::getImg(kImgDefaultLockBackground);
    texture = eng::TextureCache::getInstance()->addImage(shown);
  }
  if (!texture) return;
  const eng::Size& size = texture->getContentSize();
  mSpPreview->setSpriteFrame(eng::SpriteFrame::create(shown, eng::Rect(0, 0, size.width, size.height)));
  Util::reScaleBackgroung(mSpPreview);
}

// ---- loading

void SetupBgScreen::loadDataForPathIMG(int) {
  const std::string url = BgServiceSetting::listPageUrl(mPageIndex);
  mIsLoadingImage = 0;
  // The page before is used up (or never came): should this one fail, the next step forward
  // asks for it again instead of walking the old page a second time.
  mListModel.clear();
  // The loader may answer after this screen has gone; the reference keeps the object and
  // canShow tells the answer that nobody is listening.
  eng::RefPtr<SetupBgScreen> self(this);
  mPageRequest = DataLoader::loadDataOrvik(
      url, [self]() { self->beforLoadBackground(); },
      [self]() {
        self->mPageRequest = 0;
        self->loadBackgroundFail();
      },
      [self](const char* text) {
        self->mPageRequest = 0;
        self->loadBackgroundComplete(text);
      },
      true, TYPE_LOAD_NETWORK_FIRST, [](const std::string& text) { return ParserJson::readsAsList(text); });
}

void SetupBgScreen::fetchPicture() {
  const std::string link = mListModel.at(std::size_t(mIndexModel))->getLink();
  mPictureInFlight = true;
  mAwaitingPicture = true;
  eng::RefPtr<SetupBgScreen> self(this);
  // A picture in the cache arrives before loadImage returns, and leaves no request behind.
  const std::uint64_t request = ImageLoader::loadImage(
      link, [self]() { self->beforLoadBackground(); }, [self]() { self->pictureFailed(); },
      [self](const std::string& path) { self->loadImgBgComplete(path); });
  if (mPictureInFlight) mPictureRequest = request;
}

void SetupBgScreen::beforLoadBackground() {
  if (!canShow()) return;
  Progress::show(true);
  eng::RefPtr<SetupBgScreen> self(this);
  Progress::setBackHandler([self](bool byButton) { self->cancelLoad(byButton); }, mBackArea);
}

void SetupBgScreen::cancelLoad(bool byButton) {
  if (!canShow()) return;
  if (byButton) playClick();
  auto* client = eng::HttpClient::getInstance();
  if (mPageRequest) client->cancel(mPageRequest);
  if (mPictureRequest) client->cancel(mPictureRequest);
  mPageRequest = 0;
  mPictureRequest = 0;
  mPictureInFlight = false;
  mAwaitingPicture = false;
  Progress::hide();
  // Back on the entry shown before the step; a step forward asks for the page, or for the
  // page's first picture, again.
  mIndexBg = int(mListPathBg.size()) - 1;
  mIndexModel = -1;
  mIsLoadingImage = 0;
}

void SetupBgScreen::loadBackgroundFail() {
  if (!canShow()) return;
  Progress::hide();
  Toast::show(app::Application::getInstance(), Res::getString(kTextNoNetwork), kNetworkToastSeconds);
}

void SetupBgScreen::loadBackgroundComplete(const char* text) {
  if (!canShow() || mIsLoadingImage != 0) return;
  mListModel = ParserJson::getBgImage(text ? text : "");
  if (mListModel.empty()) {
    // The same page is asked again at the next step. After a good page this is the end of the
    // list and says nothing; on the first page, there is nothing to browse at all.
    if (mPageIndex == 0) {
      loadBackgroundFail();
    } else {
      Progress::hide();
    }
    return;
  }
  ++mPageIndex;
  ++mIndexModel;
  ++mIndexBg;
  mIsLoadingImage = 1;
  // The spinner stays up until the page's first picture has arrived or failed.
  fetchPicture();
}

void SetupBgScreen::loadImgBgComplete(const std::string& path) {
  if (!canShow()) return;
  Progress::hide();
  mPictureInFlight = false;
  mPictureRequest = 0;
  const bool awaited = mAwaitingPicture && !mIsConfirmed;
  mAwaitingPicture = false;
  // In its place at the end of the list, unless a page sent the same picture before.
  const int waitingAt = int(mListPathBg.size());
  int place = waitingAt;
  const auto downloaded = mListPathBg.begin() + std::min<std::ptrdiff_t>(kBuiltInCount, waitingAt);
  const auto found = std::find(downloaded, mListPathBg.end(), path);
  if (found == mListPathBg.end()) {
    mListPathBg.push_back(path);
  } else {
    place = int(found - mListPathBg.begin());
  }
  // Shown and selected only for a user still waiting for it; otherwise it is there to step to.
  if (!awaited || mIndexBg != waitingAt) return;
  mIndexBg = place;
  mPathSelect = path;
  if (!path.empty()) showOnPreview(path);
}

void SetupBgScreen::pictureFailed() {
  mPictureInFlight = false;
  mPictureRequest = 0;
  mAwaitingPicture = false;
  loadBackgroundFail();
}

// ---- the photo library

void SetupBgScreen::getImgFromLibrary(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mPickedMutex);
    mPathPicked = path;
  }
  // Runs only while this screen is still the one waiting for the picker.
  GallaryHelper::getInstance()->postToMainThread(
      this, [this]() { createImgForLibrary(); }, path);
}

void SetupBgScreen::createImgForLibrary() {
  // A screen on its way out, or whose choice is stored, takes no photo.
  if (!canShow() || mIsLeaving || mIsConfirmed) return;
  {
    std::lock_guard<std::mutex> lock(mPickedMutex);
    mPathSelect = mPathPicked;
  }
  // The photo now stands where the user waited for a picture: that picture, when it comes,
  // is the next step forward.
  mAwaitingPicture = false;
  if (mIndexBg >= int(mListPathBg.size())) mIndexBg = int(mListPathBg.size()) - 1;
  if (!mPathSelect.empty()) {
    showOnPreview(mPathSelect);
  } else {
    Toast::show(app::Application::getInstance(), Res::getString(kTextNotCreatedImg), kPickFailedToastSeconds);
  }
}

// ---- handlers

void SetupBgScreen::btOkClick(eng::Ref*) {
  // The choice is stored once: the closing second takes no second OK, step or back.
  if (mIsConfirmed || !mLayer) return;
  mIsConfirmed = true;
  mIsEnable = false;
  disableControl();
  if (mSpOkTick) mSpOkTick->setVisible(false);

  auto* store = eng::UserDefault::getInstance();
  store->setStringForKey(StoreKeys::kBackground, mPathSelect);
  if (!saveOrRevert("SetupBgScreen")) {
    // Nothing was stored: OK can be pressed again.
    mIsConfirmed = false;
    enableControl();
    mIsEnable = true;
    if (mSpOkTick) mSpOkTick->setVisible(true);
    return;
  }

  if (auto* tick = TickAnimation::createSprite()) {
    tick->setName("okAnimation");
    tick->setPosition(mSpOkTick ? mSpOkTick->getPosition() : kOkPos);
    Util::reScaleSprite(tick);
    mLayer->addChild(tick, kZHeader);
    TickAnimation::play(tick, mListFrame);
  }
  eng::RefPtr<SetupBgScreen> self(this);
  mLayer->runAction(eng::Sequence::create(eng::DelayTime::create(kCloseDelay),
                                          eng::CallFunc::create([self]() { self->finishScreen(); })));
  GameUtil::randomAd();
}

void SetupBgScreen::finishScreen() {
  // Only this screen goes, and only while it is the one on top.
  if (mIsDestroyed || mIsLeaving || app::Application::getInstance()->getCurrentScreen() != this) return;
  eng::RefPtr<SetupBgScreen> keep(this);
  leave();
}
