/*
 * Plays synthesised clips through an SDL_mixer library found at run time. Mixer::Open must succeed
 * first; until then the other calls leave the device alone, though the pause flags are still kept.
 * Load converts a recipe's samples to the device's format and files the clip under its id; Play
 * starts it once on a channel of the effects group, while SetMusicVoice loops it on one of the
 * reserved channels. Separate pause flags for effects and music also hold back sounds started
 * during a pause.
 */
#include "platform/backend/sdl/SdlAudio.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/Audio.h"
#include "platform/Log.h"

namespace gk::sdl {

namespace {

// SDL_mixer, and the codec libraries it pulls in, load only when a device
// opens: headless and muted runs never pay for linking them at start-up.
struct MixLib {
  decltype(&Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&Mix_ReserveChannels) ReserveChannels = nullptr;
  decltype(&Mix_GroupChannels) GroupChannels = nullptr;
  decltype(&Mix_GroupAvailable) GroupAvailable = nullptr;
  decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
  decltype(&Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&Mix_Volume) Volume = nullptr;
  decltype(&Mix_Pause) Pause = nullptr;
  decltype(&Mix_Resume) Resume = nullptr;
  decltype(&Mix_Linked_Version) Linked_Version = nullptr;
  std::string error;  // why it could not be loaded
  bool ok = false;
};

// Loads on the first call and keeps the outcome, failure included, so a missing library is not
// tried again.
const MixLib& Mix() {
  static const MixLib lib = [] {
    MixLib m;
    // Never closed: its threads and callbacks may outlive any one mixer.
    void* so = dlopen("libSDL2_mixer-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!so) {
      const char* e = dlerror();
      m.error = e ? e : "cannot load SDL_mixer";
      return m;
    }
    bool all = true;
    auto get = [&](auto& fn, const char* name) {
      // fn is a reference, so decltype gives a reference type; with that stripped, the cast yields
      // the plain function pointer.
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(so, name));
      if (!fn) {
        all = false;
        m.error = std::string("SDL_mixer has no ") + name;
      }
    };
    get(m.OpenAudio, "Mix_OpenAudio");
    get(m.CloseAudio, "Mix_CloseAudio");
    get(m.QuerySpec, "Mix_QuerySpec");
    get(m.AllocateChannels, "Mix_AllocateChannels");
    get(m.ReserveChannels, "Mix_ReserveChannels");
    get(m.GroupChannels, "Mix_GroupChannels");
    get(m.GroupAvailable, "Mix_GroupAvailable");
    get(m.QuickLoad_RAW, "Mix_QuickLoad_RAW");
    get(m.FreeChunk, "Mix_FreeChunk");
    get(m.PlayChannelTimed, "Mix_PlayChannelTimed");
    get(m.HaltChannel, "Mix_HaltChannel");
    get(m.Volume, "Mix_Volume");
    get(m.Pause, "Mix_Pause");
    get(m.Resume, "Mix_Resume");
    get(m.Linked_Version, "Mix_Linked_Version");
    m.ok = all;
    return m;
  }();
  return lib;
}

}  // namespace

const SDL_version* MixerLinkedVersion() { return Mix().ok ? Mix().Linked_Version() : nullptr; }

// The order matters: channels stop, chunks are freed while their pcm still exists, and only then
// do the device and the subsystem close.
Mixer::~Mixer() {
  if (!_open) return;
  Mix().HaltChannel(-1);
  for (auto& [id, c] : _clips) Mix().FreeChunk(c.chunk);
  _clips.clear();
  Mix().CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Mixer::Open() {
  if (!Mix().ok) {
    Log::Warning("[Backend] No audio: " + Mix().error);
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("[Backend] No audio: ") + SDL_GetError());
    return false;
  }
  if (Mix().OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::Warning(std::string("[Backend] No audio device: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The device may have opened with other settings than asked. Load converts to these, since
  // QuickLoad_RAW takes the bytes as they are.
  Mix().QuerySpec(&_rate, &_format, &_deviceChannels);
  Mix().AllocateChannels(kChannels);
  // The first channels loop the music; effects take any of the rest.
  Mix().ReserveChannels(kMusicChannels);
  // Channels 2 to 31 form the effects group, so at most 30 effects sound at once.
  Mix().GroupChannels(kMusicChannels, kChannels - 1, kEffectsGroup);
  _open = true;
  return true;
}

// An earlier clip with this id is replaced only once the new chunk exists, so a failure on the way
// leaves it playable.
void Mixer::Load(const std::string& id, const SoundRecipe& recipe) {
  if (!_open) return;
  const std::vector<int16_t> mono = Synthesize(recipe, _rate);
  if (mono.empty()) {
    Log::Warning("[Backend] Sound " + id + " is empty.");
    return;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, _rate, _format, static_cast<Uint8>(_deviceChannels), _rate) <
      0) {
    Log::Error("[Backend] Cannot convert sound " + id + ": " + SDL_GetError());
    return;
  }
  Clip clip;
  const size_t bytes = mono.size() * sizeof(int16_t);
  // SDL_ConvertAudio works in place, so the buffer needs room to grow: 1000 mono samples are 2000
  // bytes but 4000 on a stereo 16-bit device.
  clip.pcm.resize(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(clip.pcm.data(), mono.data(), bytes);
  cvt.buf = clip.pcm.data();
  cvt.len = static_cast<int>(bytes);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    Log::Error("[Backend] Cannot convert sound " + id + ": " + SDL_GetError());
    return;
  }
  const Uint32 len = cvt.needed ? static_cast<Uint32>(cvt.len_cvt) : static_cast<Uint32>(bytes);
  clip.pcm.resize(len);
  // The chunk keeps this pointer, so pcm must have its final size by now.
  clip.chunk = Mix().QuickLoad_RAW(clip.pcm.data(), len);
  if (!clip.chunk) {
    Log::Error("[Backend] Cannot load sound " + id + ": " + SDL_GetError());
    return;
  }
  auto old = _clips.find(id);
  if (old != _clips.end()) {
    Mix().FreeChunk(old->second.chunk);  // halts the channels still playing it
    // Forgetting the id lets the next SetMusicVoice start the new clip; otherwise it would take
    // the halted voice for one still playing.
    for (std::string& v : _voiceClip)
      if (v == id) v.clear();
    _clips.erase(old);
  }
  _clips.emplace(id, std::move(clip));  // moving the vector keeps its buffer
}

void Mixer::Play(const std::string& id, float volume) {
  if (!_open) return;
  auto it = _clips.find(id);
  if (it == _clips.end()) return;
  const int channel = Mix().GroupAvailable(kEffectsGroup);
  if (channel < 0) return;  // every channel busy: drop this one
  // Rounds to the nearest step of 0 to 128: a volume of 0.7 gives 89.6 + 0.5, cut to 90.
  const int v = static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
  // Started while paused, a sound waits for the resume; it starts silent so
  // the moment before Mix_Pause is not heard.
  Mix().Volume(channel, _paused ? 0 : v);
  if (Mix().PlayChannelTimed(channel, it->second.chunk, 0, -1) < 0) return;
  if (_paused) {
    Mix().Pause(channel);
    Mix().Volume(channel, v);
  }
}

void Mixer::SetPaused(bool paused) {
  _paused = paused;
  if (!_open) return;
  for (int c = kMusicChannels; c < kChannels; ++c)
    if (paused)
      Mix().Pause(c);
    else
      Mix().Resume(c);
}

// Calling again with the same id only updates the gain, so the loop runs on. An empty or unknown
// id stops the voice. After a failed start the voice's id stays empty, so the next call with that
// id tries again.
void Mixer::SetMusicVoice(int voice, const std::string& id, float gain) {
  if (!_open || voice < 0 || voice >= kMusicChannels) return;
  std::string& playing = _voiceClip[voice];
  if (playing != id) {
    Mix().HaltChannel(voice);
    playing.clear();
    auto it = _clips.find(id);
    if (!id.empty() && it != _clips.end() && Mix().PlayChannelTimed(voice, it->second.chunk, -1, -1) >= 0) {
      playing = id;
      if (_musicPaused) Mix().Pause(voice);
    }
  }
  Mix().Volume(voice, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
}

// Touches the music channels alone; a voice started later reads the flag in SetMusicVoice and is
// paused there.
void Mixer::PauseMusic(bool paused) {
  _musicPaused = paused;
  if (!_open) return;
  for (int c = 0; c < kMusicChannels; ++c)
    if (paused)
      Mix().Pause(c);
    else
      Mix().Resume(c);
}

}  // namespace gk::sdl
