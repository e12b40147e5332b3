// The photo screen, driven through the application as a user would: the slot hit test, the
// picker's answer from the host's thread, pictures that cannot be shown, an answer that comes
// after the screen has gone, and what OK stores.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/base/RefPtr.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "host/GallaryHelper.h"
#include "settings/SetItemScreen.h"
#include "store/StoreKeys.h"
#include "tests/support/SetupScreenFixture.h"
#include "tests/support/StoreHold.h"
#include "widgets/Toast.h"

namespace {

namespace fs = std::filesystem;
// Buttons are tapped by position, so a tap on a disabled button can be tried like a user's.
const eng::Vec2 kOk{360, 100};
const eng::Vec2 kBack{50, 1150};
// Stepped after an action that may leave the screen, before a test asks which screen is current.
constexpr float kSettle = 0.35f;
const std::string kPhoto = std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg";
const std::string kOtherPhoto = std::string(VELMORA_TEST_DATA) + "/ref_background.png";

// Drives the photo screen by taps, keys and picker answers, and checks the frames, the toast and
// the store. A pick is a slot tap, which registers the request, followed by an answer from another
// thread, whose work runs at the next frame. Stored values are read after reopenStore(), so that
// they come from the store and not from the instance that wrote them. Toast state is static and
// has to be reset after each test.
class SetItemScreenTest : public testsupport::SetupScreenFixture<SetItemScreen> {
 protected:
  void TearDown() override {
    // The waiting list and the flag outlive a test, and toastShown() reads the flag, so a leftover
    // would show up in the next test.
    Toast::mListWait4Show.clear();
    Toast::mIsShowing = false;
    SetupScreenFixture::TearDown();
  }
  // The returned reference keeps the screen alive after the application has let it go, so its
  // paths can still be read.
  eng::RefPtr<SetItemScreen> openPhotos() {
    eng::RefPtr<SetItemScreen> screen(SetItemScreen::create());
    application()->switchScreen(screen.get());
    frame();
    return screen;
  }
  void tapSlot(int slot) {
    const eng::Vec2 c = SetItemScreen::slotCentre(slot);
    tap(c.x, c.y);
  }
  // The host answers on a thread of its own; the screen's work runs at the next frame.
  void answer(const std::string& path) {
    std::thread host([path]() { onPickerGallary(nullptr, nullptr, path.c_str()); });
    // Joining first guarantees that the answer has been handed over before the frame that is to
    // run its work.
    host.join();
    frame();
  }
  void pick(int slot, const std::string& path) {
    tapSlot(slot);
    answer(path);
  }
  long pickerRequests() const {
    return std::count(hostCalls().begin(), hostCalls().end(), "AppActivity.getPathImageGallery()");
  }
  // Counts by tag instead of using getChildByTag(), which returns one child and would hide an old
  // disc left under a new one.
  static int discs(eng::Sprite* frame) {
    int n = 0;
    for (eng::Node* child : frame->getChildren()) n += child->getTag() == SetItemScreen::kTagDisc;
    return n;
  }
  static eng::Node* disc(SetItemScreen* s, int slot) { return s->frame(slot)->getChildByTag(SetItemScreen::kTagDisc); }
  // Either sign counts, so a false result means that no toast node is attached and none is marked
  // as showing.
  bool toastShown() const { return application()->getChildByTag(Toast::kTag) != nullptr || Toast::mIsShowing; }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = tempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The default "none" tells a key that was never written from one stored as an empty string.
  static std::string item(int n) {
    return eng::UserDefault::getInstance()->getStringForKey(StoreKeys::itemLock(n).c_str(), "none");
  }
};

TEST_F(SetItemScreenTest, TheSlotHitTestIsStrictlyInsideEachFrame) {
  auto screen = openPhotos();
  const float w = screen->frame(0)->getContentSize().width, h = screen->frame(0)->getContentSize().height;
  ASSERT_GT(w, 0);
  // Neighbouring centres are 225 apart, so the midpoint at 112.5 lies outside both frames only
  // while half a width is less than that.
  ASSERT_LT(w, 225) << "frames narrower than the pitch leave gaps";
  struct Case {
    eng::Vec2 offset;  // from the centre of slot 4
    int slot;
  };
  // Half a point inside an edge hits, while the edge itself misses. The last two rows fix the
  // numbering: one pitch right and up from slot 4 is slot 2, one pitch left and down is slot 6.
  const Case cases[] = {
      {{0, 0}, 4},       {{w / 2 - 0.5f, 0}, 4}, {{w / 2, 0}, -1}, {{-w / 2, 0}, -1}, {{0, h / 2 - 0.5f}, 4},
      {{0, -h / 2}, -1}, {{112.5f, 0}, -1},  // the gap between slots 4 and 5
      {{225, 225}, 2},   {{-225, -225}, 6},
  };
  for (const Case& c : cases) {
    const eng::Vec2 p = SetItemScreen::slotCentre(4) + c.offset;
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    EXPECT_EQ(screen->slotAt(p), c.slot);
  }
  // A tap on a gap opens nothing and leaves OK off; a tap on a frame asks for a photo.
  const eng::Vec2 gap = SetItemScreen::slotCentre(4) + eng::Vec2(112.5f, 0);
  tap(gap.x, gap.y);
  EXPECT_EQ(pickerRequests(), 0);
  EXPECT_FALSE(screen->buttonOk()->isEnabled());
  tapSlot(7);
  EXPECT_EQ(pickerRequests(), 1);
  EXPECT_EQ(screen->selectIndex(), 7);
  // No answer has come yet: the tap on the slot alone turns OK on.
  EXPECT_TRUE(screen->buttonOk()->isEnabled());
}

TEST_F(SetItemScreenTest, APickedPhotoBecomesTheFramesOnlyDiscAndASecondPickReplacesIt) {
  auto screen = openPhotos();
  pick(3, kPhoto);
  ASSERT_EQ(discs(screen->frame(3)), 1);
  auto* first = dynamic_cast<eng::ClippingNode*>(disc(screen.get(), 3));
  ASSERT_NE(first, nullptr);
  const eng::Size frameSize = screen->frame(3)->getContentSize();
  EXPECT_EQ(first->getPosition(), eng::Vec2(frameSize.width / 2, frameSize.height / 2));
  // The radius is half the frame's width less the inset, so a frame 200 wide with an inset of 5
  // would give a disc 190 wide.
  EXPECT_FLOAT_EQ(first->getContentSize().width, 2 * (frameSize.width / 2 - SetItemScreen::kDiscInset));
  EXPECT_EQ(screen->listPath()[3], kPhoto);

  pick(3, kOtherPhoto);
  EXPECT_EQ(discs(screen->frame(3)), 1);
  EXPECT_NE(disc(screen.get(), 3), first);
  EXPECT_EQ(screen->listPath()[3], kOtherPhoto);
  EXPECT_FALSE(toastShown());
  for (int n = 0; n < 9; ++n)
    if (n != 3) {
      EXPECT_EQ(discs(screen->frame(n)), 0) << n;
    }
}

TEST_F(SetItemScreenTest, APictureThatCannotBeShownToastsAndLeavesTheSlotAsItWas) {
  std::string truncated;
  {
    std::ifstream in(kPhoto, std::ios::binary);
    truncated.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Keeps the real start of a photo, so the file looks like a picture until its data runs out.
  truncated.resize(200);
  fs::create_directories(tempDir() + "/folder.jpg");
  // The failures differ in kind: wrong content, cut data, an excessive size, a directory, a
  // missing file and an empty path. At four bytes a pixel the claimed size would need 14.4 GB, so
  // it has to be refused without allocating it.
  const std::string cases[] = {
      file("notes.jpg", "not a picture at all"),
      file("cut.jpg", truncated),
      // A sound PNG of 70 bytes that claims 60000 x 60000 pixels.
      std::string(VELMORA_TEST_DATA) + "/huge_claim.png",
      tempDir() + "/folder.jpg",
      tempDir() + "/gone.jpg",
      "",
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    auto screen = openPhotos();
    // A good photo goes in first, so that the failed pick has something it could wrongly replace.
    pick(2, kPhoto);
    eng::Node* before = disc(screen.get(), 2);
    ASSERT_NE(before, nullptr);
    EXPECT_FALSE(toastShown());
    pick(2, path);
    EXPECT_TRUE(toastShown());
    auto* toast = dynamic_cast<Toast*>(application()->getChildByTag(Toast::kTag));
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getText(), "Not created img");
    EXPECT_FLOAT_EQ(toast->getDuration(), 2.0f);
    // The same node, not merely an equal one: the disc was never taken down and rebuilt.
    EXPECT_EQ(disc(screen.get(), 2), before);
    EXPECT_EQ(screen->listPath()[2], kPhoto) << "the photo shown is the one stored";
    tap(kOk.x, kOk.y);
    step(kSettle);
    reopenStore();
    EXPECT_EQ(item(2), kPhoto);
    // Longer than the toast's 2 seconds, so the next case can begin by expecting none.
    step(3);  // the toast ends
  }
}

TEST_F(SetItemScreenTest, AnAnswerAfterTheScreenHasGoneReachesNobody) {
  eng::UserDefault::getInstance()->setStringForKey(StoreKeys::itemLock(0).c_str(), "kept");
  eng::UserDefault::getInstance()->flush();
  {
    auto screen = openPhotos();
    tapSlot(0);
    key();  // backed out while the chooser was open
    step(kSettle);
    EXPECT_EQ(current(), mBelow.get());
  }
  // Leaving the screen has to withdraw its request; otherwise the answer below would call into a
  // screen that is gone.
  EXPECT_FALSE(GallaryHelper::getInstance()->hasWaitingCallback());
  answer(kPhoto);
  step(0.1f);
  EXPECT_FALSE(toastShown());

  // The answer is on its way to the main thread when the user backs out.
  {
    auto screen = openPhotos();
    tapSlot(0);
    // Unlike answer(), no frame runs after the join, so the work is still queued when the back key
    // comes. The path does not exist, so a delivery would give itself away with a toast.
    std::thread host([]() { onPickerGallary(nullptr, nullptr, "/no/such/photo.jpg"); });
    host.join();
    key();
    step(kSettle);
    EXPECT_TRUE(screen->listPath()[0].empty());
  }
  step(0.1f);
  EXPECT_FALSE(toastShown());
  reopenStore();
  EXPECT_EQ(item(0), "kept");
}

TEST_F(SetItemScreenTest, OkStoresAllNinePathsAndDataWhileBackStoresNothing) {
  auto* store = eng::UserDefault::getInstance();
  // Seeded with "old" so that a slot left alone can be told from one cleared or never written.
  for (int n = 0; n < 9; ++n) store->setStringForKey(StoreKeys::itemLock(n).c_str(), "old");
  store->flush();

  auto screen = openPhotos();
  EXPECT_FALSE(screen->buttonOk()->isEnabled());
  tap(kOk.x, kOk.y);
  EXPECT_EQ(current(), screen.get()) << "OK is off until a slot has been touched";
  pick(0, kPhoto);
  pick(8, kOtherPhoto);
  tap(kBack.x, kBack.y);
  step(kSettle);
  reopenStore();
  EXPECT_EQ(item(0), "old");
  EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey(StoreKeys::kData, false));

  screen = openPhotos();
  pick(0, kPhoto);
  pick(8, kOtherPhoto);
  const int before = sounds();
  tap(kOk.x, kOk.y);
  EXPECT_EQ(sounds() - before, 1);
  step(kSettle);
  EXPECT_EQ(current(), mBelow.get());
  reopenStore();
  EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey(StoreKeys::kData, false));
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE(n);
    // OK writes all nine slots, not just the picked ones: 1 to 7 go from "old" to empty.
    EXPECT_EQ(item(n), n == 0 ? kPhoto : n == 8 ? kOtherPhoto : "");
  }

  // Leaving the chooser without a photo still turns OK on; OK then clears every slot.
  screen = openPhotos();
  // A new screen does not take over the stored photos, so its nine paths are empty and OK wipes
  // slots 0 and 8 as well.
  tapSlot(4);
  ASSERT_TRUE(screen->buttonOk()->isEnabled());
  tap(kOk.x, kOk.y);
  step(kSettle);
  reopenStore();
  for (int n = 0; n < 9; ++n) EXPECT_EQ(item(n), "") << n;
}

TEST_F(SetItemScreenTest, PhotosThatCannotBeSavedKeepTheScreenAndOkWorksAgainLater) {
  auto screen = openPhotos();
  pick(0, kPhoto);
  testsupport::StoreHold other;
  // The store is held only after the pick, so it is the save that fails and not the choice of the
  // photo.
  ASSERT_TRUE(other.hold("IMMEDIATE"));
  tap(kOk.x, kOk.y);
  step(kSettle);
  EXPECT_EQ(current(), screen.get()) << "left as if saved";
  EXPECT_EQ(toastText(), "Could not save! Try again.") << "the user is not told";
  other.release();
  reopenStore();
  // Nothing of the failed save may remain, not even the flag.
  EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey(StoreKeys::kData, false));
  // No new pick is made: the screen must still have the path from before the failure.
  tap(kOk.x, kOk.y);
  step(kSettle);
  EXPECT_EQ(current(), mBelow.get());
  reopenStore();
  EXPECT_EQ(item(0), kPhoto);
}

TEST_F(SetItemScreenTest, TheBackKeyDoesNothingOverADialog) {
  auto screen = openPhotos();
  auto dialog = openDialog();
  key();
  EXPECT_EQ(current(), screen.get());
  application()->removeDialog(dialog.get());
  frame();
  const int before = sounds();
  key();
  // The back key leaves without a click, whereas OK makes one.
  EXPECT_EQ(sounds(), before);
  step(kSettle);
  EXPECT_EQ(current(), mBelow.get());
}

}  // namespace
