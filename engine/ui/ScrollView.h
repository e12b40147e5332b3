#pragma once
// ScrollView: a window of viewSize onto a larger container, clipped to the window. The finger
// drags the container along the scroll direction; a fling carries on with inertia and slows
// down; past either end the content gives way under the finger and springs back on release.
// Content smaller than the view rests against the view's top-left corner, as a phone list does.
// The content offset is the container's position in the view's frame: (0, 0) shows the
// container's bottom-left corner at the view's bottom-left corner.
#include <deque>

#include "engine/scene/Event.h"
#include "engine/scene/Touch.h"
#include "engine/ui/MenuControl.h"
#include "engine/ui/ScrollControl.h"
#include "engine/ui/ScrollViewDelegate.h"
#include "engine/ui/Widget.h"

namespace eng {

class ClippingNode;
class DrawNode;
class ScrollView;

class ScrollView : public Widget, public ScrollControl {
 public:
  enum class Direction { NONE, HORIZONTAL, VERTICAL, BOTH };
  // A touch that moves further than this (points) scrolls; a shorter one is a tap.
  static constexpr float kTapSlop = 10;
  // An animated offset and the spring back at the ends take this long.
  static constexpr float kAnimationTime = 0.2f;
  // Inertia: the speed falls to this fraction every 1/60 s, and stops below kMinSpeed (points/s).
  static constexpr float kDeceleration = 0.95f;
  static constexpr float kMinSpeed = 20;

  // container: the node to scroll (a plain node when null), anchored at its bottom-left corner.
  static ScrollView* create(const Size& viewSize, Node* container = nullptr);
  ~ScrollView() override;
  const char* kind() const override { return "ScrollView"; }

  // The view's box is the node's own content size.
  void setViewSize(const Size& size);
  const Size& getViewSize() const { return mContentSize; }
  // The content size is that of the scrolled content, the container; the view keeps its size.
  void setContentSize(const Size& size) override;
  const Size& getContentSize() const;
  Node* getContainer() const { return mContainer; }

  // Sets the offset at once (clamped to the limits when the view does not bounce), or moves
  // there in kAnimationTime (or `duration` seconds), ending with a scroll-ended notice.
  void setContentOffset(const Vec2& offset, bool animated = false);
  void setContentOffsetInDuration(const Vec2& offset, float duration);
  Vec2 getContentOffset() const;
  // The lowest and highest offset at which the content fills the view (each axis on its own).
  virtual Vec2 minContainerOffset();
  virtual Vec2 maxContainerOffset();

  void setDirection(Direction direction) { mDirection = direction; }
  Direction getDirection() const { return mDirection; }
  // A view that does not bounce stops hard at its ends.
  void setBounceable(bool bounceable) { mBounceable = bounceable; }
  bool isBounceable() const { return mBounceable; }
  void setDelegate(ScrollViewDelegate* delegate) { mDelegate = delegate; }
  ScrollViewDelegate* getDelegate() const { return mDelegate; }

  // A finger is down on the view.
  bool isDragging() const { return mTouchId != -1; }
  // The current (or last) touch moved past the tap slop.
  bool isTouchMoved() const { return mTouchMoved; }
  // Inertia, a spring back or an animated offset is under way.
  bool isMoving() const { return mMotion != Motion::NONE; }
  // The speed of the inertia now, points per second.
  Vec2 getScrollSpeed() const { return mSpeed; }

  // ScrollControl: a view switched off ignores touches; a drag it was following springs back.
  void setTouchEnabled(bool enabled) override;
  bool isTouchEnabled() const override { return Widget::isTouchEnabled(); }

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;

 protected:
  ScrollView();
  bool initWithViewSize(const Size& viewSize, Node* container);
  // Called whenever the content moved; tells the delegate.
  virtual void scrolled();
  // Called when the content came to rest; tells the delegate.
  virtual void scrollEnded();
  // The current touch neither moved past the slop nor stopped a moving content.
  bool isTap() const { return !mTouchMoved && !mCaughtMotion; }
  // The id of the touch the view follows, -1 when none.
  int getTouchId() const { return mTouchId; }
  // The offset within the limits: where the content rests.
  Vec2 restingOffset(const Vec2& offset);

 private:
  enum class Motion { NONE, DECELERATING, ANIMATING };
  struct Sample {
    double time;
    Vec2 point;
  };
  // Moves the container and tells the delegate.
  void moveContainer(const Vec2& offset);
  // The offset under the finger at point (view frame), giving way past the ends.
  Vec2 dragOffset(const Vec2& point);
  // Springs back into the limits (or ends the scroll when already inside).
  void relocate();
  void startAnimation(const Vec2& to, float duration);
  void stopMotion();
  // The finger's speed over its last moves, along the scroll direction.
  Vec2 releaseSpeed(double now) const;
  void dropTouch();
  bool isReactive() const;

  Node* mContainer = nullptr;  // child of mClip
  ClippingNode* mClip = nullptr;
  DrawNode* mStencil = nullptr;
  Direction mDirection = Direction::BOTH;
  bool mBounceable = true;
  ScrollViewDelegate* mDelegate = nullptr;

  int mTouchId = -1;
  bool mTouchMoved = false;
  bool mCaughtMotion = false;  // the touch stopped a moving content
  Vec2 mTouchStart;            // view frame
  Vec2 mDragStartOffset;
  std::deque<Sample> mSamples;

  Motion mMotion = Motion::NONE;
  Vec2 mSpeed;
  Vec2 mAnimFrom, mAnimTo;
  float mAnimElapsed = 0, mAnimDuration = 0;
};

}  // namespace eng
