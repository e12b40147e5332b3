#pragma once
// The process-wide accessor of the resource tables: pictures and sounds are the same in every
// language, the texts follow the language chosen once at start-up.
#include <span>
#include <string>

class Res {
 public:
  static Res* getInstance();

  // language 0 chooses the Vietnamese texts, any other value the English ones.
  static void initRes(int language);
  // The language index of a device language code: 0 Vietnamese for "vi" or "vn", else 1 English.
  static int languageIndex(const std::string& languageCode);

  // Each returns a copy of the entry. An index outside its table (or any index before initRes)
  // is a caller error: it is logged and gives the empty string.
  static std::string getImg(int index);
  static std::string getImgNoel(int index);
  static std::string getImgLunar(int index);
  static std::string getImgZodiac(int index);
  static std::string getString(int index);
  // A text with a number in it: its "%d" replaced by the number.
  static std::string getString(int index, int number);
  static std::string getSound(int index);

 private:
  using Table = std::span<const char* const>;

  Res() = default;
  static std::string entry(Table table, int index, const char* tableName);

  // Empty until initRes.
  Table mImg;
  Table mImgNoel;
  Table mImgLunar;
  Table mImgZodiac;
  Table mString;
  Table mSound;
};
