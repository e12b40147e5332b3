#pragma once
// The nine pattern nodes dressed with the user's own photos: a touch on a slot's frame asks the
// host's picker for a photo, and the photo shows in that frame cut to a disc. OK stores the
// nine paths ("" for a slot without a photo) and leaves; back stores nothing. The picker
// answers on the host's thread: the path is copied there and the rest runs on the main thread,
// and only while this screen still waits (a screen that has gone hears nothing).
#include <array>
#include <mutex>
#include <string>

#include "engine/scene/Event.h"
#include "engine/scene/Touch.h"
#include "settings/SettingsScreen.h"

namespace eng {
class Label;
class MenuItemImage;
class Sprite;
}  // namespace eng

class SetItemScreen : public SettingsScreen {
 public:
  static constexpr int kSlots = 9;
  static constexpr int kTagDisc = 1;
  static constexpr float kSlotPitch = 225;
  static constexpr float kFirstSlotX = 135;
  static constexpr float kFirstSlotY = 800;
  // The disc stays this far inside the frame's edge.
  static constexpr float kDiscInset = 15;
  static constexpr float kToastDuration = 2.0f;

  static SetItemScreen* create();

  BaseLayer* onCreateLayer() override;
  void onDestroyLayer() override;
  void onDestroy() override;
  // Claims every touch and shows no touch effect.
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override { return true; }
  void onTouchMoved(eng::Touch* touch, eng::Event* event) override {}
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

  // The picker's answer, on the host's thread.
  void getImgFromLibrary(const std::string& path);
  // Shows the answer in the slot being picked, on the main thread.
  void createImgForLibrary();
  void btOkClick(eng::Ref* sender);
  // False (nothing stored) when the store cannot be written.
  bool saveDataForItemLock();

  // The slot under a point (slot n = 3 x row + column, row 0 at the top), or -1.
  int slotAt(const eng::Vec2& point) const;
  static eng::Vec2 slotCentre(int slot);

  int selectIndex() const { return mSelectIndex; }
  const std::array<std::string, kSlots>& listPath() const { return mListPath; }
  eng::Sprite* frame(int slot) const { return mSpItems[std::size_t(slot)]; }
  eng::Sprite* arrow(int slot) const { return mSpArrows[std::size_t(slot)]; }
  eng::MenuItemImage* buttonOk() const { return mBtOk; }
  eng::Label* labelStatus() const { return mLbStatus; }

 protected:
  SetItemScreen() : SettingsScreen({}) {}
  ~SetItemScreen() override;
  void goBack() override;

 private:
  void buildSlots(BaseLayer* layer);
  // No more answers for this screen, also none already on their way to the main thread.
  void stopWaiting();

  int mSelectIndex = 0;
  std::array<std::string, kSlots> mListPath{};
  std::mutex mPathMutex;  // mPathPicked is written on the host's thread
  std::string mPathPicked;
  // Children of the layer.
  eng::Label* mLbStatus = nullptr;
  std::array<eng::Sprite*, kSlots> mSpItems{};
  std::array<eng::Sprite*, kSlots> mSpArrows{};
  eng::MenuItemImage* mBtOk = nullptr;
};
