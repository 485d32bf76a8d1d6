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
//
// Music loops are written as tracks of notes instead: each note of "notes"
// lasts "step" seconds, "." rests and "-" holds the note before; the other
// members of a track are those of a segment and apply to each note. The
// track is played "repeat" times from "at" (default 0). "length" fixes the
// sound's length, so a loop ends exactly on its bar.
//
//   { "length": 8, "tracks": [ { "wave": "triangle", "step": 0.25,
//                                "notes": "C3 . G3 . A3 - - . F3 . C4 ." } ] }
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
  float length = 0;  // > 0: the sound's length in seconds, whatever its segments
  std::vector<ToneSegment> segments;
};

// Hertz of a note name: "A4" is 440, "C#3" and "Db3" are the same note.
// False when the name is not a note.
bool NoteFrequency(const std::string& name, float& hz);

// Throws std::runtime_error "<source>: <member path>: <reason>" on a fault.
SoundRecipe ParseSoundRecipe(const nlohmann::json& j, const std::string& source);
SoundRecipe LoadSoundRecipe(const std::string& path);

// Seconds from the start to the end of the last segment.
float RecipeDuration(const SoundRecipe& recipe);

// Mono 16-bit PCM. Pure: the same recipe and rate give the same samples.
std::vector<int16_t> Synthesize(const SoundRecipe& recipe, int sampleRate);

// One music voice of the cross-fade.
struct MusicVoice {
  std::string id;
  float fade = 0;   // 0..1 of the cross-fade
  float rate = 1;   // fade per second, signed
  float sent = -1;  // gain last given to the backend
};

// Engine-side one-shot audio. Without a backend (or headless) playing does
// nothing audible, but onPlay still reports every request.
class AudioSystem {
 public:
  // Hands the backend every clip registered so far, and the pause state.
  static void SetBackend(Backend* backend);
  static Backend* backend() { return _backend; }

  static void Play(const std::string& id, float volume = 1);

  // Player volumes, each 0..1: effects play at master x effects, music at
  // master x music; mute silences both.
  static void SetVolumes(float master, float music, float effects);
  static float masterVolume() { return _master; }
  static float musicVolume() { return _music; }
  static float effectsVolume() { return _effects; }
  static void SetPlayerMuted(bool m);
  static bool playerMuted() { return _muted; }

  // Music: one loop at a time; a new one cross-fades over `fade` seconds.
  // An empty id fades the music out. Asking for the loop already playing
  // changes nothing.
  static void PlayMusic(const std::string& id, float fade = 1.0f);
  static const std::string& music() { return _voices[_current].id; }
  // Music sinks to kDuckGain under a pause menu or a panel: while a duck is
  // requested, the game is held or its time scale is 0.
  static void RequestDuck(bool on);
  static constexpr float kDuckGain = 0.35f;
  // Advances fades (real seconds); the frame loop calls it, held or not.
  static void Update(float realDt);
  // What the backend was last told for a music voice (tests).
  static float voiceGain(int voice) { return _voices[voice].sent; }
  static const std::string& voiceId(int voice) { return _voices[voice].id; }
  static constexpr int kMusicVoices = 2;
  // Global pause (the engine's listener pause): playing sounds hold, and
  // sounds started while paused wait for the resume.
  static void SetPaused(bool paused);
  static bool paused() { return _paused; }
  // The window losing focus pauses too, independently: regaining focus must
  // not resume sounds the game itself has paused.
  static void SetFocusPaused(bool paused);
  // The player holding the game (GameClock) holds the effects too.
  static void SetHoldPaused(bool paused);
  static bool focusPaused() { return _focusPaused; }
  // --mute: no sound at all, whatever the player's settings.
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
  static inline bool _holdPaused = false;
  static inline bool _applied = false;  // what the backend was last told
  static inline std::map<std::string, SoundRecipe> _clips;
  static inline std::set<std::string> _warnedMissing;
  static inline float _master = 1, _music = 1, _effects = 1;
  static inline bool _muted = false;
  static inline MusicVoice _voices[kMusicVoices];
  static inline int _current = 0;
  static inline int _duckRequests = 0;
  static inline float _duck = 1;  // eases toward 1 or kDuckGain
};

}  // namespace gk
