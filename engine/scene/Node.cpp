/*
 * Keeps a tree of retained children with their transforms and looks, and draws it. Setters store a
 * changed value and mark the node dirty, which reaches the director only if the node is running
 * and visible all the way up. Entering and leaving the scene passes down the tree, resuming or
 * pausing the actions and scheduled callbacks held by the director's action manager and scheduler.
 * Child order is settled late: inserting or reordering sets a flag, and visit sorts before it
 * walks the children, handing transform and opacity down.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Renderer.h"

namespace eng {
namespace {
// One rising counter shared by all nodes; it breaks ties between siblings of equal z.
unsigned long gArrival = 0;
ActionManager* actions() { return Director::getInstance()->getActionManager(); }
Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
const std::string kUpdateKey = "__update";
}  // namespace

Node* Node::create() {
  auto* n = new Node();
  n->autorelease();
  return n;
}

Node::Node() = default;

Node::~Node() {
  // A node dropped without clean-up must not leave callbacks that point at it, nor listeners
  // that would still be dispatched to it.
  if (auto* sched = Director::getInstance()->getScheduler()) sched->unscheduleAllForTarget(this);
  if (auto* dispatcher = Director::getInstance()->getEventDispatcher()) dispatcher->removeEventListenersForTarget(this);
  // A child retained elsewhere outlives its parent, so its back pointer is cleared before the
  // reference is dropped.
  for (Node* child : mChildren) {
    child->mParent = nullptr;
    child->release();
  }
}

// ---- tree
void Node::addChild(Node* child) {
  addChild(child, child ? child->mLocalZOrder : 0, child ? child->mTag : INVALID_TAG);
}
void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->mTag : INVALID_TAG); }

void Node::addChild(Node* child, int localZOrder, int tag) {
  // A child that already has a parent is ignored, not moved: remove it from the old parent first.
  if (!child || child->mParent) return;
  child->mTag = tag;
  // Must come before onEnter: the child's markDirty walks up through mParent, and enter callbacks
  // may look at the parent.
  insertChild(child, localZOrder);
  if (mRunning) child->onEnter();
  if (child->mVisible) markDirty();
}

// Takes the reference that removeChild or the destructor gives back. The child goes to the end
// whatever its z; sortChildren puts it in place later.
void Node::insertChild(Node* child, int z) {
  child->retain();
  child->mParent = this;
  child->mLocalZOrder = z;
  child->mOrderOfArrival = ++gArrival;
  mChildren.push_back(child);
  mReorderDirty = true;
}

void Node::removeChild(Node* child, bool cleanup) {
  auto it = std::find(mChildren.begin(), mChildren.end(), child);
  if (it == mChildren.end()) return;
  // Kept alive through exit and clean-up, which may run callbacks that look at it.
  RefPtr<Node> keep(child);
  // Marks this node rather than the child, which is about to stop running.
  if (child->mVisible) markDirty();
  if (mRunning) child->onExit();
  if (cleanup) child->cleanup();
  it = std::find(mChildren.begin(), mChildren.end(), child);  // callbacks may have changed the list
  if (it != mChildren.end()) {
    mChildren.erase(it);
    child->mParent = nullptr;
    child->release();
  }
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

// Looks at the list afresh on each turn, so children that an exit callback adds meanwhile are
// removed as well.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
  while (!mChildren.empty()) removeChild(mChildren.back(), cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  // The parent's reference may be the last one, so this node may be gone when the call returns.
  if (mParent) mParent->removeChild(this, cleanup);
}

// Looks at direct children only. With duplicate tags the first in the current list order wins, and
// that order can change when the children are sorted.
Node* Node::getChildByTag(int tag) const {
  for (Node* c : mChildren)
    if (c->mTag == tag) return c;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* c : mChildren)
    if (c->mName == name) return c;
  return nullptr;
}

void Node::setLocalZOrder(int z) {
  if (mParent) {
    mParent->reorderChild(this, z);
  } else {
    mLocalZOrder = z;
  }
}

void Node::reorderChild(Node* child, int localZOrder) {
  child->mLocalZOrder = localZOrder;
  // A new arrival number is given even if z stays the same, which moves the child in front of its
  // equals: with A and B both at z 0, reordering A to 0 draws it after B.
  child->mOrderOfArrival = ++gArrival;
  mReorderDirty = true;
  if (child->mVisible) markDirty();
}

void Node::sortChildren() {
  if (!mReorderDirty) return;
  // Arrival numbers settle equal z, so the result does not depend on the order the list was in
  // before.
  std::stable_sort(mChildren.begin(), mChildren.end(), [](const Node* a, const Node* b) {
    if (a->mLocalZOrder != b->mLocalZOrder) return a->mLocalZOrder < b->mLocalZOrder;
    return a->mOrderOfArrival < b->mOrderOfArrival;
  });
  mReorderDirty = false;
}

// ---- geometry
void Node::setPosition(const Vec2& position) {
  if (position == mPosition) return;
  mPosition = position;
  markDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
  if (anchor == mAnchorPoint) return;
  mAnchorPoint = anchor;
  markDirty();
}

void Node::setContentSize(const Size& size) {
  if (size == mContentSize) return;
  mContentSize = size;
  markDirty();
}

void Node::setScale(float sx, float sy) {
  if (sx == mScaleX && sy == mScaleY) return;
  mScaleX = sx;
  mScaleY = sy;
  markDirty();
}

void Node::setRotation(float degrees) {
  if (degrees == mRotation) return;
  mRotation = degrees;
  markDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  if (ignore == mIgnoreAnchor) return;
  mIgnoreAnchor = ignore;
  markDirty();
}

// The rightmost factor acts first: the anchor goes to the origin, then scale, rotation and
// position apply. For a 100 x 50 box with anchor (0.5, 0.5), scale 2 and position (200, 100), the
// corner (0, 0) becomes (-50, -25), then (-100, -50), then (100, 50). With mIgnoreAnchor the
// anchor offset is added back unscaled, giving (150, 75), so at scale 1 without rotation the
// corner lies exactly at the position.
AffineTransform Node::getNodeToParentTransform() const {
  // position, then clockwise rotation and scale about the anchor point
  Vec2 anchorInPoints(mAnchorPoint.x * mContentSize.width, mAnchorPoint.y * mContentSize.height);
  AffineTransform t = AffineTransform::translation(mPosition.x, mPosition.y);
  if (mIgnoreAnchor) t = t * AffineTransform::translation(anchorInPoints.x, anchorInPoints.y);
  if (mRotation != 0) {
    double r = -mRotation * M_PI / 180.0;  // clockwise on a y-up frame
    double c = std::cos(r), s = std::sin(r);
    t = t * AffineTransform{c, s, -s, c, 0, 0};
  }
  t = t * AffineTransform{mScaleX, 0, 0, mScaleY, 0, 0};
  t = t * AffineTransform::translation(-anchorInPoints.x, -anchorInPoints.y);
  return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  // Each ancestor is multiplied on the left, so its transform acts after those below it; the
  // root's own transform is included.
  for (const Node* p = mParent; p; p = p->mParent) t = p->getNodeToParentTransform() * t;
  return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Rect Node::getBoundingBox() const {
  AffineTransform t = getNodeToParentTransform();
  Vec2 corners[4] = {t.apply({0, 0}), t.apply({mContentSize.width, 0}), t.apply({0, mContentSize.height}),
                     t.apply({mContentSize.width, mContentSize.height})};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  // All four corners are needed, since rotation or a negative scale can make any of them the
  // extreme one: a 100 x 50 box turned by 90 degrees gives bounds of 50 x 100.
  for (auto& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// ---- appearance
void Node::setVisible(bool visible) {
  if (visible == mVisible) return;
  // Shown or hidden, the node counts as seen for this one change.
  mVisible = true;
  markDirty();
  mVisible = visible;
}

void Node::setOpacity(uint8_t opacity) {
  if (opacity == mOpacity) return;
  mOpacity = opacity;
  markDirty();
}

void Node::setCascadeOpacityEnabled(bool cascade) {
  if (cascade == mCascadeOpacity) return;
  mCascadeOpacity = cascade;
  markDirty();
}

void Node::setColor(const Color3B& color) {
  if (color == mColor) return;
  mColor = color;
  markDirty();
}

uint8_t Node::getDisplayedOpacity() const {
  float alpha = mOpacity;
  // Stops at the first ancestor that does not cascade, even if ones above it do. An opacity of 200
  // under a cascading parent of 128 gives 200 * 128 / 255 = 100.4, rounded to 100.
  for (const Node* p = mParent; p && p->mCascadeOpacity; p = p->mParent) alpha = alpha * p->mOpacity / 255.f;
  return uint8_t(std::lround(alpha));
}

// ---- life cycle
void Node::onEnter() {
  // Set before markDirty, which ignores nodes that are not running.
  mRunning = true;
  markDirty();
  scheduler()->resumeTarget(this);
  actions()->resumeTarget(this);
  // Children may be added or removed by the callbacks below: iterate over a retained copy.
  std::vector<RefPtr<Node>> children(mChildren.begin(), mChildren.end());
  // A callback may have removed a child from this node, or a child may have entered already
  // because it was added to a running parent; both are passed over.
  for (auto& c : children)
    if (c->mParent == this && !c->mRunning) c->onEnter();
  // Runs after the children have entered, whereas the exit callback runs before they leave.
  if (mOnEnterCallback) mOnEnterCallback();
}

void Node::onExit() {
  if (!mRunning) return;
  mRunning = false;
  // Only paused, not dropped: a node removed without clean-up picks up its actions and callbacks
  // when it enters again.
  scheduler()->pauseTarget(this);
  actions()->pauseTarget(this);
  if (mOnExitCallback) {
    auto callback = mOnExitCallback;  // the callback may replace itself
    callback();
  }
  std::vector<RefPtr<Node>> children(mChildren.begin(), mChildren.end());
  for (auto& c : children)
    if (c->mRunning) c->onExit();
}

// Does not depend on whether the node is running, and reaches the whole subtree.
void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  std::vector<RefPtr<Node>> children(mChildren.begin(), mChildren.end());
  for (auto& c : children) c->cleanup();
}

// ---- actions
Action* Node::runAction(Action* action) {
  // An action given to a node outside the running scene is added with the last argument true;
  // onEnter resumes it. The scheduling calls below pass !mRunning for the same reason.
  actions()->addAction(action, this, !mRunning);
  return action;
}
void Node::stopAllActions() { actions()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actions()->removeAction(action); }
void Node::stopActionByTag(int tag) { actions()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actions()->getActionByTag(tag, this); }
std::size_t Node::getNumberOfRunningActions() const { return actions()->getNumberOfRunningActionsInTarget(this); }

// ---- scheduling
void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
  scheduler()->schedule(std::move(callback), this, interval, Scheduler::REPEAT_FOREVER, 0, !mRunning, key);
}
void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
  scheduler()->schedule(std::move(callback), this, 0, 0, delay, !mRunning, key);
}
void Node::setScheduleQuietTime(const std::string& key, const std::function<double()>& quiet) {
  scheduler()->setQuietTime(key, this, quiet);
}
void Node::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return scheduler()->isScheduled(key, const_cast<Node*>(this)); }
void Node::scheduleUpdate() {
  // The second function gives the quiet time in seconds: 0 while update has work, otherwise 1e9,
  // over 30 years, so an idle node does not keep the loop awake.
  scheduler()->scheduleUpdate(
      this, 0, !mRunning, [this](float dt) { update(dt); }, [this]() { return isUpdateBusy() ? 0.0 : 1e9; });
}
void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }
void Node::unscheduleAllCallbacks() { scheduler()->unscheduleAllForTarget(this); }

// ---- rendering
void Node::markDirty() const {
  // Judges the flags as they are now, so a change must be marked while the node still runs and is
  // visible.
  if (!mRunning) return;
  for (const Node* n = this; n; n = n->mParent)
    if (!n->mVisible) return;
  Director::getInstance()->markNodeDirty(this);
}

bool Node::deviceBounds(const Renderer&, const AffineTransform&, Rect& out) const {
  out = Rect();
  return true;
}

Rect Node::boxBounds(const Renderer& renderer, const AffineTransform& toWorld, float margin) const {
  // Written as a negated comparison so that a NaN size is rejected along with zero and negative
  // ones.
  if (!(mContentSize.width > 0) || !(mContentSize.height > 0)) return Rect();
  const AffineTransform d = renderer.toDevice(toWorld);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 c : {Vec2(0, 0), Vec2(mContentSize.width, 0), Vec2(0, mContentSize.height),
                 Vec2(mContentSize.width, mContentSize.height)}) {
    const Vec2 p = d.apply(c);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return Rect();
  // The margin goes on both sides: x from 10 to 30 with a margin of 2 becomes x 8 and width 24.
  return Rect(x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin);
}

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity, bool parentCascades) {
  if (!mVisible) return;
  // Must come first: the split below between children behind and in front of this node relies on
  // ascending z.
  sortChildren();
  AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
  // parentOpacity already carries the ancestors' share, so one multiplication is enough. Integer
  // division truncates: 200 * 129 / 255 = 101.
  uint8_t displayed = parentCascades ? uint8_t(mOpacity * parentOpacity / 255) : mOpacity;
  // Children are drawn over a retained copy: nothing in drawing should change the tree,
  // but a child must not die under us if it does.
  std::size_t i = 0;
  // Children with negative z are drawn behind this node; i then stands at the first of the rest,
  // where the last loop takes over.
  for (; i < mChildren.size() && mChildren[i]->mLocalZOrder < 0; ++i)
    mChildren[i]->visit(renderer, toWorld, displayed, mCascadeOpacity);
  // Where it lies is known before drawing; a node wholly outside the part of the frame being
  // drawn again would only be clipped away, pixel by pixel: it is left out. (An empty box is a
  // node that says nothing of its size: it is drawn.)
  noteDrawn(renderer, toWorld);
  if (!mBoundsKnown || renderer.reaches(mDrawnBounds)) draw(renderer, toWorld, displayed / 255.f);
  // Visited even when this node's own drawing was left out, since children may lie outside its
  // box.
  for (; i < mChildren.size(); ++i) mChildren[i]->visit(renderer, toWorld, displayed, mCascadeOpacity);
}

}  // namespace eng
