#include "platform/Audio.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/Backend.h"
#include "platform/Log.h"

namespace gk {

namespace {

using nlohmann::json;

constexpr double kTwoPi = 6.283185307179586;

[[noreturn]] void Fault(const std::string& source, const std::string& member, const std::string& reason) {
  throw std::runtime_error(source + ": " + member + ": " + reason);
}

float ReadNumber(const json& obj, const char* name, float fallback, float lo, float hi,
                 const std::string& source, const std::string& path) {
  auto it = obj.find(name);
  if (it == obj.end()) return fallback;
  const std::string member = path + name;
  if (!it->is_number()) Fault(source, member, "expected a number, got " + it->dump());
  const float v = it->get<float>();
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
  s.startHz = ReadNumber(j, "freq", s.wave == Waveform::Noise ? 0.0f : s.startHz, 0, 20000, source, p);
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
  explicit XorShift(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  float Next() {  // -1..1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

float SegmentStart(const ToneSegment& s, float previousEnd) { return s.at >= 0 ? s.at : previousEnd; }

void Render(const ToneSegment& s, int rate, float start, std::vector<float>& mix) {
  const double dt = 1.0 / rate;
  const size_t first = static_cast<size_t>(std::lround(start * rate));
  const size_t count = static_cast<size_t>(std::lround(s.duration * rate));
  if (mix.size() < first + count) mix.resize(first + count, 0.0f);
  XorShift noise(s.seed);
  const bool glide = s.startHz > 0 && s.endHz > 0 && s.startHz != s.endHz;
  const double ratio = glide ? static_cast<double>(s.endHz) / s.startHz : 1.0;
  const double lowK = s.lowpassHz > 0 ? 1.0 - std::exp(-kTwoPi * s.lowpassHz / rate) : 1.0;
  double phase = 0, low = 0;
  float held = noise.Next();
  for (size_t i = 0; i < count; ++i) {
    const double t = i * dt;
    const double u = t / s.duration;
    double hz = glide ? s.startHz * std::pow(ratio, u) : s.startHz + (s.endHz - s.startHz) * u;
    if (!s.arpeggio.empty()) {
      const size_t n = s.arpeggio.size();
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
    phase -= std::floor(phase);
    low += lowK * (v - low);
    v = low;
    double env = 1.0;
    if (s.attack > 0 && t < s.attack) env *= t / s.attack;
    const double left = s.duration - t;
    if (s.decay > 0 && left < s.decay) env *= left / s.decay;
    if (s.falloff > 0) env *= std::exp(-s.falloff * t);
    mix[first + i] += static_cast<float>(v * env * s.volume);
  }
}

}  // namespace

SoundRecipe ParseSoundRecipe(const json& j, const std::string& source) {
  if (!j.is_object()) Fault(source, "(root)", "expected an object");
  RejectUnknown(j, {"volume", "segments", "comment"}, source, "");
  SoundRecipe r;
  r.volume = ReadNumber(j, "volume", 1, 0, 2, source, "");
  auto it = j.find("segments");
  if (it == j.end()) Fault(source, "segments", "missing");
  if (!it->is_array() || it->empty()) Fault(source, "segments", "expected a non-empty array");
  for (size_t i = 0; i < it->size(); ++i)
    r.segments.push_back(ParseSegment((*it)[i], source, "segments[" + std::to_string(i) + "]"));
  return r;
}

SoundRecipe LoadSoundRecipe(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot open the file");
  json j;
  try {
    in >> j;
  } catch (const json::parse_error& e) {
    throw std::runtime_error(path + ": not valid JSON: " + e.what());
  }
  return ParseSoundRecipe(j, path);
}

float RecipeDuration(const SoundRecipe& recipe) {
  float end = 0, last = 0;
  for (const ToneSegment& s : recipe.segments) {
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
  mix.resize(static_cast<size_t>(std::lround(RecipeDuration(recipe) * sampleRate)), 0.0f);
  std::vector<int16_t> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) {
    const float v = std::clamp(mix[i] * recipe.volume, -1.0f, 1.0f);
    out[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
  }
  return out;
}

// --- AudioSystem ---

void AudioSystem::SetBackend(Backend* backend) {
  _backend = backend;
  _applied = _paused || _focusPaused;
  if (!_backend) return;
  for (const auto& [id, recipe] : _clips) _backend->LoadSound(id, recipe);
  _backend->PauseAudio(_applied);
}

void AudioSystem::Apply() {
  const bool want = _paused || _focusPaused;
  if (want == _applied) return;
  _applied = want;
  if (_backend) _backend->PauseAudio(want);
}

void AudioSystem::Play(const std::string& id, float volume) {
  if (onPlay) onPlay(id);
  if (!_clips.count(id)) {
    if (_warnedMissing.insert(id).second) Log::Warning("[AudioSystem] No sound clip named '" + id + "'.");
    return;
  }
  if (muted || !_backend) return;
  _backend->PlaySound(id, std::clamp(volume, 0.0f, 1.0f));
}

void AudioSystem::SetPaused(bool paused) {
  _paused = paused;
  Apply();
}

void AudioSystem::SetFocusPaused(bool paused) {
  _focusPaused = paused;
  Apply();
}

void AudioSystem::Register(const std::string& id, const SoundRecipe& recipe) {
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
      Register(f.stem().string(), LoadSoundRecipe(f.string()));
      ++loaded;
    } catch (const std::exception& e) {
      Log::Error(std::string("[AudioSystem] ") + e.what());
    }
  }
  return loaded;
}

void AudioSystem::Reset() {
  _backend = nullptr;
  _paused = _focusPaused = _applied = false;
  _clips.clear();
  _warnedMissing.clear();
}

}  // namespace gk
