#pragma once
// The pattern setup: a new pattern is drawn, accepted with OK and drawn again to confirm; a
// stored one is proven first. The drawing is the lock screen's (shared grid), except that the
// nodes all show the same picture and the segments stay on screen after the finger lifts.
// Mode 1 proves the stored pattern and goes on to the passcode setup; mode 2 (from the passcode
// setup) saves the pattern in place of the passcode and makes the pattern the lock style. A wrong
// proof counts with the lock's wrong codes, and their wait holds the proof back as it holds the
// lock (the grid draws nothing meanwhile).
#include <array>

#include "engine/scene/Event.h"
#include "engine/scene/Touch.h"
#include "settings/SettingsScreen.h"
#include "widgets/PatternGrid.h"
#include "widgets/WaitMessage.h"

namespace eng {
class Label;
class MenuItemImage;
}  // namespace eng

class SetPassScreen : public SettingsScreen {
 public:
  static SetPassScreen* create(int mode);

  BaseLayer* onCreateLayer() override;
  void onDestroyLayer() override;
  void onDestroy() override;
  void onUpdate(float dt) override;
  // The update shows the countdown of a wait after wrong codes, when one runs.
  double getUpdateQuietTime() const override { return mIsCheckOld ? mWait.getQuietTime() : 1e9; }
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
  void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

  void btOkClick(eng::Ref* sender);
  void createEffectLine(const eng::Vec2& from, const eng::Vec2& delta, int index) {
    mGrid.createEffectLine(from, delta, index);
  }
  eng::Vec2 handleForce(const eng::Vec2& point) { return mGrid.handleForce(point); }
  void resetLine() { mGrid.resetLine(); }
  void loadDataForPass();
  void saveDataForPass();
  void reset2ChangePass();

  // What the screen shows and holds, for the screen tests.
  int getMode() const { return mMode; }
  bool isCheckOld() const { return mIsCheckOld; }
  bool isConfirm() const { return mIsConfirm; }
  bool isDrawing() const { return mIsDrawing; }
  const PatternGrid::Sequence& getListPass() const { return mListPass; }
  const PatternGrid& grid() const { return mGrid; }

 protected:
  explicit SetPassScreen(int mode) : SettingsScreen({}), mMode(mode) {}

 private:
  void setStatus(int text);
  bool isWaiting() const;

  const int mMode;
  bool mIsCheckOld = false;
  bool mIsConfirm = false;
  bool mIsDrawing = false;
  PatternGrid mGrid;                  // the nodes, the segments and the drawing (last node, its centre)
  PatternGrid::Sequence mListPass{};  // the candidate, in memory only
  eng::Label* mLbStatus = nullptr;    // children of the layer
  eng::Label* mLbWrong = nullptr;
  eng::MenuItemImage* mBtOk = nullptr;
  WaitMessage mWait;  // on mLbWrong, while the stored pattern is proven
};
