#include "store/ResDefault.h"

namespace ResDefault {

// General pictures. Several paths occur under more than one index; each index has its own use.
const char* const R_Img[kImgSize] = {
    "common/progress.png",          // 0
    "common/toast.png",             // 1
    "arrow.png",                    // 2
    "frame_touch.png",              // 3
    "package.png",                  // 4
    "bongno.png",                   // 5
    "bubble.png",                   // 6
    "bt_back.png",                  // 7
    "bt_back_sl.png",               // 8
    "bt_set.png",                   // 9
    "bt_set_sl.png",                // 10
    "bt_ok.png",                    // 11
    "bt_ok_sl.png",                 // 12
    "menu/menu_bg.jpg",             // 13
    "menu/menu_logo.png",           // 14
    "menu/menu_icon_style.png",     // 15
    "menu/menu_icon_style_sl.png",  // 16
    "menu/menu_icon_unlock.png",    // 17
    "menu/menu_icon_lock.png",      // 18
    "menu/menu_icon_pass.png",      // 19
    "menu/menu_icon_love.png",      // 20
    "menu/menu_icon_bg.png",        // 21
    "menu/menu_icon_rate.png",      // 22
    "menu/menu_icon_share.png",     // 23
    "menu/menu_line.png",           // 24
    "set_pass/icon_lock.png",       // 25
    "set_pin/bgnumber.png",         // 26
    "set_pin/dot.png",              // 27
    "set_pin/dot_sl.png",           // 28
    "set_pin/overnumber.png",       // 29
    "set_pin/slice.png",            // 30
    "set_pin/slice_tv.png",         // 31
    "menu/menu_bg.jpg",             // 32
    "pattern/icon_upload.png",      // 33
    "pattern/icon_noel.png",        // 34
    "pattern/icon_lunar.png",       // 35
    "pattern/icon_zodiac.png",      // 36
    "set_bg/bg_frame.png",          // 37
    "set_bg/bg_frame_tick.png",     // 38
    "set_bg/bg_icon_circle.png",    // 39
    "set_bg/bg_icon_tick.png",      // 40
    "set_bg/bg_icon_next.png",      // 41
    "menu/menu_bg.jpg",             // 42
    "noel/noel_bg.jpg",             // 43
    "zodiac/zodiac_bg.jpg",         // 44
    "bg/bg_item1.jpg",              // 45
    "bg/bg_item2.jpg",              // 46
    "bg/bg_item3.jpg",              // 47
    "bg/bg_item4.jpg",              // 48
    "bg/bg_item5.jpg",              // 49
};

// The Noel theme: background, title bar, the 40 node pictures, then an empty entry.
const char* const R_ImgNoel[kImgNoelSize] = {
    "noel/noel_bg.jpg",      // 0
    "noel/noel_logo.png",    // 1
    "noel/noel_icon1.png",   // 2
    "noel/noel_icon2.png",   // 3
    "noel/noel_icon3.png",   // 4
    "noel/noel_icon4.png",   // 5
    "noel/noel_icon5.png",   // 6
    "noel/noel_icon6.png",   // 7
    "noel/noel_icon7.png",   // 8
    "noel/noel_icon8.png",   // 9
    "noel/noel_icon9.png",   // 10
    "noel/noel_icon10.png",  // 11
    "noel/noel_icon11.png",  // 12
    "noel/noel_icon12.png",  // 13
    "noel/noel_icon13.png",  // 14
    "noel/noel_icon14.png",  // 15
    "noel/noel_icon15.png",  // 16
    "noel/noel_icon16.png",  // 17
    "noel/noel_icon17.png",  // 18
    "noel/noel_icon18.png",  // 19
    "noel/noel_icon19.png",  // 20
    "noel/noel_icon20.png",  // 21
    "noel/noel_icon21.png",  // 22
    "noel/noel_icon22.png",  // 23
    "noel/noel_icon23.png",  // 24
    "noel/noel_icon24.png",  // 25
    "noel/noel_icon25.png",  // 26
    "noel/noel_icon26.png",  // 27
    "noel/noel_icon27.png",  // 28
    "noel/noel_icon28.png",  // 29
    "noel/noel_icon29.png",  // 30
    "noel/noel_icon30.png",  // 31
    "noel/noel_icon31.png",  // 32
    "noel/noel_icon32.png",  // 33
    "noel/noel_icon33.png",  // 34
    "noel/noel_icon34.png",  // 35
    "noel/noel_icon35.png",  // 36
    "noel/noel_icon36.png",  // 37
    "noel/noel_icon37.png",  // 38
    "noel/noel_icon38.png",  // 39
    "noel/noel_icon39.png",  // 40
    "noel/noel_icon40.png",  // 41
    "",                      // 42
};

// The New Year theme's node pictures (its grid screen borrows the Zodiac background and title bar).
const char* const R_ImgLunar[kImgLunarSize] = {
    "tet/tet_icon1.png",   // 0
    "tet/tet_icon2.png",   // 1
    "tet/tet_icon3.png",   // 2
    "tet/tet_icon4.png",   // 3
    "tet/tet_icon5.png",   // 4
    "tet/tet_icon6.png",   // 5
    "tet/tet_icon7.png",   // 6
    "tet/tet_icon8.png",   // 7
    "tet/tet_icon9.png",   // 8
    "tet/tet_icon10.png",  // 9
    "tet/tet_icon11.png",  // 10
    "tet/tet_icon12.png",  // 11
};

// The Zodiac theme: background, title bar and the 12 node pictures.
const char* const R_ImgZodiac[kImgZodiacSize] = {
    "zodiac/zodiac_bg.jpg",      // 0
    "zodiac/zodiac_logo.png",    // 1
    "zodiac/zodiac_icon1.png",   // 2
    "zodiac/zodiac_icon2.png",   // 3
    "zodiac/zodiac_icon3.png",   // 4
    "zodiac/zodiac_icon4.png",   // 5
    "zodiac/zodiac_icon5.png",   // 6
    "zodiac/zodiac_icon6.png",   // 7
    "zodiac/zodiac_icon7.png",   // 8
    "zodiac/zodiac_icon8.png",   // 9
    "zodiac/zodiac_icon9.png",   // 10
    "zodiac/zodiac_icon10.png",  // 11
    "zodiac/zodiac_icon11.png",  // 12
    "zodiac/zodiac_icon12.png",  // 13
};

// English texts, shown exactly as they stand.
const char* const R_StringEng[kStringEngSize] = {
    "VELMORA",                         // 0
    "Not password!",                   // 1
    "Deactive lock screen",            // 2
    "Active lock screen",              // 3
    "Password",                        // 4
    "Pattern",                         // 5
    "Background",                      // 6
    "Rate",                            // 7
    "Share",                           // 8
    "Pattern",                         // 9
    "Iphone",                          // 10
    "SETTING PASSWORD",                // 11
    "Confirm password",                // 12
    "Draw a new pattern to unlock",    // 13
    "Confirm password again",          // 14
    "Wrong password!",                 // 15
    "Press any key to unlock screen",  // 16
    "Enter password",                  // 17
    "Delete",                          // 18
    "Delete All",                      // 19
    "PATTERN",                         // 20
    "BACKGROUND",                      // 21
    "Library photo",                   // 22
    "Touch screen",                    // 23
    "No conection network!",           // 24
    "Upload your photo",               // 25
    "Noel",                            // 26
    "New Year",                        // 27
    "Zodiac",                          // 28
    "NOEL",                            // 29
    "NEW YEAR",                        // 30
    "ZODIAC",                          // 31
    "Select item for lock",            // 32
    "My photo",                        // 33
    "Not created img",                 // 34
    "Loadding image...",               // 35
    "Try again in %d seconds",         // 36, with the seconds left

    // What the store's failures tell.
    "Could not save! Try again.",        // 37
    "Settings were damaged and reset.",  // 38
};

// Vietnamese texts, same indices as the English ones; entry 35 is empty on purpose (no spinner caption).
const char* const R_StringVn[kStringVnSize] = {
    "KHÓA MÀN HÌNH",                   // 0
    "Không có mật khẩu!",              // 1
    "Huỷ kích hoạt",                   // 2
    "Kích hoạt khóa",                  // 3
    "Mật khẩu",                        // 4
    "Mẫu",                             // 5
    "Hình nền",                        // 6
    "Rate",                            // 7
    "Chia sẻ",                         // 8
    "Hình ảnh",                        // 9
    "Iphone",                          // 10
    "CÀI ĐẶT MẬT KHẨU",                // 11
    "Xác nhận mật khẩu",               // 12
    "Vẽ 1 hình mẫu mới làm mật khẩu",  // 13
    "Xác nhận lại mật khẩu",           // 14
    "Mật khẩu sai!",                   // 15
    "Chạm vào màn hình để mở khoá",    // 16
    "Nhập mật khẩu",                   // 17
    "Xoá",                             // 18
    "Xoá hết",                         // 19
    "MẪU",                             // 20
    "HÌNH NỀN",                        // 21
    "Thư viện ảnh",                    // 22
    "Chạm màn hình để chọn ảnh",       // 23
    "Không có kết nối mạng!",          // 24
    "Hình ảnh của bạn",                // 25
    "Noel",                            // 26
    "Tết",                             // 27
    "12 con giáp",                     // 28
    "NOEL",                            // 29
    "TẾT",                             // 30
    "12 CON GIÁP",                     // 31
    "Chọn hình ảnh",                   // 32
    "Hình ảnh",                        // 33
    "Không tạo được ảnh!",             // 34
    "",                                // 35
    "Thử lại sau %d giây",             // 36

    // What the store's failures tell.
    "Không lưu được! Hãy thử lại.",         // 37
    "Cài đặt bị hỏng và đã được đặt lại.",  // 38
};

// Sounds: the click of buttons and rows.
const char* const R_Sound[kSoundSize] = {
    "sound/touch.mp3",  // 0
};
}  // namespace ResDefault
