/*
 * Builds a vertical list of icon-and-title rows and opens another screen for the row touched. The
 * rows' data is filled before the table exists, because reloading makes the table ask this object
 * for the number, size and content of its cells. New cells and cells taken back from the table
 * both pass through reUseCell, which alone decides how a row looks. A touch goes the other way,
 * from the cell's index to the screen to open.
 */
#include "settings/SelectPatternScreen.h"

#include "app/Application.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "settings/ListItemScreen.h"
#include "settings/SetItemScreen.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "util/Util.h"

namespace {
using namespace ResIds;
constexpr float kTitleSize = 40;
}  // namespace

SelectPatternScreen* SelectPatternScreen::create() {
  auto* screen = new SelectPatternScreen();
  screen->autorelease();
  return screen;
}

void SelectPatternScreen::initSample() {
  // The layer can be built more than once; without this a second build would show eight rows
  // instead of four.
  mListSample.clear();
  // The position here is the number handed to ListItemScreen: 1, 2 and 3 for the themes after the
  // photo row at 0. Reordering the entries changes which theme a row opens.
  const int sources[][2] = {{kImgThemeUpload, kTextUploadPhoto},
                            {kImgThemeNoel, kTextNoel},
                            {kImgThemeLunar, kTextNewYear},
                            {kImgThemeZodiac, kTextZodiac}};
  for (const auto& source : sources)
    mListSample.pushBack(Sample::create(Res::getImg(source[0]), Res::getString(source[1])));
}

// ---- layout

BaseLayer* SelectPatternScreen::onCreateLayer() {
  BaseLayer* layer = BaseScreen::onCreateLayer();
  const SettingsHeader::Parts header =
      buildHeader(layer, {kImgThemesBackground, kTextPatternTitle, kImgMenuPattern, 400});
  addMenu(layer, {header.back});
  initSample();
  mTableView = eng::TableView::create(this, eng::Size(kCellWidth, kListHeight));
  mTableView->setName("list");
  mTableView->setDirection(eng::ScrollView::Direction::VERTICAL);
  mTableView->setVerticalFillOrder(eng::TableView::VerticalFillOrder::TOP_DOWN);
  mTableView->setDelegate(this);
  mTableView->setAnchorPoint(eng::Vec2(0, 0));
  mTableView->setPosition(0, 0);
  layer->addChild(mTableView, 0);
  mTableView->reloadData();
  return layer;
}

eng::TableViewCell* SelectPatternScreen::cellAtIndex(eng::TableView* table, long index) {
  eng::TableViewCell* cell = table->dequeueCell();
  if (!cell) return createTableViewCell(index);
  reUseCell(cell, index);
  return cell;
}

eng::TableViewCell* SelectPatternScreen::createTableViewCell(long index) {
  auto* cell = eng::TableViewCell::create();
  reUseCell(cell, index);
  return cell;
}

void SelectPatternScreen::reUseCell(eng::TableViewCell* cell, long index) {
  if (index < 0 || index >= long(mListSample.size())) return;
  const Sample* sample = mListSample.at(std::size_t(index));
  // A reused cell still carries the icon and title of its former row. Both go by tag, while the
  // separator is the same in each row and stays.
  cell->removeChildByTag(kTagIcon);
  cell->removeChildByTag(kTagTitle);
  float iconWidth = 0;
  if (auto* icon = eng::Sprite::create(sample->mIcon)) {
    icon->setPosition(70, 75);
    Util::reScaleSprite(icon);
    cell->addChild(icon, 0, kTagIcon);
    iconWidth = Util::shownWidth(icon);
  }
  auto* title = eng::Label::createWithTTF(sample->mTitle, Fonts::kTitle, kTitleSize);
  title->setTextColor(eng::Color4B(255, 255, 255, 255));
  title->setAnchorPoint(eng::Vec2(0, 0.5f));
  // An icon shown 100 wide puts the title's left edge at 170; without an icon it starts at 70.
  title->setPosition(70 + iconWidth, 75);
  Util::reScaleSprite(title);
  cell->addChild(title, 0, kTagTitle);
  if (eng::Node* line = cell->getChildByTag(kTagSeparator)) {
    line->setVisible(true);
  } else if (auto* separator = eng::Sprite::create(Res::getImg(kImgMenuLine))) {
    separator->setName("line");
    separator->setPosition(360, 5);
    separator->setScaleX(0.9f);
    Util::reScaleLevelLine(separator);
    cell->addChild(separator, 0, kTagSeparator);
  }
}

// ---- life cycle

void SelectPatternScreen::onDestroyLayer() {
  BaseScreen::onDestroyLayer();
  // The table was a child of the layer, so the pointer must not outlive it.
  mTableView = nullptr;
}

void SelectPatternScreen::onDestroy() {
  BaseScreen::onDestroy();
  mListSample.clear();
}

// ---- input

void SelectPatternScreen::cellTouched(eng::TableView*, eng::TableViewCell* cell) {
  // The list stays on under the photo screen while that slides in, but takes no second choice:
  // once it has opened a screen it is no longer the one on top.
  if (app::Application::getInstance()->getCurrentScreen() != this) return;
  playClick();
  const long index = cell->getIndex();
  if (index < 0 || index >= long(mListSample.size())) return;
  if (index == kSourcePhoto) {
    // The photo screen opens over a list that stays switched on.
    app::Application::getInstance()->switchScreenWithAni(SetItemScreen::create());
    return;
  }
  // A theme row, unlike the photo row, switches this screen's control off before the next one
  // opens.
  disableControl();
  app::Application::getInstance()->switchScreenWithAni(ListItemScreen::create(int(index)));
}
