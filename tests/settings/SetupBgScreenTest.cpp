// The background setup through the application: the built-ins, the pages of the background
// list from a local server (its answers and faults), the spinner and the toasts, the photo
// library, OK, back, and the menu row that opens it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ParserData/ParserJson.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/UserDefault.h"
#include "host/GallaryHelper.h"
#include "net/DataLoader.h"
#include "net/ImageLoader.h"
#include "settings/MenuScreen.h"
#include "settings/SetupBgScreen.h"
#include "store/BgServiceSetting.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SetupScreenFixture.h"
#include "tests/support/StoreHold.h"
#include "tests/support/WaitFor.h"
#include "widgets/Progress.h"
#include "widgets/Toast.h"

namespace {

using testsupport::LocalHttpServer;
using Reply = LocalHttpServer::Reply;
using Phase = eng::EventDispatcher::TouchPhase;

const std::vector<std::string> kBuiltIns = {
    "menu/menu_bg.jpg", "noel/noel_bg.jpg", "zodiac/zodiac_bg.jpg", "bg/bg_item1.jpg",
    "bg/bg_item2.jpg",  "bg/bg_item3.jpg",  "bg/bg_item4.jpg",      "bg/bg_item5.jpg",
};
constexpr const char* kNoNetwork = "No conection network!";

std::string readFile(const std::string& path) {
  std::string data;
  eng::FileUtils::getInstance()->getContents(path, data);
  return data;
}

// A page of the list as the service writes it, its links on the same server.
std::string pageJson(const LocalHttpServer& server, int first, int count) {
  std::string json = "{\"total\": 27, \"data\": [";
  for (int i = 0; i < count; ++i) {
    if (i) json += ",";
    json += "{\"id\": " + std::to_string(first + i) + ", \"link\": \"" +
            server.url("/pictures/bg" + std::to_string(first + i) + ".jpg") + "\"}";
  }
  return json + "]}";
}

bool isListRequest(const std::string& path) { return path.find("getlockscreen?pageindex=") != std::string::npos; }
int pageOf(const std::string& path) { return std::atoi(path.substr(path.find("pageindex=") + 10).c_str()); }

class SetupBgScreenTest : public testsupport::SetupScreenFixture<SetupBgScreen> {
 protected:
  void SetUp() override {
    SetupScreenFixture::SetUp();
    eng::setLogSink([this](const std::string& line) { mLog.push_back(line); });
  }
  void TearDown() override {
    mScreen.reset();
    eng::setLogSink(nullptr);
    SetupScreenFixture::TearDown();
  }

  // The service at server (or a port where nothing listens), as the stored setting.
  static void useService(const std::string& base) {
    std::string error;
    ASSERT_TRUE(BgServiceSetting::setBaseUrl(base, error)) << error;
  }
  static std::string base(const LocalHttpServer& server) { return server.url(""); }
  static std::string closedBase() { return "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()); }

  // A service of `pages` full pages of ten, then a short page of `lastCount`, then empty pages.
  // Pictures are served as the test photo unless pictureReply says otherwise.
  LocalHttpServer::Handler service(int pages, int lastCount = 0,
                                   std::function<Reply(const std::string&)> pictureReply = nullptr) {
    return [this, pages, lastCount, pictureReply](const std::string& path) {
      if (isListRequest(path)) {
        const int page = pageOf(path);
        const int count = page < pages ? 10 : page == pages ? lastCount : 0;
        return Reply{200, pageJson(*mServer, page * 10, count)};
      }
      if (pictureReply) return pictureReply(path);
      return Reply{200, mJpeg};
    };
  }
  void startServer(LocalHttpServer::Handler handler) {
    mServer = std::make_unique<LocalHttpServer>(std::move(handler));
    useService(base(*mServer));
  }

  // Opened as the menu opens it: sliding in over the screen below, ready once it is in.
  void openScreen() {
    mScreen = SetupBgScreen::create();
    application()->switchScreenWithAni(mScreen.get());
    step(0.4f);
    ASSERT_TRUE(mScreen->isEnable());
  }
  // Frames in real time, so that the HTTP client's answers come in.
  bool pumpUntil(const std::function<bool()>& condition, double seconds = 8) {
    return testsupport::waitFor(condition, seconds, [this] { frame(); });
  }
  // Until nothing is in flight and the spinner is down.
  bool settle(double seconds = 8) {
    return pumpUntil([] { return !Progress::isShowing && eng::HttpClient::getInstance()->pendingCount() == 0; },
                     seconds);
  }
  void tapPreview() { tap(360, 600); }
  void swipe(float fromX, float toX) {
    touch(Phase::BEGAN, fromX, 600);
    frame();
    touch(Phase::MOVED, (fromX + toX) / 2, 600);
    frame();
    touch(Phase::ENDED, toX, 600);
    frame();
  }
  // Steps forward from the first built-in to the last one.
  void toLastBuiltIn() {
    for (int i = 0; i < 7; ++i) tapPreview();
    ASSERT_EQ(previewFile(), kBuiltIns.back());
  }
  // Steps past the last built-in and waits for the page and its first picture.
  void pastBuiltIns() {
    toLastBuiltIn();
    tapPreview();
    ASSERT_TRUE(settle());
  }
  std::string previewFile() const {
    eng::Sprite* preview = mScreen->preview();
    return preview && preview->getSpriteFrame() ? preview->getSpriteFrame()->getFile() : "";
  }
  // The text of the toast on screen, "" when none shows.
  std::string toastText() const {
    auto* toast = dynamic_cast<Toast*>(application()->getChildByTag(Toast::kTag));
    return toast ? toast->getText() : "";
  }
  std::string stored() const { return eng::UserDefault::getInstance()->getStringForKey("KeyBackground", "<none>"); }
  bool logged(const std::string& line) const { return std::find(mLog.begin(), mLog.end(), line) != mLog.end(); }
  // The picker's answer from a thread of the host's own, as a phone would give it.
  static void answerPicker(const std::string& path) {
    std::thread([path] { onPickerGallary(nullptr, nullptr, path.c_str()); }).join();
  }

  eng::RefPtr<SetupBgScreen> mScreen;
  std::unique_ptr<LocalHttpServer> mServer;
  std::vector<std::string> mLog;
  const std::string mJpeg = readFile(std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg");
  const std::string mPng = readFile(std::string(VELMORA_TEST_DATA) + "/ref_frame.png");
};

// ---- layout and the built-ins

TEST_F(SetupBgScreenTest, OpensOnTheFirstBuiltInWithNothingChosen) {
  eng::UserDefault::getInstance()->setStringForKey("KeyBackground", "bg/bg_item3.jpg");
  openScreen();
  EXPECT_EQ(mScreen->listPathBg(), kBuiltIns);
  EXPECT_EQ(mScreen->indexBg(), 0);
  EXPECT_EQ(mScreen->pathSelect(), "") << "the stored key is never read";
  EXPECT_EQ(previewFile(), "menu/menu_bg.jpg");
  struct Placed {
    const char* name;
    float x, y;
  } placed[] = {{"titleBar", 360, 1150}, {"title", 400, 1150}, {"libraryBar", 360, 1048}, {"lbTouch", 360, 600},
                {"preview", 360, 600},   {"next", 670, 600},   {"prev", 50, 600},         {"okTick", 360, 55}};
  for (const auto& p : placed) {
    eng::Node* node = named(mScreen, p.name);
    ASSERT_NE(node, nullptr) << p.name;
    EXPECT_EQ(node->getPosition(), eng::Vec2(p.x, p.y)) << p.name;
  }
  // The preview lies above the screen's background, under the header and the hint.
  EXPECT_EQ(named(mScreen, "preview")->getLocalZOrder(), 0);
  EXPECT_GT(named(mScreen, "titleBar")->getLocalZOrder(), 0);
  EXPECT_GT(named(mScreen, "lbTouch")->getLocalZOrder(), 0);
  EXPECT_EQ(label(mScreen, "title")->getString(), "BACKGROUND");
  EXPECT_EQ(label(mScreen, "lbLibrary")->getString(), "Library photo");
}

TEST_F(SetupBgScreenTest, TapsAndLeftSwipesStepForwardRightSwipesStepBackNeverBelowTheFirst) {
  openScreen();
  swipe(400, 500);  // to the right from the first built-in
  EXPECT_EQ(previewFile(), "menu/menu_bg.jpg");
  EXPECT_EQ(mScreen->pathSelect(), "menu/menu_bg.jpg") << "a step back selects what it shows";
  tapPreview();
  EXPECT_EQ(previewFile(), "noel/noel_bg.jpg");
  swipe(500, 300);  // to the left
  EXPECT_EQ(previewFile(), "zodiac/zodiac_bg.jpg");
  swipe(300, 301);  // the smallest move to the right
  EXPECT_EQ(previewFile(), "noel/noel_bg.jpg");
  EXPECT_EQ(mScreen->indexBg(), 1);
  EXPECT_EQ(mScreen->pathSelect(), "noel/noel_bg.jpg");
}

TEST_F(SetupBgScreenTest, TouchRowsByTheHeightWhereTheFingerLifts) {
  openScreen();
  struct Case {
    float y;
    bool picker, steps;
  } cases[] = {
      {1050, true, false}, {1000, false, false}, {1100, false, false},
      {1001, true, false}, {999, false, true},   {200, false, false},
  };
  for (const auto& c : cases) {
    const int before = mScreen->indexBg();
    const std::size_t calls = hostCalls().size();
    tap(600, c.y);
    const bool asked =
        hostCalls().size() > calls && hostCalls().back() == "AppActivity.getPathImageForBackgroundGallery()";
    EXPECT_EQ(asked, c.picker) << c.y;
    EXPECT_EQ(mScreen->indexBg() != before, c.steps) << c.y;
  }
}

TEST_F(SetupBgScreenTest, TheArrowsBlinkAtOpeningAndAtEveryTouch) {
  openScreen();
  step(1.2f);
  EXPECT_EQ(named(mScreen, "next")->getOpacity(), 0);
  touch(Phase::BEGAN, 360, 600);
  step(0.5f);
  EXPECT_GT(named(mScreen, "next")->getOpacity(), 200);
  EXPECT_GT(named(mScreen, "prev")->getOpacity(), 200);
  touch(Phase::ENDED, 360, 600);
  step(0.7f);
  EXPECT_EQ(named(mScreen, "next")->getOpacity(), 0);
}

// ---- OK and back

TEST_F(SetupBgScreenTest, OkStoresWhatIsSelectedAndCloses) {
  struct Case {
    int steps;
    std::string stored;
  } cases[] = {{0, ""}, {3, "bg/bg_item1.jpg"}};
  for (const auto& c : cases) {
    openScreen();
    for (int i = 0; i < c.steps; ++i) tapPreview();
    const std::size_t calls = hostCalls().size();
    tap(360, 55);
    reopenStore();  // only what was flushed is left
    EXPECT_EQ(stored(), c.stored);
    EXPECT_EQ(hostCalls().size(), calls + 1);
    EXPECT_EQ(hostCalls().back(), "AppActivity.showAd()");
    EXPECT_EQ(current(), mScreen.get()) << "the tick plays for a second first";
    step(1.3f);
    EXPECT_EQ(current(), mBelow.get());
  }
}

TEST_F(SetupBgScreenTest, AChoiceThatCannotBeSavedKeepsTheScreenAndOkWorksAgainLater) {
  openScreen();
  for (int i = 0; i < 3; ++i) tapPreview();
  testsupport::StoreHold other;
  ASSERT_TRUE(other.hold("IMMEDIATE"));
  tap(360, 55);
  step(1.3f);
  EXPECT_EQ(current(), mScreen.get()) << "left as if saved";
  EXPECT_EQ(toastText(), "Could not save! Try again.") << "the user is not told";
  other.release();
  reopenStore();
  EXPECT_EQ(stored(), "<none>") << "nothing was stored";
  tap(360, 55);
  step(1.3f);
  EXPECT_EQ(current(), mBelow.get());
  reopenStore();
  EXPECT_EQ(stored(), "bg/bg_item1.jpg");
}

TEST_F(SetupBgScreenTest, OkActsOnceInItsClosingSecond) {
  auto* menu = MenuScreen::create();
  application()->switchScreen(menu);
  step(0.4f);
  openScreen();
  tapPreview();  // noel
  tap(360, 55);
  step(0.3f);
  tapPreview();  // a step during the closing second
  tap(360, 55);  // and a second OK
  key();
  reopenStore();
  EXPECT_EQ(stored(), "noel/noel_bg.jpg");
  EXPECT_EQ(previewFile(), "noel/noel_bg.jpg");
  step(1.5f);
  EXPECT_EQ(current(), menu) << "only the background setup closed";
  EXPECT_FALSE(ended());
  EXPECT_EQ(std::count(hostCalls().begin(), hostCalls().end(), "AppActivity.showAd()"), 1);
}

TEST_F(SetupBgScreenTest, BackButtonAndBackKeyLeaveWithoutStoring) {
  for (bool button : {true, false}) {
    openScreen();
    tapPreview();
    const int clicks = sounds();
    if (button)
      tap(50, 1150);
    else
      key();
    EXPECT_EQ(sounds() - clicks, button ? 1 : 0) << "the back key is silent";
    step(0.5f);
    EXPECT_EQ(current(), mBelow.get());
    EXPECT_EQ(stored(), "<none>");
  }
}

TEST_F(SetupBgScreenTest, TheMenuRowOpensTheScreenOnceEvenOnASecondTap) {
  auto* menu = MenuScreen::create();
  application()->switchScreen(menu);
  step(0.4f);
  tap(360, 515);
  tap(360, 515);  // during the slide
  step(0.5f);
  auto* screen = dynamic_cast<SetupBgScreen*>(current());
  ASSERT_NE(screen, nullptr);
  key();
  step(0.6f);
  EXPECT_EQ(current(), menu) << "one screen over the menu, not two";
}

// ---- pages of the background list

TEST_F(SetupBgScreenTest, PastTheBuiltInsPageZeroArrivesWithItsFirstPictureBehindTheSpinner) {
  startServer(service(3));
  openScreen();
  toLastBuiltIn();
  tapPreview();
  EXPECT_TRUE(Progress::isShowing) << "the spinner opens with the request";
  EXPECT_EQ(mScreen->indexBg(), 7);
  ASSERT_TRUE(settle());
  ASSERT_EQ(mScreen->listPathBg().size(), 9u);
  const std::string first = mScreen->listPathBg()[8];
  EXPECT_EQ(first, ImageLoader::cachePathFor(mServer->url("/pictures/bg0.jpg")));
  EXPECT_EQ(first.rfind(tempDir() + "/Tollith/", 0), 0u);
  EXPECT_EQ(previewFile(), first);
  EXPECT_EQ(mScreen->indexBg(), 8);
  EXPECT_EQ(mScreen->pageIndex(), 1);
  EXPECT_EQ(mScreen->modelCount(), 10u);
  EXPECT_EQ(toastText(), "");

  // The rest of the page one picture at a time, then the next page.
  for (int i = 1; i < 10; ++i) {
    tapPreview();
    ASSERT_TRUE(settle());
  }
  EXPECT_EQ(mScreen->listPathBg().size(), 18u);
  tapPreview();
  ASSERT_TRUE(settle());
  EXPECT_EQ(mScreen->pageIndex(), 2);
  EXPECT_EQ(previewFile(), ImageLoader::cachePathFor(mServer->url("/pictures/bg10.jpg")));

  // Stepping back goes through what has arrived; OK stores the downloaded file.
  swipe(300, 500);
  EXPECT_EQ(previewFile(), ImageLoader::cachePathFor(mServer->url("/pictures/bg9.jpg")));
  tap(360, 55);
  EXPECT_EQ(stored(), ImageLoader::cachePathFor(mServer->url("/pictures/bg9.jpg")));
}

TEST_F(SetupBgScreenTest, AShortPageThenThePastTheEndAsksTheSamePageAgain) {
  startServer(service(0, 3));
  openScreen();
  pastBuiltIns();
  tapPreview();
  ASSERT_TRUE(settle());
  tapPreview();
  ASSERT_TRUE(settle());
  EXPECT_EQ(mScreen->listPathBg().size(), 11u);
  EXPECT_EQ(mScreen->pageIndex(), 1);
  // Page 1 is empty: no toast, the spinner closes, the preview stays on the last picture.
  for (int round = 0; round < 2; ++round) {
    const int requests = mServer->requestCount();
    tapPreview();
    ASSERT_TRUE(settle());
    EXPECT_EQ(mServer->requestCount(), requests + 1);
    EXPECT_EQ(mScreen->pageIndex(), 1) << "not advanced past the end";
    EXPECT_EQ(mScreen->listPathBg().size(), 11u);
    EXPECT_EQ(mScreen->indexBg(), 10);
    EXPECT_EQ(previewFile(), mScreen->listPathBg().back());
    EXPECT_EQ(toastText(), "");
  }
}

struct FaultCase {
  const char* name;
  std::function<Reply(const std::string& path, const std::string& picture)> reply;
  bool toast;         // "No conection network!"
  bool parseErr;      // logged as unreadable
  bool pictureShown;  // the page's first picture arrived and is previewed
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SetupBgFaultTest : public SetupBgScreenTest, public ::testing::WithParamInterface<FaultCase> {};

// Each answer past the last built-in: what the screen shows afterwards, and that it is usable.
TEST_P(SetupBgFaultTest, AnswersOfTheServiceEndWithTheSpinnerDownAndTheScreenUsable) {
  const FaultCase& c = GetParam();
  // A stall is given up within seconds; a slow answer (1 s of silence) must stay well inside
  // the limit, also on a loaded machine.
  eng::HttpClient::getInstance()->setLowSpeedTimeout(std::string(c.name) == "Slow" ? 5 : 1);
  startServer([this, &c](const std::string& path) {
    if (!isListRequest(path)) return c.reply(path, mJpeg);
    Reply page = c.reply(path, pageJson(*mServer, 0, 10));
    return page;
  });
  openScreen();
  toLastBuiltIn();
  tapPreview();
  ASSERT_TRUE(settle(10)) << "the spinner never stays up";
  EXPECT_EQ(toastText(), c.toast ? kNoNetwork : "");
  EXPECT_EQ(logged("Parse Err"), c.parseErr);
  if (c.pictureShown) {
    EXPECT_EQ(mScreen->listPathBg().size(), 9u);
    EXPECT_EQ(previewFile(), mScreen->listPathBg().back());
    EXPECT_EQ(mScreen->pageIndex(), 1);
  } else {
    EXPECT_EQ(previewFile(), "bg/bg_item5.jpg");
    EXPECT_LE(mScreen->listPathBg().size(), 8u + 0);
  }
  // Usable: a step back shows an entry of the list.
  swipe(300, 500);
  EXPECT_EQ(previewFile(), mScreen->listPathBg()[std::size_t(mScreen->indexBg())]);
  EXPECT_LT(mScreen->indexBg(), int(mScreen->listPathBg().size()));
}

Reply withStatus(int status) { return Reply{status, "nope"}; }

INSTANTIATE_TEST_SUITE_P(
    Answers, SetupBgFaultTest,
    ::testing::Values(
        FaultCase{"Ok",
                  [](const std::string&, const std::string& body) {
                    return Reply{200, body};
                  },
                  false, false, true},
        FaultCase{"Status404", [](const std::string&, const std::string&) { return withStatus(404); }, true, false,
                  false},
        FaultCase{"Status500", [](const std::string&, const std::string&) { return withStatus(500); }, true, false,
                  false},
        FaultCase{"EmptyBody",
                  [](const std::string&, const std::string&) {
                    return Reply{200, ""};
                  },
                  true, false, false},
        FaultCase{"NotJson",
                  [](const std::string& p, const std::string& body) {
                    return isListRequest(p) ? Reply{200, "<html>busy</html>"} : Reply{200, body};
                  },
                  true, true, false},
        FaultCase{
            "WrongTypes",
            [](const std::string& p, const std::string& body) {
              return isListRequest(p) ? Reply{200, "{\"total\":\"x\",\"data\":{\"id\":\"1\"}}"} : Reply{200, body};
            },
            true, false, false},
        FaultCase{"Slow",
                  [](const std::string&, const std::string& body) {
                    Reply r{200, body};
                    r.delaySeconds = 1.0;
                    return r;
                  },
                  false, false, true},
        FaultCase{"StalledPage",
                  [](const std::string& p, const std::string& body) {
                    Reply r{200, body};
                    r.stallAfterHeaders = isListRequest(p);
                    return r;
                  },
                  true, false, false},
        FaultCase{"StalledPicture",
                  [](const std::string& p, const std::string& body) {
                    Reply r{200, body};
                    r.stallAfterHeaders = !isListRequest(p);
                    return r;
                  },
                  true, false, false},
        FaultCase{"PictureMissing",
                  [](const std::string& p, const std::string& body) {
                    return isListRequest(p) ? Reply{200, body} : withStatus(404);
                  },
                  true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupBgScreenTest, APngUnderTheJpgNameIsPreviewedAndStored) {
  startServer(service(1, 0, [this](const std::string&) { return Reply{200, mPng}; }));
  openScreen();
  pastBuiltIns();
  const std::string path = mScreen->listPathBg().back();
  EXPECT_EQ(path.substr(path.size() - 4), ".jpg");
  EXPECT_EQ(previewFile(), path);
  EXPECT_GT(mScreen->preview()->getScaleX(), 0);
  tap(360, 55);
  EXPECT_EQ(stored(), path);
}

TEST_F(SetupBgScreenTest, WithNothingListeningThePageFailsWithTheNetworkToast) {
  useService(closedBase());
  openScreen();
  toLastBuiltIn();
  tapPreview();
  ASSERT_TRUE(settle(5));
  EXPECT_EQ(toastText(), kNoNetwork);
  EXPECT_EQ(mScreen->indexBg(), 7);
  EXPECT_EQ(previewFile(), "bg/bg_item5.jpg");
  // The toast stays its three seconds, between its fades.
  step(3.8f);
  EXPECT_EQ(toastText(), "");
}

TEST_F(SetupBgScreenTest, TwoPictureFailuresInARowThenAStepBackShowTheLastEntry) {
  startServer(service(1, 0, [this](const std::string& path) {
    return path.find("bg0.jpg") != std::string::npos ? Reply{200, mJpeg} : withStatus(500);
  }));
  openScreen();
  pastBuiltIns();
  ASSERT_EQ(mScreen->listPathBg().size(), 9u);
  for (int i = 0; i < 2; ++i) {
    tapPreview();
    ASSERT_TRUE(settle());
    EXPECT_EQ(toastText(), kNoNetwork);
  }
  EXPECT_EQ(mScreen->indexModel(), 2);
  swipe(300, 500);
  EXPECT_EQ(mScreen->indexBg(), 8);
  EXPECT_EQ(previewFile(), mScreen->listPathBg()[8]);
  // The next step forward fetches the following background of the page.
  tapPreview();
  ASSERT_TRUE(settle());
  EXPECT_EQ(mScreen->indexModel(), 3);
}

TEST_F(SetupBgScreenTest, APageSeenOnceIsBrowsedAgainOfflineAndOneNeverSeenIsNot) {
  startServer(service(1, 2));
  openScreen();
  pastBuiltIns();
  const std::vector<std::string> seen = mScreen->listPathBg();
  key();
  step(0.6f);
  mServer->stop();

  openScreen();
  pastBuiltIns();
  EXPECT_EQ(mScreen->listPathBg(), seen) << "page 0 and its first picture from the caches";
  EXPECT_EQ(toastText(), "");
  // The other pictures of page 0 were never fetched, and page 1 never seen.
  for (int i = 1; i < 10; ++i) {
    tapPreview();
    ASSERT_TRUE(settle());
  }
  EXPECT_EQ(mScreen->listPathBg().size(), 9u);
  step(3.7f * 9);  // the picture toasts in turn
  tapPreview();
  ASSERT_TRUE(settle());
  EXPECT_EQ(mScreen->pageIndex(), 1);
  EXPECT_EQ(toastText(), kNoNetwork);
}

// ---- the photo library

TEST_F(SetupBgScreenTest, APhotoFromTheLibraryIsPreviewedAndStoredByOk) {
  const std::string photo = tempDir() + "/DesiredSubfolderName/holiday.jpg";
  std::filesystem::create_directories(tempDir() + "/DesiredSubfolderName");
  std::filesystem::copy_file(std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg", photo);
  openScreen();
  tapPreview();
  tap(360, 1050);
  ASSERT_EQ(hostCalls().back(), "AppActivity.getPathImageForBackgroundGallery()");
  answerPicker(photo);
  EXPECT_EQ(mScreen->pathSelect(), "noel/noel_bg.jpg") << "the answer waits for the main thread";
  frame();
  EXPECT_EQ(mScreen->pathSelect(), photo);
  EXPECT_EQ(previewFile(), photo);
  EXPECT_EQ(mScreen->listPathBg().size(), 8u) << "the photo is not stepped through";
  tap(360, 55);
  reopenStore();
  EXPECT_EQ(stored(), photo);
}

TEST_F(SetupBgScreenTest, PickerAnswersThatCannotBeShown) {
  openScreen();
  tap(360, 1050);
  // An empty answer: the toast, and the selection is empty again.
  answerPicker("");
  frame();
  EXPECT_EQ(toastText(), "Not created img");
  EXPECT_EQ(mScreen->pathSelect(), "");
  // A file that does not decode is still selected; the preview shows the lock's default.
  const std::string broken = tempDir() + "/broken.jpg";
  eng::FileUtils::getInstance()->writeStringToFile("not a picture", broken);
  answerPicker(broken);
  frame();
  EXPECT_EQ(mScreen->pathSelect(), broken);
  EXPECT_EQ(previewFile(), "bg/bg_item5.jpg");
  EXPECT_TRUE(std::isfinite(mScreen->preview()->getScaleX()));
  // A step leaves the photo for the built-ins.
  tapPreview();
  EXPECT_EQ(mScreen->pathSelect(), "noel/noel_bg.jpg");
}

TEST_F(SetupBgScreenTest, AnAnswerAfterTheScreenHasLeftReachesNobody) {
  openScreen();
  tap(360, 1050);
  // Queued on the way out: the leaving screen takes it no more.
  answerPicker(tempDir() + "/late.jpg");
  key();
  step(0.6f);
  ASSERT_EQ(current(), mBelow.get());
  EXPECT_EQ(mScreen->pathSelect(), "");
  EXPECT_FALSE(GallaryHelper::getInstance()->hasWaitingCallback());
  // After it has gone: an empty answer would have shown a toast.
  answerPicker("");
  frame();
  EXPECT_EQ(toastText(), "");
}

// ---- late answers, stuck spinners, pages that fail

TEST_F(SetupBgScreenTest, APictureThatArrivesAfterTheUserMovedOnIsKeptButNeitherShownNorSelected) {
  const std::string photo = tempDir() + "/DesiredSubfolderName/holiday.jpg";
  std::filesystem::create_directories(tempDir() + "/DesiredSubfolderName");
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
    bool shown;          // the late picture is previewed and selected when it comes
    std::string chosen;  // what OK stores afterwards ("" for the late picture)
  };
  const Case cases[] = {
      {"stepped back", [this] { swipe(300, 500); }, false, "first"},
      {"picked a library photo",
       [this, photo] {
         tap(360, 1050);
         answerPicker(photo);
         frame();
       },
       false, photo},
      {"tapped again while waiting", [this] { tapPreview(); }, true, ""},
      {"waited", [] {}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The host's copy, as the picker makes it (a closed screen removes what it did not store).
    std::filesystem::copy_file(std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg", photo,
                               std::filesystem::copy_options::overwrite_existing);
    startServer(service(1, 0, [this](const std::string& path) {
      Reply r{200, mJpeg};
      if (path.find("bg1.jpg") != std::string::npos) r.delaySeconds = 0.8;
      return r;
    }));
    std::filesystem::remove_all(tempDir() + "/Tollith");
    openScreen();
    pastBuiltIns();
    const std::string first = mScreen->listPathBg()[8];
    const std::string late = ImageLoader::cachePathFor(mServer->url("/pictures/bg1.jpg"));
    const int requests = mServer->requestCount();
    tapPreview();
    EXPECT_FALSE(Progress::isShowing) << "a later picture loads without the spinner";
    c.meanwhile();
    ASSERT_TRUE(settle());
    EXPECT_EQ(mServer->requestCount(), requests + 1) << "one request for the picture";
    ASSERT_EQ(mScreen->listPathBg().size(), 10u) << "kept in its place all the same";
    EXPECT_EQ(mScreen->listPathBg()[9], late);
    const std::string expected = c.chosen == "first" ? first : c.chosen.empty() ? late : c.chosen;
    EXPECT_EQ(previewFile(), c.shown ? late : expected);
    EXPECT_EQ(mScreen->pathSelect(), expected);
    if (!c.shown) {
      // The next step forward reaches it, the one after that goes back to the one before.
      tapPreview();
      EXPECT_EQ(previewFile(), late);
      swipe(300, 500);
      EXPECT_EQ(previewFile(), first);
    }
    tap(360, 55);
    reopenStore();
    EXPECT_EQ(stored(), c.shown ? late : first);
    step(1.3f);
    mServer.reset();
  }
}

TEST_F(SetupBgScreenTest, ATricklingServiceEndsAtTheDeadlineWithTheNetworkToast) {
  // Under the low-speed limit never, over the deadline always.
  eng::HttpClient::getInstance()->setTimeoutForRead(1);
  for (bool page : {true, false}) {
    SCOPED_TRACE(page ? "the page" : "its first picture");
    startServer([this, page](const std::string& path) {
      Reply r = isListRequest(path) ? Reply{200, pageJson(*mServer, 0, 10)} : Reply{200, mJpeg};
      if (isListRequest(path) == page) r.dripSeconds = 0.3;
      return r;
    });
    std::filesystem::remove_all(tempDir() + "/LockScreen");
    openScreen();
    toLastBuiltIn();
    tapPreview();
    EXPECT_TRUE(Progress::isShowing);
    ASSERT_TRUE(settle(10)) << "the spinner is not held up for as long as the service drips";
    EXPECT_EQ(toastText(), kNoNetwork);
    EXPECT_EQ(previewFile(), "bg/bg_item5.jpg");
    key();
    step(0.6f);
    step(3.7f);
    mServer.reset();
  }
}

TEST_F(SetupBgScreenTest, BackOverTheSpinnerGivesTheLoadUpAndASecondBackLeaves) {
  struct Case {
    const char* name;
    bool button;
    bool page;  // the page trickles, else the page's first picture
  };
  const Case cases[] = {{"the key, the page", false, true},
                        {"the button, the page", true, true},
                        {"the key, the first picture", false, false},
                        {"the button, the first picture", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> drip{true};  // read on the server's threads
    startServer([this, &drip, &c](const std::string& path) {
      Reply r = isListRequest(path) ? Reply{200, pageJson(*mServer, 0, 10)} : Reply{200, mJpeg};
      if (drip && isListRequest(path) == c.page) r.dripSeconds = 0.3;
      return r;
    });
    std::filesystem::remove_all(tempDir() + "/LockScreen");
    std::filesystem::remove_all(tempDir() + "/Tollith");
    openScreen();
    toLastBuiltIn();
    tapPreview();
    ASSERT_TRUE(pumpUntil([&] { return mServer->requestCount() == (c.page ? 1 : 2); }));
    ASSERT_TRUE(Progress::isShowing);
    const int clicks = sounds();
    if (c.button)
      tap(50, 1150);
    else
      key();
    frame();
    EXPECT_FALSE(Progress::isShowing);
    EXPECT_EQ(sounds() - clicks, c.button ? 1 : 0);
    EXPECT_EQ(current(), mScreen.get()) << "one back closes the spinner, not the screen";
    EXPECT_EQ(eng::HttpClient::getInstance()->pendingCount(), 0u) << "the request is cancelled";
    EXPECT_EQ(previewFile(), "bg/bg_item5.jpg");
    EXPECT_EQ(mScreen->indexBg(), 7);
    EXPECT_EQ(toastText(), "");

    // Usable: the next step forward asks again, and this time it comes.
    drip = false;
    tapPreview();
    ASSERT_TRUE(settle());
    ASSERT_EQ(mScreen->listPathBg().size(), 9u);
    EXPECT_EQ(previewFile(), ImageLoader::cachePathFor(mServer->url("/pictures/bg0.jpg")));
    EXPECT_EQ(mScreen->pageIndex(), 1);
    EXPECT_EQ(mScreen->indexModel(), 0);

    // The second back leaves as usual.
    if (c.button)
      tap(50, 1150);
    else
      key();
    step(0.6f);
    EXPECT_EQ(current(), mBelow.get());
    mServer.reset();
  }
}

TEST_F(SetupBgScreenTest, AnAnswerThatIsNotAListLeavesTheGoodCopyForOfflineBrowsing) {
  std::atomic<bool> html{false};  // read on the server's threads
  startServer([this, &html](const std::string& path) {
    if (isListRequest(path))
      return html ? Reply{200, "<html>maintenance</html>"} : Reply{200, pageJson(*mServer, 0, 10)};
    return Reply{200, mJpeg};
  });
  openScreen();
  pastBuiltIns();
  const std::vector<std::string> seen = mScreen->listPathBg();
  key();
  step(0.6f);

  html = true;
  openScreen();
  pastBuiltIns();
  EXPECT_EQ(mScreen->listPathBg(), seen) << "page 0 from its cached copy";
  EXPECT_EQ(toastText(), "");
  EXPECT_TRUE(ParserJson::readsAsList(readFile(DataLoader::cachePathFor(BgServiceSetting::listPageUrl(0)))));
}

TEST_F(SetupBgScreenTest, AfterAFailedPageTheSamePageIsAskedAgainAndNothingIsAddedTwice) {
  std::atomic<bool> pageOneFails{true};
  std::mutex mutex;  // the server answers on threads of its own
  std::vector<int> pagesAsked;
  startServer([this, &pageOneFails, &pagesAsked, &mutex](const std::string& path) {
    if (!isListRequest(path)) return Reply{200, mJpeg};
    const int page = pageOf(path);
    {
      std::lock_guard<std::mutex> lock(mutex);
      pagesAsked.push_back(page);
    }
    if (page == 1 && pageOneFails) return withStatus(500);
    return Reply{200, pageJson(*mServer, page * 10, page < 2 ? 10 : 0)};
  });
  openScreen();
  pastBuiltIns();
  for (int i = 1; i < 10; ++i) {
    tapPreview();
    ASSERT_TRUE(settle());
  }
  ASSERT_EQ(mScreen->listPathBg().size(), 18u);
  for (int round = 0; round < 2; ++round) {
    tapPreview();
    ASSERT_TRUE(settle());
    EXPECT_EQ(toastText(), kNoNetwork);
    EXPECT_EQ(mScreen->listPathBg().size(), 18u) << "page 0 is not walked a second time";
    EXPECT_EQ(previewFile(), mScreen->listPathBg().back());
  }
  pageOneFails = false;
  tapPreview();
  ASSERT_TRUE(settle());
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(pagesAsked, (std::vector<int>{0, 1, 1, 1}));
  }
  ASSERT_EQ(mScreen->listPathBg().size(), 19u);
  EXPECT_EQ(previewFile(), ImageLoader::cachePathFor(mServer->url("/pictures/bg10.jpg")));
  const auto& list = mScreen->listPathBg();
  for (std::size_t i = 8; i < list.size(); ++i) EXPECT_EQ(std::count(list.begin(), list.end(), list[i]), 1) << list[i];
}

TEST_F(SetupBgScreenTest, AnEmptyFirstPageTellsTheUserAnEmptyLaterPageDoesNot) {
  struct Case {
    int pages, lastCount;
    bool toast;
  } cases[] = {{0, 0, true}, {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pages * 10 + c.lastCount);
    startServer(service(c.pages, c.lastCount));
    openScreen();
    pastBuiltIns();
    if (c.lastCount > 0) {
      tapPreview();  // past the short page: page 1 is empty
      ASSERT_TRUE(settle());
    }
    EXPECT_EQ(toastText(), c.toast ? kNoNetwork : "");
    key();
    step(0.6f);
    step(3.7f);
    mServer.reset();
  }
}

TEST_F(SetupBgScreenTest, LinksAsServicesWriteThemAreFetchedAndOnesWithControlCharactersAreRefused) {
  struct Case {
    const char* name;
    std::string link;  // after the server's address, as the JSON gives it
    std::string sent;  // the path the server must be asked for; "" for none
  };
  const Case cases[] = {
      {"spaces and Vietnamese letters", "/img/\xe1\xba\xa3nh n\xe1\xbb\x81n.jpg", "/img/%e1%ba%a3nh%20n%e1%bb%81n.jpg"},
      {"a NUL", "/img/a.jpg\\u0000/../../x", ""},
      {"a line break", "/img/a.jpg\\nHost: x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mutex mutex;  // the server answers on threads of its own
    std::vector<std::string> asked;
    startServer([this, &c, &asked, &mutex](const std::string& path) {
      if (isListRequest(path))
        return Reply{200, "{\"data\": [{\"id\": 1, \"link\": \"" + mServer->url("") + c.link + "\"}]}"};
      std::lock_guard<std::mutex> lock(mutex);
      asked.push_back(path);
      return path == c.sent ? Reply{200, mJpeg} : withStatus(404);
    });
    openScreen();
    pastBuiltIns();
    std::vector<std::string> requested;
    {
      std::lock_guard<std::mutex> lock(mutex);
      requested = asked;
    }
    if (c.sent.empty()) {
      EXPECT_TRUE(requested.empty());
      EXPECT_EQ(toastText(), kNoNetwork);
      EXPECT_EQ(mScreen->listPathBg().size(), 8u);
    } else {
      EXPECT_EQ(requested, std::vector<std::string>{c.sent});
      EXPECT_EQ(toastText(), "");
      ASSERT_EQ(mScreen->listPathBg().size(), 9u);
      // Kept under the name of the link as written.
      EXPECT_EQ(mScreen->listPathBg()[8], ImageLoader::cachePathFor(mServer->url("") + c.link));
      EXPECT_EQ(previewFile(), mScreen->listPathBg()[8]);
    }
    key();
    step(0.6f);
    step(3.7f);
    mServer.reset();
  }
}

}  // namespace
