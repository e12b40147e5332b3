#pragma once
// The drawing over the 3 x 3 grid, shared by the pattern lock screen and the pattern setup:
// node centres and hit squares, joining nodes as the finger enters them, and the line
// segments from node to node and from the last node to the finger. The screens keep what
// differs (bubbles and bursts, the OK button, what a finished drawing means).
#include <array>
#include <vector>

#include "engine/base/Types.h"

namespace eng {
class Scale9Sprite;
}
class NodeLock;

class PatternGrid {
 public:
  static constexpr int kNodes = 9;
  static constexpr float kHalfHit = 85;  // half the 170-point hit square
  static constexpr float kLineHeight = 26;
  using Sequence = std::array<int, kNodes>;

  // Centre of grid node i (i = 3 x row + column, row 0 at the top).
  static eng::Vec2 nodeCentre(int i);
  // The first node whose hit square holds the point strictly inside; -1 for none.
  static int hitNode(const eng::Vec2& point);
  // A hidden line segment anchored at node i's centre, for the screen to add to its layer.
  // Its scale is set each time it is turned (Util::reScaleLine), on both screens alike.
  static eng::Scale9Sprite* createLine(int i);

  void setNode(int i, NodeLock* node) { mNodes[i] = node; }
  void setLine(int i, eng::Scale9Sprite* line) { mLines[i] = line; }
  NodeLock* node(int i) const { return mNodes[i]; }
  eng::Scale9Sprite* line(int i) const { return mLines[i]; }
  // Forgets the nodes and lines (their layer went away).
  void clearNodes();

  // Touch start: resets the lines and the drawing; when the point hits a node it joins it.
  // Returns the node joined, or -1.
  int begin(const eng::Vec2& point);
  // Touch move: joins at most one node the finger entered that has not joined yet (its
  // segment from the previous node is fixed), then the last node's segment follows the
  // finger. Returns the node joined, or -1.
  int move(const eng::Vec2& point);

  eng::Vec2 handleForce(const eng::Vec2& point);
  void createEffectLine(const eng::Vec2& from, const eng::Vec2& delta, int index);
  void resetLine();
  void hideLines();

  // The drawing as a pattern sequence: joined node numbers, then zeros.
  Sequence sequence() const;
  const std::vector<int>& listDraw() const { return mListDraw; }
  void clearDraw() { mListDraw.clear(); }
  int lastIndex() const { return mLastIndex; }
  const eng::Vec2& lastPos() const { return mLastPos; }
  const eng::Vec2& touchPos() const { return mTouchPos; }
  bool isSelected(int i) const { return mSelected[i]; }

 private:
  void join(int i);
  void setSelected(int i, bool selected);

  std::array<NodeLock*, kNodes> mNodes{};           // children of the screen's layer
  std::array<eng::Scale9Sprite*, kNodes> mLines{};  // children of the screen's layer
  std::array<bool, kNodes> mSelected{};             // mirrors the nodes' flags (a node may be missing)
  std::vector<int> mListDraw;
  int mLastIndex = -1;
  eng::Vec2 mLastPos;
  eng::Vec2 mTouchPos;
};
