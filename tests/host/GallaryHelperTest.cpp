#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/platform/HostCalls.h"
#include "host/GallaryHelper.h"
#include "tests/support/EngineFixture.h"

namespace {

// A stand-in for a screen that asked for a picture: it copies the path on the host's thread
// and does its work on the main thread, as the photo screens do.
struct Requester {
  std::string received;
  int calls = 0;
  std::shared_ptr<int> hits = std::make_shared<int>(0);  // outlives the requester
  bool onMainThread = false;
  std::thread::id mainThread = std::this_thread::get_id();
  GallaryHelper::Callback callback() {
    return [this](const std::string& path) {
      std::string copy = path;
      GallaryHelper::getInstance()->postToMainThread(this, [this, copy, hits = hits]() {
        ++*hits;
        received = copy;
        ++calls;
        onMainThread = std::this_thread::get_id() == mainThread;
      });
    };
  }
  ~Requester() { GallaryHelper::getInstance()->withdraw(this); }
};

class GallaryHelperTest : public testsupport::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    auto* host = eng::HostCalls::getInstance();
    host->unregisterAll();
    for (const char* m : {"getPathImageGallery", "getPathImageForBackgroundGallery"})
      host->registerStaticMethod("AppActivity", m, "()V",
                                 [this, m](const std::vector<eng::HostArg>&) { asked.push_back(m); });
  }
  void TearDown() override {
    eng::HostCalls::getInstance()->unregisterAll();
    EngineFixture::TearDown();
  }
  static void answerFromHostThread(const char* path) {
    std::thread host([path]() { onPickerGallary(nullptr, nullptr, path); });
    host.join();
  }
  std::vector<std::string> asked;
};

TEST_F(GallaryHelperTest, AnswerFromAnotherThreadReachesTheRequesterOnTheMainThread) {
  Requester item;
  GallaryHelper::getInstance()->pickerGallary(item.callback(), &item);
  ASSERT_EQ(asked, std::vector<std::string>{"getPathImageGallery"});
  answerFromHostThread("/photos/DesiredSubfolderName/a.jpg");
  EXPECT_EQ(item.calls, 0);  // not before the next frame
  frame();
  EXPECT_EQ(item.calls, 1);
  EXPECT_EQ(item.received, "/photos/DesiredSubfolderName/a.jpg");
  EXPECT_TRUE(item.onMainThread);
  // The slot keeps the callback: a second answer reaches the same receiver.
  answerFromHostThread("/photos/b.jpg");
  frame();
  EXPECT_EQ(item.calls, 2);
}

TEST_F(GallaryHelperTest, OnlyTheLastRequesterHearsTheAnswer) {
  Requester item, background;
  GallaryHelper::getInstance()->pickerGallary(item.callback(), &item);
  GallaryHelper::getInstance()->pickerGallaryForBackGround(background.callback(), &background);
  EXPECT_EQ(asked, (std::vector<std::string>{"getPathImageGallery", "getPathImageForBackgroundGallery"}));
  answerFromHostThread("/p/bg.jpg");
  frame();
  EXPECT_EQ(item.calls, 0);
  EXPECT_EQ(background.calls, 1);
}

TEST_F(GallaryHelperTest, AnAnswerNeverReachesADestroyedRequester) {
  // Destroyed before the answer came.
  std::shared_ptr<int> goneHits;
  {
    auto gone = std::make_unique<Requester>();
    goneHits = gone->hits;
    GallaryHelper::getInstance()->pickerGallary(gone->callback(), gone.get());
  }
  answerFromHostThread("/p/late.jpg");
  frame();
  EXPECT_FALSE(GallaryHelper::getInstance()->hasWaitingCallback());
  EXPECT_EQ(*goneHits, 0);

  // Destroyed after the answer came but before its work ran on the main thread.
  auto* r = new Requester();
  GallaryHelper::getInstance()->pickerGallary(r->callback(), r);
  answerFromHostThread("/p/racing.jpg");
  std::shared_ptr<int> racingHits = r->hits;
  delete r;
  frame();  // the queued work finds its requester withdrawn and does nothing
  EXPECT_EQ(*racingHits, 0);
}

TEST_F(GallaryHelperTest, UnansweredAndUnaskedCasesDoNothing) {
  // An answer when no request was ever made is dropped.
  GallaryHelper::getInstance()->withdraw(nullptr);
  answerFromHostThread("/p/nobody.jpg");
  frame();
  // A host without the picker: the callback stays stored and no answer comes.
  eng::HostCalls::getInstance()->unregisterAll();
  Requester item;
  GallaryHelper::getInstance()->pickerGallary(item.callback(), &item);
  EXPECT_TRUE(GallaryHelper::getInstance()->hasWaitingCallback());
  frame();
  EXPECT_EQ(item.calls, 0);
}

TEST_F(GallaryHelperTest, ConcurrentAnswersAndWithdrawalsAreSafe) {
  // The host answers repeatedly while the main thread asks, runs frames and withdraws.
  std::atomic<bool> stop{false};
  std::thread host([&]() {
    while (!stop) {
      onPickerGallary(nullptr, nullptr, "/p/x.jpg");
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  std::vector<std::shared_ptr<int>> hitsOfGone;
  int delivered = 0;
  for (int i = 0; i < 200; ++i) {
    auto r = std::make_unique<Requester>();
    GallaryHelper::getInstance()->pickerGallary(r->callback(), r.get());
    // The host keeps answering: this requester hears it within a few frames.
    for (int tries = 0; tries < 2000 && *r->hits == 0; ++tries) {
      frame();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    delivered += *r->hits > 0 ? 1 : 0;
    hitsOfGone.push_back(r->hits);
    r.reset();
    for (auto& h : hitsOfGone) *h = 0;  // anything counted from here on reached a destroyed one
  }
  stop = true;
  host.join();
  frame();
  frame();
  EXPECT_EQ(delivered, 200);
  for (auto& h : hitsOfGone) EXPECT_EQ(*h, 0);
}

}  // namespace
