/*
 * Serves asset paths and texts by index from constant tables. initRes points the single instance's
 * spans at those tables without copying them, and the getters hand their span to entry, which
 * checks the index and builds the string.
 */
#include "store/Res.h"

#include "engine/base/Log.h"
#include "store/ResDefault.h"

Res* Res::getInstance() {
  static Res* instance = new Res();  // lives for the whole process
  return instance;
}

void Res::initRes(int language) {
  Res* res = getInstance();
  res->mImg = ResDefault::R_Img;
  res->mImgNoel = ResDefault::R_ImgNoel;
  res->mImgLunar = ResDefault::R_ImgLunar;
  res->mImgZodiac = ResDefault::R_ImgZodiac;
  if (language == 0) {
    res->mString = ResDefault::R_StringVn;
  } else {
    res->mString = ResDefault::R_StringEng;
  }
  res->mSound = ResDefault::R_Sound;
}

std::string Res::entry(Table table, int index, const char* tableName) {
  // The sign is tested first, as the cast would turn -1 into a huge number. An empty table refuses
  // even index 0.
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) {
    eng::logWarning("Res: no entry %d in %s", index, tableName);
    return std::string();
  }
  return table[static_cast<std::size_t>(index)];
}

// Only exact matches count, so "vi-VN" or "VI" gives 1.
int Res::languageIndex(const std::string& languageCode) { return languageCode == "vi" || languageCode == "vn" ? 0 : 1; }

std::string Res::getImg(int index) { return entry(getInstance()->mImg, index, "R_Img"); }
std::string Res::getImgNoel(int index) { return entry(getInstance()->mImgNoel, index, "R_ImgNoel"); }
std::string Res::getImgLunar(int index) { return entry(getInstance()->mImgLunar, index, "R_ImgLunar"); }
std::string Res::getImgZodiac(int index) { return entry(getInstance()->mImgZodiac, index, "R_ImgZodiac"); }
std::string Res::getString(int index) { return entry(getInstance()->mString, index, "the text table"); }
std::string Res::getString(int index, int number) {
  std::string text = getString(index);
  const std::size_t at = text.find("%d");
  // Replaces the first "%d" only: with 5, "Try again in %d seconds" becomes "Try again in 5
  // seconds". A text without one is returned unchanged.
  if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
  return text;
}

std::string Res::getSound(int index) { return entry(getInstance()->mSound, index, "R_Sound"); }
