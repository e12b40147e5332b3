// The window on X, in this process, under a private X server; a second connection plays the
// other programs on the display: it reads back what the window shows, resizes it and asks for
// the clipboard. Each test runs on a server that shares memory with the program and on one
// that does not (as a server on another machine), where frames are sent to it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Scheduler.h"
#include "engine/platform/X11WindowView.h"
#include "engine/scene/LayerColor.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowTools.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

using namespace eng;
using testsupport::waitFor;

constexpr const char* kTitle = "Velmora view test";

struct ServerKind {
  const char* name;
  bool sharesMemory;
};

class X11WindowViewTest : public testsupport::EngineFixture, public ::testing::WithParamInterface<ServerKind> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    REQUIRE_WINDOW_TOOLS("Xvfb");
    const std::vector<std::string> noSharing = {"-extension", "MIT-SHM"};
    mDisplay = std::make_unique<testsupport::VirtualDisplay>(
        "800x1000x24", GetParam().sharesMemory ? std::vector<std::string>{} : noSharing);
    ASSERT_TRUE(mDisplay->started()) << "Xvfb did not start";
    const char* was = std::getenv("DISPLAY");
    mOldDisplay = was ? was : "";
    mHadDisplay = was != nullptr;
    setenv("DISPLAY", mDisplay->name().c_str(), 1);
    mView = X11WindowView::create(kTitle, 200, 300);
    mView->setDesignResolutionSize(200, 300, ResolutionPolicy::EXACT_FIT);
    director()->setDisplayView(mView);
    ASSERT_TRUE(mView->open()) << mView->openError();
    mPeer = XOpenDisplay(mDisplay->name().c_str());
    ASSERT_NE(mPeer, nullptr);
    mBackground = LayerColor::create(Color4B(200, 0, 0, 255));
    scene()->addChild(mBackground);
    ASSERT_TRUE(waitFor([this] { return (mWindow = findWindow()) != 0; }, 10, [this] { loopFrame(); }));
  }
  void TearDown() override {
    if (mPeer) XCloseDisplay(mPeer);
    director()->setDisplayView(nullptr);  // the view goes with its window
    mDisplay.reset();
    if (mHadDisplay) {
      setenv("DISPLAY", mOldDisplay.c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
    EngineFixture::TearDown();
  }

  // One turn of the loop: the window's events, then a frame drawn and shown if anything changed.
  bool loopFrame() {
    const bool open = mView->pollEvents();
    director()->mainLoopStep(1.f / 60, true);
    return open;
  }

  Window findWindow() {
    Window root = DefaultRootWindow(mPeer), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(mPeer, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      if (XFetchName(mPeer, children[i], &name) && name) {
        if (std::string(name) == kTitle) found = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
    return found;
  }

  // The colour the X server shows at window pixel (x, y), as 0xRRGGBB.
  unsigned long shown(int x, int y) {
    XImage* image = XGetImage(mPeer, mWindow, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
  }
  // Loops until the server shows colour at (x, y).
  bool showsSoon(int x, int y, unsigned long colour) {
    return waitFor([&] { return shown(x, y) == colour; }, 10, [this] { loopFrame(); });
  }

  std::unique_ptr<testsupport::VirtualDisplay> mDisplay;
  std::string mOldDisplay;
  bool mHadDisplay = false;
  X11WindowView* mView = nullptr;
  Display* mPeer = nullptr;
  Window mWindow = 0;
  LayerColor* mBackground = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Servers, X11WindowViewTest,
                         ::testing::Values(ServerKind{"SharedMemory", true}, ServerKind{"SentFrames", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(X11WindowViewTest, ShowsTheFrameAndThenOnlyWhatChanged) {
  EXPECT_EQ(mView->sharesMemory(), GetParam().sharesMemory);
  ASSERT_TRUE(showsSoon(100, 150, 0xc80000));
  // A small box drawn later: the window shows it, and the rest of the frame is still there.
  auto* box = LayerColor::create(Color4B(0, 0, 255, 255), 20, 20);
  box->setPosition(10, 10);  // design points from the bottom left: window pixels 10..29, 270..289
  scene()->addChild(box);
  ASSERT_TRUE(showsSoon(15, 285, 0x0000ff));
  EXPECT_EQ(shown(100, 150), 0xc80000u);
  EXPECT_EQ(shown(195, 5), 0xc80000u);
}

TEST_P(X11WindowViewTest, AResizedWindowIsDrawnWholeAtItsNewSize) {
  ASSERT_TRUE(showsSoon(100, 150, 0xc80000));
  XResizeWindow(mPeer, mWindow, 320, 240);
  XFlush(mPeer);
  ASSERT_TRUE(waitFor([this] { return mView->getFrameSize().width == 320; }, 10, [this] { loopFrame(); }));
  EXPECT_EQ(mView->getFrameSize().height, 240);
  // The background fills the new design area; the corner that was outside the old window is drawn.
  mBackground->setContentSize(Size(320, 240));
  mView->setDesignResolutionSize(320, 240, ResolutionPolicy::EXACT_FIT);
  director()->markSceneDirty();
  EXPECT_TRUE(showsSoon(315, 235, 0xc80000));
  EXPECT_TRUE(showsSoon(5, 5, 0xc80000));
}

TEST_P(X11WindowViewTest, AnotherProgramGetsTheCopiedTextAsUtf8) {
  const std::string text = "Velmora — chia sẻ";
  std::string error;
  ASSERT_TRUE(mView->copyToClipboard(text, &error)) << error;
  const Atom clipboard = XInternAtom(mPeer, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(mPeer, "UTF8_STRING", False);
  const Atom targets = XInternAtom(mPeer, "TARGETS", False);
  const Atom into = XInternAtom(mPeer, "VELMORA_TEST_PASTE", False);
  ASSERT_EQ(XGetSelectionOwner(mPeer, clipboard), mWindow);
  const Window asker = XCreateSimpleWindow(mPeer, DefaultRootWindow(mPeer), 0, 0, 1, 1, 0, 0, 0);
  // Asks in one form and waits for the answer while the view's loop runs.
  auto ask = [&](Atom form, Atom* type, std::string* bytes, int* format) {
    XConvertSelection(mPeer, clipboard, form, into, asker, CurrentTime);
    XFlush(mPeer);
    XEvent e{};
    if (!waitFor([&] { return XCheckTypedWindowEvent(mPeer, asker, SelectionNotify, &e) == True; }, 10,
                 [this] { loopFrame(); }))
      return false;
    if (e.xselection.property == None) return false;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(mPeer, asker, into, 0, 1 << 16, True, AnyPropertyType, type, format, &count, &after, &data);
    if (data) {
      const std::size_t size = *format == 32 ? count * sizeof(long) : count;
      bytes->assign(reinterpret_cast<const char*>(data), size);
      XFree(data);
    }
    return true;
  };
  Atom type = 0;
  int format = 0;
  std::string bytes;
  ASSERT_TRUE(ask(utf8, &type, &bytes, &format));
  EXPECT_EQ(type, utf8);
  EXPECT_EQ(format, 8);
  EXPECT_EQ(bytes, text);
  ASSERT_TRUE(ask(targets, &type, &bytes, &format));
  ASSERT_EQ(format, 32);
  const auto* offered = reinterpret_cast<const long*>(bytes.data());
  bool hasUtf8 = false;
  for (std::size_t i = 0; i < bytes.size() / sizeof(long); ++i) hasUtf8 = hasUtf8 || Atom(offered[i]) == utf8;
  EXPECT_TRUE(hasUtf8);
  // A form it does not have is refused, not answered with something else.
  EXPECT_FALSE(ask(XA_BITMAP, &type, &bytes, &format));
  XDestroyWindow(mPeer, asker);
}

TEST_P(X11WindowViewTest, WorkQueuedFromAnotherThreadWakesTheSleepingLoop) {
  ASSERT_TRUE(showsSoon(100, 150, 0xc80000));
  for (int i = 0; i < 3; ++i) loopFrame();  // whatever the first frames left to read
  std::thread worker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Director::getInstance()->getScheduler()->performFunctionInMainThread([] {});
  });
  const auto start = std::chrono::steady_clock::now();
  mView->waitForEvents(20);
  const auto slept = std::chrono::steady_clock::now() - start;
  worker.join();
  // Woken by the queued work, not by the end of the 20 s.
  EXPECT_LT(slept, std::chrono::seconds(10));
}

TEST_P(X11WindowViewTest, AShownFrameDoesNotWakeTheSleepingLoop) {
  ASSERT_TRUE(showsSoon(100, 150, 0xc80000));
  for (int i = 0; i < 3; ++i) loopFrame();  // whatever the first frames left to read
  auto* box = LayerColor::create(Color4B(0, 0, 255, 255), 20, 20);
  scene()->addChild(box);
  director()->mainLoopStep(1.f / 60, true);  // the box drawn and put
  // Nothing was asked for: the loop sleeps its whole time (a put that sends word when it is
  // done would wake it at once, and an animated screen would then draw without pause).
  const auto start = std::chrono::steady_clock::now();
  mView->waitForEvents(1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(shown(15, 285), 0x0000ffu);
}

TEST_P(X11WindowViewTest, AskedToCloseTheLoopEnds) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = mWindow;
  e.xclient.message_type = XInternAtom(mPeer, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(mPeer, "WM_DELETE_WINDOW", False));
  XSendEvent(mPeer, mWindow, False, NoEventMask, &e);
  XFlush(mPeer);
  EXPECT_TRUE(waitFor([this] { return !loopFrame(); }, 10));
}

}  // namespace
