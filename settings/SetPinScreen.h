#pragma once
// The passcode setup: a new four-key passcode is entered and then confirmed; a stored one is
// proven first. Keys act on release here, unlike the lock keypad, and click. Mode 1 proves the
// stored passcode and goes on to the pattern setup; mode 2 (from the pattern setup) saves the
// passcode in place of the pattern and makes the phone style the lock style. A wrong proof counts
// with the lock's wrong codes, and their wait holds the proof back as it holds the lock.
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Event.h"
#include "engine/scene/Touch.h"
#include "settings/SettingsScreen.h"
#include "widgets/KeypadPanel.h"

namespace eng {
class Label;
}  // namespace eng

class SetPinScreen : public SettingsScreen {
 public:
  enum Stage { kStageNone = -1, kStageEnter = 0, kStageConfirm = 1, kStageProve = 2 };

  static SetPinScreen* create(int mode);

  BaseLayer* onCreateLayer() override;
  void onDestroyLayer() override;
  void onUpdate(float dt) override;
  // The update shows the countdown of a wait after wrong codes, when one runs.
  double getUpdateQuietTime() const override;
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
  void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

  int getIndexNumber(const eng::Vec2& point) const;
  void onNumberClick(int keyIndex);
  void loadData();
  void goToSetPass();
  void goToConfirmPassAgain();
  void goToConfirmPass();
  void goToNotEqual();
  bool checkEqual() const;
  void savaData();
  void reset2ChangePass();

  // What the screen shows and holds, for the screen tests.
  int getMode() const { return mMode; }
  int getStage() const { return mStage; }
  const std::vector<int>& getListPass() const { return mListPass; }
  // The keypad of the current layer; null while the screen has none.
  KeypadPanel* keypad() const { return mKeypad.get(); }

 protected:
  explicit SetPinScreen(int mode) : SettingsScreen({}), mMode(mode) {}

 private:
  void enterStage(int stage, int statusText);
  // The proof of the stored passcode waits after repeated wrong codes.
  bool isWaiting() const;

  const int mMode;
  int mStage = kStageNone;
  std::vector<int> mListPass;  // the candidate, in memory only
  int mDeleteSide = -1;
  int mTouchKey = -1;
  eng::RefPtr<KeypadPanel> mKeypad;  // its nodes are children of the layer
  eng::Label* mLbStatus = nullptr;   // a child of the layer
};
