#pragma once
// The main menu, first and lowest screen of settings mode: the lock style, switching the lock
// on and off, the lock code, the pattern pictures, the background, rating and sharing. It shows
// the banner while its layer is up, and its back action ends the program. A style whose code
// is stored is left only after that code has been proven.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Event.h"
#include "engine/scene/Sprite.h"  // the owning list releases its frames
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Touch.h"
#include "settings/SettingsScreen.h"
#include "widgets/TickAnimation.h"

namespace eng {
class Label;
}  // namespace eng

class MenuScreen : public SettingsScreen {
 public:
  // Rows from the bottom: row = (y - 190) / 130, truncated toward zero.
  static constexpr int kRowShare = 0;
  static constexpr int kRowRate = 1;
  static constexpr int kRowBackground = 2;
  static constexpr int kRowPattern = 3;
  static constexpr int kRowPassword = 4;
  static constexpr int kRowActive = 5;
  static constexpr int kRowStyle = 6;
  static constexpr float kRowBase = 190;
  static constexpr float kRowHeight = 130;
  // On the style row a touch left of kStyleLeftX is on "Pattern", right of kStyleRightX on
  // "Iphone"; the gap between belongs to neither.
  static constexpr float kStyleLeftX = 300;
  static constexpr float kStyleRightX = 445;
  static constexpr float kWarningFadeTime = 0.5f;
  // How often a menu that could not read the store asks it again.
  static constexpr float kStoreRetryInterval = 1.0f;
  // How long the toast saying that damaged settings were reset stays.
  static constexpr float kResetToastSeconds = 2.0f;

  static MenuScreen* create();

  BaseLayer* onCreateLayer() override;
  void onLayerCreated() override;
  void onDestroyLayer() override;
  void onDestroy() override;
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
  void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

  // The row under a point's y; -1 and below, or 7 and above, are no row.
  static int rowAt(float y);

  // The state the screen tests check.
  bool isActive() const { return mIsActive; }
  int touchRow() const { return mTouchRow; }
  int touchSide() const { return mTouchSide; }
  const eng::RefVector<eng::SpriteFrame>& listFrame() const { return mListFrame; }

 protected:
  MenuScreen() : SettingsScreen({.readinessFollowsControl = true, .backDismissesDialogs = true}) {}
  // Back from the menu ends the program.
  void goBack() override;

 private:
  void buildWarning(BaseLayer* layer);
  // The six rows below the style row; each an icon one icon width from the left edge and a
  // text two.
  void buildRows(BaseLayer* layer, float iconWidth);
  void buildStyleRow(BaseLayer* layer, float iconWidth);
  void buildSeparators(BaseLayer* layer);
  void buildTick(BaseLayer* layer);
  void onStyleRow(float x);
  void onActiveRow();
  // Reads the switch and the style (running first use when the store says so) and shows
  // them; false, with both rows hidden, when the store could not be read.
  bool showStored();
  void showStoredRows(bool visible);
  // Tells, once, that the settings were found damaged and started afresh.
  void tellReset();
  // Flushes; after a failure the unsaved writes are given up, so reads show the store again.
  static constexpr const char* kRetryKey = "retryStore";
  // Shows the style as selected on the two buttons: 0 the pattern, any other the phone style.
  void selectStyle(int style);
  // The activation row as on or off; switching on replays the tick.
  // animate: play the tick (a change of state); otherwise it shows finished.
  void showActive(bool active, bool animate);
  void playTick();
  void showWarning();
  static void playTouchSound();
  static void open(BaseScreen* screen);

  bool mIsActive = false;
  bool mStoreRead = false;  // the switch and the style shown were read from the store
  int mTouchRow = -1;
  int mTouchSide = -1;
  eng::RefVector<eng::SpriteFrame> mListFrame;
  // The nodes below belong to the layer; they are cleared when the layer goes.
  eng::Label* mLbWarning = nullptr;
  eng::Sprite* mSpTick = nullptr;
  eng::Sprite* mSpActive = nullptr;
  eng::Label* mLbActive = nullptr;
  eng::Sprite* mSpStylePattern = nullptr;
  eng::Sprite* mSpStyleIphone = nullptr;
};
