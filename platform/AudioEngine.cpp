#include "platform/AudioEngine.h"

#include <unistd.h>

#include <cstdlib>

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

#include "platform/FileUtils.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"

namespace eng {
namespace {

AudioEngine* gInstance = nullptr;

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkSize = 1024;  // small: a click must sound at once
constexpr int kMixChannels = 16;

}  // namespace

struct AudioEngine::Impl {
  bool sdlAudio = false;
  bool mixInit = false;
  // Decoded sounds by resolved path; a null entry is a file that failed, so it is neither
  // decoded again nor logged again on every press.
  std::map<std::string, Mix_Chunk*> chunks;
};

AudioEngine* AudioEngine::getInstance() {
  if (!gInstance) gInstance = new AudioEngine();
  return gInstance;
}

void AudioEngine::end() {
  delete gInstance;
  gInstance = nullptr;
}

AudioEngine::AudioEngine() : mImpl(new Impl) {
  // A machine with no sound card at all: a sound server may still play, but trying the card
  // drivers would only fill standard error with their complaints. A driver chosen in the
  // environment is always respected.
  if (!std::getenv("SDL_AUDIODRIVER") && access("/dev/snd", F_OK) != 0)
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,pipewire,dummy");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log("AudioEngine: no sound (%s); carrying on without sound", SDL_GetError());
    return;
  }
  mImpl->sdlAudio = true;
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkSize) != 0) {
    log("AudioEngine: no sound device (%s); carrying on without sound", Mix_GetError());
    return;
  }
  mOpen = true;
  Mix_AllocateChannels(kMixChannels);
  mImpl->mixInit = true;
  if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
    log("AudioEngine: no mp3 decoder (%s)", Mix_GetError());
  }
}

AudioEngine::~AudioEngine() {
  if (mOpen) Mix_HaltChannel(-1);
  for (auto& [path, chunk] : mImpl->chunks) {
    if (chunk) Mix_FreeChunk(chunk);
  }
  if (mOpen) Mix_CloseAudio();
  if (mImpl->mixInit) Mix_Quit();
  if (mImpl->sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  delete mImpl;
}

bool AudioEngine::playEffect(const std::string& path) {
  ++mPlayRequests;
  if (!mOpen) return false;
  const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  auto found = mImpl->chunks.find(full);
  if (found == mImpl->chunks.end()) {
    // Only a regular file: a pipe in the sound's place would block the main thread.
    std::string why;
    std::FILE* file = RegularFile::openStream(full, why);
    SDL_RWops* rw = file ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
    if (file && !rw) std::fclose(file);
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) log("AudioEngine: can not load sound %s (%s)", full.c_str(), rw ? Mix_GetError() : why.c_str());
    found = mImpl->chunks.emplace(full, chunk).first;
  }
  if (!found->second) return false;
  Mix_VolumeChunk(found->second, MIX_MAX_VOLUME);
  int channel = Mix_PlayChannel(-1, found->second, 0);
  if (channel < 0) return false;  // every channel busy
  Mix_Volume(channel, MIX_MAX_VOLUME);
  return true;
}

void AudioEngine::pauseAll() {
  if (mOpen) Mix_Pause(-1);
}

void AudioEngine::resumeAll() {
  if (mOpen) Mix_Resume(-1);
}

}  // namespace eng
