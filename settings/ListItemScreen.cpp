#include "settings/ListItemScreen.h"

#include <algorithm>

#include "engine/base/RefPtr.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Label.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "host/GameUtil.h"
#include "settings/PickedPhotoCopies.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "store/StoreKeys.h"
#include "util/Util.h"
#include "widgets/TickAnimation.h"

namespace {
using namespace ResIds;
constexpr float kSubtitleSize = 40;
const eng::Vec2 kOkPosition(360, 100);

// The first picture of a theme table and how many follow.
struct ThemeItems {
  std::string (*get)(int);
  int first, count;
};
}  // namespace

ListItemScreen* ListItemScreen::create(int theme) {
  auto* screen = new ListItemScreen(theme);
  screen->autorelease();
  return screen;
}

void ListItemScreen::initItem(const std::string& background, const std::string& titleBar, const std::string& icon,
                              const std::string& title) {
  mPathBg = background;
  mPathTitleBar = titleBar;
  mPathIcon = icon;
  mTitle = title;
}

void ListItemScreen::initItem() {
  mListItem.clear();
  ThemeItems items{nullptr, 0, 0};
  switch (mTheme) {
    case kThemeNoel:
      initItem(Res::getImgNoel(0), Res::getImgNoel(1), Res::getImg(kImgThemeNoel), Res::getString(kTextNoelTitle));
      items = {Res::getImgNoel, 2, 40};
      break;
    case kThemeNewYear:
      // The New Year wears the zodiac's background and title bar.
      initItem(Res::getImgZodiac(0), Res::getImgZodiac(1), Res::getImg(kImgThemeLunar),
               Res::getString(kTextNewYearTitle));
      items = {Res::getImgLunar, 0, 12};
      break;
    case kThemeZodiac:
      initItem(Res::getImgZodiac(0), Res::getImgZodiac(1), Res::getImg(kImgThemeZodiac),
               Res::getString(kTextZodiacTitle));
      items = {Res::getImgZodiac, 2, 12};
      break;
    default:
      initItem("", "", "", "");
      return;
  }
  for (int i = 0; i < items.count; ++i) mListItem.push_back(items.get(items.first + i));
}

bool ListItemScreen::isSelected(long index) const {
  return index >= 0 && std::find(mListSelect.begin(), mListSelect.end(), int(index)) != mListSelect.end();
}

// ---- layout

BaseLayer* ListItemScreen::onCreateLayer() {
  initItem();
  BaseLayer* layer = BaseScreen::onCreateLayer();
  SettingsHeader::Options options{kImgThemesBackground, kTextPatternTitle, -1, 400};
  // A theme without pictures of its own shows the plain header, as the theme list does.
  options.backgroundPath = mPathBg;
  options.titleBarPath = mPathTitleBar;
  options.titleIconPath = mPathIcon;
  options.titleString = mTitle;
  const SettingsHeader::Parts header = buildHeader(layer, options);

  auto* subtitle = eng::Label::createWithTTF(Res::getString(kTextSelectItem), Fonts::kTitle, kSubtitleSize);
  subtitle->setName("subtitle");
  subtitle->setTextColor(eng::Color4B(255, 255, 255, 255));
  subtitle->setPosition(360, 1050);
  Util::reScaleSprite(subtitle);
  layer->addChild(subtitle, 0);

  mListFrame = TickAnimation::frames();

  mTableView = MultiColumnTableView::create(this, eng::Size(kGridWidth, kGridHeight));
  mTableView->setName("grid");
  mTableView->setDirection(eng::ScrollView::Direction::VERTICAL);
  mTableView->setVerticalFillOrder(eng::TableView::VerticalFillOrder::TOP_DOWN);
  mTableView->setDelegate(this);
  mTableView->setColCount(kColumns);
  mTableView->setAnchorPoint(eng::Vec2(0, 0));
  mTableView->setPosition(0, kGridY);
  layer->addChild(mTableView, 0);
  mTableView->reloadData();

  mBtOk = eng::MenuItemImage::create(Res::getImg(kImgBgCircle), Res::getImg(kImgBgCircle),
                                     [this](eng::Ref* sender) { btOkClick(sender); });
  if (mBtOk) {
    mBtOk->setName("btOk");
    mBtOk->setPosition(kOkPosition);
    Util::reScaleSprite(mBtOk);
  }
  if ((mSpOkTick = eng::Sprite::create(Res::getImg(kImgBgTick)))) {
    mSpOkTick->setName("okTick");
    mSpOkTick->setPosition(kOkPosition);
    Util::reScaleSprite(mSpOkTick);
    layer->addChild(mSpOkTick, 0);
  }
  addMenu(layer, {header.back, mBtOk});
  return layer;
}

eng::TableViewCell* ListItemScreen::cellAtIndex(eng::TableView* table, long index) {
  eng::TableViewCell* cell = table->dequeueCell();
  if (!cell) return createTableViewCell(index);
  reUseCell(cell, index);
  return cell;
}

eng::TableViewCell* ListItemScreen::createTableViewCell(long index) {
  auto* cell = eng::TableViewCell::create();
  reUseCell(cell, index);
  return cell;
}

void ListItemScreen::reUseCell(eng::TableViewCell* cell, long index) {
  if (index < 0 || index >= long(mListItem.size())) return;
  cell->removeChildByTag(kTagPicture);
  if (auto* picture = eng::Sprite::create(mListItem[std::size_t(index)])) {
    picture->setPosition(kCellWidth / 2, kCellHeight / 2);
    Util::reScaleItemLock(picture);
    Util::reScaleSprite(picture);
    cell->addChild(picture, 0, kTagPicture);
  }
  // A reused cell may carry the mark of the index it showed before.
  eng::Node* mark = cell->getChildByTag(kTagMark);
  const bool selected = isSelected(index);
  if (mark && !selected) cell->removeChild(mark, true);
  if (!mark && selected) createEffectSelectPackage(cell);
}

void ListItemScreen::createEffectSelectPackage(eng::TableViewCell* cell) {
  auto* mark = TickAnimation::createSprite();
  if (!mark) return;
  // On the picture's lower left corner, wherever the picture's shape puts it.
  mark->setPosition(eng::Vec2(kCellWidth / 2, kCellHeight / 2) +
                    Util::shownOffset(eng::Vec2(50 - kCellWidth / 2, 50 - kCellHeight / 2)));
  mark->setScale(0.5f);
  Util::reScaleSprite(mark);
  cell->addChild(mark, 0, kTagMark);
  playTickOn(mark);
}

void ListItemScreen::playTickOn(eng::Sprite* sprite) { TickAnimation::play(sprite, mListFrame); }

// ---- life cycle

void ListItemScreen::onDestroyLayer() {
  BaseScreen::onDestroyLayer();
  mTableView = nullptr;
  mBtOk = nullptr;
  mSpOkTick = nullptr;
}

void ListItemScreen::onDestroy() {
  BaseScreen::onDestroy();
  mListSelect.clear();
  mListFrame.clear();
  mListItem.clear();
  // Theme pictures stored over the user's photos leave those photos' copies unused.
  PickedPhotoCopies::removeUnused();
}

// ---- input

void ListItemScreen::cellTouched(eng::TableView*, eng::TableViewCell* cell) {
  // Once OK has stored the ticks, the grid shows them as stored until the screen goes.
  if (mIsSaved) return;
  playClick();
  const long index = cell->getIndex();
  if (index < 0 || index >= long(mListItem.size())) return;
  if (eng::Node* mark = cell->getChildByTag(kTagMark)) {
    cell->removeChild(mark, true);
    std::replace(mListSelect.begin(), mListSelect.end(), int(index), kNoTick);
    return;
  }
  mListSelect.push_back(int(index));
  createEffectSelectPackage(cell);
}

// ---- handlers

void ListItemScreen::btOkClick(eng::Ref*) {
  // The controls stay on while the tick plays; a second OK must not store or finish again
  // (finishing twice would take the theme list away too).
  if (mIsSaved) return;
  mIsSaved = true;
  mIsEnable = false;
  if (mSpOkTick) mSpOkTick->setVisible(false);
  auto* store = eng::UserDefault::getInstance();
  int n = 0;
  for (int e : mListSelect) {
    if (e < 0 || e >= int(mListItem.size())) continue;
    store->setStringForKey(StoreKeys::itemLock(n).c_str(), mListItem[std::size_t(e)]);
    ++n;
  }
  if (!saveOrRevert("ListItemScreen")) {
    // Nothing was stored: OK can be pressed again.
    mIsSaved = false;
    mIsEnable = true;
    if (mSpOkTick) mSpOkTick->setVisible(true);
    return;
  }
  if (mLayer) {
    if (auto* tick = TickAnimation::createSprite()) {
      tick->setName("okTickPlaying");
      tick->setPosition(mSpOkTick ? mSpOkTick->getPosition() : kOkPosition);
      Util::reScaleSprite(tick);
      mLayer->addChild(tick, 0);
      playTickOn(tick);
    }
    eng::RefPtr<ListItemScreen> keep(this);
    mLayer->runAction(eng::Sequence::create(eng::DelayTime::create(kLeaveDelay),
                                            eng::CallFunc::create([keep]() { keep->finishScreen(); })));
  }
  GameUtil::randomAd();
}

void ListItemScreen::finishScreen() {
  // Only while this screen is the one on top: a late call must not finish the one below.
  if (mIsLeaving) return;
  leave();
}
