/*
 * Checks the text and picture tables that Res serves by index. A test picks a language with
 * Res::initRes and then reads entries through the getters, while two tests read the arrays of
 * ResDefault directly. The fixture collects log lines while a test runs, because a getter answers
 * a bad index with an empty string and a log line, and an empty string alone can also be a real
 * entry. Many indices here are bare numbers, so moving an entry in a table means changing them
 * too.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "store/Res.h"
#include "store/ResDefault.h"

namespace {

class ResTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink holds this fixture's pointer, so TearDown has to take it out before the fixture is
    // destroyed.
    eng::setLogSink([this](const std::string& line) { mLog.push_back(line); });
  }
  void TearDown() override {
    eng::setLogSink(nullptr);
    Res::initRes(1);  // leave the tables set for whatever runs next in this process
  }
  std::vector<std::string> mLog;
};

TEST_F(ResTest, LanguageZeroIsVietnameseAnyOtherEnglish) {
  const struct {
    int language;
    const char* title;
    const char* spinnerCaption;
  } cases[] = {
      {0, "KHÓA MÀN HÌNH", ""},
      {1, "VELMORA", "Loadding image..."},
      {2, "VELMORA", "Loadding image..."},
      {-1, "VELMORA", "Loadding image..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Res::initRes(c.language);
    EXPECT_EQ(c.title, Res::getString(0));
    EXPECT_EQ(c.spinnerCaption, Res::getString(35));
  }
  // The Vietnamese caption at 35 is empty, which is also what a bad index returns. The empty log
  // shows that 35 lies inside the table.
  EXPECT_TRUE(mLog.empty());
}

// The comparison is letter by letter, so an edit to one of these texts in either table has to be
// made here as well.
TEST_F(ResTest, TextsAreKeptAsTheyStand) {
  Res::initRes(1);
  EXPECT_EQ("Deactive lock screen", Res::getString(2));
  EXPECT_EQ("Wrong password!", Res::getString(15));
  EXPECT_EQ("No conection network!", Res::getString(24));
  EXPECT_EQ("Not created img", Res::getString(34));
  EXPECT_EQ("Pattern", Res::getString(5));
  EXPECT_EQ("Pattern", Res::getString(9));

  Res::initRes(0);
  EXPECT_EQ("Huỷ kích hoạt", Res::getString(2));
  EXPECT_EQ("Mật khẩu sai!", Res::getString(15));
  EXPECT_EQ("Chạm vào màn hình để mở khoá", Res::getString(16));
  EXPECT_EQ("Rate", Res::getString(7));
  EXPECT_EQ("12 CON GIÁP", Res::getString(31));
}

TEST_F(ResTest, OnlyTheVietnameseSpinnerCaptionIsEmpty) {
  for (std::size_t i = 0; i < ResDefault::kStringEngSize; ++i) {
    // The English entry is checked at 35 too; the exemption below is for the Vietnamese table,
    // which is walked with the English size and so must be at least as long.
    EXPECT_STRNE("", ResDefault::R_StringEng[i]) << i;
    if (i != 35) {
      EXPECT_STRNE("", ResDefault::R_StringVn[i]) << i;
    }
  }
}

TEST_F(ResTest, PicturesAreTheSameInBothLanguages) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    Res::initRes(language);
    EXPECT_EQ("common/progress.png", Res::getImg(0));
    EXPECT_EQ("menu/menu_bg.jpg", Res::getImg(13));
    EXPECT_EQ("menu/menu_bg.jpg", Res::getImg(32));
    EXPECT_EQ("menu/menu_bg.jpg", Res::getImg(42));
    EXPECT_EQ("bg/bg_item5.jpg", Res::getImg(49));
    EXPECT_EQ("noel/noel_bg.jpg", Res::getImgNoel(0));
    EXPECT_EQ("noel/noel_icon1.png", Res::getImgNoel(2));
    EXPECT_EQ("noel/noel_icon40.png", Res::getImgNoel(41));
    // Entry 42 exists and is empty: the log stays empty to the end of this test, while index 43 is
    // logged as outside the table in a later one.
    EXPECT_EQ("", Res::getImgNoel(42));
    EXPECT_EQ("tet/tet_icon1.png", Res::getImgLunar(0));
    EXPECT_EQ("tet/tet_icon12.png", Res::getImgLunar(11));
    EXPECT_EQ("zodiac/zodiac_logo.png", Res::getImgZodiac(1));
    EXPECT_EQ("zodiac/zodiac_icon12.png", Res::getImgZodiac(13));
    EXPECT_EQ("sound/touch.mp3", Res::getSound(0));
  }
  EXPECT_TRUE(mLog.empty());
}

// Entries 0 and 1 are the theme's background and logo; its forty node pictures follow, each
// picture once, numbered from 1: entry 2 is the first, entry 41 the fortieth.
TEST_F(ResTest, NoelNodePicturesAreNumberedInOrder) {
  Res::initRes(1);
  const std::pair<int, const char*> cases[] = {
      {0, "noel/noel_bg.jpg"},      {1, "noel/noel_logo.png"},    {2, "noel/noel_icon1.png"},
      {3, "noel/noel_icon2.png"},   {10, "noel/noel_icon9.png"},  {11, "noel/noel_icon10.png"},
      {12, "noel/noel_icon11.png"}, {40, "noel/noel_icon39.png"}, {41, "noel/noel_icon40.png"},
  };
  // Picture n sits at index n + 1, so index 11 gives noel_icon10.png.
  for (const auto& [index, path] : cases) EXPECT_EQ(path, Res::getImgNoel(index)) << index;
  std::set<std::string> icons;
  for (int i = 2; i <= 41; ++i) icons.insert(Res::getImgNoel(i));
  EXPECT_EQ(icons.size(), 40u) << "a picture named twice";
}

TEST_F(ResTest, GeneralPicturesRepeatOnlyTheMenuBackground) {
  std::map<std::string, std::vector<int>> indices;
  for (std::size_t i = 0; i < ResDefault::kImgSize; ++i) {
    EXPECT_STRNE("", ResDefault::R_Img[i]) << i;
    // Indices are added in rising order, so the list for the menu background can be compared as
    // 13, 32, 42 without sorting.
    indices[ResDefault::R_Img[i]].push_back(static_cast<int>(i));
  }
  for (const auto& [path, at] : indices) {
    if (path == "menu/menu_bg.jpg") {
      EXPECT_EQ((std::vector<int>{13, 32, 42}), at);
    } else {
      EXPECT_EQ(1u, at.size()) << path;
    }
  }
}

// Each list is read as a first index plus an offset, so an entry inserted within or before a run
// shifts what is found there.
TEST_F(ResTest, ListsThatScreensTakeFromConsecutiveEntries) {
  Res::initRes(1);
  const std::vector<std::string> builtInBackgrounds = {"menu/menu_bg.jpg", "noel/noel_bg.jpg", "zodiac/zodiac_bg.jpg",
                                                       "bg/bg_item1.jpg",  "bg/bg_item2.jpg",  "bg/bg_item3.jpg",
                                                       "bg/bg_item4.jpg",  "bg/bg_item5.jpg"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(builtInBackgrounds[i], Res::getImg(42 + i)) << i;

  const char* themeIcons[] = {"pattern/icon_upload.png", "pattern/icon_noel.png", "pattern/icon_lunar.png",
                              "pattern/icon_zodiac.png"};
  const char* themeNames[] = {"Upload your photo", "Noel", "New Year", "Zodiac"};
  // Icon and name are paired by offset: for i = 1, picture 34 is the Noel icon and text 26 is its
  // name.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(themeIcons[i], Res::getImg(33 + i)) << i;
    EXPECT_EQ(themeNames[i], Res::getString(25 + i)) << i;
  }
}

TEST_F(ResTest, IndexOutsideItsTableGivesEmptyAndIsLogged) {
  Res::initRes(1);
  EXPECT_EQ("", Res::getImg(50));
  EXPECT_EQ("", Res::getImg(-1));
  EXPECT_EQ("", Res::getImgNoel(43));
  EXPECT_EQ("", Res::getImgLunar(12));
  EXPECT_EQ("", Res::getImgZodiac(14));
  EXPECT_EQ("", Res::getString(39));
  EXPECT_EQ("", Res::getSound(1));
  // One line for each of the seven bad reads. The picture table is asked twice, at 50 and at -1,
  // so logging once per table would give six.
  EXPECT_EQ(7u, mLog.size());
}

}  // namespace
