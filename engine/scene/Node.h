#pragma once
// Node: one element of the retained scene graph. Children are drawn in order of z, then of
// arrival; transforms compose position, anchor point, scale and clockwise rotation.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

typedef struct _cairo cairo_t;

namespace eng {

class Action;
class Renderer;
class Scene;

// What a scene dump shows of a node beyond its transform.
struct NodeInfo {
  std::string text;  // labels
  std::string file;  // sprites: the picture's path
  bool hasRect = false;
  Rect rect;  // sprites: the sub-rectangle of the picture, in pixels
};

class Node : public Ref {
 public:
  static Node* create();
  static constexpr int INVALID_TAG = -1;

  virtual const char* kind() const { return "Node"; }
  virtual void fillInfo(NodeInfo&) const {}

  // Tree
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  const std::vector<Node*>& getChildren() const { return mChildren; }
  std::size_t getChildrenCount() const { return mChildren.size(); }
  Node* getParent() const { return mParent; }
  void reorderChild(Node* child, int localZOrder);

  int getTag() const { return mTag; }
  void setTag(int tag) { mTag = tag; }
  const std::string& getName() const { return mName; }
  void setName(const std::string& name) { mName = name; }
  int getLocalZOrder() const { return mLocalZOrder; }
  void setLocalZOrder(int z);

  // Geometry
  virtual void setPosition(const Vec2& position);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return mPosition; }
  float getPositionX() const { return mPosition.x; }
  float getPositionY() const { return mPosition.y; }
  void setPositionX(float x) { setPosition(Vec2(x, mPosition.y)); }
  void setPositionY(float y) { setPosition(Vec2(mPosition.x, y)); }
  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return mAnchorPoint; }
  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const { return mContentSize; }
  virtual void setScale(float scale) { setScale(scale, scale); }
  void setScale(float sx, float sy);
  float getScale() const { return mScaleX; }
  virtual void setScaleX(float sx) { setScale(sx, mScaleY); }
  virtual void setScaleY(float sy) { setScale(mScaleX, sy); }
  float getScaleX() const { return mScaleX; }
  float getScaleY() const { return mScaleY; }
  // Degrees, clockwise on screen.
  virtual void setRotation(float degrees);
  float getRotation() const { return mRotation; }
  // Layers and scenes are placed by their position alone, whatever their anchor point.
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return mIgnoreAnchor; }

  AffineTransform getNodeToParentTransform() const;
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // The content rectangle in the parent's frame (axis-aligned bounds of the transformed box).
  Rect getBoundingBox() const;

  // Appearance
  virtual void setVisible(bool visible);
  bool isVisible() const { return mVisible; }
  // The node's own opacity; children are not affected unless this node cascades it.
  virtual void setOpacity(uint8_t opacity);
  uint8_t getOpacity() const { return mOpacity; }
  uint8_t getDisplayedOpacity() const;
  void setCascadeOpacityEnabled(bool cascade);
  bool isCascadeOpacityEnabled() const { return mCascadeOpacity; }
  virtual void setColor(const Color3B& color);
  const Color3B& getColor() const { return mColor; }

  // Life cycle: onEnter when the node joins the running scene, onExit when it leaves.
  virtual void onEnter();
  virtual void onExit();
  bool isRunning() const { return mRunning; }
  void setOnEnterCallback(std::function<void()> callback) { mOnEnterCallback = std::move(callback); }
  void setOnExitCallback(std::function<void()> callback) { mOnExitCallback = std::move(callback); }
  // Stops this node's actions and scheduled callbacks and those of its children.
  virtual void cleanup();

  // Actions
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  std::size_t getNumberOfRunningActions() const;

  // Scheduling (callbacks are keyed; the same key replaces)
  void schedule(std::function<void(float)> callback, float interval, const std::string& key);
  // quiet: for how many seconds the callback would change nothing (see Scheduler::setQuietTime).
  void setScheduleQuietTime(const std::string& key, const std::function<double()>& quiet);
  void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  void scheduleUpdate();
  void unscheduleUpdate();
  void unscheduleAllCallbacks();
  bool isScheduled(const std::string& key) const;
  virtual void update(float dt) {}
  // Whether update has work to do now; an idle loop sleeps while no node's has.
  virtual bool isUpdateBusy() const { return true; }

  // Rendering
  // Something that changes how this node looks changed: the next frame is drawn. Only a node
  // that can be seen counts (running, and it and every parent visible).
  void markDirty() const;
  // The device pixels this node itself covered when it was last drawn (empty: nothing), and
  // whether that could be told at all (when not, a change of it redraws the whole frame).
  const Rect& getDrawnBounds() const { return mDrawnBounds; }
  bool hasKnownBounds() const { return mBoundsKnown; }
  // The device pixels drawing this node at toWorld covers, with a pixel to spare for
  // antialiasing; false when it cannot tell. A plain node draws nothing.
  virtual bool deviceBounds(const Renderer& renderer, const AffineTransform& toWorld, Rect& out) const;
  virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                     bool parentCascades);
  virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) {}
  // Adds this node's own shape (in world coordinates) to a clip path; used when the node
  // serves as a clipping node's stencil.
  virtual void appendClipShape(cairo_t* cr, const AffineTransform& nodeToWorld) const {}

  void sortChildren();

 protected:
  Node();
  ~Node() override;
  void insertChild(Node* child, int z);
  // The box of the node's content size at toWorld on the device, margin pixels wider.
  Rect boxBounds(const Renderer& renderer, const AffineTransform& toWorld, float margin) const;
  void noteDrawn(const Renderer& renderer, const AffineTransform& toWorld) {
    mBoundsKnown = deviceBounds(renderer, toWorld, mDrawnBounds);
  }
  Rect mDrawnBounds;
  bool mBoundsKnown = true;

  std::vector<Node*> mChildren;  // retained
  Node* mParent = nullptr;
  int mTag = INVALID_TAG;
  std::string mName;
  int mLocalZOrder = 0;
  unsigned long mOrderOfArrival = 0;
  bool mReorderDirty = false;

  Vec2 mPosition;
  Vec2 mAnchorPoint;
  Size mContentSize;
  float mScaleX = 1, mScaleY = 1;
  float mRotation = 0;
  bool mIgnoreAnchor = false;

  bool mVisible = true;
  uint8_t mOpacity = 255;
  bool mCascadeOpacity = false;
  Color3B mColor;

  bool mRunning = false;
  std::function<void()> mOnEnterCallback;
  std::function<void()> mOnExitCallback;
};

}  // namespace eng
