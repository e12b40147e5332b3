// Every asset the tables name is there, decodes, has the geometry its users cut it into, and
// every text renders in both fonts with no missing glyph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"
#include "engine/scene/Label.h"
#include "lock/LunarCalendar.h"
#include "store/ResDefault.h"
#include "tests/support/EngineFixture.h"

namespace {

// Adds no state of its own: the tests reach the cache, the files and the tables through their
// static accessors.
class ResourcesTest : public testsupport::EngineFixture {};

TEST_F(ResourcesTest, EveryPictureOfTheTablesDecodes) {
  // The entry count travels beside the pointer because a table passed as a pointer no longer knows
  // its length.
  struct Table {
    const char* name;
    const char* const* entries;
    std::size_t size;
  } tables[] = {
      {"R_Img", ResDefault::R_Img, ResDefault::kImgSize},
      {"R_ImgNoel", ResDefault::R_ImgNoel, ResDefault::kImgNoelSize},
      {"R_ImgLunar", ResDefault::R_ImgLunar, ResDefault::kImgLunarSize},
      {"R_ImgZodiac", ResDefault::R_ImgZodiac, ResDefault::kImgZodiacSize},
  };
  for (const auto& t : tables) {
    for (std::size_t i = 0; i < t.size; ++i) {
      // The Noel table ends with an empty entry that names no picture.
      if (std::string(t.entries[i]).empty()) {
        // The table is recognised by its address, not its label, and slot 42 is the one place
        // where an empty entry passes. An empty entry elsewhere is reported, and the loop still
        // goes on to the next one.
        EXPECT_TRUE(t.entries == ResDefault::R_ImgNoel && i == 42) << t.name << "[" << i << "] is empty";
        continue;
      }
      eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(t.entries[i]);
      // The next check dereferences the texture, so a picture that does not load ends the whole
      // test here and the entries after it go unchecked in that run.
      ASSERT_NE(texture, nullptr) << t.name << "[" << i << "] " << t.entries[i];
      EXPECT_GT(texture->getContentSize().width, 0);
    }
  }
}

TEST_F(ResourcesTest, SheetsHaveTheCellsTheirFramesCut) {
  // Sizes are written as columns times cell width and rows times cell height, so bongno.png must
  // be 960 x 384. Change a factor here only together with the code that cuts the frames.
  struct Sheet {
    const char* path;
    float width, height;
  } sheets[] = {
      {"bongno.png", 5 * 192, 2 * 192},            // 10 burst frames
      {"common/progress.png", 3 * 120, 3 * 120},   // 9 spinner frames
      {"set_pin/slice.png", 2 * 400, 4 * 50},      // 8 hint frames
      {"set_pin/slice_tv.png", 2 * 660, 5 * 50},   // 10 hint frames
      {"set_bg/bg_frame_tick.png", 4 * 100, 100},  // 4 tick frames
  };
  for (const auto& s : sheets) {
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(s.path);
    ASSERT_NE(texture, nullptr) << s.path;
    EXPECT_EQ(texture->getContentSize(), eng::Size(s.width, s.height)) << s.path;
  }
  // Backgrounds are full-screen portrait pictures.
  for (const char* bg : {"bg/bg_item1.jpg", "bg/bg_item5.jpg", "menu/menu_bg.jpg", "noel/noel_bg.jpg"}) {
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(bg);
    ASSERT_NE(texture, nullptr) << bg;
    // Height must be at least one and a half times the width: a picture 720 wide passes from 1080
    // high.
    EXPECT_GE(texture->getContentSize().height, 1.5f * texture->getContentSize().width) << bg;
  }
}

TEST_F(ResourcesTest, EveryTextRendersInBothFontsWithoutMissingGlyphs) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < ResDefault::kStringEngSize; ++i) texts.push_back(ResDefault::R_StringEng[i]);
  for (std::size_t i = 0; i < ResDefault::kStringVnSize; ++i) texts.push_back(ResDefault::R_StringVn[i]);
  // Month names are collected for both language numbers, so each set is tried in each font.
  for (int language : {0, 1})
    for (const auto& name : LunarCalendar::initMonth(language)) texts.push_back(name);
  // Samples of sentences with numbers and dates in them, then the bare digits with the colon,
  // slash and comma.
  for (const char* t : {"30/12/2014 Âm Lịch", "Hôm nay là mùng 4 Tết.\nChúc mừng năm mới.", "Hôm nay là 30 Tết.",
                        "Còn 45 ngày nữa là Tết.", "0123456789:/,"})
    texts.push_back(t);
  for (const char* font : {"fonts/UTM Duepuntozero_1.ttf", "fonts/UTM DuepuntozeroBold_1.ttf"}) {
    // Checked before any label is made, so that a missing font is reported once as a missing file
    // and not as a failure of each text.
    ASSERT_TRUE(eng::FileUtils::getInstance()->isFileExist(font)) << font;
    for (const auto& text : texts) {
      auto* label = eng::Label::createWithTTF(text, font, 40);
      EXPECT_TRUE(label->hasAllGlyphs()) << font << ": " << text;
      // An empty text has no width to measure, so for it only the glyph check applies.
      if (!text.empty()) {
        EXPECT_GT(label->getContentSize().width, 0) << font << ": " << text;
      }
    }
  }
}

// Pins the path as well as the file: renaming both the sound and its table entry still fails the
// second check.
TEST_F(ResourcesTest, TheClickSoundIsThere) {
  EXPECT_TRUE(eng::FileUtils::getInstance()->isFileExist(ResDefault::R_Sound[0]));
  EXPECT_EQ(std::string(ResDefault::R_Sound[0]), "sound/touch.mp3");
}

}  // namespace
