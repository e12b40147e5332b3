/*
 * Runs the application singleton as the scene of the headless engine and turns its host calls into
 * strings that a test can compare. SetUp lets the base fixture prepare the engine first, then
 * starts the application and registers a recorder for each listed host method. The toast readers,
 * the clock setter and the drag helper work on that running state. TearDown undoes the
 * application's part before the base fixture resets the engine.
 */
#include "tests/support/AppFixture.h"

#include "engine/base/WallClock.h"
#include "engine/platform/Device.h"
#include "engine/platform/HostCalls.h"
#include "store/Res.h"
#include "store/WrongCodeWait.h"
#include "widgets/Toast.h"

namespace testsupport {

void AppFixture::SetUp() {
  EngineFixture::SetUp();
  app::Application::resetInstanceForTests();
  WrongCodeWait::resetInstance();
  runScene(app::Application::getInstance());
  setLanguage("en");
  auto* host = eng::HostCalls::getInstance();
  host->unregisterAll();
  struct Method {
    const char *cls, *name, *signature;
  } methods[] = {
      {"AppActivity", "share", "(Ljava/lang/String;)V"},
      {"AppActivity", "rate", "()V"},
      {"AppActivity", "setActive", "(I)V"},
      {"AppActivity", "showAdBannerBottom", "()V"},
      {"AppActivity", "hideBanner", "()V"},
      {"AppActivity", "showAd", "()V"},
      {"AppActivity", "callVibrate", "()V"},
      {"AppActivity", "getPathImageGallery", "()V"},
      {"AppActivity", "getPathImageForBackgroundGallery", "()V"},
      {"HomeLockActivity", "callVibrate", "()V"},
  };
  // Each recorder keeps its own copy of the name, since the loop's string is gone by the time of a
  // call. It also holds this, so TearDown has to unregister it before the fixture goes. Without
  // arguments the line is "AppActivity.rate()"; with two they are joined by one comma.
  for (const auto& m : methods) {
    std::string name = std::string(m.cls) + "." + m.name;
    host->registerStaticMethod(m.cls, m.name, m.signature, [this, name](const std::vector<eng::HostArg>& args) {
      std::string line = name + "(";
      for (std::size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + eng::HostCalls::argToString(args[i]);
      mHostCalls.push_back(line + ")");
    });
  }
}

Toast* AppFixture::toast() const {
  // The cast gives null both for no child with that tag and for a child of another type; either
  // way the waiting list decides.
  if (auto* shown = dynamic_cast<Toast*>(application()->getChildByTag(Toast::kTag))) return shown;
  return Toast::mListWait4Show.size() ? Toast::mListWait4Show.front() : nullptr;
}

std::string AppFixture::toastText() const { return toast() ? toast()->getText() : std::string(); }

float AppFixture::toastSeconds() const { return toast() ? toast()->getDuration() : 0; }

void AppFixture::TearDown() {
  // These statics outlive the application instance, so a toast left waiting would otherwise show
  // up in the next test's toast().
  Toast::mListWait4Show.clear();
  Toast::mIsShowing = false;
  Toast::mShowingText.clear();
  eng::Director::reset();
  app::Application::resetInstanceForTests();
  eng::HostCalls::getInstance()->unregisterAll();
  eng::Device::clearLanguageOverride();
  eng::WallClock::unfix();
  WrongCodeWait::resetInstance();
  EngineFixture::TearDown();
}

void AppFixture::setLanguage(const std::string& code) {
  eng::Device::setLanguageOverride(code);
  // Both "vi" and "vn" choose 0; any other code, "fr" as much as "en", chooses 1.
  Res::initRes(code == "vi" || code == "vn" ? 0 : 1);
}

void AppFixture::setNow(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  // A negative value lets mktime find out whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  eng::WallClock::fix(std::mktime(&tm));
}

void AppFixture::drawThrough(const std::vector<eng::Vec2>& points, bool lift) {
  using Phase = eng::EventDispatcher::TouchPhase;
  if (points.empty()) return;
  touch(Phase::BEGAN, points[0].x, points[0].y);
  frame();
  for (std::size_t i = 1; i < points.size(); ++i) {
    touch(Phase::MOVED, points[i].x, points[i].y);
    frame();
  }
  // Without the lift the finger stays down, so a test can look at the unfinished drag. A single
  // point gives a press and a release with no move.
  if (lift) {
    touch(Phase::ENDED, points.back().x, points.back().y);
    frame();
  }
}

}  // namespace testsupport
