#include "platform/backend/sdl/SdlAudio.h"

#include <algorithm>
#include <cstring>

#include "platform/Audio.h"
#include "platform/Log.h"

namespace gk::sdl {

Mixer::~Mixer() {
  if (!_open) return;
  Mix_HaltChannel(-1);
  for (auto& [id, c] : _clips) Mix_FreeChunk(c.chunk);
  _clips.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Mixer::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("[Backend] No audio: ") + SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::Warning(std::string("[Backend] No audio device: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_QuerySpec(&_rate, &_format, &_deviceChannels);
  Mix_AllocateChannels(kChannels);
  // The first channels loop the music; effects take any of the rest.
  Mix_ReserveChannels(kMusicChannels);
  Mix_GroupChannels(kMusicChannels, kChannels - 1, kEffectsGroup);
  _open = true;
  return true;
}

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
  clip.chunk = Mix_QuickLoad_RAW(clip.pcm.data(), len);
  if (!clip.chunk) {
    Log::Error("[Backend] Cannot load sound " + id + ": " + Mix_GetError());
    return;
  }
  auto old = _clips.find(id);
  if (old != _clips.end()) {
    Mix_FreeChunk(old->second.chunk);  // halts the channels still playing it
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
  const int channel = Mix_GroupAvailable(kEffectsGroup);
  if (channel < 0) return;  // every channel busy: drop this one
  const int v = static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
  // Started while paused, a sound waits for the resume; it starts silent so
  // the moment before Mix_Pause is not heard.
  Mix_Volume(channel, _paused ? 0 : v);
  if (Mix_PlayChannel(channel, it->second.chunk, 0) < 0) return;
  if (_paused) {
    Mix_Pause(channel);
    Mix_Volume(channel, v);
  }
}

void Mixer::SetPaused(bool paused) {
  _paused = paused;
  if (!_open) return;
  for (int c = kMusicChannels; c < kChannels; ++c)
    if (paused)
      Mix_Pause(c);
    else
      Mix_Resume(c);
}

void Mixer::SetMusicVoice(int voice, const std::string& id, float gain) {
  if (!_open || voice < 0 || voice >= kMusicChannels) return;
  std::string& playing = _voiceClip[voice];
  if (playing != id) {
    Mix_HaltChannel(voice);
    playing.clear();
    auto it = _clips.find(id);
    if (!id.empty() && it != _clips.end() && Mix_PlayChannel(voice, it->second.chunk, -1) >= 0) {
      playing = id;
      if (_musicPaused) Mix_Pause(voice);
    }
  }
  Mix_Volume(voice, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
}

void Mixer::PauseMusic(bool paused) {
  _musicPaused = paused;
  if (!_open) return;
  for (int c = 0; c < kMusicChannels; ++c)
    if (paused)
      Mix_Pause(c);
    else
      Mix_Resume(c);
}

}  // namespace gk::sdl
