#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/RefPtr.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Touch.h"

namespace eng {
namespace {
// Past an end the content follows the finger less and less, never further than this fraction
// of the view: give(e) = d c e / (c e + d), with d that limit.
constexpr float kBandStiffness = 0.55f;
constexpr float kBandLimit = 0.5f;
// Inertia that carries the content past an end is braked this much harder every 1/60 s.
constexpr float kEdgeBrake = 0.6f;
// The finger's speed at release is measured over its moves in this last stretch of time.
constexpr double kSpeedWindow = 0.1;
// ... or, when one slow frame read all of them, since the frame before it, at most this long ago.
constexpr double kStallWindow = 0.3;
constexpr float kMaxSpeed = 6000;
constexpr float kTimeSlack = 1e-4f;

float easeOut(float t) {
  float u = 1 - t;
  return 1 - u * u * u;
}

float give(float excess, float limit) {
  if (limit <= 0) return 0;
  return limit * kBandStiffness * excess / (kBandStiffness * excess + limit);
}

// The excess under the finger that gives a shown excess of `shown`.
float ungive(float shown, float limit) {
  if (limit <= 0) return 0;
  shown = std::min(shown, limit * 0.999f);
  return shown * limit / (kBandStiffness * (limit - shown));
}

// Per axis, the offsets at which the content fills the view; content smaller than the view
// has a single resting place, against the left and the top.
struct Range {
  float lo, hi;
};
Range xRange(const Vec2& min, const Vec2& max) { return min.x > max.x ? Range{max.x, max.x} : Range{min.x, max.x}; }
Range yRange(const Vec2& min, const Vec2& max) { return min.y > max.y ? Range{min.y, min.y} : Range{min.y, max.y}; }

float bandAxis(float offset, const Range& r, float limit, bool bounce) {
  if (offset > r.hi) return bounce ? r.hi + give(offset - r.hi, limit) : r.hi;
  if (offset < r.lo) return bounce ? r.lo - give(r.lo - offset, limit) : r.lo;
  return offset;
}

float unbandAxis(float offset, const Range& r, float limit) {
  if (offset > r.hi) return r.hi + ungive(offset - r.hi, limit);
  if (offset < r.lo) return r.lo - ungive(r.lo - offset, limit);
  return offset;
}

double now() { return Director::getInstance()->getTotalTime(); }
}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
  auto* view = new ScrollView();
  view->autorelease();
  view->initWithViewSize(viewSize, container);
  return view;
}

// The view hears touches together with the screen below it (the touch effect), so it does
// not swallow them.
ScrollView::ScrollView() { mSwallow = false; }

ScrollView::~ScrollView() = default;

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
  mStencil = DrawNode::create();
  mClip = ClippingNode::create(mStencil);
  addChild(mClip);
  mContainer = container ? container : Node::create();
  mContainer->setAnchorPoint(Vec2(0, 0));
  mContainer->setIgnoreAnchorPointForPosition(false);
  mContainer->setPosition(Vec2(0, 0));
  mClip->addChild(mContainer);
  setViewSize(viewSize);
  setTouchEnabled(true);
  return true;
}

// ---- geometry

void ScrollView::setViewSize(const Size& size) {
  Node::setContentSize(size);
  mStencil->clear();
  mStencil->drawSolidRect(Vec2(0, 0), Vec2(size.width, size.height), Color4F(1, 1, 1, 1));
}

void ScrollView::setContentSize(const Size& size) { mContainer->setContentSize(size); }

const Size& ScrollView::getContentSize() const { return mContainer->getContentSize(); }

Vec2 ScrollView::minContainerOffset() {
  const Size& content = mContainer->getContentSize();
  return Vec2(mContentSize.width - content.width * mContainer->getScaleX(),
              mContentSize.height - content.height * mContainer->getScaleY());
}

Vec2 ScrollView::maxContainerOffset() { return Vec2(0, 0); }

Vec2 ScrollView::getContentOffset() const { return mContainer->getPosition(); }

Vec2 ScrollView::restingOffset(const Vec2& offset) {
  Vec2 min = minContainerOffset(), max = maxContainerOffset();
  Range x = xRange(min, max), y = yRange(min, max);
  return Vec2(std::clamp(offset.x, x.lo, x.hi), std::clamp(offset.y, y.lo, y.hi));
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
  if (animated) {
    setContentOffsetInDuration(offset, kAnimationTime);
    return;
  }
  stopMotion();
  moveContainer(mBounceable ? offset : restingOffset(offset));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
  stopMotion();
  startAnimation(mBounceable ? offset : restingOffset(offset), duration);
}

void ScrollView::moveContainer(const Vec2& offset) {
  mContainer->setPosition(offset);
  scrolled();
}

void ScrollView::scrolled() {
  if (mDelegate) mDelegate->onScrolled(this);
}

void ScrollView::scrollEnded() {
  if (mDelegate) mDelegate->onScrollEnded(this);
}

// ---- motion

void ScrollView::startAnimation(const Vec2& to, float duration) {
  if (duration <= 0) {
    moveContainer(to);
    scrollEnded();
    return;
  }
  mMotion = Motion::ANIMATING;
  mAnimFrom = getContentOffset();
  mAnimTo = to;
  mAnimElapsed = 0;
  mAnimDuration = duration;
  scheduleUpdate();
}

void ScrollView::stopMotion() {
  if (mMotion == Motion::NONE) return;
  mMotion = Motion::NONE;
  mSpeed = Vec2();
  unscheduleUpdate();
}

void ScrollView::relocate() {
  Vec2 offset = getContentOffset();
  Vec2 target = restingOffset(offset);
  if (target == offset) {
    scrollEnded();
    return;
  }
  startAnimation(target, kAnimationTime);
}

void ScrollView::update(float dt) {
  // The delegate may take the view away.
  RefPtr<ScrollView> keep(this);
  if (mMotion == Motion::ANIMATING) {
    mAnimElapsed += dt;
    if (mAnimElapsed + kTimeSlack < mAnimDuration) {
      moveContainer(mAnimFrom + (mAnimTo - mAnimFrom) * easeOut(mAnimElapsed / mAnimDuration));
      return;
    }
    stopMotion();
    moveContainer(mAnimTo);
    scrollEnded();
    return;
  }
  if (mMotion != Motion::DECELERATING) return;

  Vec2 min = minContainerOffset(), max = maxContainerOffset();
  Range x = xRange(min, max), y = yRange(min, max);
  float frames = dt * 60;
  float decay = std::pow(kDeceleration, frames), brake = std::pow(kEdgeBrake, frames);
  Vec2 offset = getContentOffset() + mSpeed * dt;
  // Outside the ends the content may run on only as far as the finger could pull it.
  auto axis = [&](float& o, float& speed, const Range& r, float limit) {
    bool outside = o > r.hi || o < r.lo;
    bool outward = (o > r.hi && speed > 0) || (o < r.lo && speed < 0);
    if (outside && !mBounceable) {
      o = std::clamp(o, r.lo, r.hi);
      speed = 0;
      return;
    }
    speed *= outward ? brake : decay;
    if (outside) o = std::clamp(o, r.lo - limit, r.hi + limit);
  };
  axis(offset.x, mSpeed.x, x, mContentSize.width * kBandLimit);
  axis(offset.y, mSpeed.y, y, mContentSize.height * kBandLimit);
  moveContainer(offset);
  if (mMotion != Motion::DECELERATING) return;  // the delegate set an offset meanwhile
  if (std::fabs(mSpeed.x) < kMinSpeed && std::fabs(mSpeed.y) < kMinSpeed) {
    stopMotion();
    relocate();
  }
}

// ---- input

bool ScrollView::isReactive() const {
  if (!mRunning) return false;
  for (const Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

void ScrollView::setTouchEnabled(bool enabled) {
  // A drag cut short ends as a cancelled touch would: the content springs back.
  if (!enabled && isDragging()) {
    bool moved = mTouchMoved || mCaughtMotion;
    dropTouch();
    mTouchMoved = true;  // what was under the finger is not tapped
    if (moved) relocate();
  }
  Widget::setTouchEnabled(enabled);
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
  // One finger at a time.
  if (isDragging() || !isReactive() || !hitTest(touch->getLocation())) return false;
  // A finger that lands on moving content stops it there; that touch is no tap.
  mCaughtMotion = isMoving();
  stopMotion();
  mTouchId = touch->getID();
  mTouchMoved = false;
  mTouchStart = convertToNodeSpace(touch->getLocation());
  Vec2 offset = getContentOffset();
  Vec2 min = minContainerOffset(), max = maxContainerOffset();
  // Caught past an end: the finger holds the content where it is shown.
  mDragStartOffset = Vec2(unbandAxis(offset.x, xRange(min, max), mContentSize.width * kBandLimit),
                          unbandAxis(offset.y, yRange(min, max), mContentSize.height * kBandLimit));
  mSamples.clear();
  mSamples.push_back({now(), mTouchStart});
  return true;
}

Vec2 ScrollView::dragOffset(const Vec2& point) {
  Vec2 delta = point - mTouchStart;
  if (mDirection == Direction::HORIZONTAL || mDirection == Direction::NONE) delta.y = 0;
  if (mDirection == Direction::VERTICAL || mDirection == Direction::NONE) delta.x = 0;
  Vec2 offset = mDragStartOffset + delta;
  Vec2 min = minContainerOffset(), max = maxContainerOffset();
  return Vec2(bandAxis(offset.x, xRange(min, max), mContentSize.width * kBandLimit, mBounceable),
              bandAxis(offset.y, yRange(min, max), mContentSize.height * kBandLimit, mBounceable));
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
  if (touch->getID() != mTouchId) return;
  Vec2 point = convertToNodeSpace(touch->getLocation());
  mSamples.push_back({now(), point});
  while (mSamples.size() > 16) mSamples.pop_front();
  if (!mTouchMoved && point.distance(mTouchStart) > kTapSlop) mTouchMoved = true;
  if (mTouchMoved) moveContainer(dragOffset(point));
}

Vec2 ScrollView::releaseSpeed(double time) const {
  // The moves of the last stretch of time; none there means the finger rested before letting go.
  // Moves read in one frame all carry that frame's time: when one slow frame read every recent
  // move, the speed is measured from the last move an earlier frame read, unless that frame
  // is so long ago that the finger may have rested in between.
  const Sample& last = mSamples.back();
  const Sample* first = &last;
  const Sample* earlierFrame = nullptr;
  for (auto it = mSamples.rbegin(); it != mSamples.rend(); ++it) {
    if (!earlierFrame && it->time < last.time - kTimeSlack) earlierFrame = &*it;
    if (time - it->time > kSpeedWindow) break;
    first = &*it;
  }
  if (last.time - first->time < kTimeSlack) {
    if (!earlierFrame || time - earlierFrame->time > kStallWindow) return Vec2();
    first = earlierFrame;
  }
  double span = last.time - first->time;
  Vec2 speed = (last.point - first->point) * float(1 / span);
  if (mDirection == Direction::HORIZONTAL || mDirection == Direction::NONE) speed.y = 0;
  if (mDirection == Direction::VERTICAL || mDirection == Direction::NONE) speed.x = 0;
  speed.x = std::clamp(speed.x, -kMaxSpeed, kMaxSpeed);
  speed.y = std::clamp(speed.y, -kMaxSpeed, kMaxSpeed);
  return speed;
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
  if (touch->getID() != mTouchId) return;
  RefPtr<ScrollView> keep(this);
  Vec2 point = convertToNodeSpace(touch->getLocation());
  double time = now();
  mSamples.push_back({time, point});
  if (!mTouchMoved && point.distance(mTouchStart) > kTapSlop) mTouchMoved = true;
  if (mTouchMoved) moveContainer(dragOffset(point));
  Vec2 speed = mTouchMoved ? releaseSpeed(time) : Vec2();
  bool moved = mTouchMoved || mCaughtMotion;
  dropTouch();
  Vec2 offset = getContentOffset();
  // Let go past an end: it springs back, whatever the fling.
  if (restingOffset(offset) != offset) {
    relocate();
  } else if (std::fabs(speed.x) >= kMinSpeed || std::fabs(speed.y) >= kMinSpeed) {
    mMotion = Motion::DECELERATING;
    mSpeed = speed;
    scheduleUpdate();
  } else if (moved) {
    scrollEnded();
  }
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
  if (touch->getID() != mTouchId) return;
  RefPtr<ScrollView> keep(this);
  bool moved = mTouchMoved || mCaughtMotion;
  dropTouch();
  mTouchMoved = true;  // a cancelled touch taps nothing
  if (moved) relocate();
}

void ScrollView::dropTouch() {
  mTouchId = -1;
  mSamples.clear();
}

void ScrollView::onEnter() {
  Widget::onEnter();
  // Taken out with clean-up and put back: the motion carries on.
  if (isMoving()) scheduleUpdate();
}

void ScrollView::onExit() {
  // Out of the scene the finger's end never arrives: the content goes back within its ends.
  if (isDragging()) {
    dropTouch();
    mTouchMoved = true;
    stopMotion();
    mContainer->setPosition(restingOffset(getContentOffset()));
  }
  Widget::onExit();
}

}  // namespace eng
