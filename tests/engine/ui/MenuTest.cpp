// Menus of image items: the selected picture follows the finger, the callback runs on a
// release over the item, disabled or hidden menus and items neither react nor change their
// look, the menu swallows only the touches it takes, a callback may take the menu away, and
// opacity reaches the pictures.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace eng;
using Phase = EventDispatcher::TouchPhase;
using Log = std::vector<std::string>;

// The two buttons of a settings screen: back (80 x 80 at (50, 1150)) and OK (220 x 88 at (360, 100)).
constexpr float kBackX = 50, kBackY = 1150;
constexpr float kOkX = 360, kOkY = 100;
constexpr float kNowhereX = 360, kNowhereY = 600;

struct Step {
  Phase phase;
  float x, y;
};

class MenuTest : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    makeMenu();
  }
  // A menu of the two buttons, not yet in the scene (new objects live until the next frame).
  void makeMenu() {
    back = item("bt_back.png", "bt_back_sl.png", "back");
    back->setPosition(kBackX, kBackY);
    ok = item("bt_ok.png", "bt_ok_sl.png", "ok");
    ok->setPosition(kOkX, kOkY);
    menu = Menu::create(back, ok);
  }
  // For tables of cases: a new running scene with nothing left of the last case.
  void freshScene() {
    runScene(Scene::create());
    frame();
    heard.clear();
    senders.clear();
  }

  MenuItemImage* item(const std::string& normal, const std::string& selected, const std::string& name) {
    MenuItemImage* i = MenuItemImage::create(normal, selected, [this, name](Ref* sender) {
      heard.push_back(name);
      senders.push_back(sender);
    });
    EXPECT_NE(i, nullptr) << normal;
    return i;
  }
  void play(const std::vector<Step>& steps) {
    for (const Step& s : steps) touch(s.phase, s.x, s.y);
  }
  // The item looks pressed: its selected picture shows instead of the normal one.
  static bool looksPressed(const MenuItemImage* i) {
    return i->getSelectedImage()->isVisible() && !i->getNormalImage()->isVisible();
  }
  static bool looksReleased(const MenuItemImage* i) {
    return !i->getSelectedImage()->isVisible() && i->getNormalImage()->isVisible();
  }
  // A non-swallowing listener that claims every touch, on a node drawn under the menu.
  Node* listenerBelow() {
    Node* below = Node::create();
    scene()->addChild(below, -1);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
      heard.push_back("below:began");
      return true;
    };
    l->onTouchEnded = [this](Touch*, Event*) { heard.push_back("below:ended"); };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, below);
    return below;
  }
  Log take() {
    Log out;
    std::swap(out, heard);
    return out;
  }

  MenuItemImage* back = nullptr;
  MenuItemImage* ok = nullptr;
  Menu* menu = nullptr;
  Log heard;
  std::vector<Ref*> senders;
};

TEST_F(MenuTest, AnItemIsItsNormalPictureWithTheSelectedOneCentredOnIt) {
  EXPECT_EQ(ok->getContentSize(), Size(220, 88));
  EXPECT_EQ(ok->getAnchorPoint(), Vec2(0.5f, 0.5f));
  for (Sprite* picture : {ok->getNormalImage(), ok->getSelectedImage()}) {
    EXPECT_EQ(picture->getParent(), ok);
    EXPECT_EQ(picture->getPosition(), Vec2(110, 44));
  }
  EXPECT_TRUE(looksReleased(ok));
  NodeInfo info;
  ok->fillInfo(info);
  EXPECT_EQ(info.file, "bt_ok.png");
}

TEST_F(MenuTest, PicturesThatCannotBeLoaded) {
  struct Case {
    const char* normal;
    const char* selected;
    bool created;
    const char* selectedFile;  // what the selected picture shows
  };
  const Case cases[] = {
      {"bt_ok.png", "no_such_sl.png", true, "bt_ok.png"},
      {"bt_ok.png", "", true, "bt_ok.png"},
      {"no_such.png", "bt_ok_sl.png", false, ""},
      {"", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.normal) + " / " + c.selected);
    MenuItemImage* i = MenuItemImage::create(c.normal, c.selected);
    ASSERT_EQ(i != nullptr, c.created);
    if (!i) continue;
    ASSERT_NE(i->getSelectedImage(), nullptr);
    EXPECT_EQ(i->getSelectedImage()->getSpriteFrame()->getFile(), c.selectedFile);
    // Pressing it still works and shows the fallback.
    i->selected();
    EXPECT_TRUE(looksPressed(i));
    NodeInfo info;
    i->fillInfo(info);
    EXPECT_EQ(info.file, c.selectedFile);
  }
}

TEST_F(MenuTest, AMenuCoversTheDesignAreaFromTheOrigin) {
  EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
  EXPECT_EQ(menu->getContentSize(), Size(720, 1200));
  // Placed by its position alone: items are in design points whatever the anchor.
  menu->setAnchorPoint(Vec2(0.5f, 0.5f));
  EXPECT_EQ(back->convertToWorldSpace(Vec2(40, 40)), Vec2(kBackX, kBackY));
}

TEST_F(MenuTest, TheSelectedPictureShowsOnlyWhileTheFingerIsOnTheItem) {
  scene()->addChild(menu);
  touch(Phase::BEGAN, kOkX - 100, kOkY + 40);  // near the corner, inside
  EXPECT_TRUE(looksPressed(ok));
  EXPECT_TRUE(ok->isSelected());
  EXPECT_EQ(menu->getSelectedItem(), ok);
  EXPECT_TRUE(looksReleased(back));
  NodeInfo info;
  ok->fillInfo(info);
  EXPECT_EQ(info.file, "bt_ok_sl.png");

  touch(Phase::MOVED, kOkX + 120, kOkY);  // off to the right
  EXPECT_TRUE(looksReleased(ok));
  EXPECT_EQ(menu->getSelectedItem(), nullptr);
  touch(Phase::MOVED, kOkX + 100, kOkY);  // back on
  EXPECT_TRUE(looksPressed(ok));
  touch(Phase::ENDED, kOkX + 100, kOkY);
  EXPECT_TRUE(looksReleased(ok));
  EXPECT_FALSE(ok->isSelected());
  EXPECT_EQ(menu->getSelectedItem(), nullptr);
  EXPECT_EQ(take(), Log{"ok"});
  EXPECT_EQ(senders, std::vector<Ref*>{ok});
}

TEST_F(MenuTest, TheCallbackRunsOnlyWhenTheTouchEndsOnAnItem) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Log expected;
  };
  const Case cases[] = {
      {"tap", {{Phase::BEGAN, kBackX, kBackY}, {Phase::ENDED, kBackX, kBackY}}, {"back"}},
      {"released elsewhere", {{Phase::BEGAN, kBackX, kBackY}, {Phase::ENDED, kNowhereX, kNowhereY}}, {}},
      {"released elsewhere after moving there",
       {{Phase::BEGAN, kBackX, kBackY}, {Phase::MOVED, kNowhereX, kNowhereY}, {Phase::ENDED, kNowhereX, kNowhereY}},
       {}},
      {"cancelled on the item", {{Phase::BEGAN, kBackX, kBackY}, {Phase::CANCELLED, kBackX, kBackY}}, {}},
      {"moved off and back",
       {{Phase::BEGAN, kBackX, kBackY},
        {Phase::MOVED, kNowhereX, kNowhereY},
        {Phase::MOVED, kBackX + 30, kBackY - 30},
        {Phase::ENDED, kBackX + 30, kBackY - 30}},
       {"back"}},
      {"moved off and released just outside the edge",
       {{Phase::BEGAN, kBackX, kBackY}, {Phase::MOVED, kBackX + 39, kBackY}, {Phase::ENDED, kBackX + 41, kBackY}},
       {}},
      // The selection follows the finger: the item it is released on is the one pressed.
      {"slid from one item onto another",
       {{Phase::BEGAN, kBackX, kBackY}, {Phase::MOVED, kOkX, kOkY}, {Phase::ENDED, kOkX, kOkY}},
       {"ok"}},
      {"begun beside every item, released on one",
       {{Phase::BEGAN, kNowhereX, kNowhereY}, {Phase::MOVED, kOkX, kOkY}, {Phase::ENDED, kOkX, kOkY}},
       {}},
  };
  scene()->addChild(menu);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play(c.steps);
    EXPECT_EQ(take(), c.expected);
    EXPECT_TRUE(looksReleased(back));
    EXPECT_TRUE(looksReleased(ok));
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
  }
}

TEST_F(MenuTest, DisabledOrHiddenMenusAndItemsNeitherReactNorChangeTheirLook) {
  struct Case {
    const char* name;
    std::function<void(Node* holder)> apply;
  };
  const Case cases[] = {
      {"disabled menu", [this](Node*) { menu->setEnabled(false); }},
      {"disabled through its control interface", [this](Node*) { static_cast<MenuControl*>(menu)->setEnabled(false); }},
      {"disabled item", [this](Node*) { back->setEnabled(false); }},
      {"hidden item", [this](Node*) { back->setVisible(false); }},
      {"hidden menu", [this](Node*) { menu->setVisible(false); }},
      {"hidden ancestor", [](Node* holder) { holder->setVisible(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshScene();
    makeMenu();
    listenerBelow();
    Node* holder = Layer::create();
    scene()->addChild(holder);
    holder->addChild(menu);
    c.apply(holder);
    touch(Phase::BEGAN, kBackX, kBackY);
    EXPECT_TRUE(looksReleased(back));
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    touch(Phase::ENDED, kBackX, kBackY);
    // Not taken by the menu, so the touch went on to the node below.
    EXPECT_EQ(take(), (Log{"below:began", "below:ended"}));
  }
}

TEST_F(MenuTest, OtherItemsOfAMenuStillReactWhenOneIsDisabled) {
  scene()->addChild(menu);
  back->setEnabled(false);
  tap(kOkX, kOkY);
  tap(kBackX, kBackY);
  EXPECT_EQ(take(), Log{"ok"});
  back->setEnabled(true);
  tap(kBackX, kBackY);
  EXPECT_EQ(take(), Log{"back"});
}

TEST_F(MenuTest, AMenuDisabledOrHiddenWhileTheFingerIsDownDoesNotActivate) {
  const std::function<void()> changes[] = {
      [this] { menu->setEnabled(false); },
      [this] { menu->setVisible(false); },
      [this] { ok->setEnabled(false); },
      [this] { ok->setVisible(false); },
  };
  scene()->addChild(menu);
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    touch(Phase::BEGAN, kOkX, kOkY);
    EXPECT_TRUE(looksPressed(ok));
    changes[i]();
    touch(Phase::ENDED, kOkX, kOkY);
    EXPECT_EQ(take(), Log{});
    EXPECT_TRUE(looksReleased(ok));
    menu->setEnabled(true);
    menu->setVisible(true);
    ok->setEnabled(true);
    ok->setVisible(true);
  }
}

TEST_F(MenuTest, TheMenuSwallowsOnlyTheTouchesItTakes) {
  listenerBelow();
  scene()->addChild(menu);
  tap(kBackX, kBackY);
  EXPECT_EQ(take(), Log{"back"});
  tap(kNowhereX, kNowhereY);
  EXPECT_EQ(take(), (Log{"below:began", "below:ended"}));
}

TEST_F(MenuTest, TheTopmostItemTakesTheTouch) {
  // Two items on the same spot: the one drawn last is on top, whatever order they came in.
  MenuItemImage* under = item("bt_back.png", "bt_back_sl.png", "under");
  MenuItemImage* over = item("bt_back.png", "bt_back_sl.png", "over");
  under->setPosition(kNowhereX, kNowhereY);
  over->setPosition(kNowhereX, kNowhereY);
  menu->addChild(over, 1);
  menu->addChild(under, 0);
  scene()->addChild(menu);
  tap(kNowhereX, kNowhereY);
  EXPECT_EQ(take(), Log{"over"});
  over->setVisible(false);
  tap(kNowhereX, kNowhereY);
  EXPECT_EQ(take(), Log{"under"});
}

TEST_F(MenuTest, ItemsAreHitWhereTheyAreDrawn) {
  // The back item is 80 x 80 around (50, 1150); each case taps one point that must hit it
  // and one that must not.
  struct Case {
    const char* name;
    std::function<void(Node* layer)> place;
    Vec2 inside, outside;
    Log expected;
  };
  const Case cases[] = {
      {"unmoved", [](Node*) {}, {kBackX + 39, kBackY + 39}, {kBackX + 41, kBackY}, {"back"}},
      {"layer moved",
       [](Node* layer) { layer->setPosition(100, -50); },
       {kBackX + 100, kBackY - 50},
       {kBackX, kBackY},
       {"back"}},
      {"item scaled",
       [this](Node*) { back->setScale(0.5f); },
       {kBackX + 19, kBackY - 19},
       {kBackX + 21, kBackY},
       {"back"}},
      {"item stretched",
       [this](Node*) { back->setScale(2.f, 0.5f); },
       {kBackX + 79, kBackY},
       {kBackX, kBackY + 21},
       {"back"}},
      {"menu scaled about its origin",
       [this](Node*) { menu->setScale(0.5f); },
       {kBackX / 2, kBackY / 2},
       {kBackX, kBackY},
       {"back"}},
      // 160 x 40 turned upright: 40 wide and 160 tall.
      {"item stretched and turned a quarter",
       [this](Node*) {
         back->setScale(2.f, 0.5f);
         back->setRotation(90);
       },
       {kBackX, kBackY + 45},
       {kBackX + 41, kBackY},
       {"back"}},
      {"item shrunk to nothing", [this](Node*) { back->setScale(0); }, {kBackX, kBackY}, {kBackX, kBackY}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshScene();
    makeMenu();
    Node* layer = Layer::create();
    scene()->addChild(layer);
    layer->addChild(menu);
    c.place(layer);
    tap(c.inside.x, c.inside.y);
    tap(c.outside.x, c.outside.y);
    EXPECT_EQ(take(), c.expected);
  }
}

TEST_F(MenuTest, ASecondFingerPassesThroughWhileTheFirstIsDown) {
  listenerBelow();
  scene()->addChild(menu);
  touch(Phase::BEGAN, kBackX, kBackY, 1);
  touch(Phase::BEGAN, kOkX, kOkY, 2);
  EXPECT_TRUE(looksPressed(back));
  EXPECT_TRUE(looksReleased(ok));
  touch(Phase::ENDED, kOkX, kOkY, 2);
  touch(Phase::ENDED, kBackX, kBackY, 1);
  EXPECT_EQ(take(), (Log{"below:began", "below:ended", "back"}));
}

TEST_F(MenuTest, AMenuOutsideTheRunningSceneHearsNothing) {
  RefPtr<Menu> keep(menu);
  // Never added.
  touch(Phase::BEGAN, kBackX, kBackY);
  touch(Phase::ENDED, kBackX, kBackY);
  // In a scene that does not run.
  RefPtr<Scene> other(Scene::create());
  other->addChild(menu);
  tap(kBackX, kBackY);
  EXPECT_EQ(take(), Log{});
  // Running, then its scene is replaced.
  menu->removeFromParent();
  scene()->addChild(menu);
  tap(kBackX, kBackY);
  EXPECT_EQ(take(), Log{"back"});
  runScene(other.get());
  tap(kBackX, kBackY);
  EXPECT_EQ(take(), Log{});
  // Taken out mid-touch and put back: the item is not left pressed and the old touch is gone.
  runScene(Scene::create());
  scene()->addChild(menu);
  touch(Phase::BEGAN, kBackX, kBackY);
  EXPECT_TRUE(looksPressed(back));
  menu->removeFromParent();
  EXPECT_TRUE(looksReleased(back));
  scene()->addChild(menu);
  touch(Phase::ENDED, kBackX, kBackY);
  EXPECT_EQ(take(), Log{});
  tap(kBackX, kBackY);
  EXPECT_EQ(take(), Log{"back"});
}

TEST_F(MenuTest, ACallbackMayTakeTheMenuAway) {
  struct Case {
    const char* name;
    std::function<void()> action;
  };
  const Case cases[] = {
      {"removed from its layer with clean-up", [this] { menu->removeFromParentAndCleanup(true); }},
      {"its layer removed", [this] { menu->getParent()->removeFromParent(); }},
      {"the scene switched", [this] { runScene(Scene::create()); }},
      {"its items removed", [this] { menu->removeAllChildren(); }},
      {"the callback replaced", [this] { back->setCallback([](Ref*) {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshScene();
    long before = Ref::liveCount();
    makeMenu();
    Layer* layer = Layer::create();
    scene()->addChild(layer);
    layer->addChild(menu);
    frame();
    bool ran = false;
    back->setCallback([&](Ref* sender) {
      ran = true;
      c.action();
      // Still alive while the callback runs.
      EXPECT_EQ(static_cast<MenuItemImage*>(sender)->getContentSize(), Size(80, 80));
    });
    tap(kBackX, kBackY);
    EXPECT_TRUE(ran);
    tap(kBackX, kBackY);           // whatever is left does not run it again through a stale listener
    scene()->removeAllChildren();  // whatever the callback left
    frame();
    // Nothing of the menu is left once its owners have let it go.
    EXPECT_EQ(Ref::liveCount(), before);
  }
}

// ---- opacity

class MenuOpacityTest : public MenuTest {
 protected:
  Renderer* renderer() const { return director()->getRenderer(); }
  // The colour drawn at a design point, as r, g, b.
  std::vector<int> at(float x, float y) const {
    Renderer* r = renderer();
    cairo_surface_t* s = r->surface();
    cairo_surface_flush(s);
    int px = int(std::floor(x * r->scaleX())), py = int(std::floor(r->height() - y * r->scaleY()));
    const unsigned char* row = cairo_image_surface_get_data(s) + py * cairo_image_surface_get_stride(s);
    uint32_t v;
    std::memcpy(&v, row + px * 4, 4);
    return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
  }
};

TEST_F(MenuOpacityTest, OpacityReachesThePicturesOnce) {
  struct Case {
    uint8_t menuOpacity, itemOpacity, expected;
  };
  const Case cases[] = {{255, 255, 255}, {128, 255, 128}, {255, 128, 128}, {128, 128, 64}, {0, 255, 0}};
  scene()->addChild(menu);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.menuOpacity) + " x " + std::to_string(c.itemOpacity));
    menu->setOpacity(c.menuOpacity);
    ok->setOpacity(c.itemOpacity);
    EXPECT_EQ(menu->getOpacity(), c.menuOpacity);
    EXPECT_EQ(ok->getOpacity(), c.itemOpacity);
    for (Sprite* picture : {ok->getNormalImage(), ok->getSelectedImage()})
      EXPECT_NEAR(picture->getDisplayedOpacity(), c.expected, 1);
  }
}

TEST_F(MenuOpacityTest, AFadedMenuDrawsItsPicturesFaded) {
  // The middle of the OK picture is opaque (170, 194, 235) over the black of an empty frame.
  scene()->addChild(menu);
  director()->renderFrame();
  std::vector<int> full = at(kOkX, kOkY);
  ASSERT_NEAR(full[0], 170, 8);
  ASSERT_NEAR(full[2], 235, 8);
  menu->setOpacity(128);
  director()->renderFrame();
  std::vector<int> half = at(kOkX, kOkY);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(half[k], full[k] / 2, 6) << k;
  // Pressed, the selected picture is faded the same.
  touch(Phase::BEGAN, kOkX, kOkY);
  director()->renderFrame();
  std::vector<int> pressed = at(kOkX, kOkY);
  EXPECT_NEAR(pressed[0], 143 / 2, 6);
  EXPECT_NEAR(pressed[2], 209 / 2, 6);
  touch(Phase::CANCELLED, kOkX, kOkY);
}

}  // namespace
