// The scroll view under the finger: dragging along its direction only, the tap slop, a fling
// that carries on and slows down, the give and the spring back at both ends (or a hard stop),
// offsets set with and without animation, a finger that catches moving content, touch on
// and off, short content resting at the top, and the clip to the view's rectangle.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/scene/DrawNode.h"
#include "engine/scene/Renderer.h"
#include "engine/ui/ScrollControl.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/ScrollViewDelegate.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace eng;
using Phase = EventDispatcher::TouchPhase;

// A 400 x 400 view at (100, 100) onto 400 x 1200 of content: offsets run from -800 (top of
// the content in view) to 0 (bottom in view).
constexpr float kViewX = 100, kViewY = 100, kView = 400, kContentH = 1200, kTop = -800;
constexpr float kX = 300;  // the finger's x, inside the view

struct Notices : ScrollViewDelegate {
  void onScrolled(ScrollView*) override { ++scrolled; }
  void onScrollEnded(ScrollView*) override { ++ended; }
  int scrolled = 0, ended = 0;
};

class ScrollViewTest : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    view = ScrollView::create(Size(kView, kView));
    view->setPosition(kViewX, kViewY);
    view->setDirection(ScrollView::Direction::VERTICAL);
    view->setContentSize(Size(kView, kContentH));
    view->setContentOffset(Vec2(0, -400));
    view->setDelegate(&notices);
    scene()->addChild(view);
  }
  float y() const { return view->getContentOffset().y; }
  // A slow drag: the finger moves in `steps` frames, then rests before it lets go (no fling).
  void slowDrag(float fromY, float toY, float x = kX, float toX = kX, int steps = 10) {
    touch(Phase::BEGAN, x, fromY);
    frame();
    for (int i = 1; i <= steps; ++i) {
      touch(Phase::MOVED, x + (toX - x) * float(i) / float(steps), fromY + (toY - fromY) * float(i) / float(steps));
      frame();
    }
    step(0.3f);
    touch(Phase::ENDED, toX, toY);
  }
  // A fling: `perFrame` points a frame for five frames, let go at once.
  void fling(float fromY, float perFrame) {
    touch(Phase::BEGAN, kX, fromY);
    frame();
    for (int i = 1; i <= 5; ++i) {
      touch(Phase::MOVED, kX, fromY + perFrame * float(i));
      frame();
    }
    touch(Phase::ENDED, kX, fromY + perFrame * 5);
  }
  // Frames until the content rests (at most `seconds`).
  void settle(float seconds = 5) {
    for (int i = 0; i < int(seconds * 60) && view->isMoving(); ++i) frame();
  }

  ScrollView* view = nullptr;
  Notices notices;
};

TEST_F(ScrollViewTest, TheContentFollowsTheFingerAlongItsDirectionOnly) {
  slowDrag(200, 300, kX, kX + 80);
  EXPECT_FLOAT_EQ(view->getContentOffset().x, 0);
  EXPECT_FLOAT_EQ(y(), -300);
  EXPECT_FALSE(view->isMoving()) << "a finger that rested before letting go leaves no inertia";
  EXPECT_EQ(notices.ended, 1);
  EXPECT_GT(notices.scrolled, 0);

  view->setDirection(ScrollView::Direction::HORIZONTAL);
  view->setContentSize(Size(1000, kContentH));
  slowDrag(200, 100, 400, 300);
  EXPECT_FLOAT_EQ(view->getContentOffset().x, -100);
  EXPECT_FLOAT_EQ(y(), -300);
}

TEST_F(ScrollViewTest, MovesWithinTheTapSlopDoNotScroll) {
  touch(Phase::BEGAN, kX, 200);
  touch(Phase::MOVED, kX, 200 + ScrollView::kTapSlop - 1);
  EXPECT_FALSE(view->isTouchMoved());
  EXPECT_FLOAT_EQ(y(), -400);
  touch(Phase::ENDED, kX, 200 + ScrollView::kTapSlop - 1);
  EXPECT_FLOAT_EQ(y(), -400);
  EXPECT_EQ(notices.ended, 0) << "a tap is no scroll";
  // Past the slop the content follows the whole way from the first touch.
  touch(Phase::BEGAN, kX, 200);
  touch(Phase::MOVED, kX, 200 + ScrollView::kTapSlop + 5);
  EXPECT_TRUE(view->isTouchMoved());
  EXPECT_FLOAT_EQ(y(), -400 + ScrollView::kTapSlop + 5);
  touch(Phase::ENDED, kX, 200 + ScrollView::kTapSlop + 5);
}

TEST_F(ScrollViewTest, AFlingCarriesOnAndSlowsDown) {
  view->setContentOffset(Vec2(0, kTop));
  fling(150, 20);  // 1200 points a second upwards
  float released = y();
  EXPECT_FLOAT_EQ(released, kTop + 100);
  ASSERT_TRUE(view->isMoving());
  // About the finger's speed over its last moves (the last frame before letting go held still).
  float speed = view->getScrollSpeed().y;
  EXPECT_GT(speed, 900);
  EXPECT_LE(speed, 1200);
  EXPECT_EQ(notices.ended, 0);
  std::vector<float> ys{released};
  while (view->isMoving() && ys.size() < 600) {
    frame();
    ys.push_back(y());
  }
  EXPECT_FALSE(view->isMoving());
  for (std::size_t i = 2; i < ys.size(); ++i) {
    EXPECT_GE(ys[i], ys[i - 1]) << "frame " << i;
    EXPECT_LE(ys[i] - ys[i - 1], ys[i - 1] - ys[i - 2] + 1e-3f) << "frame " << i;
  }
  // The speed falls by the same fraction each frame: it runs on about v / ln(1 / 0.95) / 60.
  float expected = speed / (std::log(1 / ScrollView::kDeceleration) * 60);
  EXPECT_NEAR(ys.back() - released, expected, expected * 0.1f);
  EXPECT_LE(y(), 0);
  EXPECT_EQ(notices.ended, 1) << "once, when it comes to rest";
}

// Frames as a slow machine or a busy loop delivers them: moves read in one frame all carry that
// frame's time. A fling whose moves one long frame read still carries on; a finger that rested
// through a long pause leaves nothing.
struct SlowFrameCase {
  const char* name;
  float pause;  // the frame that reads the last moves and the release takes this long
  bool carries;
};
void PrintTo(const SlowFrameCase& c, std::ostream* os) { *os << c.name; }

class ScrollViewSlowFrameTest : public ScrollViewTest, public ::testing::WithParamInterface<SlowFrameCase> {};

TEST_P(ScrollViewSlowFrameTest, AFlingReadInOneLongFrame) {
  const SlowFrameCase& c = GetParam();
  view->setContentOffset(Vec2(0, kTop));
  touch(Phase::BEGAN, kX, 150);
  frame();
  touch(Phase::MOVED, kX, 170);
  frame(c.pause);
  // Three moves, 60 points, and the release, all read by the frame after the pause.
  for (int i = 1; i <= 3; ++i) touch(Phase::MOVED, kX, 170 + 20 * float(i));
  touch(Phase::ENDED, kX, 230);
  EXPECT_FLOAT_EQ(y(), kTop + 80);
  EXPECT_EQ(view->isMoving(), c.carries);
  if (c.carries) {
    EXPECT_NEAR(view->getScrollSpeed().y, 60 / c.pause, 1);
  }
}

const SlowFrameCase kSlowFrames[] = {
    {"Frame150ms", 0.15f, true},
    {"Frame250ms", 0.25f, true},
    {"Pause500ms", 0.5f, false},
};
INSTANTIATE_TEST_SUITE_P(Frames, ScrollViewSlowFrameTest, ::testing::ValuesIn(kSlowFrames),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
  const char* name;
  float start;   // offset before the drag
  float finger;  // movement
  float end;     // where it springs back to
};

const EndCase kEnds[] = {
    {"past the bottom end (pulled up)", -100, 250, 0},
    {"past the top end (pulled down)", -700, -250, kTop},
};

TEST_F(ScrollViewTest, PastEitherEndTheContentGivesWayAndSpringsBack) {
  for (const EndCase& c : kEnds) {
    SCOPED_TRACE(c.name);
    view->setContentOffset(Vec2(0, c.start));
    notices.ended = 0;
    float from = c.finger > 0 ? 120 : 480;
    touch(Phase::BEGAN, kX, from);
    touch(Phase::MOVED, kX, from + c.finger);
    float past = std::fabs(y() - c.end), pulled = std::fabs(c.start + c.finger - c.end);
    EXPECT_GT(past, 0);
    EXPECT_LT(past, pulled) << "it follows the finger less past the end";
    // Far past it, never more than half the view.
    touch(Phase::MOVED, kX, from + c.finger * 20);
    EXPECT_LT(std::fabs(y() - c.end), kView / 2);
    step(0.3f);
    touch(Phase::ENDED, kX, from + c.finger * 20);
    EXPECT_TRUE(view->isMoving());
    EXPECT_EQ(notices.ended, 0);
    step(ScrollView::kAnimationTime + 0.05f);
    EXPECT_FALSE(view->isMoving());
    EXPECT_FLOAT_EQ(y(), c.end);
    EXPECT_EQ(notices.ended, 1);
  }
}

TEST_F(ScrollViewTest, AFlingIntoAnEndOvershootsAndComesBack) {
  for (float perFrame : {60.f, -60.f}) {
    SCOPED_TRACE(perFrame);
    view->setContentOffset(Vec2(0, -400));
    fling(perFrame > 0 ? 105 : 495, perFrame * 0.5f);
    float end = perFrame > 0 ? 0 : kTop;
    float furthest = 0;
    for (int i = 0; i < 300 && view->isMoving(); ++i) {
      frame();
      furthest = std::max(furthest, perFrame > 0 ? y() - end : end - y());
    }
    EXPECT_GT(furthest, 0) << "it ran past the end";
    EXPECT_LE(furthest, kView / 2);
    EXPECT_FALSE(view->isMoving());
    EXPECT_FLOAT_EQ(y(), end);
  }
}

TEST_F(ScrollViewTest, AViewThatDoesNotBounceStopsHardAtItsEnds) {
  view->setBounceable(false);
  view->setContentOffset(Vec2(0, -100));
  touch(Phase::BEGAN, kX, 120);
  touch(Phase::MOVED, kX, 400);
  EXPECT_FLOAT_EQ(y(), 0);
  touch(Phase::ENDED, kX, 400);
  settle();
  EXPECT_FLOAT_EQ(y(), 0);
  fling(480, -60);
  settle();
  EXPECT_FLOAT_EQ(y(), kTop);
  view->setContentOffset(Vec2(0, -5000));
  EXPECT_FLOAT_EQ(y(), kTop) << "the program is held to the ends too";
}

TEST_F(ScrollViewTest, SettingTheOffsetAtOnceOrAnimated) {
  notices = Notices();
  view->setContentOffset(Vec2(0, -100));
  EXPECT_FLOAT_EQ(y(), -100);
  EXPECT_FALSE(view->isMoving());
  EXPECT_EQ(notices.scrolled, 1);
  EXPECT_EQ(notices.ended, 0);

  view->setContentOffset(Vec2(0, -700), true);
  EXPECT_TRUE(view->isMoving());
  std::vector<float> ys;
  for (int i = 0; i < 30 && view->isMoving(); ++i) {
    frame();
    ys.push_back(y());
  }
  ASSERT_GE(ys.size(), 3u);
  for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_LT(ys[i], ys[i - 1]);
  EXPECT_FLOAT_EQ(ys.back(), -700);
  EXPECT_NEAR(float(ys.size()) / 60, ScrollView::kAnimationTime, 1.5f / 60);
  EXPECT_EQ(notices.ended, 1);

  // Set at once in the middle of an animation: the animation is dropped.
  view->setContentOffsetInDuration(Vec2(0, 0), 1);
  step(0.2f);
  view->setContentOffset(Vec2(0, -300));
  step(1.5f);
  EXPECT_FLOAT_EQ(y(), -300);
}

TEST_F(ScrollViewTest, AFingerOnMovingContentStopsItAndTapsNothing) {
  fling(150, 20);
  step(0.1f);
  ASSERT_TRUE(view->isMoving());
  touch(Phase::BEGAN, kX, 200);
  EXPECT_FALSE(view->isMoving());
  float held = y();
  step(0.3f);
  EXPECT_FLOAT_EQ(y(), held);
  int ended = notices.ended;
  touch(Phase::ENDED, kX, 200);
  EXPECT_EQ(notices.ended, ended + 1) << "the scroll ended where the finger held it";
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewOrWhileSwitchedOffDoNothing) {
  slowDrag(50, 250);  // starts below the view
  EXPECT_FLOAT_EQ(y(), -400);

  ScrollControl* control = view;
  control->setTouchEnabled(false);
  EXPECT_FALSE(control->isTouchEnabled());
  slowDrag(200, 350);
  EXPECT_FLOAT_EQ(y(), -400);

  // Switched off in the middle of a drag past the end: back within the end, and no more
  // following of that finger.
  control->setTouchEnabled(true);
  view->setContentOffset(Vec2(0, -50));
  touch(Phase::BEGAN, kX, 120);
  touch(Phase::MOVED, kX, 400);
  control->setTouchEnabled(false);
  touch(Phase::MOVED, kX, 150);
  touch(Phase::ENDED, kX, 150);
  settle();
  EXPECT_FLOAT_EQ(y(), 0);
  EXPECT_FALSE(view->isDragging());

  // A hidden view takes no touch either.
  control->setTouchEnabled(true);
  view->setVisible(false);
  slowDrag(200, 100);
  EXPECT_FLOAT_EQ(y(), 0);
}

TEST_F(ScrollViewTest, ShortContentRestsAgainstTheTop) {
  view->setContentSize(Size(kView, 100));
  EXPECT_EQ(view->minContainerOffset(), Vec2(0, 300));
  view->setContentOffset(Vec2(0, 0));
  slowDrag(200, 250);
  settle();
  EXPECT_FLOAT_EQ(y(), 300) << "the content's top against the view's top";
  slowDrag(300, 200);
  settle();
  EXPECT_FLOAT_EQ(y(), 300);
}

TEST_F(ScrollViewTest, TheContentShowsOnlyInsideTheView) {
  // Red content larger than the view in every direction.
  auto* red = DrawNode::create();
  red->drawSolidRect(Vec2(-500, -500), Vec2(900, 1700), Color4F(1, 0, 0, 1));
  view->getContainer()->addChild(red);
  director()->renderFrame();
  Renderer* r = director()->getRenderer();
  cairo_surface_t* s = r->surface();
  cairo_surface_flush(s);
  auto redAt = [&](float x, float y) {
    int px = int(x * r->scaleX()), py = int(r->height() - y * r->scaleY());
    uint32_t v;
    std::memcpy(&v, cairo_image_surface_get_data(s) + py * cairo_image_surface_get_stride(s) + px * 4, 4);
    return ((v >> 16) & 255) > 128;
  };
  EXPECT_TRUE(redAt(kViewX + 5, kViewY + 5));
  EXPECT_TRUE(redAt(kViewX + kView - 5, kViewY + kView - 5));
  EXPECT_FALSE(redAt(kViewX - 5, kViewY + 200));
  EXPECT_FALSE(redAt(kViewX + kView + 5, kViewY + 200));
  EXPECT_FALSE(redAt(kViewX + 200, kViewY - 5));
  EXPECT_FALSE(redAt(kViewX + 200, kViewY + kView + 5));
}

}  // namespace
