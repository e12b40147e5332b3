#pragma once
// The passcode setup: a new four-key passcode is entered and then confirmed; a stored one is
// proven first. Keys act on release here, unlike the lock keypad, and click. Mode 1 proves the
// stored passcode and goes on to the pattern setup; mode 2 (from the pattern setup) saves the
// passcode in place of the pattern and makes the phone style the lock style.
#include <array>
#include <vector>

#include "app/BaseScreen.h"
#include "platform/Ref.h"
#include "platform/Sprite.h"  // the owning lists release their sprites

namespace eng {
class Label;
}  // namespace eng

class SetPinScreen : public BaseScreen {
 public:
  enum Stage { kStageNone = -1, kStageEnter = 0, kStageConfirm = 1, kStageProve = 2 };

  static SetPinScreen* create(int mode);

  void enableControl() override;
  void disableControl() override;
  BaseLayer* onCreateLayer() override;
  void onLayerCreated() override;
  void onDestroyLayer() override;
  void onDestroy() override;
  void onKeyReleased(eng::KeyCode keyCode, eng::Event* event) override;
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
  void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

  void btBackClick(eng::Ref* sender);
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
  bool isEnable() const { return mIsEnable; }
  bool isBusy() const { return mIsBusy; }
  const std::vector<int>& getListInput() const { return mListInput; }
  const std::vector<int>& getListPass() const { return mListPass; }
  eng::Label* labelStatus() const { return mLbStatus; }
  eng::Label* labelWrong() const { return mLbWrong; }
  eng::Label* labelDelete() const { return mLbDelete; }
  eng::Label* labelDeleteAll() const { return mLbDeleteAll; }
  eng::Sprite* dot(int l) const { return mSpDots[l]; }
  eng::Sprite* dotOn(int l) const { return l < int(mSpDotsOn.size()) ? mSpDotsOn.at(l) : nullptr; }

 protected:
  explicit SetPinScreen(int mode) : mMode(mode) {}

 private:
  void enterStage(int stage, int statusText);
  void hideDotsOn();
  void setDeleteLabelsVisible(bool visible);
  // Leaves this screen for good: no more input, then back to the screen below.
  void leave();

  const int mMode;
  int mStage = kStageNone;
  // Taken only once the layer is ready, so a back tap during the slide-in does nothing.
  bool mIsEnable = false;
  bool mIsBusy = false;
  bool mIsLeaving = false;
  std::vector<int> mListInput;
  std::vector<int> mListPass;  // the candidate, in memory only
  int mDeleteSide = -1;
  int mTouchKey = -1;
  std::array<eng::Sprite*, 4> mSpDots{};  // children of the layer
  eng::RefVector<eng::Sprite> mSpDotsOn;
  eng::RefVector<eng::Sprite> mSpKeysOver;
  eng::Label* mLbStatus = nullptr;  // children of the layer
  eng::Label* mLbWrong = nullptr;
  eng::Label* mLbDelete = nullptr;
  eng::Label* mLbDeleteAll = nullptr;
};
