#pragma once
// Sound effects are synthesised from small recipes (content/sounds/<id>.json)
// rather than shipped as recordings: a recipe is a list of tone segments.
//
//   { "volume": 0.8,
//     "segments": [ { "wave": "square", "freq": 988, "duration": 0.06 },
//                   { "wave": "square", "freq": 1319, "duration": 0.18, "decay": 0.15 } ] }
//
// A segment starts where the previous one ended unless it gives "at" (seconds
// from the start of the sound), so chords and overlaps are possible too.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/Hook.h"

namespace gk {

class Backend;

enum class Waveform : uint8_t { Sine, Square, Saw, Triangle, Noise };

struct ToneSegment {
  Waveform wave = Waveform::Sine;
  float at = -1;          // start in seconds; < 0: right after the previous segment
  float duration = 0.1f;  // seconds
  float startHz = 440;    // pitch glides exponentially from startHz to endHz
  float endHz = 440;
  float volume = 0.5f;          // 0..1
  float attack = 0.005f;        // seconds of linear fade-in
  float decay = 0.05f;          // seconds of linear fade-out at the end
  float falloff = 0;            // > 0: exponential fade over the body (1/s), for plucks and thuds
  float duty = 0.5f;            // square waves: fraction of the period that is high
  float lowpassHz = 0;          // > 0: one-pole low-pass, softens noise into a thud
  std::vector<float> arpeggio;  // semitone steps cycled over the segment
  float arpeggioRate = 0;       // steps per second; 0: the steps share the duration
  uint32_t seed = 1;            // noise generator seed
};

struct SoundRecipe {
  float volume = 1;
  std::vector<ToneSegment> segments;
};

// Throws std::runtime_error "<source>: <member path>: <reason>" on a fault.
SoundRecipe ParseSoundRecipe(const nlohmann::json& j, const std::string& source);
SoundRecipe LoadSoundRecipe(const std::string& path);

// Seconds from the start to the end of the last segment.
float RecipeDuration(const SoundRecipe& recipe);

// Mono 16-bit PCM. Pure: the same recipe and rate give the same samples.
std::vector<int16_t> Synthesize(const SoundRecipe& recipe, int sampleRate);

// Engine-side one-shot audio. Without a backend (or headless) playing does
// nothing audible, but onPlay still reports every request.
class AudioSystem {
 public:
  // Hands the backend every clip registered so far, and the pause state.
  static void SetBackend(Backend* backend);
  static Backend* backend() { return _backend; }

  static void Play(const std::string& id, float volume = 1);
  // Global pause (the engine's listener pause): playing sounds hold, and
  // sounds started while paused wait for the resume.
  static void SetPaused(bool paused);
  static bool paused() { return _paused; }
  // The window losing focus pauses too, independently: regaining focus must
  // not resume sounds the game itself has paused.
  static void SetFocusPaused(bool paused);
  static bool focusPaused() { return _focusPaused; }
  static inline bool muted = false;
  static inline Hook<const std::string& /*id*/> onPlay;

  // Registers one clip with the backend under id.
  static void Register(const std::string& id, const SoundRecipe& recipe);
  static bool HasClip(const std::string& id) { return _clips.count(id) > 0; }
  // Loads every <contentDir>/sounds/*.json (file name = clip id). Faulty files
  // are logged with their fault and skipped. Returns the number loaded.
  static int LoadRecipes(const std::string& contentDir);
  // Forgets clips, pause and the backend (engine init and tests).
  static void Reset();

 private:
  static inline Backend* _backend = nullptr;
  static void Apply();
  static inline bool _paused = false;
  static inline bool _focusPaused = false;
  static inline bool _applied = false;  // what the backend was last told
  static inline std::map<std::string, SoundRecipe> _clips;
  static inline std::set<std::string> _warnedMissing;
};

}  // namespace gk
