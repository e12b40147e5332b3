#include "host/GallaryHelper.h"

#include "engine/base/Scheduler.h"
#include "engine/platform/HostCalls.h"
#include "engine/scene/Director.h"
#include "host/GameUtil.h"

GallaryHelper* GallaryHelper::getInstance() {
  // The host may answer on its own thread while the main thread asks for the helper too:
  // made once, safely from either.
  static GallaryHelper* const instance = new GallaryHelper();
  return instance;
}

void GallaryHelper::request(const char* method, Callback callback, const void* owner) {
  {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mCallback = std::move(callback);
    mOwner = owner;
    ++mGeneration;  // what an earlier requester queued is now stale
  }
  eng::HostMethodInfo info;
  if (!eng::HostCalls::getInstance()->getStaticMethodInfo(info, GameUtil::kAppActivity, method, "()V")) return;
  eng::HostCalls::getInstance()->callStaticVoidMethod(info);
}

void GallaryHelper::pickerGallary(Callback callback, const void* owner) {
  request("getPathImageGallery", std::move(callback), owner);
}

void GallaryHelper::pickerGallaryForBackGround(Callback callback, const void* owner) {
  request("getPathImageForBackgroundGallery", std::move(callback), owner);
}

void GallaryHelper::withdraw(const void* owner) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  if (mOwner != owner) return;
  mCallback = nullptr;
  mOwner = nullptr;
  ++mGeneration;
}

void GallaryHelper::postToMainThread(const void* owner, std::function<void()> work) {
  unsigned long generation;
  {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    generation = mGeneration;
  }
  eng::Director::getInstance()->getScheduler()->performFunctionInMainThread(
      [this, owner, generation, work = std::move(work)]() {
        {
          std::lock_guard<std::recursive_mutex> lock(mMutex);
          if (mOwner != owner || mGeneration != generation) return;
        }
        work();
      });
}

void GallaryHelper::deliver(const char* path) {
  // Held while the callback runs, so a withdraw on the main thread waits for it to finish.
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  if (!mCallback || !path) return;
  Callback callback = mCallback;
  callback(std::string(path));
}

bool GallaryHelper::hasWaitingCallback() {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  return bool(mCallback);
}

void onPickerGallary(void*, void*, const char* path) { GallaryHelper::getInstance()->deliver(path); }
