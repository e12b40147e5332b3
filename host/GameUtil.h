#pragma once
// One-way requests to the host activities: sharing, rating, the lock's on/off state,
// advertisements and vibration. Each call looks its host method up afresh; when the host lacks it,
// the call does nothing and the caller carries on as if it had succeeded.

class GameUtil {
 public:
  // The host classes, as the host registers them.
  static constexpr const char* kAppActivity = "AppActivity";            // settings mode
  static constexpr const char* kHomeLockActivity = "HomeLockActivity";  // lock mode
  // The application's display name, sent with the share request.
  static constexpr const char* kShareText = "Velmora";

  GameUtil() = delete;

  static void shareApp();
  static void rate();
  // Tells the host whether the lock is switched on; the host always receives 0 or 1.
  static void setActive(bool active);
  static void showAdBanner();
  static void hideBanner();
  // Shows the full-screen advertisement; every call shows it.
  static void randomAd();
  static void showAd();
  // Vibration from the settings activity (passcode setup) and from the lock activity (keypad).
  static void callVibrate();
  static void callVibrateLock();
};
