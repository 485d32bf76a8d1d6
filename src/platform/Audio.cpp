/*
 * Turns JSON recipes into tone segments, renders those to 16-bit samples, and steers effects and
 * music on a backend. Parsing reports faults by throwing; LoadRecipes catches them file by file
 * and stores the good recipes as clips. Tracks are expanded into ordinary segments, so rendering
 * knows only one kind of input. AudioSystem is shared static state: clips and pause flags outlive
 * a backend change and are handed to the new one by SetBackend. Music changes only set targets and
 * rates; Update turns them into gains, so it has to run regularly.
 */
#include "platform/Audio.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/GameClock.h"
#include "platform/Log.h"

namespace gk {

namespace {

using nlohmann::json;

constexpr double kTwoPi = 6.283185307179586;

[[noreturn]] void Fault(const std::string& source, const std::string& member, const std::string& reason) {
  throw std::runtime_error(source + ": " + member + ": " + reason);
}

// The fallback is returned without a range check, which lets "at" yield -1 for "not given"
// although a written value must be 0 or more.
float ReadNumber(const json& obj, const char* name, float fallback, float lo, float hi,
                 const std::string& source, const std::string& path) {
  auto it = obj.find(name);
  if (it == obj.end()) return fallback;
  const std::string member = path + name;
  if (!it->is_number()) Fault(source, member, "expected a number, got " + it->dump());
  const float v = it->get<float>();
  // Negating the in-range test also rejects NaN, for which both comparisons are false.
  if (!(v >= lo && v <= hi))
    Fault(source, member,
          std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

Waveform ParseWave(const json& v, const std::string& source, const std::string& member) {
  static const std::pair<const char*, Waveform> kNames[] = {{"sine", Waveform::Sine},
                                                            {"square", Waveform::Square},
                                                            {"saw", Waveform::Saw},
                                                            {"triangle", Waveform::Triangle},
                                                            {"noise", Waveform::Noise}};
  if (v.is_string())
    for (auto& [name, w] : kNames)
      if (v.get<std::string>() == name) return w;
  Fault(source, member, "unknown waveform " + v.dump() + " (sine, square, saw, triangle, noise)");
}

// A misspelt member would otherwise be ignored and its default used without notice.
void RejectUnknown(const json& obj, std::initializer_list<const char*> known, const std::string& source,
                   const std::string& path) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool ok = false;
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok) Fault(source, path + it.key(), "unknown member");
  }
}

ToneSegment ParseSegment(const json& j, const std::string& source, const std::string& path) {
  if (!j.is_object()) Fault(source, path, "expected an object");
  const std::string p = path + ".";
  RejectUnknown(j,
                {"wave", "at", "duration", "freq", "freqEnd", "volume", "attack", "decay", "falloff", "duty",
                 "lowpass", "arpeggio", "arpeggioRate", "seed"},
                source, p);
  ToneSegment s;
  if (auto it = j.find("wave"); it != j.end()) s.wave = ParseWave(*it, source, p + "wave");
  s.at = ReadNumber(j, "at", -1, 0, 10, source, p);
  s.duration = ReadNumber(j, "duration", s.duration, 0.001f, 10, source, p);
  // Depends on the wave having been read above: noise without "freq" gets 0 Hz, which Render plays
  // as white noise.
  s.startHz = ReadNumber(j, "freq", s.wave == Waveform::Noise ? 0.0f : s.startHz, 0, 20000, source, p);
  // Falls back to the start pitch just read, so a segment giving only "freq" holds a steady tone
  // instead of gliding to 440.
  s.endHz = ReadNumber(j, "freqEnd", s.startHz, 0, 20000, source, p);
  s.volume = ReadNumber(j, "volume", s.volume, 0, 1, source, p);
  s.attack = ReadNumber(j, "attack", s.attack, 0, 10, source, p);
  s.decay = ReadNumber(j, "decay", s.decay, 0, 10, source, p);
  s.falloff = ReadNumber(j, "falloff", s.falloff, 0, 1000, source, p);
  s.duty = ReadNumber(j, "duty", s.duty, 0.01f, 0.99f, source, p);
  s.lowpassHz = ReadNumber(j, "lowpass", s.lowpassHz, 0, 20000, source, p);
  s.arpeggioRate = ReadNumber(j, "arpeggioRate", s.arpeggioRate, 0, 1000, source, p);
  s.seed = static_cast<uint32_t>(ReadNumber(j, "seed", 1, 0, 1e9f, source, p));
  if (auto it = j.find("arpeggio"); it != j.end()) {
    if (!it->is_array() || it->empty())
      Fault(source, p + "arpeggio", "expected a non-empty array of semitones");
    for (size_t i = 0; i < it->size(); ++i) {
      const json& step = (*it)[i];
      if (!step.is_number() || std::fabs(step.get<float>()) > 48)
        Fault(source, p + "arpeggio[" + std::to_string(i) + "]",
              "expected semitones in -48..48, got " + step.dump());
      s.arpeggio.push_back(step.get<float>());
    }
  }
  return s;
}

// Deterministic noise, independent of the standard library's generators.
struct XorShift {
  uint32_t state;
  // A zero state would stay zero through the shifts and give a constant output, so seed 0 is
  // swapped for a non-zero constant.
  explicit XorShift(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  float Next() {  // -1..1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

float SegmentStart(const ToneSegment& s, float previousEnd) { return s.at >= 0 ? s.at : previousEnd; }

// Adds one segment into mix, growing it as needed, so overlapping segments sum. Sums may pass 1
// here; Synthesize clamps them at the end. For each sample it works out the pitch, then the wave,
// then the low-pass, then the envelope.
void Render(const ToneSegment& s, int rate, float start, std::vector<float>& mix) {
  const double dt = 1.0 / rate;
  const size_t first = static_cast<size_t>(std::lround(start * rate));
  const size_t count = static_cast<size_t>(std::lround(s.duration * rate));
  if (mix.size() < first + count) mix.resize(first + count, 0.0f);
  XorShift noise(s.seed);
  // An exponential glide needs two positive ends, since the ratio divides by the start. From 220
  // to 880 Hz the ratio is 4, so halfway gives 220 * 4^0.5 = 440. When an end is 0 the pitch moves
  // linearly.
  const bool glide = s.startHz > 0 && s.endHz > 0 && s.startHz != s.endHz;
  const double ratio = glide ? static_cast<double>(s.endHz) / s.startHz : 1.0;
  // With no low-pass the factor is 1, and the filter step below then copies v unchanged.
  const double lowK = s.lowpassHz > 0 ? 1.0 - std::exp(-kTwoPi * s.lowpassHz / rate) : 1.0;
  double phase = 0, low = 0;
  float held = noise.Next();
  for (size_t i = 0; i < count; ++i) {
    const double t = i * dt;
    const double u = t / s.duration;
    double hz = glide ? s.startHz * std::pow(ratio, u) : s.startHz + (s.endHz - s.startHz) * u;
    if (!s.arpeggio.empty()) {
      const size_t n = s.arpeggio.size();
      // With a rate the steps cycle: 3 steps at 10 per second give floor(3.5) % 3 = 0 at 0.35 s.
      // Without one they split the duration: u = 0.5 gives step 1. The min keeps rounding near the
      // end from indexing past the last step.
      const size_t step = s.arpeggioRate > 0 ? static_cast<size_t>(t * s.arpeggioRate) % n
                                             : std::min(n - 1, static_cast<size_t>(u * n));
      hz *= std::pow(2.0, s.arpeggio[step] / 12.0);
    }
    double v = 0;
    switch (s.wave) {
      case Waveform::Sine:
        v = std::sin(kTwoPi * phase);
        break;
      case Waveform::Square:
        v = phase < s.duty ? 1.0 : -1.0;
        break;
      case Waveform::Saw:
        v = 2.0 * phase - 1.0;
        break;
      case Waveform::Triangle:
        v = 4.0 * std::fabs(phase - 0.5) - 1.0;
        break;
      case Waveform::Noise:
        // Pitched noise: a new random level every period; 0 Hz is white noise.
        if (hz <= 0 || phase + hz * dt >= 1.0) held = noise.Next();
        v = held;
        break;
    }
    phase += hz * dt;
    // Keeps the phase in 0..1, the range the wave shapes above expect. Because phase is
    // accumulated rather than computed from t, a changing pitch causes no jump in it.
    phase -= std::floor(phase);
    low += lowK * (v - low);
    v = low;
    // The factors multiply, so attack and decay may overlap in a short segment: with duration 0.04
    // and decay 0.05 the decay factor already starts at 0.8. The tests for > 0 also avoid dividing
    // by zero.
    double env = 1.0;
    if (s.attack > 0 && t < s.attack) env *= t / s.attack;
    const double left = s.duration - t;
    if (s.decay > 0 && left < s.decay) env *= left / s.decay;
    if (s.falloff > 0) env *= std::exp(-s.falloff * t);
    mix[first + i] += static_cast<float>(v * env * s.volume);
  }
}

// A track: its notes become segments, "-" lengthening the note before.
void ParseTrack(const json& j, const std::string& source, const std::string& path,
                std::vector<ToneSegment>& out) {
  if (!j.is_object()) Fault(source, path, "expected an object");
  const std::string p = path + ".";
  auto notes = j.find("notes");
  if (notes == j.end() || !notes->is_string()) Fault(source, p + "notes", "expected a string of notes");
  const float step = ReadNumber(j, "step", 0.25f, 0.01f, 10, source, p);
  const float at = ReadNumber(j, "at", 0, 0, 600, source, p);
  const int repeat = static_cast<int>(ReadNumber(j, "repeat", 1, 1, 256, source, p));
  // ParseSegment refuses members it does not know, so the track-only ones are removed from a copy;
  // what is left describes the sound shared by the notes.
  json base = j;
  for (const char* k : {"notes", "step", "at", "repeat"}) base.erase(k);
  // Replaces any "duration" the track gives, since note lengths come from "step".
  base["duration"] = step;
  ToneSegment proto = ParseSegment(base, source, path);
  std::vector<std::pair<float, float>> tones;  // (hz, steps); hz < 0 is a rest
  std::istringstream words(notes->get<std::string>());
  for (std::string w; words >> w;) {
    if (w == "-") {
      if (tones.empty()) Fault(source, p + "notes", "\"-\" holds nothing");
      // This also lengthens a rest: ". -" is two steps of silence.
      tones.back().second += 1;
    } else if (w == ".") {
      tones.emplace_back(-1.0f, 1.0f);
    } else {
      float hz = 0;
      if (!NoteFrequency(w, hz))
        Fault(source, p + "notes", "\"" + w + "\" is not a note (C4, F#3, Bb2, . or -)");
      tones.emplace_back(hz, 1.0f);
    }
  }
  if (tones.empty()) Fault(source, p + "notes", "no notes");
  float steps = 0;
  for (auto& t : tones) steps += t.second;
  for (int r = 0; r < repeat; ++r) {
    // Computed from the pass number, so rounding does not build up over passes: four steps of 0.25
    // s put pass 2 at 2 s after "at".
    float t0 = at + static_cast<float>(r) * steps * step;
    for (auto& [hz, len] : tones) {
      // A rest adds no segment but still moves t0 on below.
      if (hz > 0) {
        ToneSegment s = proto;
        s.at = t0;
        s.duration = len * step;
        // A glide is kept as a ratio, so it sounds alike on different notes: "freq" 400 with
        // "freqEnd" 200 makes A4 fall from 440 to 220. The max avoids dividing by a zero start
        // pitch.
        s.endHz = proto.endHz == proto.startHz ? hz : hz * proto.endHz / std::max(1.0f, proto.startHz);
        s.startHz = hz;
        out.push_back(std::move(s));
      }
      t0 += len * step;
    }
  }
}

}  // namespace

bool NoteFrequency(const std::string& name, float& hz) {
  static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2) return false;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return false;
  int semi = kSemis[letter - 'A'];
  size_t i = 1;
  if (name[i] == '#')
    ++semi, ++i;
  else if (name[i] == 'b')
    --semi, ++i;
  // Exactly one character must remain, a digit 0 to 8. The length is tested first, so "C#" is
  // refused before its missing octave is looked at.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return false;
  const int octave = name[i] - '0';
  // Semitones from A4: C4 gives 0 + 0 - 9 = -9, about 261.6 Hz. An accidental may cross the
  // octave: Cb4 gives -10, the pitch of B3.
  const int fromA4 = (octave - 4) * 12 + semi - 9;
  hz = static_cast<float>(440.0 * std::pow(2.0, fromA4 / 12.0));
  return true;
}

// Segments go into the list before track notes. Notes carry their own start times, so the chain of
// segments that follow one another is not disturbed. At least one of the two members has to be
// present.
SoundRecipe ParseSoundRecipe(const json& j, const std::string& source) {
  if (!j.is_object()) Fault(source, "(root)", "expected an object");
  RejectUnknown(j, {"volume", "segments", "tracks", "length", "comment"}, source, "");
  SoundRecipe r;
  r.volume = ReadNumber(j, "volume", 1, 0, 2, source, "");
  r.length = ReadNumber(j, "length", 0, 0, 600, source, "");
  auto it = j.find("segments");
  auto tracks = j.find("tracks");
  if (it == j.end() && tracks == j.end()) Fault(source, "segments", "missing");
  if (it != j.end()) {
    if (!it->is_array() || it->empty()) Fault(source, "segments", "expected a non-empty array");
    for (size_t i = 0; i < it->size(); ++i)
      r.segments.push_back(ParseSegment((*it)[i], source, "segments[" + std::to_string(i) + "]"));
  }
  if (tracks != j.end()) {
    if (!tracks->is_array() || tracks->empty()) Fault(source, "tracks", "expected a non-empty array");
    for (size_t i = 0; i < tracks->size(); ++i)
      ParseTrack((*tracks)[i], source, "tracks[" + std::to_string(i) + "]", r.segments);
  }
  return r;
}

SoundRecipe LoadSoundRecipe(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot open the file");
  json j;
  try {
    in >> j;
  } catch (const json::parse_error& e) {
    // Rethrown with the path in front, so syntax errors read like the member faults, which already
    // name their source.
    throw std::runtime_error(path + ": not valid JSON: " + e.what());
  }
  return ParseSoundRecipe(j, path);
}

float RecipeDuration(const SoundRecipe& recipe) {
  if (recipe.length > 0) return recipe.length;
  float end = 0, last = 0;
  for (const ToneSegment& s : recipe.segments) {
    // The last segment need not end last: after one lasting 0..2 s, another at 0.5 for 0.1 s sets
    // last to 0.6 while end stays 2. Synthesize chains starts the same way, and the two must
    // agree.
    last = SegmentStart(s, last) + s.duration;
    end = std::max(end, last);
  }
  return end;
}

std::vector<int16_t> Synthesize(const SoundRecipe& recipe, int sampleRate) {
  std::vector<float> mix;
  if (sampleRate <= 0) return {};
  float last = 0;
  for (const ToneSegment& s : recipe.segments) {
    const float start = SegmentStart(s, last);
    Render(s, sampleRate, start, mix);
    last = start + s.duration;
  }
  // Cuts or pads to the recipe's length: with "length" 8 at 44100 Hz the result is 352800 samples,
  // even if a note rings past the end.
  mix.resize(static_cast<size_t>(std::lround(RecipeDuration(recipe) * sampleRate)), 0.0f);
  std::vector<int16_t> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) {
    // Clamping comes after the mix and the recipe volume, so loud overlaps flatten out instead of
    // overflowing int16_t.
    const float v = std::clamp(mix[i] * recipe.volume, -1.0f, 1.0f);
    out[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
  }
  return out;
}

// --- AudioSystem ---

void AudioSystem::SetBackend(Backend* backend) {
  _backend = backend;
  // Set directly because Apply stays silent when nothing changed, and a new backend has to be told
  // the state in any case.
  _applied = _paused || _focusPaused || _holdPaused;
  // Real gains are not negative, so -1 makes the next Update send both voices again.
  for (MusicVoice& v : _voices) v.sent = -1;
  if (!_backend) return;
  for (const auto& [id, recipe] : _clips) _backend->LoadSound(id, recipe);
  _backend->PauseAudio(_applied);
  _backend->PauseMusic(_focusPaused);
}

// Merges the three pause reasons and tells the backend only when the result changes. Losing focus
// while the game is paused sends nothing, and regaining it does not resume the effects.
void AudioSystem::Apply() {
  const bool want = _paused || _focusPaused || _holdPaused;
  if (want == _applied) return;
  _applied = want;
  if (_backend) _backend->PauseAudio(want);
}

// The hook runs before the checks for missing clips, mute and backend, so it sees requests that
// make no sound.
void AudioSystem::Play(const std::string& id, float volume) {
  if (onPlay) onPlay(id);
  if (!_clips.count(id)) {
    // The set's insert succeeds once per id, so a missing clip is logged a single time until
    // Reset. Music shares the set.
    if (_warnedMissing.insert(id).second) Log::Warning("[AudioSystem] No sound clip named '" + id + "'.");
    return;
  }
  if (muted || _muted || !_backend) return;
  // Volumes multiply: 0.5 with master 0.8 and effects 0.5 plays at 0.2. A result of 0 is not sent
  // at all.
  const float v = std::clamp(volume, 0.0f, 1.0f) * _master * _effects;
  if (v > 0) _backend->PlaySound(id, v);
}

void AudioSystem::SetVolumes(float master, float music, float effects) {
  _master = std::clamp(master, 0.0f, 1.0f);
  _music = std::clamp(music, 0.0f, 1.0f);
  _effects = std::clamp(effects, 0.0f, 1.0f);
  // A zero time step moves no fade or duck but sends the new gains at once.
  Update(0);
}

void AudioSystem::SetPlayerMuted(bool m) {
  _muted = m;
  Update(0);
}

void AudioSystem::PlayMusic(const std::string& id, float fade) {
  MusicVoice& cur = _voices[_current];
  // A negative rate means the loop is fading out, so asking for it again then has to start it
  // anew.
  if (cur.id == id && cur.rate >= 0) return;
  // Without a fade time the rate is so high that the next ordinary frame completes the change.
  const float rate = fade > 0 ? 1.0f / fade : 1e6f;
  // The loop playing fades out; the other voice takes the new one in.
  cur.rate = -rate;
  if (id.empty()) return;
  _current = 1 - _current;
  MusicVoice& next = _voices[_current];
  // If the other voice still holds this loop while fading out, it rises again from its present
  // level instead of restarting at silence.
  if (next.id != id) next.fade = 0;
  next.id = id;
  next.rate = rate;
  if (!_clips.count(id) && _warnedMissing.insert(id).second)
    Log::Warning("[AudioSystem] No music clip named '" + id + "'.");
}

// A counter, so overlapping menus each hold their own request; a surplus release stops at 0.
void AudioSystem::RequestDuck(bool on) { _duckRequests = std::max(0, _duckRequests + (on ? 1 : -1)); }

void AudioSystem::Update(float realDt) {
  const bool ducked = _duckRequests > 0 || GameClock::frozen() || Time::timeScale == 0;
  const float target = ducked ? kDuckGain : 1.0f;
  // A quarter of a second to sink or rise: quick, but no jump.
  const float step = realDt * 4 * (1 - kDuckGain);
  // The min and max stop exactly at the target. With realDt 0.1 the step is 0.26, so the duck goes
  // 1, 0.74, 0.48 and then 0.35.
  _duck = _duck < target ? std::min(target, _duck + step) : std::max(target, _duck - step);
  const float level = (muted || _muted) ? 0.0f : _master * _music * _duck;
  // Midway through a cross-fade, at fade 0.5, both voices get sin(pi/4), about 0.707 of level, and
  // the squares add up to 1.
  for (int i = 0; i < kMusicVoices; ++i) {
    MusicVoice& v = _voices[i];
    v.fade = std::clamp(v.fade + v.rate * realDt, 0.0f, 1.0f);
    // A voice that has faded out gives up its id and is silent from then on, whatever its fade
    // value.
    if (v.fade <= 0 && v.rate < 0) v.id.clear();
    // Equal-power curve: the sum stays as loud through the cross-fade.
    const float gain = v.id.empty() ? 0.0f : level * std::sin(v.fade * 1.5707964f);
    // Only changed gains reach the backend, so steady music costs no calls.
    if (gain == v.sent) continue;
    v.sent = gain;
    if (_backend) _backend->SetMusicVoice(i, v.id, gain);
  }
}

void AudioSystem::SetPaused(bool paused) {
  _paused = paused;
  Apply();
}

void AudioSystem::SetHoldPaused(bool paused) {
  _holdPaused = paused;
  Apply();
}

void AudioSystem::SetFocusPaused(bool paused) {
  _focusPaused = paused;
  Apply();
  // Of the three pauses only lost focus stops the music; it plays on through the others. Unlike
  // Apply, this is sent on each call, changed or not.
  if (_backend) _backend->PauseMusic(paused);
}

void AudioSystem::Register(const std::string& id, const SoundRecipe& recipe) {
  // Kept even without a backend, because SetBackend loads the stored clips into one that arrives
  // later.
  _clips[id] = recipe;
  if (_backend) _backend->LoadSound(id, recipe);
}

int AudioSystem::LoadRecipes(const std::string& contentDir) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(contentDir) / "sounds";
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    Log::Error("[AudioSystem] Sound folder " + dir.string() + " is missing.");
    return 0;
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());  // a stable load order keeps logs comparable
  int loaded = 0;
  for (const fs::path& f : files) {
    try {
      // The recipe is parsed before Register runs, so a faulty file leaves an already registered
      // clip of that name in place.
      Register(f.stem().string(), LoadSoundRecipe(f.string()));
      ++loaded;
    } catch (const std::exception& e) {
      Log::Error(std::string("[AudioSystem] ") + e.what());
    }
  }
  return loaded;
}

// Leaves the public muted flag and the onPlay hook as they are. The old backend is dropped without
// a call to it.
void AudioSystem::Reset() {
  _backend = nullptr;
  _paused = _focusPaused = _holdPaused = _applied = false;
  _clips.clear();
  _warnedMissing.clear();
  _master = _music = _effects = 1;
  _muted = false;
  for (MusicVoice& v : _voices) v = MusicVoice{};
  _current = 0;
  _duckRequests = 0;
  _duck = 1;
}

}  // namespace gk
