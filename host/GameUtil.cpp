/*
 * Turns each request into one static host call: a one-line method picks class, method name,
 * signature and arguments, and callHost does the lookup and the call.
 */
#include "host/GameUtil.h"

#include <string>
#include <vector>

#include "engine/platform/HostCalls.h"

namespace {

// Parameter types stand in the parentheses and V means no result; the arguments passed to callHost
// must agree with them in number and type.
constexpr const char* kVoidSignature = "()V";
constexpr const char* kStringSignature = "(Ljava/lang/String;)V";
constexpr const char* kIntSignature = "(I)V";

// A host that lacks the method simply does not get the request: no message, no retry.
void callHost(const char* className, const char* methodName, const char* signature,
              const std::vector<eng::HostArg>& args = {}) {
  eng::HostMethodInfo info;
  if (!eng::HostCalls::getInstance()->getStaticMethodInfo(info, className, methodName, signature)) {
    return;
  }
  eng::HostCalls::getInstance()->callStaticVoidMethod(info, args);
}

}  // namespace

void GameUtil::shareApp() { callHost(kAppActivity, "share", kStringSignature, {std::string(kShareText)}); }

void GameUtil::rate() { callHost(kAppActivity, "rate", kVoidSignature); }

// The signature takes an int, so true travels as 1 and false as 0.
void GameUtil::setActive(bool active) { callHost(kAppActivity, "setActive", kIntSignature, {active ? 1 : 0}); }

void GameUtil::showAdBanner() { callHost(kAppActivity, "showAdBannerBottom", kVoidSignature); }

void GameUtil::hideBanner() { callHost(kAppActivity, "hideBanner", kVoidSignature); }

// Nothing is drawn by chance here: it forwards straight to showAd.
void GameUtil::randomAd() { showAd(); }

void GameUtil::showAd() { callHost(kAppActivity, "showAd", kVoidSignature); }

void GameUtil::callVibrate() { callHost(kAppActivity, "callVibrate", kVoidSignature); }

void GameUtil::callVibrateLock() { callHost(kHomeLockActivity, "callVibrate", kVoidSignature); }
