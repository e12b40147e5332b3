#pragma once
// The four-key keypad as both keypads show it: ten keys with their flash, four faint code dots
// with their lit copies, the wrong-code message and the "Delete" / "Delete All" corners. It holds
// the keys typed so far and runs the shake after a wrong code. When a key counts (touch-down on
// the lock, release in the setup), what a wrong code costs and what a full entry does stay with
// the screen that owns the panel.
#include <array>
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Sprite.h"  // the owning lists release their sprites
#include "widgets/KeypadLayout.h"
#include "widgets/WaitMessage.h"

namespace eng {
class Label;
class Node;
}  // namespace eng

class KeypadPanel : public eng::Ref {
 public:
  // What differs between the lock page and the setup screen.
  struct Style {
    float wrongTextSize;
    uint8_t faintDotOpacity;
  };

  static KeypadPanel* create(eng::Node* parent, const Style& style);

  // Keys typed so far, in order.
  const std::vector<int>& input() const { return mInput; }
  bool isFull() const { return mInput.size() >= std::size_t(KeypadLayout::kCodeLength); }
  // True from a wrong code until the shake has ended: keys are ignored meanwhile.
  bool isBusy() const { return mIsBusy; }

  // What a touch start lands on, with the delete corners live only while their labels show.
  KeypadLayout::Target touchTarget(const eng::Vec2& point) const;
  // Adds a key to the entry: flashes it, lights its dot, shows the delete labels and hides the
  // wrong-code message. False (and nothing changes) while busy, full, or for no key.
  bool typeKey(int keyIndex);
  // A touch end on the delete corner its start found (side 0 "Delete All", 1 "Delete"); true if
  // it deleted.
  bool releaseDelete(const eng::Vec2& point, int deleteSide);
  // Forgets the entry: dots off, delete labels hidden.
  void clearEntry();
  // A wrong code: the dots shake (keys ignored until the last one is back), the entry is
  // forgotten and the wrong-code message blinks (one already blinking goes on as it is).
  void rejectEntry();
  // Shows text in place of the wrong-code message, blinking.
  void blinkMessage(const std::string& text);
  void hideMessage();
  // The wait after repeated wrong codes, told in place of the wrong-code message (WaitMessage);
  // the owner calls it where its keys are a code that counts.
  WaitMessage::Change refreshWait() { return mWait.refresh(); }
  double getWaitQuietTime() const { return mWait.getQuietTime(); }
  // A shake cut short with its dots never ends by itself.
  void resetBusy() { mIsBusy = false; }

 private:
  KeypadPanel() = default;
  void build(eng::Node* parent, const Style& style);
  void setDeleteLabelsVisible(bool visible);
  void hideDotsOn();
  void startBlink();

  std::vector<int> mInput;
  bool mIsBusy = false;
  std::array<eng::Sprite*, KeypadLayout::kCodeLength> mSpDots{};  // children of the parent
  eng::RefVector<eng::Sprite> mSpDotsOn;
  eng::RefVector<eng::Sprite> mSpKeysOver;
  eng::RefPtr<eng::Label> mLbWrong;
  eng::RefPtr<eng::Label> mLbDelete;
  eng::RefPtr<eng::Label> mLbDeleteAll;
  WaitMessage mWait;  // on mLbWrong
};
