#pragma once
// Audio: short sounds played once. With no sound device the program carries on silently.
#include <string>

namespace eng {

class AudioEngine {
 public:
  static AudioEngine* getInstance();
  static void end();  // closes the device and frees the cached sounds

  // Plays a sound once at full volume; the path is resolved through FileUtils. Returns false
  // when nothing could be played (no device, missing or undecodable file).
  bool playEffect(const std::string& path);
  void pauseAll();
  void resumeAll();
  bool hasDevice() const { return mOpen; }
  // Counts what was asked for, so tests can see sounds played with or without a device.
  int playRequests() const { return mPlayRequests; }

 private:
  AudioEngine();
  ~AudioEngine();
  bool mOpen = false;
  int mPlayRequests = 0;
  struct Impl;
  Impl* mImpl = nullptr;
};

}  // namespace eng
