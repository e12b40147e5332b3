/*
 * Turns a finger's path over the grid into an ordered list of node numbers, with one line per node
 * to show it. begin clears the previous drawing, move joins nodes and re-aims the last one's line,
 * and sequence gives the result. mLastIndex and mLastPos mark where the running line starts. Nodes
 * and lines are plain pointers that may be null.
 */
#include "widgets/PatternGrid.h"

#include <cmath>

#include "engine/scene/Scale9Sprite.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "util/Util.h"
#include "widgets/NodeLock.h"

eng::Vec2 PatternGrid::nodeCentre(int i) {
  const int r = i / 3, c = i % 3;
  // Node 5 is row 1, column 2: (135 + 450, 800 - 225) = (585, 575).
  return eng::Vec2(135 + 225 * c, 800 - 225 * r);
}

int PatternGrid::hitNode(const eng::Vec2& p) {
  for (int i = 0; i < kNodes; ++i) {
    eng::Vec2 c = nodeCentre(i);
    // Centres are 225 apart and squares 170 wide, so they never overlap and at most one node
    // matches.
    if (c.x - kHalfHit < p.x && p.x < c.x + kHalfHit && c.y - kHalfHit < p.y && p.y < c.y + kHalfHit) return i;
  }
  return -1;
}

eng::Scale9Sprite* PatternGrid::createLine(int i) {
  auto* line = eng::Scale9Sprite::create(Res::getImg(ResIds::kImgSegment), eng::Rect(0, 0, 5, 20));
  if (!line) return nullptr;
  // Anchored at the middle of its left end, the line grows away from the node and turns about its
  // centre.
  line->setAnchorPoint(eng::Vec2(0, 0.5f));
  line->setPosition(nodeCentre(i));
  Util::reScaleLine(line, 1, 0);
  line->setVisible(false);
  return line;
}

void PatternGrid::clearNodes() {
  mNodes.fill(nullptr);
  mLines.fill(nullptr);
}

void PatternGrid::setSelected(int i, bool selected) {
  // Recorded even without a node, since move relies on it to join no node twice.
  mSelected[i] = selected;
  if (mNodes[i]) mNodes[i]->setSelected(selected);
}

void PatternGrid::join(int i) {
  // Numbered from 1, because 0 fills the unused places in sequence().
  mListDraw.push_back(i + 1);
  setSelected(i, true);
  mLastIndex = i;
  mLastPos = nodeCentre(i);
}

int PatternGrid::begin(const eng::Vec2& point) {
  // Also sets mLastIndex to -1, so a touch that starts off the nodes draws no line until move
  // joins one.
  resetLine();
  mListDraw.clear();
  int hit = hitNode(point);
  if (hit >= 0) join(hit);
  return hit;
}

int PatternGrid::move(const eng::Vec2& point) {
  eng::Vec2 location = point;
  int joined = -1;
  for (int i = 0; i < kNodes; ++i) {
    eng::Vec2 c = nodeCentre(i);
    bool inside =
        c.x - kHalfHit < point.x && point.x < c.x + kHalfHit && c.y - kHalfHit < point.y && point.y < c.y + kHalfHit;
    if (!inside || mSelected[i]) continue;
    // From here on the finger counts as being on this node's centre.
    location = c;
    int previous = mLastIndex;
    eng::Vec2 previousPos = mLastPos;
    mListDraw.push_back(i + 1);
    setSelected(i, true);
    // Must run before mLastPos changes: handleForce subtracts it, and the fixed segment would
    // otherwise have no length. For the first node previous is -1 and nothing is drawn.
    createEffectLine(previousPos, handleForce(c), previous);
    mLastPos = c;
    mLastIndex = i;
    joined = i;
    break;
  }
  // Right after a join, location equals mLastPos, so the new node's line has zero length until the
  // next move.
  if (mLastIndex >= 0) createEffectLine(mLastPos, handleForce(location), mLastIndex);
  return joined;
}

eng::Vec2 PatternGrid::handleForce(const eng::Vec2& point) {
  mTouchPos = point;
  return point - mLastPos;
}

void PatternGrid::createEffectLine(const eng::Vec2& from, const eng::Vec2& delta, int index) {
  if (index < 0 || index >= kNodes || !mLines[index]) return;
  const double dx = delta.x, dy = delta.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // Degrees with 3.14 as the divisor, as the segments have always been turned.
  const double angle = std::atan2(dx, dy);
  const float degrees = float(angle * 180 / 3.14);
  eng::Scale9Sprite* line = mLines[index];
  // atan2(dx, dy) measures from straight up, while an unturned line points right: a delta of (225,
  // 0) gives about 90 degrees, hence a rotation near 0.
  line->setRotation(degrees - 90);
  line->setVisible(true);
  line->setContentSize(eng::Size(float(length), kLineHeight));
  // A per-axis correction of the turned segment would shorten it on a screen of another
  // shape than the design area; only its thickness is corrected, along its direction.
  Util::reScaleLine(line, float(dx), float(dy));
}

// Leaves mListDraw alone; begin clears it separately.
void PatternGrid::resetLine() {
  for (int i = 0; i < kNodes; ++i) {
    if (mLines[i]) mLines[i]->setVisible(false);
    setSelected(i, false);
  }
  mLastIndex = -1;
}

// Selection and drawing stay, so sequence() still answers afterwards.
void PatternGrid::hideLines() {
  for (auto* line : mLines)
    if (line) line->setVisible(false);
}

PatternGrid::Sequence PatternGrid::sequence() const {
  Sequence s{};
  // Joining nodes 0, 1 and 4 gives 1, 2, 5 and six zeros.
  for (std::size_t i = 0; i < mListDraw.size() && i < s.size(); ++i) s[i] = mListDraw[i];
  return s;
}
