#include "host/GallaryHelper.h"

#include <filesystem>
#include <system_error>

#include "engine/base/FileUtils.h"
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

std::string GallaryHelper::photoFolder() {
  const std::string root = eng::FileUtils::getInstance()->getWritablePath();
  if (root.empty()) return "";
  return root + kPhotoFolder;
}

bool GallaryHelper::isPhotoCopy(const std::string& path) {
  const std::string folder = photoFolder();
  if (folder.empty() || path.empty()) return false;
  namespace fs = std::filesystem;
  const fs::path file = fs::path(path).lexically_normal();
  if (!file.has_filename() || file.filename() == "." || file.filename() == "..") return false;
  return file.parent_path() == fs::path(folder).lexically_normal();
}

void GallaryHelper::discardCopy(const std::string& path) {
  if (!isPhotoCopy(path)) return;
  std::error_code ec;
  // A link in the folder goes itself; what it points at is never followed.
  const auto status = std::filesystem::symlink_status(path, ec);
  if (ec || (!std::filesystem::is_regular_file(status) && !std::filesystem::is_symlink(status))) return;
  std::filesystem::remove(path, ec);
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

void GallaryHelper::postToMainThread(const void* owner, std::function<void()> work, std::string answer) {
  unsigned long generation;
  {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    generation = mGeneration;
  }
  eng::Director::getInstance()->getScheduler()->performFunctionInMainThread(
      [this, owner, generation, work = std::move(work), answer = std::move(answer)]() {
        {
          std::lock_guard<std::recursive_mutex> lock(mMutex);
          if (mOwner != owner || mGeneration != generation) {
            discardCopy(answer);
            return;
          }
        }
        work();
      });
}

void GallaryHelper::deliver(const char* path) {
  // Held while the callback runs, so a withdraw on the main thread waits for it to finish.
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  if (!path) return;
  if (!mCallback) {
    // Nobody waits for this photo: its copy would lie there for ever.
    discardCopy(path);
    return;
  }
  Callback callback = mCallback;
  callback(std::string(path));
}

bool GallaryHelper::hasWaitingCallback() {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  return bool(mCallback);
}

void onPickerGallary(void*, void*, const char* path) { GallaryHelper::getInstance()->deliver(path); }
