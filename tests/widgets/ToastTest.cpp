// Toasts: one at a time in the order asked for, each faded in, held and faded out; long texts
// wrap and the background grows with them; a toast stays above the screens.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Sprite.h"
#include "store/Res.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SurfacePixels.h"
#include "widgets/Toast.h"

namespace {

class ToastTest : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    Res::initRes(1);
    auto* screen = makeScreen("A");
    application()->switchScreen(screen);
    if (auto* bg = eng::Sprite::create("bg/bg_item2.jpg")) {
      bg->setPosition(360, 600);
      screen->getLayer()->addChild(bg);
    }
    frame();
  }
  Toast* onScreen() const { return dynamic_cast<Toast*>(application()->getChildByTag(Toast::kTag)); }
  static eng::Label* label(Toast* toast) {
    for (eng::Node* child : toast->getChildren())
      if (auto* l = dynamic_cast<eng::Label*>(child)) return l;
    return nullptr;
  }
  static eng::Node* background(Toast* toast) {
    return toast->getChildren().empty() ? nullptr : toast->getChildren()[0];
  }
  std::vector<uint32_t> framePixels() const { return testsupport::surfacePixels(director()->getRenderer()->surface()); }
  // The pixel edges (from the top left) of what differs between two frames of 720 x 1200.
  struct Bounds {
    float left = 720, right = 0, top = 1200, bottom = 0;
  };
  static Bounds changedBounds(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    Bounds r;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if (a[i] == b[i]) continue;
      const float x = float(i % 720), y = float(i / 720);
      r.left = std::min(r.left, x);
      r.right = std::max(r.right, x + 1);
      r.top = std::min(r.top, y);
      r.bottom = std::max(r.bottom, y + 1);
    }
    return r;
  }
};

TEST_F(ToastTest, ThreeToastsShowOneAfterTheOtherForTheirFullTime) {
  Toast::show(application(), "one", 2.0f);
  Toast::show(application(), "two", 2.0f);
  Toast::show(application(), "three", 2.0f);
  EXPECT_TRUE(Toast::mIsShowing);
  EXPECT_EQ(Toast::mListWait4Show.size(), 2u);

  struct Span {
    std::string text;
    float from = -1, to = -1;
    int maxOpacity = 0;
  };
  std::vector<Span> spans;
  const float dt = 0.01f;
  float t = 0;
  for (int i = 0; i < 900 && (Toast::mIsShowing || onScreen()); ++i) {
    Toast* toast = onScreen();
    if (toast) {
      if (spans.empty() || spans.back().text != toast->getText()) spans.push_back({toast->getText(), t, t, 0});
      spans.back().to = t;
      spans.back().maxOpacity = std::max<int>(spans.back().maxOpacity, background(toast)->getOpacity());
    }
    frame(dt);
    t += dt;
  }
  ASSERT_EQ(spans.size(), 3u);
  const char* order[] = {"one", "two", "three"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(order[i]);
    EXPECT_EQ(spans[i].text, order[i]);
    EXPECT_NEAR(spans[i].to - spans[i].from, 2.6f, 0.03f);
    EXPECT_EQ(spans[i].maxOpacity, 255);
    if (i) {
      EXPECT_NEAR(spans[i].from, spans[i - 1].to, 0.03f);  // no gap, no overlap
    }
  }
  EXPECT_FALSE(Toast::mIsShowing);
  EXPECT_TRUE(Toast::mListWait4Show.empty());

  // Idle again: the next toast shows at once.
  Toast::show(application(), "four", 1.0f);
  ASSERT_NE(onScreen(), nullptr);
  EXPECT_EQ(onScreen()->getText(), "four");
}

// The sizes are those the frames show (720 x 1200, the bundled font): the box of the short text
// covers x 143..576 and y 1020..1079 of the frame, 433 x 60 around (360, 1050); the wrapped one,
// three lines, x 68..651 and y 970..1129. The text sits 5 points above the box's middle.
TEST_F(ToastTest, TheBackgroundFitsTheTextAndLongTextsWrapAt576) {
  struct Case {
    std::string text;
    bool wraps;
    eng::Size box;
    eng::Vec2 textAt;  // in the box
  } cases[] = {
      {"No conection network!", false, {433, 60}, {216.5f, 35}},
      {"A message long enough that it cannot possibly fit on one line of the toast, so it wraps",
       true,
       {583, 160},
       {291.5f, 85}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    director()->renderFrame();
    ASSERT_EQ(cairo_image_surface_get_width(director()->getRenderer()->surface()), 720);
    ASSERT_EQ(cairo_image_surface_get_height(director()->getRenderer()->surface()), 1200);
    const std::vector<uint32_t> without = framePixels();
    Toast::show(application(), c.text, 2.0f);
    Toast* toast = onScreen();
    ASSERT_NE(toast, nullptr);
    eng::Label* text = label(toast);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getLineCount() > 1, c.wraps);
    EXPECT_LE(text->getContentSize().width, 576);
    EXPECT_NEAR(toast->getContentSize().width, c.box.width, 1);
    EXPECT_NEAR(toast->getContentSize().height, c.box.height, 1);
    EXPECT_EQ(background(toast)->getContentSize(), toast->getContentSize());
    EXPECT_STREQ(background(toast)->kind(), "Scale9Sprite");
    EXPECT_NEAR(text->getPositionX(), c.textAt.x, 0.5f);
    EXPECT_NEAR(text->getPositionY(), c.textAt.y, 0.5f);
    EXPECT_EQ(toast->getPosition(), eng::Vec2(360, 150));
    EXPECT_EQ(toast->getLocalZOrder(), Toast::kZ);
    EXPECT_EQ(background(toast)->getOpacity(), 1);  // fading in from almost nothing
    step(0.35f);
    EXPECT_EQ(background(toast)->getOpacity(), 255);
    EXPECT_EQ(text->getOpacity(), 255);
    // What changed in the frame is the box, around (360, 150) from the bottom.
    director()->renderFrame();
    const Bounds drawn = changedBounds(without, framePixels());
    EXPECT_NEAR(drawn.left, 360 - c.box.width / 2, 1);
    EXPECT_NEAR(drawn.right, 360 + c.box.width / 2, 1);
    EXPECT_NEAR(drawn.top, 1200 - 150 - c.box.height / 2, 1);
    EXPECT_NEAR(drawn.bottom, 1200 - 150 + c.box.height / 2, 1);
    if (c.wraps) {
      auto result = testsupport::compareWithReference("toast_wrapped");
      EXPECT_TRUE(result.ok) << result.message;
    }
    step(2.5f);
    EXPECT_EQ(onScreen(), nullptr);
  }
}

TEST_F(ToastTest, ATextAlreadyShowingOrWaitingIsNotQueuedAgain) {
  // Ten failing steps in a row, with another message among them.
  for (int i = 0; i < 10; ++i) {
    Toast::show(application(), "No conection network!", 3.0f);
    if (i == 3) Toast::show(application(), "Not created img", 2.0f);
    if (i == 5) Toast::show(application(), "Not created img", 2.0f);
  }
  ASSERT_NE(onScreen(), nullptr);
  EXPECT_EQ(onScreen()->getText(), "No conection network!");
  ASSERT_EQ(Toast::mListWait4Show.size(), 1u);
  EXPECT_EQ(Toast::mListWait4Show.front()->getText(), "Not created img");
  step(3.7f);
  ASSERT_NE(onScreen(), nullptr);
  EXPECT_EQ(onScreen()->getText(), "Not created img");
  // Once the first has ended, its text may come again, after the one showing.
  Toast::show(application(), "No conection network!", 3.0f);
  EXPECT_EQ(Toast::mListWait4Show.size(), 1u);
  step(2.7f);
  ASSERT_NE(onScreen(), nullptr);
  EXPECT_EQ(onScreen()->getText(), "No conection network!");
  step(3.7f);
  EXPECT_EQ(onScreen(), nullptr);
  EXPECT_FALSE(Toast::mIsShowing);
}

TEST_F(ToastTest, StaysAboveTheScreensThroughASwitch) {
  Toast::show(application(), "Not created img", 2.0f);
  frame();
  application()->switchScreenWithAni(makeScreen("B"));
  step(0.3f);
  ASSERT_NE(onScreen(), nullptr);
  EXPECT_EQ(drawnChildren().back(), onScreen());
  application()->switchScreen(makeScreen("C"));
  frame();
  ASSERT_NE(onScreen(), nullptr);
  EXPECT_EQ(drawnChildren().back(), onScreen());
}

TEST_F(ToastTest, AToastTakenAwayUnfinishedDoesNotBlockTheNextOne) {
  Toast::show(application(), "first", 2.0f);
  Toast::show(application(), "waiting", 2.0f);
  application()->removeChildByTag(Toast::kTag, true);  // as when the scene is torn down
  EXPECT_FALSE(Toast::mIsShowing);
  EXPECT_TRUE(Toast::mListWait4Show.empty());
  Toast::show(application(), "next", 2.0f);
  ASSERT_NE(onScreen(), nullptr);
  EXPECT_EQ(onScreen()->getText(), "next");
}

}  // namespace
