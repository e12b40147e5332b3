#include "engine/audio/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "engine/base/EngineLoop.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RegularFile.h"
#include "engine/base/Scheduler.h"
#include "engine/base/SharedLibrary.h"
#include "engine/platform/SdlLibrary.h"

namespace eng {
namespace {

AudioEngine* gInstance = nullptr;

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkSize = 1024;  // small: a click must sound at once
constexpr int kMixChannels = 16;

// The calls made of SDL_mixer, opened with the engine: a start that plays nothing never
// loads it and its decoders.
struct Mixer {
  decltype(&::Mix_OpenAudio) OpenAudio;
  decltype(&::Mix_AllocateChannels) AllocateChannels;
  decltype(&::Mix_Init) Init;
  decltype(&::Mix_HaltChannel) HaltChannel;
  decltype(&::Mix_FreeChunk) FreeChunk;
  decltype(&::Mix_CloseAudio) CloseAudio;
  decltype(&::Mix_Quit) Quit;
  decltype(&::Mix_LoadWAV_RW) LoadWAV_RW;
  decltype(&::Mix_VolumeChunk) VolumeChunk;
  decltype(&::Mix_PlayChannelTimed) PlayChannelTimed;
  decltype(&::Mix_Volume) Volume;
  decltype(&::Mix_Pause) Pause;
  decltype(&::Mix_Resume) Resume;
  decltype(&::Mix_Playing) Playing;
};

// Null when the library or one of its calls is missing: then there is no sound.
const Mixer* mixer() {
  static const Mixer* loaded = []() -> const Mixer* {
    SharedLibrary* lib = SharedLibrary::open("libSDL2_mixer-2.0.so.0");
    static Mixer m;
    if (!lib || !lib->bind(m.OpenAudio, "Mix_OpenAudio") || !lib->bind(m.AllocateChannels, "Mix_AllocateChannels") ||
        !lib->bind(m.Init, "Mix_Init") || !lib->bind(m.HaltChannel, "Mix_HaltChannel") ||
        !lib->bind(m.FreeChunk, "Mix_FreeChunk") || !lib->bind(m.CloseAudio, "Mix_CloseAudio") ||
        !lib->bind(m.Quit, "Mix_Quit") || !lib->bind(m.LoadWAV_RW, "Mix_LoadWAV_RW") ||
        !lib->bind(m.VolumeChunk, "Mix_VolumeChunk") || !lib->bind(m.PlayChannelTimed, "Mix_PlayChannelTimed") ||
        !lib->bind(m.Volume, "Mix_Volume") || !lib->bind(m.Pause, "Mix_Pause") || !lib->bind(m.Resume, "Mix_Resume") ||
        !lib->bind(m.Playing, "Mix_Playing"))
      return nullptr;
    return &m;
  }();
  return loaded;
}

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
  if (!sdl().loaded) {
    log("AudioEngine: no SDL2; carrying on without sound");
    return;
  }
  // A machine with no sound card at all: a sound server may still play, but trying the card
  // drivers would only fill standard error with their complaints. A driver chosen in the
  // environment is always respected.
  if (!std::getenv("SDL_AUDIODRIVER") && access("/dev/snd", F_OK) != 0)
    sdl().SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,pipewire,dummy");
  if (sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log("AudioEngine: no sound (%s); carrying on without sound", sdl().SDL_GetError());
    return;
  }
  mImpl->sdlAudio = true;
  if (!mixer()) {
    log("AudioEngine: no SDL_mixer; carrying on without sound");
    return;
  }
  if (!openDevice()) {
    log("AudioEngine: no sound device (%s); carrying on without sound", sdl().SDL_GetError());
    return;
  }
  mAvailable = true;
  mImpl->mixInit = true;
  if ((mixer()->Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
    log("AudioEngine: no mp3 decoder (%s)", sdl().SDL_GetError());
  }
  closeWhenQuiet();
}

AudioEngine::~AudioEngine() {
  if (Scheduler* scheduler = EngineLoop::scheduler()) scheduler->unscheduleAllForTarget(this);
  closeDevice();
  if (mImpl->mixInit) mixer()->Quit();
  if (mImpl->sdlAudio) sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
  delete mImpl;
}

bool AudioEngine::openDevice() {
  if (mOpen) return true;
  if (mixer()->OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkSize) != 0) return false;
  mOpen = true;
  mixer()->AllocateChannels(kMixChannels);
  return true;
}

void AudioEngine::closeDevice() {
  if (!mOpen) return;
  mixer()->HaltChannel(-1);
  // Sounds are decoded for the device they were loaded on: they go with it, and the next
  // device decodes them again.
  for (auto& [path, chunk] : mImpl->chunks) {
    if (chunk) mixer()->FreeChunk(chunk);
  }
  mImpl->chunks.clear();
  mixer()->CloseAudio();
  mOpen = false;
}

void AudioEngine::closeWhenQuiet() {
  Scheduler* scheduler = EngineLoop::scheduler();
  if (!scheduler) return;
  scheduler->schedule(
      [this](float) {
        if (!mOpen) return;
        // A sound still playing (or paused in the background) keeps the device a while longer.
        if (mixer()->Playing(-1) > 0) {
          closeWhenQuiet();
        } else {
          closeDevice();
        }
      },
      this, 0, 0, kCloseAfter, false, "close_audio");
}

bool AudioEngine::playEffect(const std::string& path) {
  ++mPlayRequests;
  if (!mAvailable) return false;
  if (!openDevice()) {
    log("AudioEngine: the sound device cannot be opened again (%s)", sdl().SDL_GetError());
    return false;
  }
  // Each sound puts off the closing: a second after the last.
  closeWhenQuiet();
  const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  auto found = mImpl->chunks.find(full);
  if (found == mImpl->chunks.end()) {
    // Only a regular file: a pipe in the sound's place would block the main thread.
    std::string why;
    std::FILE* file = RegularFile::openStream(full, why);
    SDL_RWops* rw = file ? sdl().SDL_RWFromFP(file, SDL_TRUE) : nullptr;
    if (file && !rw) std::fclose(file);
    Mix_Chunk* chunk = rw ? mixer()->LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk)
      logWarning("AudioEngine: can not load sound %s (%s)", full.c_str(), rw ? sdl().SDL_GetError() : why.c_str());
    found = mImpl->chunks.emplace(full, chunk).first;
  }
  if (!found->second) return false;
  mixer()->VolumeChunk(found->second, MIX_MAX_VOLUME);
  int channel = mixer()->PlayChannelTimed(-1, found->second, 0, -1);
  if (channel < 0) return false;  // every channel busy
  mixer()->Volume(channel, MIX_MAX_VOLUME);
  return true;
}

void AudioEngine::pauseAll() {
  if (mOpen) mixer()->Pause(-1);
}

void AudioEngine::resumeAll() {
  if (mOpen) mixer()->Resume(-1);
}

}  // namespace eng
