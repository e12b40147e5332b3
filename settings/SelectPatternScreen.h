#pragma once
// The sources of the lock items: the user's own photos and the three seasonal themes, one row
// each. A theme opens its grid of pictures (ListItemScreen), the photo row the photo screen
// (SetItemScreen). The list is made again each time a screen over it finishes.
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Event.h"
#include "engine/scene/Touch.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewDataSource.h"
#include "engine/ui/TableViewDelegate.h"
#include "settings/Sample.h"
#include "settings/SettingsScreen.h"

class SelectPatternScreen : public SettingsScreen, public eng::TableViewDataSource, public eng::TableViewDelegate {
 public:
  static constexpr float kCellWidth = 720;
  static constexpr float kCellHeight = 150;
  static constexpr float kListHeight = 1100;
  static constexpr int kTagIcon = 1;
  static constexpr int kTagTitle = 2;
  static constexpr int kTagSeparator = 3;
  // List order: the photo source first, then the themes by their number.
  static constexpr int kSourcePhoto = 0;

  static SelectPatternScreen* create();

  BaseLayer* onCreateLayer() override;
  void onDestroyLayer() override;
  void onDestroy() override;
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override { return true; }
  void onTouchMoved(eng::Touch* touch, eng::Event* event) override {}
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override {}

  // The table's data source and delegate.
  long numberOfCells(eng::TableView* table) override { return long(mListSample.size()); }
  eng::Size cellSize(eng::TableView* table) override { return eng::Size(kCellWidth, kCellHeight); }
  eng::TableViewCell* cellAtIndex(eng::TableView* table, long index) override;
  void cellTouched(eng::TableView* table, eng::TableViewCell* cell) override;

  void initSample();
  eng::TableViewCell* createTableViewCell(long index);
  void reUseCell(eng::TableViewCell* cell, long index);

  eng::TableView* tableView() const { return mTableView; }
  const eng::RefVector<Sample>& listSample() const { return mListSample; }

 protected:
  SelectPatternScreen() : SettingsScreen({}) {}

 private:
  eng::TableView* mTableView = nullptr;  // a child of the layer
  eng::RefVector<Sample> mListSample;
};
