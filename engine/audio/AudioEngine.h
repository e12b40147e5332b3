#pragma once
// Audio: short sounds played once. With no sound device the program carries on silently. The
// device is open only while sounds play: a second after the last one ends it is closed (an
// open device keeps a thread waking many times a second), and the next sound opens it again.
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
  // Whether sounds can be played (a device opened); hasOpenDevice: whether it is open now.
  bool hasDevice() const { return mAvailable; }
  bool hasOpenDevice() const { return mOpen; }
  // Seconds of silence after which the device is closed.
  static constexpr float kCloseAfter = 1.0f;
  // Counts what was asked for, so tests can see sounds played with or without a device.
  int playRequests() const { return mPlayRequests; }

 private:
  AudioEngine();
  ~AudioEngine();
  bool openDevice();
  void closeDevice();
  // Closes the device once nothing has played for kCloseAfter seconds.
  void closeWhenQuiet();
  bool mAvailable = false;
  bool mOpen = false;
  int mPlayRequests = 0;
  struct Impl;
  Impl* mImpl = nullptr;
};

}  // namespace eng
