/*
 * Drives the shared audio engine with no sound card needed, by picking SDL's output driver through
 * SDL_AUDIODRIVER. The fixture ends a running engine first, so a test must set the variable before
 * its first getInstance, which opens the device. Playback then uses a valid WAV and a garbage mp3
 * written to a temporary folder. Log lines land in mLog, so the tests check how often the engine
 * complains as well as what it returns.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace {

using eng::AudioEngine;
namespace fs = std::filesystem;

// A 50 ms mono 16-bit tone as a WAV file.
std::string toneWav() {
  const uint32_t rate = 22050;
  // A twentieth of a second; integer division makes 22050 / 20 = 1102 samples, so 2204 bytes of
  // data.
  const uint32_t samples = rate / 20;
  std::string data;
  for (uint32_t i = 0; i < samples; ++i) {
    auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 880 * i / rate));
    // WAV samples are little-endian, so the low byte goes first whatever the byte order of the
    // host.
    data.push_back(static_cast<char>(v & 0xff));
    data.push_back(static_cast<char>((v >> 8) & 0xff));
  }
  std::string wav;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](uint16_t v) {
    wav.push_back(static_cast<char>(v & 0xff));
    wav.push_back(static_cast<char>(v >> 8));
  };
  wav += "RIFF";
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk and 8 of
  // data header make 36, plus 2204 of samples gives 2240.
  u32(36 + static_cast<uint32_t>(data.size()));
  wav += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  // Bytes per second: one channel of two bytes, so 44100. The next two fields are the bytes per
  // sample frame and the bits per sample.
  u32(rate * 2);
  u16(2);
  u16(16);
  wav += "data";
  u32(static_cast<uint32_t>(data.size()));
  return wav + data;
}

class AudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this has to be a writable array and not a pointer to
    // a literal.
    char pattern[] = "/tmp/velmora-audio-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = std::string(pattern) + "/";
    // Copied, because a later setenv may invalidate the pointer. Left empty when the variable was
    // unset, so that TearDown can tell unset from set to nothing.
    if (const char* driver = std::getenv("SDL_AUDIODRIVER")) mOldDriver = driver;
    mOldRoot = eng::FileUtils::getInstance()->getResourceRoot();
    AudioEngine::end();
    std::ofstream(mDir + "click.wav", std::ios::binary) << toneWav();
    std::ofstream(mDir + "noise.mp3", std::ios::binary) << "this is no sound at all";
    // The sink captures this fixture, so TearDown has to take it out before the fixture is
    // destroyed.
    eng::setLogSink([this](const std::string& line) { mLog.push_back(line); });
  }
  void TearDown() override {
    AudioEngine::end();
    eng::setLogSink(nullptr);
    eng::FileUtils::getInstance()->setResourceRoot(mOldRoot);
    if (mOldDriver) {
      setenv("SDL_AUDIODRIVER", mOldDriver->c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
    // With an error code remove_all reports failure there instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(mDir, ec);
  }

  std::string mDir;
  std::optional<std::string> mOldDriver;
  std::string mOldRoot;
  std::vector<std::string> mLog;
};

TEST_F(AudioEngineTest, TheDummyDevicePlaysSoundsFoundThroughTheResourceRoot) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  eng::FileUtils::getInstance()->setResourceRoot(mDir);
  AudioEngine* audio = AudioEngine::getInstance();
  ASSERT_TRUE(audio->hasDevice());

  EXPECT_TRUE(audio->playEffect("click.wav"));
  EXPECT_TRUE(audio->playEffect(mDir + "click.wav"));  // the same file, decoded once
  audio->pauseAll();
  audio->resumeAll();
  EXPECT_TRUE(audio->playEffect("click.wav"));
  // Three plays; pausing and resuming do not count as requests.
  EXPECT_EQ(audio->playRequests(), 3);
  EXPECT_TRUE(mLog.empty()) << "device and mp3 decoder came up without complaint";
}

TEST_F(AudioEngineTest, AMissingOrUndecodableSoundIsNotPlayedAndLoggedOnce) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioEngine* audio = AudioEngine::getInstance();
  ASSERT_TRUE(audio->hasDevice());
  mLog.clear();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(audio->playEffect(mDir + "missing.mp3"));
    EXPECT_FALSE(audio->playEffect(mDir + "noise.mp3"));
  }
  // Six failed requests but two bad files: the repeats add to the request count, not to the log.
  EXPECT_EQ(mLog.size(), 2u);
  EXPECT_EQ(audio->playRequests(), 6);
  EXPECT_TRUE(audio->playEffect(mDir + "click.wav")) << "one bad file spoils nothing";
}

TEST_F(AudioEngineTest, WithoutASoundDeviceTheProgramCarriesOnSilently) {
  setenv("SDL_AUDIODRIVER", "velmora-no-such-driver", 1);
  AudioEngine* audio = AudioEngine::getInstance();
  EXPECT_FALSE(audio->hasDevice());
  EXPECT_EQ(mLog.size(), 1u);

  EXPECT_FALSE(audio->playEffect(mDir + "click.wav"));
  EXPECT_FALSE(audio->playEffect(mDir + "missing.mp3"));
  audio->pauseAll();
  audio->resumeAll();
  EXPECT_EQ(audio->playRequests(), 2) << "requests are counted with no device too";
  EXPECT_EQ(mLog.size(), 1u) << "one line for the missing device, none per sound";
}

TEST_F(AudioEngineTest, EndingAndStartingAgainReopensTheDevice) {
  setenv("SDL_AUDIODRIVER", "velmora-no-such-driver", 1);
  EXPECT_FALSE(AudioEngine::getInstance()->hasDevice());
  AudioEngine::end();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioEngine* audio = AudioEngine::getInstance();
  ASSERT_TRUE(audio->hasDevice());
  // The count belongs to one run of the engine and starts from zero after end.
  EXPECT_EQ(audio->playRequests(), 0);
  EXPECT_TRUE(audio->playEffect(mDir + "click.wav"));
  AudioEngine::end();
  AudioEngine::end();  // twice is harmless
}

TEST_F(AudioEngineTest, TheClickSoundOfTheAssetsDecodes) {
#ifdef VELMORA_SOURCE_DIR
  const std::string click = std::string(VELMORA_SOURCE_DIR) + "/resources/sound/touch.mp3";
  if (!fs::exists(click)) GTEST_SKIP() << "no " << click << " yet";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioEngine* audio = AudioEngine::getInstance();
  ASSERT_TRUE(audio->hasDevice());
  EXPECT_TRUE(audio->playEffect(click));
  EXPECT_TRUE(mLog.empty());
#else
  GTEST_SKIP() << "built without the source folder";
#endif
}

}  // namespace
