#pragma once
// The pictures of one theme, three to a row. The user ticks pictures in the order in which
// they shall fill the pattern nodes; OK stores that order ("KeyItemLock0" for the first
// ticked, and so on), plays the tick at the button and leaves after a second. A removed tick
// leaves a -1 in the list of ticks, so the pictures ticked after it move up one node.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewDataSource.h"
#include "engine/ui/TableViewDelegate.h"
#include "settings/SettingsScreen.h"
#include "widgets/MultiColumnTableView.h"
#include "widgets/TickAnimation.h"

class ListItemScreen : public SettingsScreen, public eng::TableViewDataSource, public eng::TableViewDelegate {
 public:
  static constexpr int kThemeNoel = 1;
  static constexpr int kThemeNewYear = 2;
  static constexpr int kThemeZodiac = 3;
  static constexpr float kCellWidth = 240;
  static constexpr float kCellHeight = 200;
  static constexpr float kGridWidth = 720;
  static constexpr float kGridHeight = 800;
  static constexpr float kGridY = 200;
  static constexpr int kColumns = 3;
  static constexpr int kTagPicture = 0;
  static constexpr int kTagMark = 2;
  // How long the tick at OK shows before the screen leaves.
  static constexpr float kLeaveDelay = 1.0f;
  static constexpr int kNoTick = -1;

  static ListItemScreen* create(int theme);

  BaseLayer* onCreateLayer() override;
  void onDestroyLayer() override;
  void onDestroy() override;

  // The grid's data source and delegate.
  long numberOfCells(eng::TableView* table) override { return long(mListItem.size()); }
  eng::Size cellSize(eng::TableView* table) override { return eng::Size(kCellWidth, kCellHeight); }
  eng::TableViewCell* cellAtIndex(eng::TableView* table, long index) override;
  void cellTouched(eng::TableView* table, eng::TableViewCell* cell) override;

  void initItem();
  void initItem(const std::string& background, const std::string& titleBar, const std::string& icon,
                const std::string& title);
  eng::TableViewCell* createTableViewCell(long index);
  void reUseCell(eng::TableViewCell* cell, long index);
  void createEffectSelectPackage(eng::TableViewCell* cell);
  void btOkClick(eng::Ref* sender);
  void finishScreen();

  // A cell index is selected when it occurs in the list of ticks.
  bool isSelected(long index) const;
  int getTheme() const { return mTheme; }
  const std::vector<std::string>& listItem() const { return mListItem; }
  const std::vector<int>& listSelect() const { return mListSelect; }
  MultiColumnTableView* tableView() const { return mTableView; }
  eng::MenuItemImage* buttonOk() const { return mBtOk; }

 protected:
  explicit ListItemScreen(int theme) : SettingsScreen({}), mTheme(theme) {}

 private:
  void playTickOn(eng::Sprite* sprite);

  const int mTheme;
  std::string mTitle, mPathBg, mPathTitleBar, mPathIcon;
  std::vector<std::string> mListItem;
  std::vector<int> mListSelect;
  eng::RefVector<eng::SpriteFrame> mListFrame;
  // OK has stored the ticks: nothing more is stored or finished while the tick plays.
  bool mIsSaved = false;
  // Children of the layer.
  MultiColumnTableView* mTableView = nullptr;
  eng::MenuItemImage* mBtOk = nullptr;
  eng::Sprite* mSpOkTick = nullptr;
};
