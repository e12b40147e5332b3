// Every text of both tables, measured in the font and at the size it is shown in, fits the
// room it has on its screen within the design area: from where it starts to the edge for a
// label aligned on one side, the design area 20 points clear of each edge for a centred one.
#include <gtest/gtest.h>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "tests/support/EngineFixture.h"
#include "util/Util.h"

namespace {

using namespace ResIds;

class TextFitTest : public testsupport::EngineFixture {
 protected:
  void TearDown() override {
    Res::initRes(1);
    EngineFixture::TearDown();
  }
  static float pictureWidth(int img) {
    eng::Sprite* s = eng::Sprite::create(Res::getImg(img));
    return s ? s->getContentSize().width : 0;
  }
};

TEST_F(TextFitTest, EveryTextFitsWhereItIsShown) {
  Res::initRes(1);
  const float menuIcon = pictureWidth(kImgMenuLock);    // menu rows start at twice its width
  const float themeIcon = pictureWidth(kImgThemeNoel);  // theme names start 70 past it
  ASSERT_GT(menuIcon, 0);
  ASSERT_GT(themeIcon, 0);
  const float centred = Util::kTextRoom;     // centred at x = 360
  const float title = 2 * (720 - 400);       // titles centred at x = 400
  const float row = 720 - 2 * menuIcon;      // menu rows, left-aligned at 2W
  const float theme = 720 - 70 - themeIcon;  // theme names
  const struct Use {
    int text;
    const char* font;
    float size, room;
  } uses[] = {
      {kTextAppName, Fonts::kTitle, 48, centred},
      {kTextNoPassword, Fonts::kBold, 48, 550},  // wraps at 550 when longer
      {kTextDeactivate, Fonts::kTitle, 48, row},
      {kTextActivate, Fonts::kTitle, 48, row},
      {kTextMenuPassword, Fonts::kTitle, 48, row},
      {kTextMenuPattern, Fonts::kTitle, 48, row},
      {kTextMenuBackground, Fonts::kTitle, 48, row},
      {kTextMenuRate, Fonts::kTitle, 48, row},
      {kTextMenuShare, Fonts::kTitle, 48, row},
      {kTextStylePattern, Fonts::kTitle, 48, row},
      {kTextStylePhone, Fonts::kTitle, 48, 650},  // right-aligned at 650
      {kTextSettingPassword, Fonts::kTitle, 48, title},
      {kTextConfirmPassword, Fonts::kTitle, 40, centred},
      {kTextDrawNewPattern, Fonts::kTitle, 40, centred},
      {kTextConfirmAgain, Fonts::kTitle, 40, centred},
      {kTextWrongPassword, Fonts::kTitle, 48, centred},
      {kTextEnterPassword, Fonts::kTitle, 48, centred},
      {kTextDelete, Fonts::kTitle, 42, 695},     // right-aligned at 695
      {kTextDeleteAll, Fonts::kTitle, 42, 695},  // left-aligned at 25
      {kTextPatternTitle, Fonts::kTitle, 48, title},
      {kTextBackgroundTitle, Fonts::kTitle, 48, title},
      {kTextLibraryPhoto, Fonts::kBold, 42, 720 - 2 * menuIcon},
      {kTextTouchToPick, Fonts::kBold, 42, centred},
      {kTextNoNetwork, Fonts::kTitle, 40, 576},  // toasts wrap at 576
      {kTextUploadPhoto, Fonts::kTitle, 40, theme},
      {kTextNoel, Fonts::kTitle, 40, theme},
      {kTextNewYear, Fonts::kTitle, 40, theme},
      {kTextZodiac, Fonts::kTitle, 40, theme},
      {kTextNoelTitle, Fonts::kTitle, 48, title},
      {kTextNewYearTitle, Fonts::kTitle, 48, title},
      {kTextZodiacTitle, Fonts::kTitle, 48, title},
      {kTextSelectItem, Fonts::kTitle, 40, centred},
      {kTextMyPhoto, Fonts::kTitle, 48, title},
      {kTextNotCreatedImg, Fonts::kTitle, 40, 576},
      {kTextLoadingImage, Fonts::kBold, 40, centred},
  };
  for (int language : {0, 1}) {
    Res::initRes(language);
    for (const Use& use : uses) {
      auto* label = eng::Label::createWithTTF(Res::getString(use.text), use.font, use.size);
      EXPECT_LE(label->getContentSize().width, use.room)
          << "text " << use.text << " \"" << Res::getString(use.text) << "\" at " << use.size;
    }
  }
}

// The touch hint is the one text too wide for its screens at its size: they shrink that label
// (the lock screens' tests look at it there); shrunk, it fits.
TEST_F(TextFitTest, TheTouchHintIsShrunkToTheRoom) {
  for (int language : {0, 1}) {
    Res::initRes(language);
    auto* label = eng::Label::createWithTTF(Res::getString(kTextTouchToUnlock), Fonts::kTitle, 48);
    const float raw = label->getContentSize().width;
    Util::fitWidth(label, Util::kTextRoom);
    EXPECT_LE(label->getContentSize().width * label->getScaleX(), Util::kTextRoom + 0.01f);
    if (raw <= Util::kTextRoom) {
      EXPECT_EQ(label->getScaleX(), 1) << "a text that fits keeps its size";
    }
    EXPECT_EQ(label->getScaleX(), label->getScaleY());
  }
}

}  // namespace
