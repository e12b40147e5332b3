// The page view as the phone-style lock screen drives it: the release decision around the
// scroll threshold and its direction, the turning event (once, at the end of every settle,
// also for a spring back; never for a tap), the row's positions while dragging and settling,
// touch on and off, pages that refuse touches or listen on their own, inserting and removing
// pages, and a view that leaves the scene in the middle of a settle.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollControl.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace eng;
using Phase = EventDispatcher::TouchPhase;

constexpr float kWidth = 720;
constexpr float kY = 600;

// A page as the lock screen's pages are: its own touch listener (swallowing, as a widget's is
// by default) whose began never claims.
class RefusingPage : public Layout {
 public:
  static RefusingPage* create() {
    auto* p = new RefusingPage();
    p->autorelease();
    p->setTouchEnabled(true);
    return p;
  }
  bool onTouchBegan(Touch*, Event*) override {
    ++began;
    return false;
  }
  int began = 0;
};

// Touches heard by a plain listener.
struct Heard {
  int began = 0, moved = 0, ended = 0;
};

EventListenerTouchOneByOne* listenOn(Node* node, Heard* heard) {
  auto* l = EventListenerTouchOneByOne::create();
  l->setSwallowTouches(false);
  l->onTouchBegan = [heard](Touch*, Event*) {
    ++heard->began;
    return true;
  };
  l->onTouchMoved = [heard](Touch*, Event*) { ++heard->moved; };
  l->onTouchEnded = [heard](Touch*, Event*) { ++heard->ended; };
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
  return l;
}

class PageViewTest : public testsupport::EngineFixture {
 protected:
  // A full-screen view with `pages` plain pages, resting on `current`, in the scene.
  PageView* makeView(int pages, long current = 0) {
    PageView* view = PageView::create();
    view->setContentSize(Size(kWidth, 1200));
    for (int i = 0; i < pages; ++i) {
      Layout* page = Layout::create();
      page->setName(std::string(1, char('a' + i)));
      view->addPage(page);
    }
    view->setCurrentPageIndex(current);
    listen(view);
    scene()->addChild(view);
    return view;
  }
  void listen(PageView* view) {
    view->addEventListener([this, view](Ref* sender, PageView::EventType type) {
      EXPECT_EQ(sender, view);
      EXPECT_EQ(type, PageView::EventType::TURNING);
      events.push_back(view->getCurrentPageIndex());
    });
  }
  // Finger down at fromX, a few moves, up at toX; a frame after each step.
  void drag(float fromX, float toX, int steps = 5, int id = 1) {
    touch(Phase::BEGAN, fromX, kY, id);
    frame();
    for (int i = 1; i <= steps; ++i) {
      touch(Phase::MOVED, fromX + (toX - fromX) * float(i) / float(steps), kY, id);
      frame();
    }
    touch(Phase::ENDED, toX, kY, id);
  }
  void settle() { step(PageView::kSettleTime + 0.1f); }
  std::vector<float> pageXs(PageView* view) const {
    std::vector<float> xs;
    for (Layout* page : view->getPages()) xs.push_back(page->getPositionX());
    return xs;
  }
  std::string names(PageView* view) const {
    std::string s;
    for (Layout* page : view->getPages()) s += page->getName();
    return s;
  }
  // The current page index at each turning event.
  std::vector<long> events;
};

// ---- the release decision

struct ReleaseCase {
  const char* name;
  int pages;
  long from;
  float dx;         // finger movement, right positive
  float threshold;  // 0: the default (half the width)
  long expected;
};

const ReleaseCase kRelease[] = {
    {"just short of the threshold springs back", 2, 1, 179, 180, 1},
    {"just past the threshold turns to the left page", 2, 1, 181, 180, 0},
    {"exactly the threshold springs back", 2, 1, 180, 180, 1},
    {"leftwards past the threshold turns to the right page", 2, 0, -181, 180, 1},
    {"leftwards short of the threshold springs back", 2, 0, -179, 180, 0},
    {"past the threshold with no page on the left stays", 2, 0, 300, 180, 0},
    {"past the threshold with no page on the right stays", 2, 1, -300, 180, 1},
    {"default threshold: short of half the width", 2, 1, 359, 0, 1},
    {"default threshold: past half the width", 2, 1, 361, 0, 0},
    {"middle page, rightwards", 3, 1, 200, 180, 0},
    {"middle page, leftwards", 3, 1, -200, 180, 2},
};

TEST_F(PageViewTest, ReleaseTurnsOnlyPastTheThresholdAndInTheFingersDirection) {
  for (const ReleaseCase& c : kRelease) {
    SCOPED_TRACE(c.name);
    scene()->removeAllChildren();
    events.clear();
    PageView* view = makeView(c.pages, c.from);
    if (c.threshold > 0) view->setCustomScrollThreshold(c.threshold);
    float startX = c.dx > 0 ? 200 : 600;
    drag(startX, startX + c.dx);
    EXPECT_TRUE(view->isSettling());
    EXPECT_EQ(view->getCurrentPageIndex(), c.from) << "the index changes only at the end of the settle";
    settle();
    EXPECT_FALSE(view->isSettling());
    EXPECT_EQ(view->getCurrentPageIndex(), c.expected);
    EXPECT_EQ(events, std::vector<long>{c.expected}) << "one turning event, also for a spring back";
    EXPECT_FLOAT_EQ(view->getScrollOffset(), -c.expected * kWidth);
    EXPECT_FLOAT_EQ(view->getPage(int(c.expected))->getPositionX(), 0);
  }
}

TEST_F(PageViewTest, TheCustomThresholdSetterSwitchesTheCustomThresholdOn) {
  PageView* view = makeView(2, 1);
  EXPECT_FALSE(view->isUsingCustomScrollThreshold());
  view->setCustomScrollThreshold(0.25f * kWidth);
  EXPECT_TRUE(view->isUsingCustomScrollThreshold());
  EXPECT_FLOAT_EQ(view->getCustomScrollThreshold(), 180);
  // Switched off again, half the width applies: 200 points spring back.
  view->setUsingCustomScrollThreshold(false);
  drag(100, 300);
  settle();
  EXPECT_EQ(events, std::vector<long>{1});
}

TEST_F(PageViewTest, OnlyTheFingersEndPointCountsNotTheWayThere) {
  // Out past the threshold and back again: springs back, with its event.
  PageView* view = makeView(2, 1);
  view->setCustomScrollThreshold(180);
  touch(Phase::BEGAN, 100, kY);
  touch(Phase::MOVED, 400, kY);
  touch(Phase::MOVED, 150, kY);
  touch(Phase::ENDED, 150, kY);
  settle();
  EXPECT_EQ(events, std::vector<long>{1});
  // A touch whose only movement is its end point still counts as a drag.
  touch(Phase::BEGAN, 100, kY);
  touch(Phase::ENDED, 300, kY);
  settle();
  EXPECT_EQ(events, (std::vector<long>{1, 0}));
}

TEST_F(PageViewTest, TouchesThatDoNotMoveTheRowSendNothing) {
  PageView* view = makeView(2, 1);
  tap(360, kY);
  EXPECT_FALSE(view->isSettling());
  // Straight up and down moves no page either.
  touch(Phase::BEGAN, 360, 300);
  touch(Phase::MOVED, 360, 900);
  touch(Phase::ENDED, 360, 900);
  // A cancelled touch that never moved has nothing to settle.
  touch(Phase::BEGAN, 360, kY);
  touch(Phase::CANCELLED, 360, kY);
  settle();
  EXPECT_TRUE(events.empty());
  EXPECT_FLOAT_EQ(view->getScrollOffset(), -kWidth);
}

TEST_F(PageViewTest, ACancelledDragSettlesBackEvenPastTheThreshold) {
  PageView* view = makeView(2, 1);
  view->setCustomScrollThreshold(180);
  touch(Phase::BEGAN, 100, kY);
  touch(Phase::MOVED, 500, kY);
  touch(Phase::CANCELLED, 500, kY);
  EXPECT_TRUE(view->isSettling());
  settle();
  EXPECT_EQ(view->getCurrentPageIndex(), 1);
  EXPECT_EQ(events, std::vector<long>{1});
  EXPECT_FLOAT_EQ(view->getScrollOffset(), -kWidth);
}

TEST_F(PageViewTest, EventsFollowEachSettleInOrder) {
  // The lock screen's road: open on page 1, a short swipe, a long one, and back.
  PageView* view = makeView(2, 0);
  view->setCustomScrollThreshold(180);
  view->scrollToPage(1);
  settle();
  drag(100, 279);
  settle();
  drag(100, 281);
  settle();
  drag(600, 400);
  settle();
  EXPECT_EQ(events, (std::vector<long>{1, 1, 0, 1}));
  // The view records nothing of its own about the previous page: its owner does.
  EXPECT_EQ(view->getPrePageIndex(), -1);
  view->setPrePage(1);
  EXPECT_EQ(view->getPrePageIndex(), 1);
}

TEST_F(PageViewTest, ListenerMayReplaceItselfOrRemoveTheView) {
  PageView* view = makeView(2, 0);
  std::vector<std::string> heard;
  view->addEventListener([&, name = std::string("first")](Ref*, PageView::EventType) {
    view->addEventListener([&, name = std::string("second on page ")](Ref*, PageView::EventType) {
      view->removeFromParent();  // the scene held the last reference
      // The view and this listener both live until the listener returns.
      heard.push_back(name + std::to_string(view->getCurrentPageIndex()));
    });
    heard.push_back(name);  // replaced, yet still running
  });
  view->scrollToPage(1);
  settle();
  view->scrollToPage(0);
  settle();
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second on page 0"}));
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
  step(1);
}

// ---- scrolling by program

TEST_F(PageViewTest, ScrollToPageSendsOneEventWhenTheSettleEnds) {
  // 50 and 240 frames per second sum to a hair under the settle time in floats.
  for (float fps : {60.f, 50.f, 240.f, 144.f, 25.f}) {
    SCOPED_TRACE(fps);
    scene()->removeAllChildren();
    events.clear();
    PageView* view = makeView(2, 0);
    view->scrollToPage(1);
    float dt = 1 / fps;
    float t = 0;
    while (t + dt < PageView::kSettleTime - 1e-3f) {
      frame(dt);
      t += dt;
      ASSERT_TRUE(events.empty()) << "at " << t;
      ASSERT_EQ(view->getCurrentPageIndex(), 0);
    }
    frame(dt);  // reaches the settle time
    EXPECT_EQ(events, std::vector<long>{1});
    step(1, dt);
    EXPECT_EQ(events, std::vector<long>{1});
  }
}

TEST_F(PageViewTest, ScrollToTheCurrentPageStillEndsWithAnEvent) {
  PageView* view = makeView(2, 1);
  view->scrollToPage(1);
  settle();
  EXPECT_EQ(events, std::vector<long>{1});
  view->scrollToPage(7);  // clamped to the last page
  settle();
  EXPECT_EQ(events, (std::vector<long>{1, 1}));
}

TEST_F(PageViewTest, SetCurrentPageIndexJumpsWithoutEventAndOverridesASettle) {
  PageView* view = makeView(3, 0);
  view->setCurrentPageIndex(2);
  EXPECT_EQ(view->getCurrentPageIndex(), 2);
  EXPECT_EQ(pageXs(view), (std::vector<float>{-2 * kWidth, -kWidth, 0}));
  view->scrollToPage(0);
  step(0.1f);
  view->setCurrentPageIndex(1);
  EXPECT_FALSE(view->isSettling());
  settle();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(view->getCurrentPageIndex(), 1);
  EXPECT_FLOAT_EQ(view->getScrollOffset(), -kWidth);
}

// ---- positions

TEST_F(PageViewTest, PagesSitSideBySideAndEaseOutDuringASettle) {
  PageView* view = makeView(2, 0);
  for (Layout* page : view->getPages()) {
    EXPECT_EQ(page->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(page->getContentSize(), view->getContentSize());
  }
  EXPECT_EQ(pageXs(view), (std::vector<float>{0, kWidth}));

  view->scrollToPage(1);
  std::vector<float> offsets;
  for (int i = 0; i < 18; ++i) {
    frame();
    offsets.push_back(view->getScrollOffset());
    auto xs = pageXs(view);
    EXPECT_FLOAT_EQ(xs[0], offsets.back());
    EXPECT_FLOAT_EQ(xs[1], offsets.back() + kWidth);
  }
  for (std::size_t i = 1; i < offsets.size(); ++i) EXPECT_LT(offsets[i], offsets[i - 1]) << "frame " << i;
  // Ease-out: more than half the way at half the time, and the first step the largest.
  EXPECT_LT(offsets[8], -kWidth / 2);
  EXPECT_GT(-offsets[0], offsets[16] - offsets[17]);
  EXPECT_EQ(pageXs(view), (std::vector<float>{-kWidth, 0}));
}

TEST_F(PageViewTest, TheRowFollowsTheFingerAndGivesALittleAtTheEnds) {
  PageView* view = makeView(2, 1);
  touch(Phase::BEGAN, 100, kY);
  touch(Phase::MOVED, 250, kY);
  EXPECT_EQ(pageXs(view), (std::vector<float>{-kWidth + 150, 150}));
  // Past the last page to the left: the row moves, but less than the finger.
  touch(Phase::MOVED, 0, kY);
  float x = view->getPage(1)->getPositionX();
  EXPECT_LT(x, 0);
  EXPECT_GT(x, -100);
  // Far past it, the give has a limit.
  touch(Phase::MOVED, -5000, kY);
  EXPECT_GT(view->getPage(1)->getPositionX(), -0.25f * kWidth);
  touch(Phase::ENDED, -5000, kY);
  settle();
  EXPECT_EQ(events, std::vector<long>{1});
  EXPECT_EQ(pageXs(view), (std::vector<float>{-kWidth, 0}));
}

// ---- who hears the touch

TEST_F(PageViewTest, TheViewClaimsOnlyTouchesInItsBoxAndOneFingerAtATime) {
  PageView* view = makeView(2, 1);
  view->setContentSize(Size(kWidth, 500));
  drag(100, 500);  // starts at y 600, above the box
  settle();
  EXPECT_TRUE(events.empty());
  EXPECT_FLOAT_EQ(view->getScrollOffset(), -kWidth);

  // A second finger neither drags nor ends the first one's drag.
  touch(Phase::BEGAN, 100, 200, 1);
  touch(Phase::MOVED, 150, 200, 1);
  touch(Phase::BEGAN, 600, 200, 2);
  touch(Phase::MOVED, 0, 200, 2);
  touch(Phase::ENDED, 0, 200, 2);
  EXPECT_FALSE(view->isSettling());
  EXPECT_FLOAT_EQ(view->getScrollOffset(), -kWidth + 50);
  touch(Phase::ENDED, 500, 200, 1);
  settle();
  EXPECT_EQ(events, std::vector<long>{0});
}

TEST_F(PageViewTest, TouchesDuringASettleLeaveItAlone) {
  // The opening scroll to page 1 is not undone by a finger that lands meanwhile.
  PageView* view = makeView(2, 0);
  view->scrollToPage(1);
  frame();
  drag(100, 600);
  settle();
  EXPECT_EQ(events, std::vector<long>{1});
  EXPECT_FLOAT_EQ(view->getScrollOffset(), -kWidth);
}

TEST_F(PageViewTest, APageThatRefusesTouchesDoesNotStopTheDrag) {
  PageView* view = PageView::create();
  view->setContentSize(Size(kWidth, 1200));
  auto* keypad = RefusingPage::create();
  auto* clock = RefusingPage::create();
  view->addPage(keypad);
  view->addPage(clock);
  view->setCurrentPageIndex(1);
  view->setCustomScrollThreshold(180);
  listen(view);
  scene()->addChild(view);
  drag(100, 400);
  settle();
  EXPECT_GT(clock->began, 0) << "the page heard the touch first";
  EXPECT_EQ(events, std::vector<long>{0});
}

TEST_F(PageViewTest, ListenersAboveAndBelowKeepHearingWhileTheViewDrags) {
  // Below: a node drawn before the view. Above: a node on the keypad page, as the keypad's
  // own listener is.
  Node* below = Node::create();
  scene()->addChild(below);
  PageView* view = makeView(2, 1);
  view->setCustomScrollThreshold(180);
  Node* keys = Node::create();
  view->getPage(1)->addChild(keys);
  Heard heardAbove, heardBelow;
  listenOn(keys, &heardAbove);
  listenOn(below, &heardBelow);
  drag(100, 400, 4);
  settle();
  EXPECT_EQ(events, std::vector<long>{0});
  for (const Heard* h : {&heardAbove, &heardBelow}) {
    EXPECT_EQ(h->began, 1);
    EXPECT_EQ(h->moved, 4);
    EXPECT_EQ(h->ended, 1);
  }
}

TEST_F(PageViewTest, TouchOffStartsNoDragButLetsASettleFinish) {
  PageView* view = makeView(2, 1);
  view->setCustomScrollThreshold(180);
  EXPECT_TRUE(view->isTouchEnabled());
  view->setTouchEnabled(false);
  EXPECT_FALSE(view->isTouchEnabled());
  drag(100, 500);
  settle();
  EXPECT_TRUE(events.empty());
  EXPECT_FLOAT_EQ(view->getScrollOffset(), -kWidth);

  view->setTouchEnabled(true);
  drag(100, 500);
  view->setTouchEnabled(false);  // the turn already decided runs to its end
  settle();
  EXPECT_EQ(events, std::vector<long>{0});

  // Switched off in the middle of a drag: back to the page it started on.
  view->setTouchEnabled(true);
  touch(Phase::BEGAN, 600, kY);
  touch(Phase::MOVED, 100, kY);
  view->setTouchEnabled(false);
  touch(Phase::ENDED, 100, kY);
  settle();
  EXPECT_EQ(events, (std::vector<long>{0, 0}));
  EXPECT_FLOAT_EQ(view->getScrollOffset(), 0);

  // Through the control interface the screens use.
  ScrollControl* control = view;
  control->setTouchEnabled(true);
  EXPECT_TRUE(control->isTouchEnabled());
  drag(600, 100);
  settle();
  EXPECT_EQ(events, (std::vector<long>{0, 0, 1}));
}

// ---- inserting and removing pages

struct EditCase {
  const char* name;
  long current;  // of "abc"
  std::function<void(PageView*, Layout* extra)> edit;
  const char* pages;
  long expected;
};

const EditCase kEdits[] = {
    {"insert before the current page keeps it in view", 1, [](PageView* v, Layout* x) { v->insertPage(x, 0); }, "xabc",
     2},
    {"insert at the current page keeps it in view", 1, [](PageView* v, Layout* x) { v->insertPage(x, 1); }, "axbc", 2},
    {"insert after the current page", 1, [](PageView* v, Layout* x) { v->insertPage(x, 2); }, "abxc", 1},
    {"insert past the end appends", 1, [](PageView* v, Layout* x) { v->insertPage(x, 9); }, "abcx", 1},
    {"insert before the start prepends", 0, [](PageView* v, Layout* x) { v->insertPage(x, -3); }, "xabc", 1},
    {"remove before the current page", 2, [](PageView* v, Layout*) { v->removePageAtIndex(0); }, "bc", 1},
    {"remove the current page: its right neighbour", 1, [](PageView* v, Layout*) { v->removePageAtIndex(1); }, "ac", 1},
    {"remove the current last page: its left neighbour", 2, [](PageView* v, Layout*) { v->removePageAtIndex(2); }, "ab",
     1},
    {"remove after the current page", 0, [](PageView* v, Layout*) { v->removePage(v->getPage(2)); }, "ab", 0},
    {"remove out of range does nothing", 1, [](PageView* v, Layout*) { v->removePageAtIndex(3); }, "abc", 1},
    {"remove a page that is not in the view does nothing", 1, [](PageView* v, Layout* x) { v->removePage(x); }, "abc",
     1},
    {"remove all", 1, [](PageView* v, Layout*) { v->removeAllPages(); }, "", -1},
};

TEST_F(PageViewTest, InsertAndRemoveKeepTheCurrentPageSensible) {
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.name);
    scene()->removeAllChildren();
    PageView* view = makeView(3, c.current);
    Layout* extra = Layout::create();
    extra->setName("x");
    c.edit(view, extra);
    EXPECT_EQ(names(view), c.pages);
    EXPECT_EQ(view->getCurrentPageIndex(), c.expected);
    EXPECT_EQ(view->getChildrenCount(), view->getPageCount());
    // The row rests under the current page.
    for (std::size_t i = 0; i < view->getPageCount(); ++i)
      EXPECT_FLOAT_EQ(view->getPage(int(i))->getPositionX(), (long(i) - c.expected) * kWidth);
  }
}

TEST_F(PageViewTest, AnEmptyViewHasNoCurrentPageAndIgnoresTouchesAndScrolls) {
  PageView* view = makeView(0);
  EXPECT_EQ(view->getCurrentPageIndex(), -1);
  EXPECT_EQ(view->getPage(0), nullptr);
  view->scrollToPage(0);
  view->setCurrentPageIndex(0);
  drag(100, 500);
  settle();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(view->getCurrentPageIndex(), -1);
  view->addPage(Layout::create());
  EXPECT_EQ(view->getCurrentPageIndex(), 0);
  EXPECT_FLOAT_EQ(view->getPage(0)->getPositionX(), 0);
}

TEST_F(PageViewTest, ARemovedPageLeavesTheViewCleanedUp) {
  PageView* view = makeView(2, 0);
  RefPtr<Layout> page(view->getPage(1));
  int ticks = 0;
  page->schedule([&](float) { ++ticks; }, 0, "tick");
  step(0.1f);
  ASSERT_GT(ticks, 0);
  view->removePage(page.get());
  EXPECT_EQ(page->getParent(), nullptr);
  EXPECT_FALSE(page->isRunning());
  EXPECT_FALSE(page->isScheduled("tick"));
  int before = ticks;
  step(0.1f);
  EXPECT_EQ(ticks, before);
}

TEST_F(PageViewTest, EditsDuringASettleAimAtTheSamePage) {
  PageView* view = makeView(3, 0);
  view->scrollToPage(2);  // towards "c"
  step(0.1f);
  view->removePageAtIndex(0);
  settle();
  EXPECT_EQ(names(view), "bc");
  EXPECT_EQ(events, std::vector<long>{1});
  EXPECT_FLOAT_EQ(view->getPage(1)->getPositionX(), 0);

  view->scrollToPage(0);  // towards "b"
  step(0.1f);
  Layout* x = Layout::create();
  x->setName("x");
  view->insertPage(x, 0);
  settle();
  EXPECT_EQ(names(view), "xbc");
  EXPECT_EQ(events, (std::vector<long>{1, 1}));

  // All pages gone while settling: nothing to settle on, nothing sent.
  view->scrollToPage(2);
  step(0.1f);
  view->removeAllPages();
  EXPECT_FALSE(view->isSettling());
  settle();
  EXPECT_EQ(events, (std::vector<long>{1, 1}));
}

// ---- leaving the scene

TEST_F(PageViewTest, AViewRemovedDuringASettleDoesNotCrash) {
  PageView* view = makeView(2, 0);
  view->scrollToPage(1);
  step(0.1f);
  view->removeFromParent();  // the scene held the only reference
  step(1);
  EXPECT_TRUE(events.empty());
}

TEST_F(PageViewTest, AViewTakenOutDuringASettleFinishesItWhenBack) {
  RefPtr<PageView> view(makeView(2, 0));
  view->scrollToPage(1);
  step(0.1f);
  view->removeFromParentAndCleanup(false);
  step(1);
  EXPECT_TRUE(events.empty());
  scene()->addChild(view.get());
  settle();
  EXPECT_EQ(events, std::vector<long>{1});
}

TEST_F(PageViewTest, AViewThatLeavesMidDragForgetsTheFinger) {
  RefPtr<PageView> view(makeView(2, 1));
  touch(Phase::BEGAN, 100, kY);
  touch(Phase::MOVED, 400, kY);
  view->removeFromParentAndCleanup(false);
  touch(Phase::ENDED, 400, kY);
  scene()->addChild(view.get());
  EXPECT_FLOAT_EQ(view->getScrollOffset(), -kWidth);
  // A new finger drags again.
  drag(100, 500);
  settle();
  EXPECT_EQ(events, std::vector<long>{0});
}

}  // namespace
