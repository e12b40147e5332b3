#pragma once
// PageView: full-size pages side by side, page i at x = i x width. The finger drags the row of
// pages; on release it turns to the neighbouring page when the drag was longer than the scroll
// threshold, else it springs back. Each settle ends with a turning event, also when it springs
// back to the same page. Pages are Layout widgets; a page that does not claim touches leaves
// them to the page view.
#include <functional>
#include <vector>

#include "engine/scene/Event.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Layout.h"
#include "engine/ui/MenuControl.h"
#include "engine/ui/ScrollControl.h"
#include "engine/ui/Widget.h"

namespace eng {

class PageView : public Layout, public ScrollControl {
 public:
  enum class EventType { TURNING };
  using EventCallback = std::function<void(Ref* sender, EventType type)>;
  // How long a settle (a turn, a spring back, scrollToPage) takes.
  static constexpr float kSettleTime = 0.3f;

  static PageView* create();
  ~PageView() override;
  const char* kind() const override { return "PageView"; }

  void addPage(Layout* page);
  void insertPage(Layout* page, int index);
  void removePage(Layout* page);
  void removePageAtIndex(int index);
  void removeAllPages();
  const std::vector<Layout*>& getPages() const { return mPages; }
  Layout* getPage(int index) const;
  std::size_t getPageCount() const { return mPages.size(); }

  // The page the view rests on; -1 while it has no pages.
  long getCurrentPageIndex() const { return mCurrentPage; }
  // Jumps without a settle and without an event.
  void setCurrentPageIndex(long index);
  // Settles on the page, then sends the turning event.
  void scrollToPage(long index);

  // A drag longer than this (points) turns the page on release; by default half the width.
  void setCustomScrollThreshold(float threshold);
  float getCustomScrollThreshold() const { return mCustomThreshold; }
  void setUsingCustomScrollThreshold(bool use) { mUseCustomThreshold = use; }
  bool isUsingCustomScrollThreshold() const { return mUseCustomThreshold; }

  // The page that was current before the last turn, as its owner records it; -1 at first.
  long getPrePageIndex() const { return mPrePage; }
  void setPrePage(long index) { mPrePage = index; }

  void addEventListener(EventCallback callback) { mEventCallback = std::move(callback); }

  // ScrollControl
  void setTouchEnabled(bool enabled) override;
  bool isTouchEnabled() const override { return Widget::isTouchEnabled(); }

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  void setContentSize(const Size& size) override;
  void update(float dt) override;
  bool isUpdateBusy() const override { return mSettling; }
  void onEnter() override;
  void onExit() override;

  // Horizontal offset of the row of pages (0 shows page 0, -width shows page 1).
  float getScrollOffset() const { return mOffset; }
  bool isSettling() const { return mSettling; }

 private:
  PageView();
  float pageWidth() const { return mContentSize.width; }
  float threshold() const;
  void layoutPages();
  void startSettle(long target);
  // Moves the row with the finger at x; ends of the row give way only a little.
  void dragTo(float x);
  // The finger is up: turn, or spring back.
  void settleAfterDrag();
  // Drops a drag in progress without settling.
  void dropDrag();
  // After pages were added or removed: keeps the row consistent with the current page.
  void shiftRow(float dx);

  std::vector<Layout*> mPages;  // retained (also children)
  long mCurrentPage = -1;
  long mPrePage = -1;
  float mOffset = 0;
  bool mDragging = false;
  bool mMoved = false;
  int mTouchId = -1;  // the finger that drags
  float mDragStartX = 0, mDragStartOffset = 0, mDragLastX = 0;
  bool mSettling = false;
  float mSettleFrom = 0, mSettleTo = 0, mSettleElapsed = 0;
  long mSettleTarget = -1;
  float mCustomThreshold = 0;
  bool mUseCustomThreshold = false;
  EventCallback mEventCallback;
};

}  // namespace eng
