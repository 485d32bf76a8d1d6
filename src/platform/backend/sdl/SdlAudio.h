#pragma once
// Sound effects through SDL_mixer: each clip is synthesised once from its
// recipe into the device's format and played on any free channel.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace gk {
struct SoundRecipe;
}

namespace gk::sdl {

// The SDL_mixer the game would play through; null when it cannot be loaded.
const SDL_version* MixerLinkedVersion();

class Mixer {
 public:
  Mixer() = default;
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Opens the audio device. False (logged) when there is none; the game then runs silent.
  bool Open();
  bool open() const { return _open; }
  void Load(const std::string& id, const SoundRecipe& recipe);
  void Play(const std::string& id, float volume);
  void SetPaused(bool paused);  // the effects
  void SetMusicVoice(int voice, const std::string& id, float gain);
  void PauseMusic(bool paused);

  static constexpr int kChannels = 32;
  static constexpr int kMusicChannels = 2;
  static constexpr int kEffectsGroup = 1;

 private:
  struct Clip {
    std::vector<Uint8> pcm;  // owned: the chunk only points at it
    Mix_Chunk* chunk = nullptr;
  };
  bool _open = false;
  bool _paused = false;
  bool _musicPaused = false;
  std::string _voiceClip[kMusicChannels];
  int _rate = 44100;
  Uint16 _format = AUDIO_S16SYS;
  int _deviceChannels = 2;
  std::unordered_map<std::string, Clip> _clips;
};

}  // namespace gk::sdl
