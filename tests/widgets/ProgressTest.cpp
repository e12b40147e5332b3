// The waiting spinner: one at a time in the dialog stack, the screen below disabled while it
// is up, its nine-frame animation with the quarter turn, and its look.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/ApplicationManager.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/Label.h"
#include "store/Res.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/Screenshot.h"
#include "widgets/Progress.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Phase = eng::EventDispatcher::TouchPhase;

bool sameRect(const eng::Rect& a, const eng::Rect& b) { return a.origin == b.origin && a.size == b.size; }

// Every test starts with screen A shown and an empty hook log. Progress keeps its open spinner in
// static members, so that state is shared across tests and has to be cleared at the end of each.
class ProgressTest : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    Res::initRes(1);
    mScreen = makeScreen("A");
    application()->switchScreen(mScreen);
    frame();
    takeHooks();
  }
  void TearDown() override {
    // Closes a spinner left open before the shell is torn down; with none open it does nothing.
    // The language is set back below because the caption test ends on 0.
    Progress::hide();
    ShellFixture::TearDown();
    Res::initRes(1);
  }
  // Stretches the output and records the view's scale factors as launch does.
  void setOutput(float w, float h) {
    eng::DisplayView* view = director()->getDisplayView();
    view->setFrameSize(w, h);
    application()->mScale = eng::Size(view->getScaleX(), view->getScaleY());
  }
  // Takes the first label among the children. Valid only while a spinner is open, as mInstance is
  // null otherwise.
  eng::Label* caption() const {
    for (eng::Node* child : Progress::mInstance->getChildren())
      if (auto* label = dynamic_cast<eng::Label*>(child)) return label;
    return nullptr;
  }
  shelltest::RecordingScreen* mScreen = nullptr;
};

// Shows are not counted: the second keeps the first spinner, and a single hide then closes it,
// together with its entry in the dialog list and the dim node.
TEST_F(ProgressTest, TwoShowsOpenOneSpinnerAndOneHideClosesIt) {
  Progress::hide();  // nothing open: nothing happens
  EXPECT_THAT(takeHooks(), IsEmpty());

  Progress::show(true);
  Progress* first = Progress::mInstance;
  Progress::show(false);
  EXPECT_EQ(Progress::mInstance, first);
  EXPECT_TRUE(Progress::isShowing);
  ASSERT_EQ(application()->getListDialog().size(), 1u);
  EXPECT_EQ(application()->getListDialog().back(), first);
  EXPECT_EQ(first->getLocalZOrder(), ApplicationManager::kDialogZ);
  EXPECT_NE(application()->getChildByTag(ApplicationManager::kDimTag), nullptr);
  step(0.5f);

  Progress::hide();
  EXPECT_FALSE(Progress::isShowing);
  EXPECT_EQ(Progress::mInstance, nullptr);
  EXPECT_TRUE(application()->getListDialog().empty());
  EXPECT_EQ(application()->getChildByTag(ApplicationManager::kDimTag), nullptr);
  frame();

  // Shown again in the same frame as a hide: a new spinner opens.
  Progress::show();
  Progress::hide();
  // No frame ran since the hide, so hide has to clear the static state itself and not leave it to
  // a later frame.
  Progress::show();
  EXPECT_TRUE(Progress::isShowing);
  EXPECT_NE(Progress::mInstance, nullptr);
  EXPECT_EQ(application()->getListDialog().size(), 1u);
}

TEST_F(ProgressTest, TheScreenBelowTakesNoInputWhileTheSpinnerIsUp) {
  Progress::show();
  EXPECT_THAT(takeHooks(), ElementsAre("A.disableControl"));
  EXPECT_EQ(mScreen->getTouchListener(), nullptr);
  EXPECT_EQ(mScreen->getKeyListener(), nullptr);
  tap(360, 300);
  key();
  frame();
  EXPECT_THAT(takeHooks(), IsEmpty());

  Progress::hide();
  EXPECT_THAT(takeHooks(), ElementsAre("A.enableControl"));
  tap(360, 300);
  EXPECT_THAT(takeHooks(), ElementsAre("A.onTouchBegan", "A.onTouchEnded"));
}

TEST_F(ProgressTest, ShadeSpinnerAndCaptionInEachLanguage) {
  struct Case {
    int language;
    std::string caption;
  } cases[] = {{1, "Loadding image..."}, {0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Res::initRes(c.language);
    Progress::show();
    Progress* p = Progress::mInstance;
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->getChildren().size(), 3u);
    eng::Node* shade = p->getChildren()[0];
    EXPECT_STREQ(shade->kind(), "LayerColor");
    EXPECT_EQ(shade->getContentSize(), eng::Size(720, 1200));
    EXPECT_EQ(shade->getOpacity(), 120);

    eng::Sprite* spinner = p->getSpinner();
    ASSERT_EQ(p->getChildren()[1], spinner);
    EXPECT_EQ(spinner->getPosition(), eng::Vec2(360, 600));
    EXPECT_TRUE(sameRect(spinner->getTextureRect(), eng::Rect(0, 0, 120, 120)));
    eng::NodeInfo info;
    spinner->fillInfo(info);
    EXPECT_EQ(info.file, "common/progress.png");

    ASSERT_NE(caption(), nullptr);
    EXPECT_EQ(caption()->getString(), c.caption);
    EXPECT_EQ(caption()->getPosition(), eng::Vec2(360, 530));
    EXPECT_EQ(caption()->getFontSize(), 40);
    // Without this the next show would keep the open spinner, with the caption of the earlier
    // language.
    Progress::hide();
  }
}

// The scales take back the view's stretch: at 1200 x 720, sx is 1.6667 and sy 0.6, so x starts at
// base x 0.36, about 0.282. After a quarter turn the sprite's own y axis lies along the screen's
// width, so the two scales must swap or the ring would show as an ellipse.
TEST_F(ProgressTest, NineFramesThenAQuarterTurnWithTheScalesSwapped) {
  const float base = 4.7f / 6;
  struct Case {
    float w, h;
    float scaleX, scaleY;  // at the start
  } cases[] = {
      {720, 1200, base, base},
      {1200, 720, base * (720.f / 1200) / (1200.f / 720), base},  // wider than tall: sx > sy
      {540, 1200, base, base * 0.75f},                            // narrower: sy > sx
  };
  float designGap = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    setOutput(c.w, c.h);
    Progress::show();
    eng::Sprite* spinner = Progress::mInstance->getSpinner();
    EXPECT_FLOAT_EQ(spinner->getScaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(spinner->getScaleY(), c.scaleY);
    EXPECT_EQ(spinner->getRotation(), 0);
    // The caption stands under the ring as both show, as far from it as on the design shape.
    const float captionTop =
        caption()->getPositionY() + caption()->getContentSize().height * caption()->getScaleY() / 2;
    // 60 is half of a 120-point frame, so the ring's lower edge is at 600 - 47 = 553 on the design
    // shape and at 564.75 when y is 0.5875; the caption's top has to rise by the same 11.75. Later
    // cases are measured against the 720 one, which must stay first.
    const float gap = 600 - 60 * c.scaleY - captionTop;
    if (c.w == 720) designGap = gap;
    EXPECT_NEAR(gap, designGap, 0.01f);

    // Frame k shows from k x 0.04 s; rows of three, counted from the top. Sampled mid-frame.
    std::vector<eng::Rect> seen;
    // Starts in the middle of frame 0, so each step of 0.04 s lands mid-frame, away from the
    // moments of change. The last sample is at 0.34 s, and the loop leaves the clock just past the
    // 0.36 s cycle.
    step(0.02f, 0.01f);
    for (int i = 0; i < 9; ++i) {
      seen.push_back(spinner->getTextureRect());
      step(0.04f, 0.01f);
    }
    for (int k = 0; k < 9; ++k) {
      // k / 3 is an integer division done before the multiplication, so frame 5 is at column 2,
      // row 1: (240, 120).
      EXPECT_TRUE(sameRect(seen[k], eng::Rect(k % 3 * 120.f, k / 3 * 120.f, 120, 120)))
          << k << ": " << seen[k].origin.x << "," << seen[k].origin.y;
    }
    // 0.38 s: one cycle done.
    EXPECT_EQ(spinner->getRotation(), 90);
    EXPECT_FLOAT_EQ(spinner->getScaleX(), c.scaleY);
    EXPECT_FLOAT_EQ(spinner->getScaleY(), c.scaleX);
    step(0.36f, 0.01f);
    EXPECT_EQ(spinner->getRotation(), 180);
    EXPECT_FLOAT_EQ(spinner->getScaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(spinner->getScaleY(), c.scaleY);
    Progress::hide();
  }
}

TEST_F(ProgressTest, LooksLikeItsReference) {
  if (auto* bg = eng::Sprite::create("bg/bg_item2.jpg")) {
    bg->setPosition(360, 600);
    mScreen->getLayer()->addChild(bg);
  }
  Progress::show();
  // The spinner's frame depends on the time since show, so a different wait could draw another
  // frame than the reference has.
  step(0.2f);
  director()->renderFrame();
  auto result = testsupport::compareWithReference("progress_spinner");
  EXPECT_TRUE(result.ok) << result.message;
}

TEST_F(ProgressTest, BackReachesAHandlerOnlyThroughTheKeyOrTheGivenAreaAndOnlyWhileOpen) {
  const eng::Rect backButton(20, 1120, 60, 60);
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<bool> asked;  // byButton of each call
  };
  const Case cases[] = {
      {"the back key", [this] { key(); }, {false}},
      {"a tap on the back button", [this] { tap(50, 1150); }, {true}},
      {"a tap elsewhere", [this] { tap(360, 600); }, {}},
      {"another key", [this] { key(eng::KeyCode::KEY_ENTER); }, {}},
      // Closed before the handler's turn: nothing is given up any more.
      {"closed in the same frame",
       [this] {
         key();
         Progress::hide();
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> asked;
    Progress::show(true);
    // Set after show, since a handler belongs to the spinner open at the time. It holds a
    // reference to asked, so the hide below has to come before asked goes out of scope.
    Progress::setBackHandler([&asked](bool byButton) { asked.push_back(byButton); }, backButton);
    frame();
    c.act();
    // The handler gets its turn during this frame, which is why a hide right after the key still
    // prevents the call.
    frame();
    EXPECT_EQ(asked, c.asked);
    Progress::hide();
    frame();
  }
  // A new spinner does not inherit the handler of the one before.
  std::vector<bool> asked;
  Progress::show(true);
  Progress::setBackHandler([&asked](bool byButton) { asked.push_back(byButton); }, backButton);
  Progress::hide();
  Progress::show(true);
  frame();
  key();
  frame();
  EXPECT_TRUE(asked.empty());
}

}  // namespace
