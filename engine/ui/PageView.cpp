#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/RefPtr.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Layout.h"

namespace eng {
namespace {
// Past either end of the row the pages follow the finger at this fraction of its movement,
// and never further than this fraction of the width.
constexpr float kRubberBand = 0.3f;
constexpr float kRubberBandMax = 0.15f;
// A settle ends on the frame that reaches its time, float sums of frame times included.
constexpr float kTimeSlack = 1e-4f;

float easeOut(float t) {
  float u = 1 - t;
  return 1 - u * u * u;
}
}  // namespace

PageView* PageView::create() {
  auto* view = new PageView();
  view->autorelease();
  view->setTouchEnabled(true);
  return view;
}

// The view hears a touch together with the listeners of its pages and of nodes above them
// (the keypad page types while the same finger may turn the page), so it never swallows.
PageView::PageView() { setSwallowTouches(false); }

PageView::~PageView() {
  for (Layout* page : mPages) page->release();
}

// ---- pages

void PageView::addPage(Layout* page) { insertPage(page, long(mPages.size())); }

void PageView::insertPage(Layout* page, int index) {
  if (!page || page->getParent()) return;
  long at = std::clamp<long>(index, 0, long(mPages.size()));
  page->retain();
  mPages.insert(mPages.begin() + at, page);
  page->setAnchorPoint(Vec2(0, 0));
  page->setContentSize(mContentSize);
  float w = pageWidth();
  if (mCurrentPage < 0) {
    mCurrentPage = 0;
    mOffset = 0;
  } else {
    // The page in view stays in view: a page inserted before it pushes it one slot on.
    if (at <= mCurrentPage) {
      ++mCurrentPage;
      shiftRow(-w);
    }
    if (mSettling) {
      if (at <= mSettleTarget) ++mSettleTarget;
      mSettleTo = -float(mSettleTarget) * w;
    }
  }
  addChild(page);
  layoutPages();
}

void PageView::removePage(Layout* page) {
  auto it = std::find(mPages.begin(), mPages.end(), page);
  if (it != mPages.end()) removePageAtIndex(int(it - mPages.begin()));
}

void PageView::removePageAtIndex(int index) {
  if (index < 0 || index >= long(mPages.size())) return;
  RefPtr<Layout> page(mPages[index]);  // alive through its exit and clean-up
  mPages.erase(mPages.begin() + index);
  page->release();
  long n = long(mPages.size());
  if (n == 0) {
    mCurrentPage = -1;
    mSettling = false;
    mSettleTarget = -1;
    dropDrag();
    mOffset = 0;
  } else {
    // The page in view stays in view; when it is the one removed, its right neighbour takes
    // its slot, or the left one when it was the last.
    float w = pageWidth();
    if (index < mCurrentPage || mCurrentPage >= n) {
      --mCurrentPage;
      shiftRow(w);
    }
    if (mSettling) {
      if (index < mSettleTarget || mSettleTarget >= n) --mSettleTarget;
      mSettleTo = -float(mSettleTarget) * w;
    }
  }
  removeChild(page.get(), true);
  layoutPages();
}

void PageView::removeAllPages() {
  std::vector<Layout*> pages;
  std::swap(pages, mPages);
  mCurrentPage = -1;
  mSettling = false;
  mSettleTarget = -1;
  dropDrag();
  mOffset = 0;
  for (Layout* page : pages) {
    removeChild(page, true);
    page->release();
  }
}

Layout* PageView::getPage(int index) const {
  if (index < 0 || index >= long(mPages.size())) return nullptr;
  return mPages[index];
}

void PageView::setCurrentPageIndex(long index) {
  if (mPages.empty()) return;
  mCurrentPage = std::clamp<long>(index, 0, long(mPages.size()) - 1);
  mSettling = false;
  dropDrag();
  mOffset = -float(mCurrentPage) * pageWidth();
  layoutPages();
}

void PageView::scrollToPage(long index) {
  if (mPages.empty()) return;
  dropDrag();
  startSettle(std::clamp<long>(index, 0, long(mPages.size()) - 1));
}

void PageView::setCustomScrollThreshold(float threshold) {
  mCustomThreshold = threshold;
  mUseCustomThreshold = true;
}

float PageView::threshold() const { return mUseCustomThreshold ? mCustomThreshold : pageWidth() / 2; }

void PageView::setContentSize(const Size& size) {
  Layout::setContentSize(size);
  for (Layout* page : mPages) page->setContentSize(size);
  float w = pageWidth();
  if (mCurrentPage >= 0) {
    if (!mDragging && !mSettling) mOffset = -float(mCurrentPage) * w;
    mDragStartOffset = -float(mCurrentPage) * w;
  }
  if (mSettling) mSettleTo = -float(mSettleTarget) * w;
  layoutPages();
}

void PageView::layoutPages() {
  float w = pageWidth();
  for (std::size_t i = 0; i < mPages.size(); ++i) mPages[i]->setPosition(Vec2(float(i) * w + mOffset, 0));
}

void PageView::shiftRow(float dx) {
  mOffset += dx;
  mDragStartOffset += dx;
  mSettleFrom += dx;
}

// ---- life cycle

void PageView::onEnter() {
  Layout::onEnter();
  scheduleUpdate();
}

void PageView::onExit() {
  // Out of the scene the finger's end never arrives: the row goes back under the current page.
  if (mDragging) {
    dropDrag();
    if (!mSettling && mCurrentPage >= 0) {
      mOffset = -float(mCurrentPage) * pageWidth();
      layoutPages();
    }
  }
  Layout::onExit();
}

void PageView::startSettle(long target) {
  mSettling = true;
  mSettleTarget = target;
  mSettleFrom = mOffset;
  mSettleTo = -float(target) * pageWidth();
  mSettleElapsed = 0;
}

void PageView::update(float dt) {
  if (!mSettling) return;
  mSettleElapsed += dt;
  if (mSettleElapsed + kTimeSlack < kSettleTime) {
    mOffset = mSettleFrom + (mSettleTo - mSettleFrom) * easeOut(mSettleElapsed / kSettleTime);
    layoutPages();
    return;
  }
  mSettling = false;
  mOffset = mSettleTo;
  mCurrentPage = mSettleTarget;
  layoutPages();
  if (!mEventCallback) return;
  // The listener may remove the view (or replace itself): both stay alive until it returns.
  RefPtr<PageView> keep(this);
  EventCallback callback = mEventCallback;
  callback(this, EventType::TURNING);
}

// ---- input

void PageView::setTouchEnabled(bool enabled) {
  // A drag cut short by disabling ends as a cancelled touch would; a settle runs on.
  if (!enabled && mDragging) {
    bool moved = mMoved;
    dropDrag();
    if (moved) startSettle(mCurrentPage);
  }
  Widget::setTouchEnabled(enabled);
}

bool PageView::onTouchBegan(Touch* touch, Event* event) {
  // One finger drags at a time, and a settle is not interrupted: it is short, and its
  // turning event must not be lost.
  if (mDragging || mSettling || mPages.empty()) return false;
  if (!Widget::onTouchBegan(touch, event)) return false;
  mDragging = true;
  mMoved = false;
  mTouchId = touch->getID();
  mDragStartX = mDragLastX = touch->getLocation().x;
  mDragStartOffset = mOffset;
  return true;
}

void PageView::onTouchMoved(Touch* touch, Event*) {
  if (!mDragging || touch->getID() != mTouchId) return;
  dragTo(touch->getLocation().x);
}

void PageView::onTouchEnded(Touch* touch, Event*) {
  if (!mDragging || touch->getID() != mTouchId) return;
  dragTo(touch->getLocation().x);
  bool moved = mMoved;
  if (moved) settleAfterDrag();
  dropDrag();
}

void PageView::onTouchCancelled(Touch* touch, Event*) {
  if (!mDragging || touch->getID() != mTouchId) return;
  bool moved = mMoved;
  dropDrag();
  if (moved) startSettle(mCurrentPage);
}

void PageView::dragTo(float x) {
  mDragLastX = x;
  if (x != mDragStartX) mMoved = true;
  float w = pageWidth();
  float offset = mDragStartOffset + (x - mDragStartX);
  float maxOffset = 0, minOffset = -float(long(mPages.size()) - 1) * w;
  auto give = [&](float excess) { return std::min(excess * kRubberBand, w * kRubberBandMax); };
  if (offset > maxOffset) offset = maxOffset + give(offset - maxOffset);
  if (offset < minOffset) offset = minOffset - give(minOffset - offset);
  mOffset = offset;
  layoutPages();
}

void PageView::settleAfterDrag() {
  // Decided by how far the finger went, not by how far the row followed it.
  float drag = mDragLastX - mDragStartX;
  long target = mCurrentPage;
  if (std::fabs(drag) > threshold()) {
    if (drag < 0 && target + 1 < long(mPages.size())) ++target;
    if (drag > 0 && target > 0) --target;
  }
  startSettle(target);
}

void PageView::dropDrag() {
  mDragging = false;
  mMoved = false;
  mTouchId = -1;
}

}  // namespace eng
