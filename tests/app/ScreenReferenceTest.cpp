// Every screen the README shows, started as the program starts it (mode, store, language, window
// size), driven by the same input lines tools/make-screenshots plays, and compared with a reviewed
// picture. All on 3 February 2027 at 09:41, when the lock counts down to the lunar New Year.
//
// The references live in tests/data/reference/screens/; UPDATE_REFERENCES=1 rewrites them.
//
// The same screens at the shapes phones and tablets have are also checked in their scene: every
// picture and text shows at its own proportions, no text runs off the screen, and the pieces
// that must stand apart (the background hint and its arrows, a toast and the buttons) do.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/AppState.h"
#include "app/LaunchDelegate.h"
#include "desktop/DesktopHost.h"
#include "desktop/ScriptRunner.h"
#include "engine/base/FileUtils.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/MenuItemImage.h"
#include "lock/HomeLockScreen.h"
#include "lock/LockScreens.h"
#include "net/DataLoader.h"
#include "net/ImageLoader.h"
#include "settings/SettingsScreens.h"
#include "store/BgServiceSetting.h"
#include "store/StoreKeys.h"
#include "tests/support/AppFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/Screenshot.h"

namespace {

// What is in the store when the program starts.
enum class Stored {
  Nothing,         // a first opening
  PatternLock,     // the lock on in the pattern style, a pattern and a passcode stored
  PhoneLock,       // the same in the phone style
  PhoneStyleMenu,  // the menu opened before, the phone style chosen, no code stored
};

// The background-list service the background setup finds.
enum class Service {
  None,    // not asked
  Closed,  // nothing listens: the network toast
  Cached,  // nothing listens, but page 0 and its first picture are in the caches
  Silent,  // takes the request and answers nothing while the picture is taken: the spinner
};

struct ScreenState {
  const char* name;
  int mode;  // 0 settings, app::kStateLock the lock
  Stored stored;
  std::vector<std::string> steps;  // script lines
  Service service = Service::None;
};

// From the menu into the background setup, then past the eight built-ins.
const std::vector<std::string> kPastBuiltIns = {"wait 0.5",    "tap 360 515", "wait 0.6",    "tap 360 600",
                                                "tap 360 600", "tap 360 600", "tap 360 600", "tap 360 600",
                                                "tap 360 600", "tap 360 600", "tap 360 600"};
std::vector<std::string> pastBuiltInsThen(const std::string& last) {
  std::vector<std::string> steps = kPastBuiltIns;
  steps.push_back(last);
  return steps;
}

// A pattern drawn from node 1 through 2, 3 and 6, the finger still down short of node 8.
const std::vector<std::string> kDrawing = {"wait 0.4",  "down 135 800", "wait 0.05", "move 360 800",
                                           "wait 0.05", "move 585 800", "wait 0.05", "move 585 575",
                                           "wait 0.05", "move 480 420", "wait 0.3"};

// The menu's Pattern row opens the theme list; its second row is Noel, its first the photo screen.
const std::vector<std::string> kThemes = {"wait 0.5", "tap 360 645", "wait 0.6"};
std::vector<std::string> then(std::vector<std::string> steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}
const std::vector<std::string> kNoel = then(kThemes, {"tap 360 875", "wait 0.6"});
const std::string kTestData = VELMORA_TEST_DATA;

const std::vector<ScreenState>& states() {
  static const std::vector<ScreenState> table = {
      {"pattern", app::kStateLock, Stored::PatternLock, {"wait 0.4"}},
      {"pattern-drawing", app::kStateLock, Stored::PatternLock, kDrawing},
      {"clock", app::kStateLock, Stored::PhoneLock, {"wait 0.9"}},
      {"keypad",
       app::kStateLock,
       Stored::PhoneLock,
       {"wait 0.9", "drag 100 600 600 600 12", "wait 0.6", "tap 160 820", "tap 360 820"}},
      {"menu", 0, Stored::Nothing, {"wait 0.5"}},
      {"pattern-setup",
       0,
       Stored::Nothing,
       {"wait 0.5", "tap 360 775", "wait 0.6", "down 135 800", "wait 0.05", "move 360 800", "wait 0.05", "move 585 800",
        "wait 0.05", "move 585 575", "wait 0.05", "up 585 575", "wait 0.2"}},
      {"passcode-setup",
       0,
       Stored::PhoneStyleMenu,
       {"wait 0.5", "tap 360 775", "wait 0.6", "tap 160 820", "tap 360 820"}},
      {"background-setup", 0, Stored::Nothing, {"wait 0.5", "tap 360 515", "wait 0.6", "tap 360 600", "wait 1.2"}},
      {"background-downloaded", 0, Stored::Nothing, pastBuiltInsThen("wait 1.2"), Service::Cached},
      {"background-spinner", 0, Stored::Nothing, pastBuiltInsThen("wait 0.3"), Service::Silent},
      {"background-network", 0, Stored::Nothing, pastBuiltInsThen("wait 1.2"), Service::Closed},
      {"themes", 0, Stored::Nothing, kThemes},
      // Cells 5, 2 and 7 ticked, the tick played out on each.
      {"themes-noel", 0, Stored::Nothing, then(kNoel, {"tap 600 700", "tap 600 900", "tap 360 500", "wait 0.5"})},
      // Two flings carry the grid to its end; it comes to rest there.
      {"themes-noel-end", 0, Stored::Nothing,
       then(kNoel, {"drag 360 300 360 900 6", "drag 360 300 360 900 6", "wait 3"})},
      // Photos picked for the top-left and bottom-right frames, the blinking hint at its brightest.
      {"themes-photo", 0, Stored::Nothing,
       then(kThemes, {"tap 360 1025", "wait 0.6", "tap 135 800", "pick " + kTestData + "/ref_photo.jpg", "wait 0.2",
                      "tap 585 350", "pick " + kTestData + "/ref_background.png", "wait 1.1"})},
  };
  return table;
}

// States only the shape check visits: a toast over the photo screen's OK button.
const std::vector<ScreenState>& shapeOnlyStates() {
  static const std::vector<ScreenState> table = {
      {"themes-photo-toast", 0, Stored::Nothing,
       then(kThemes, {"tap 360 1025", "wait 0.6", "tap 135 800", "pick " + kTestData + "/huge_claim.png", "wait 0.5"})},
  };
  return table;
}

struct ScreenCase {
  const ScreenState* state;
  std::string language;
  int width, height;
  std::string name() const {
    return std::string(state->name) + "-" + language + "-" + std::to_string(width) + "x" + std::to_string(height);
  }
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name(); }

std::vector<ScreenCase> allCases() {
  std::vector<ScreenCase> cases;
  for (const auto& state : states())
    for (const char* language : {"vi", "en"})
      for (auto [w, h] : {std::pair{720, 1200}, std::pair{540, 1170}}) cases.push_back({&state, language, w, h});
  // The screens that draw a pattern or a clock, on screens of other shapes: wide, taller and
  // squarer than the design area.
  for (const auto& state : states()) {
    const std::string name = state.name;
    if (name != "pattern" && name != "pattern-drawing" && name != "clock" && name != "pattern-setup") continue;
    for (auto [w, h] : {std::pair{1200, 720}, std::pair{1080, 1920}, std::pair{1536, 2048}})
      cases.push_back({&state, "vi", w, h});
  }
  // Both lock styles and the settings screens with pictures of their own, in both languages, on
  // the shape of most phones (20:9) and on a wide screen.
  for (const auto& state : states()) {
    const std::string name = state.name;
    if (name != "pattern" && name != "clock" && name != "menu" && name != "themes-noel" && name != "themes-photo" &&
        name != "background-setup")
      continue;
    for (const char* language : {"vi", "en"})
      for (auto [w, h] : {std::pair{1080, 2400}, std::pair{1200, 720}}) {
        const bool listed = std::string(language) == "vi" && w == 1200 && (name == "pattern" || name == "clock");
        if (!listed) cases.push_back({&state, language, w, h});
      }
  }
  return cases;
}

// Screens compare at half size, each pixel against the range of its neighbours: the whole screen
// drawn 0.4 pixel off leaves at most one pixel differing, while a label moved by 10 points, a node
// gone or one letter changed leaves a hundred or more.
const testsupport::ReferenceOptions kScreenOptions{24, 0.0002, 1, true};

class ScreenReferenceTest : public testsupport::AppFixture, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  void TearDown() override {
    DesktopHost::uninstall();
    setStateNative(nullptr, nullptr, 0);
    AppFixture::TearDown();
    mServer.reset();
  }

  std::unique_ptr<testsupport::LocalHttpServer> mServer;

  static void seed(Stored stored) {
    auto* store = eng::UserDefault::getInstance();
    switch (stored) {
      case Stored::Nothing:
        break;
      case Stored::PatternLock:
      case Stored::PhoneLock:
        store->setBoolForKey(StoreKeys::kLockActive, true);
        store->setIntegerForKey(StoreKeys::kStyleLock,
                                stored == Stored::PatternLock ? StoreKeys::kStylePattern : StoreKeys::kStylePhone);
        // A pattern in its earlier form stands in for a saved one: the screen only needs one.
        store->setIntegerForKey((std::string(StoreKeys::kPatternStem) + "0").c_str(), 1);
        store->setIntegerForKey((std::string(StoreKeys::kPatternStem) + "1").c_str(), 5);
        for (int i = 0; i < 4; ++i) store->setIntegerForKey((StoreKeys::kPinStem + std::to_string(i)).c_str(), i);
        break;
      case Stored::PhoneStyleMenu:
        store->setBoolForKey(StoreKeys::kFirstUsing, false);
        store->setBoolForKey(StoreKeys::kLockActive, true);
        store->setIntegerForKey(StoreKeys::kStyleLock, StoreKeys::kStylePhone);
        break;
    }
    store->flush();
  }

  // Points the background setup at the service of the state.
  void serve(Service service) {
    if (service == Service::None) return;
    std::string base = "http://127.0.0.1:" + std::to_string(testsupport::LocalHttpServer::closedPort());
    if (service == Service::Silent) {
      mServer = std::make_unique<testsupport::LocalHttpServer>([](const std::string&) {
        testsupport::LocalHttpServer::Reply reply{200, "{\"data\": []}"};
        reply.delaySeconds = 30;  // the server stops with the test long before
        return reply;
      });
      base = mServer->url("");
    }
    std::string error;
    ASSERT_TRUE(BgServiceSetting::setBaseUrl(base, error)) << error;
    if (service != Service::Cached) return;
    // The link's own server is never asked: its picture is in the cache.
    const std::string link = "http://127.0.0.1:9/pictures/bg04.jpg";
    auto* files = eng::FileUtils::getInstance();
    files->createDirectory(tempDir() + "/" + DataLoader::kCacheFolder);
    files->createDirectory(tempDir() + "/" + ImageLoader::kCacheFolder);
    ASSERT_TRUE(files->writeStringToFile("{\"total\": 1, \"data\": [{\"id\": 4, \"link\": \"" + link + "\"}]}",
                                         DataLoader::cachePathFor(BgServiceSetting::listPageUrl(0))));
    std::filesystem::copy_file(sourceDir() + "/tools/bg-service-pictures/bg04.jpg", ImageLoader::cachePathFor(link));
  }

  // Starts the application as the program does, then plays the steps frame by frame.
  void startAndPlay(const ScreenCase& c) {
    setLanguage(c.language);
    setNow(2027, 2, 3, 9, 41);
    seed(c.state->stored);
    serve(c.state->service);
    director()->getDisplayView()->setFrameSize(float(c.width), float(c.height));
    registerLockScreens();
    registerSettingsScreens();
    // The host as the program has it, so that a picked photo is copied into the data folder.
    DesktopHost::install({eng::FileUtils::getInstance()->getWritablePath(), true});
    // The pattern lock picks its pictures at random; a fixed seed makes the picture repeatable.
    app::Application::registerFirstScreen(app::Application::FirstScreen::kPatternLock, [] {
      HomeLockScreen* screen = HomeLockScreen::create();
      screen->seedRandom(2027);
      return screen;
    });
    setStateNative(nullptr, nullptr, c.state->mode);
    LaunchDelegate delegate;
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());

    std::string script, error;
    for (const auto& line : c.state->steps) script += line + "\n";
    ScriptRunner runner;
    ASSERT_TRUE(runner.load(script, error)) << error;
    while (runner.beforeFrame()) {
      // A request in flight gets real time to be answered, as in the program's scripted runs.
      if (eng::HttpClient::hasInstance() && eng::HttpClient::getInstance()->pendingCount() > 0 && !mServer)
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
      frame();
    }
    ASSERT_TRUE(runner.runtimeError().empty()) << runner.runtimeError();
    ASSERT_FALSE(ended()) << "the screen closed before its picture";
  }
};

TEST_P(ScreenReferenceTest, LooksLikeItsReference) {
  const ScreenCase& c = GetParam();
  startAndPlay(c);
  director()->renderFrame();
  auto result = testsupport::compareWithReference("screens/" + c.name(), kScreenOptions);
  EXPECT_TRUE(result.ok) << result.message;
}

std::string caseName(const ::testing::TestParamInfo<ScreenCase>& info) {
  std::string name = info.param.name();
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenReferenceTest, ::testing::ValuesIn(allCases()), caseName);

// ---- shapes

std::vector<ScreenCase> shapeCases() {
  std::vector<const ScreenState*> all;
  for (const auto& state : states()) all.push_back(&state);
  for (const auto& state : shapeOnlyStates()) all.push_back(&state);
  std::vector<ScreenCase> cases;
  for (const ScreenState* state : all)
    for (const char* language : {"vi", "en"})
      for (auto [w, h] : {std::pair{1080, 2400}, std::pair{540, 1170}, std::pair{1200, 720}, std::pair{1536, 2048}})
        cases.push_back({state, language, w, h});
  return cases;
}

// What a node shows of itself may stretch only when it is a bar or a line meant to span the
// screen, a box drawn around something else, or while its own animation swells it.
bool mayStretch(const eng::Node* node) {
  const std::string kind = node->kind(), name = node->getName();
  if (kind == "Scale9Sprite" || kind == "LayerColor" || kind == "DrawNode") return true;
  if (name == "titleBar" || name == "libraryBar" || name.rfind("line", 0) == 0) return true;
  // The background hint's arrow swells and the photo slots' arrows squeeze as they bounce.
  return name.rfind("arrow", 0) == 0;
}

bool shownOnScreen(const eng::Node* node) {
  for (const eng::Node* n = node; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

// The node's content box in design points.
eng::Rect worldBox(const eng::Node* node) {
  const eng::AffineTransform t = node->getNodeToWorldTransform();
  const eng::Size& size = node->getContentSize();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const eng::Vec2 corner :
       {eng::Vec2(0, 0), eng::Vec2(size.width, 0), eng::Vec2(0, size.height), eng::Vec2(size.width, size.height)}) {
    const eng::Vec2 p = t.apply(corner);
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return eng::Rect(x0, y0, x1 - x0, y1 - y0);
}

bool overlap(const eng::Rect& a, const eng::Rect& b) {
  return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
         a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

void collect(eng::Node* node, std::vector<eng::Node*>& out) {
  out.push_back(node);
  for (eng::Node* child : node->getChildren()) collect(child, out);
}

class ScreenShapeTest : public ScreenReferenceTest {
 protected:
  // How far the node's picture on screen is from its own proportions: the difference of its two
  // sides' scales and the cosine of the angle between them (a skew).
  double distortion(const eng::Node* node) const {
    const eng::DisplayView* view = director()->getDisplayView();
    const eng::AffineTransform t = node->getNodeToWorldTransform();
    const double ux = t.a * view->getScaleX(), uy = t.b * view->getScaleY();
    const double vx = t.c * view->getScaleX(), vy = t.d * view->getScaleY();
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu == 0 || lv == 0) return 0;
    return std::max(std::fabs(lu / lv - 1), std::fabs(ux * vx + uy * vy) / (lu * lv));
  }

  // Every check, on the scene as it stands now.
  void checkScene(const std::string& when) {
    std::vector<eng::Node*> nodes;
    collect(application(), nodes);
    const eng::Rect screen(-0.5f, -0.5f, 721, 1201);
    std::vector<eng::Rect> buttons;
    std::vector<eng::Rect> toasts;
    eng::Rect hint, arrows[3];
    bool hasHint = false, hasArrow[3] = {false, false, false};
    for (eng::Node* node : nodes) {
      if (!shownOnScreen(node)) continue;
      const std::string kind = node->kind(), name = node->getName();
      const bool picture = kind == "Sprite" || kind == "Label" || kind == "ClippingNode";
      const eng::Rect box = worldBox(node);
      if (picture && !mayStretch(node) && node->getContentSize().width > 0 && node->getContentSize().height > 0) {
        EXPECT_LE(distortion(node), 0.02) << when << ": " << kind << " \"" << name << "\" shows stretched";
      }
      if (kind == "Label") {
        eng::NodeInfo info;
        node->fillInfo(info);
        // A text on a page turned away lies wholly off the screen; one that shows shows whole.
        if (!info.text.empty() && overlap(box, screen)) {
          EXPECT_TRUE(box.origin.x >= screen.origin.x && box.origin.y >= screen.origin.y &&
                      box.origin.x + box.size.width <= screen.origin.x + screen.size.width &&
                      box.origin.y + box.size.height <= screen.origin.y + screen.size.height)
              << when << ": \"" << info.text << "\" runs off the screen";
        }
      }
      if (kind == "MenuItemImage") buttons.push_back(box);
      if (node->getTag() == 8785768) toasts.push_back(box);
      if (name == "lbTouch") hint = box, hasHint = true;
      const char* arrowNames[3] = {"arrow", "prev", "next"};
      for (int i = 0; i < 3; ++i)
        if (name == arrowNames[i]) arrows[i] = box, hasArrow[i] = true;
    }
    for (const eng::Rect& toast : toasts)
      for (const eng::Rect& button : buttons)
        EXPECT_FALSE(overlap(toast, button)) << when << ": a toast covers a button";
    for (int i = 0; i < 3; ++i) {
      if (hasHint && hasArrow[i]) {
        EXPECT_FALSE(overlap(hint, arrows[i])) << when << ": the hint meets an arrow " << i;
      }
      if (!hasArrow[i]) continue;
      EXPECT_TRUE(arrows[i].origin.x >= -0.5f && arrows[i].origin.x + arrows[i].size.width <= 720.5f)
          << when << ": an arrow " << i << " leaves the screen";
      for (int j = i + 1; j < 3; ++j) {
        if (!hasArrow[j]) continue;
        EXPECT_FALSE(overlap(arrows[i], arrows[j])) << when << ": arrows " << i << " and " << j;
      }
    }
  }
};

TEST_P(ScreenShapeTest, KeepsItsProportionsAndStandsClear) {
  const ScreenCase& c = GetParam();
  startAndPlay(c);
  // The arrows swing and blink: the pieces stand clear at every moment of a swing.
  for (int step = 0; step < 6; ++step) {
    checkScene(c.name() + " +" + std::to_string(step * 10) + " frames");
    if (HasFailure()) return;
    for (int f = 0; f < 10; ++f) frame();
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapeTest, ::testing::ValuesIn(shapeCases()), caseName);

}  // namespace
