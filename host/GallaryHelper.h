#pragma once
// The photo picker: a screen asks the host for a picture and hands over a callback; the host
// answers later, on a thread of its own, through onPickerGallary. One callback waits at a
// time: a new request replaces it, an answer does not clear it. The host answers with a copy
// of the chosen photo kept in a folder of its own under the writable path; an answer that
// reaches nobody has its copy removed.
#include <functional>
#include <mutex>
#include <string>

class GallaryHelper {
 public:
  using Callback = std::function<void(const std::string& path)>;

  // Where the host keeps its copies of picked photos, under the writable path.
  static constexpr const char* kPhotoFolder = "DesiredSubfolderName";

  static GallaryHelper* getInstance();

  // The copies' folder (writable path + kPhotoFolder), without a trailing separator.
  static std::string photoFolder();
  // Whether path names a file directly inside the copies' folder.
  static bool isPhotoCopy(const std::string& path);
  // Removes the copy at path; anything outside the copies' folder is never touched.
  static void discardCopy(const std::string& path);

  // owner identifies the requesting screen, so that it can withdraw (see below).
  void pickerGallary(Callback callback, const void* owner = nullptr);
  void pickerGallaryForBackGround(Callback callback, const void* owner = nullptr);

  // The requester is going away: its callback no longer waits, and work it queued onto the
  // main thread through postToMainThread is dropped. Safe against an answer arriving at the
  // same moment on the host's thread.
  void withdraw(const void* owner);

  // For callbacks: queues work onto the main thread that runs only if owner is still the
  // waiting requester when its turn comes; when it does not run, the copy at answer (the path
  // the callback received) is removed.
  void postToMainThread(const void* owner, std::function<void()> work, std::string answer = {});

  // The answer, from any thread. Calls the waiting callback with the path, on this thread;
  // with no callback waiting, the copy is removed.
  void deliver(const char* path);
  bool hasWaitingCallback();

 private:
  GallaryHelper() = default;
  void request(const char* method, Callback callback, const void* owner);

  std::recursive_mutex mMutex;
  Callback mCallback;
  const void* mOwner = nullptr;
  unsigned long mGeneration = 0;
};

// The host's native callback of the settings activity with the picked file's path (UTF-8).
// The first two arguments stand for the host's environment and calling object.
void onPickerGallary(void* env, void* thiz, const char* path);
