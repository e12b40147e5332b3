#pragma once
// Names for the indices of the resource tables and for the two fonts, so that code says which
// picture or text it means. The numbers are the tables' (store/ResDefault.cpp); several paths
// occur under more than one index, and each index keeps its own use.
namespace ResIds {

// Res::getImg
inline constexpr int kImgProgress = 0;
inline constexpr int kImgToast = 1;
inline constexpr int kImgSegment = 2;
inline constexpr int kImgArrow = 2;  // the same picture, as the photo screen's slot arrow
inline constexpr int kImgTouchFrame = 3;
inline constexpr int kImgNodeFrame = 4;
inline constexpr int kImgBubbleBurst = 5;
inline constexpr int kImgBubble = 6;
inline constexpr int kImgBack = 7, kImgBackSelected = 8;
inline constexpr int kImgSet = 9, kImgSetSelected = 10;
inline constexpr int kImgOk = 11, kImgOkSelected = 12;
inline constexpr int kImgMenuBackground = 13;
inline constexpr int kImgTitleBar = 14;
inline constexpr int kImgMenuStyle = 15, kImgMenuStyleSelected = 16;
inline constexpr int kImgMenuUnlock = 17, kImgMenuLock = 18;
inline constexpr int kImgMenuPassword = 19;
inline constexpr int kImgMenuPattern = 20;
inline constexpr int kImgMenuBackgroundIcon = 21;
inline constexpr int kImgMenuRate = 22, kImgMenuShare = 23;
inline constexpr int kImgMenuLine = 24;
inline constexpr int kImgPatternNode = 25;
inline constexpr int kImgPinKey = 26;
inline constexpr int kImgPinDotFaint = 27;
inline constexpr int kImgPinDot = 28;
inline constexpr int kImgPinKeyOver = 29;
inline constexpr int kImgPinSlice = 30, kImgPinSliceTv = 31;
inline constexpr int kImgThemesBackground = 32;
inline constexpr int kImgThemeUpload = 33, kImgThemeNoel = 34, kImgThemeLunar = 35, kImgThemeZodiac = 36;
inline constexpr int kImgBgFrame = 37, kImgBgFrameTick = 38;
inline constexpr int kImgBgCircle = 39, kImgBgTick = 40, kImgBgNext = 41;
inline constexpr int kImgBgSetupBackground = 42;
inline constexpr int kImgSetupBackground = 43;
inline constexpr int kImgZodiacBackground = 44;
inline constexpr int kImgBuiltInBackground1 = 45;  // 45..49, the last the lock's default
inline constexpr int kImgDefaultLockBackground = 49;

// Res::getString (the same index in both languages)
inline constexpr int kTextAppName = 0;
inline constexpr int kTextNoPassword = 1;
inline constexpr int kTextDeactivate = 2, kTextActivate = 3;
inline constexpr int kTextMenuPassword = 4, kTextMenuPattern = 5, kTextMenuBackground = 6;
inline constexpr int kTextMenuRate = 7, kTextMenuShare = 8;
inline constexpr int kTextStylePattern = 9, kTextStylePhone = 10;
inline constexpr int kTextSettingPassword = 11;
inline constexpr int kTextConfirmPassword = 12;
inline constexpr int kTextDrawNewPattern = 13;
inline constexpr int kTextConfirmAgain = 14;
inline constexpr int kTextWrongPassword = 15;
inline constexpr int kTextTouchToUnlock = 16;
inline constexpr int kTextEnterPassword = 17;
inline constexpr int kTextDelete = 18, kTextDeleteAll = 19;
inline constexpr int kTextPatternTitle = 20, kTextBackgroundTitle = 21;
inline constexpr int kTextLibraryPhoto = 22;
inline constexpr int kTextTouchToPick = 23;
inline constexpr int kTextNoNetwork = 24;
inline constexpr int kTextUploadPhoto = 25;
inline constexpr int kTextNoel = 26, kTextNewYear = 27, kTextZodiac = 28;
inline constexpr int kTextNoelTitle = 29, kTextNewYearTitle = 30, kTextZodiacTitle = 31;
inline constexpr int kTextSelectItem = 32;
inline constexpr int kTextMyPhoto = 33;
inline constexpr int kTextNotCreatedImg = 34;
inline constexpr int kTextLoadingImage = 35;
inline constexpr int kTextTryAgainIn = 36;  // "%d" stands for the seconds (Res::getString(index, number))
inline constexpr int kTextCouldNotSave = 37;
inline constexpr int kTextSettingsReset = 38;

// Res::getSound
inline constexpr int kSoundClick = 0;

}  // namespace ResIds

// The two fonts every text is drawn in, by their paths under the resource root.
namespace Fonts {
inline constexpr const char* kTitle = "fonts/UTM Duepuntozero_1.ttf";
inline constexpr const char* kBold = "fonts/UTM DuepuntozeroBold_1.ttf";
}  // namespace Fonts
