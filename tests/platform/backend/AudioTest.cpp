/*
 * Follows sound from recipe text to backend calls. JSON is parsed into a SoundRecipe, Synthesize
 * turns that into 16-bit samples, and the tests measure length, pitch and peak on those samples,
 * for recipes built here and for the shipped content. The AudioSystem tests put a RecordingBackend
 * behind the static AudioSystem and compare the calls it receives with what was played, paused or
 * faded. That static state outlives a single test, so their fixture resets it before and after
 * each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/Log.h"
#include "tests/platform/NullBackend.h"
#include "tests/platform/TempDir.h"

namespace gk::test {
namespace {

using nlohmann::json;

// Returns the message of the fault, or an empty string when the recipe parses. Text that is not
// JSON at all escapes the catch, because nlohmann's parse_error is not a std::runtime_error, so
// cases must be well-formed JSON.
std::string ParseError(const std::string& text) {
  try {
    ParseSoundRecipe(json::parse(text), "sounds/Test.json");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(AudioRecipe, FaultsNameTheFileAndMember) {
  struct Case {
    const char* json;
    const char* want;
  };
  // The wanted text is searched for inside the message, so a case may pin only the part that
  // matters. "segments[0].duration: " fixes which member is blamed and leaves the wording after it
  // free.
  const Case cases[] = {
      {R"({"segments": []})", "sounds/Test.json: segments: expected a non-empty array"},
      {R"({"volume": 1})", "sounds/Test.json: segments: missing"},
      {R"({"segments": [{"duration": 0.1}, {"wave": "sqare"}]})",
       "segments[1].wave: unknown waveform \"sqare\""},
      {R"({"segments": [{"duration": -1}]})", "segments[0].duration: "},
      {R"({"segments": [{"duration": "long"}]})", "segments[0].duration: expected a number"},
      {R"({"segments": [{"frequency": 440}]})", "segments[0].frequency: unknown member"},
      {R"({"segments": [{"arpeggio": [0, "x"]}]})", "segments[0].arpeggio[1]: expected semitones"},
      {R"({"segments": [{"volume": 3}]})", "segments[0].volume: "},
      {R"({"loud": true, "segments": [{}]})", "sounds/Test.json: loud: unknown member"},
      {R"([1, 2])", "sounds/Test.json: (root): expected an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_NE(ParseError(c.json).find(c.want), std::string::npos) << ParseError(c.json);
  }
  EXPECT_EQ(ParseError(R"({"segments": [{}]})"), "");  // every member has a default
}

TEST(AudioRecipe, UnreadableFilesAreReportedWithTheirPath) {
  TempDir dir;
  std::ofstream(dir / "bad.json") << "{ not json";
  EXPECT_THROW(
      {
        try {
          LoadSoundRecipe(dir / "bad.json");
        } catch (const std::runtime_error& e) {
          EXPECT_NE(std::string(e.what()).find(dir / "bad.json"), std::string::npos);
          EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos);
          // Rethrown so that the surrounding EXPECT_THROW still sees the exception; the catch is
          // only there to look at the message first.
          throw;
        }
      },
      std::runtime_error);
  EXPECT_THROW(LoadSoundRecipe(dir / "absent.json"), std::runtime_error);
}

// Rising zero crossings per second in [from, to) seconds.
double Pitch(const std::vector<int16_t>& pcm, int rate, double from, double to) {
  // Counting whole crossings limits the precision to 1 / (to - from). A window of 0.8 s resolves
  // 1.25 Hz, one of 0.1 s only 10 Hz, and the tolerances of the callers allow for that.
  int crossings = 0;
  const size_t a = size_t(from * rate), b = std::min(pcm.size(), size_t(to * rate));
  // Starts one past the window's first sample because each step also reads pcm[i - 1].
  for (size_t i = a + 1; i < b; ++i)
    if (pcm[i - 1] < 0 && pcm[i] >= 0) ++crossings;
  return crossings / (to - from);
}

// Builds a recipe of one segment with a constant pitch. The 5 ms attack and decay are short enough
// to leave the middle of the tone at full level for the pitch and peak checks.
SoundRecipe Tone(Waveform w, float hz, float seconds) {
  SoundRecipe r;
  ToneSegment s;
  s.wave = w;
  s.startHz = s.endHz = hz;
  s.duration = seconds;
  s.attack = s.decay = 0.005f;
  r.segments.push_back(s);
  return r;
}

TEST(AudioSynth, DeterministicWithTheAskedDuration) {
  SoundRecipe seq = Tone(Waveform::Square, 660, 0.1f);
  seq.segments.push_back(Tone(Waveform::Noise, 0, 0.15f).segments[0]);  // follows: ends at 0.25
  SoundRecipe overlap = Tone(Waveform::Sine, 440, 0.3f);
  ToneSegment late = Tone(Waveform::Triangle, 880, 0.2f).segments[0];
  late.at = 0.5f;  // leaves a silent gap, ends at 0.7
  overlap.segments.push_back(late);
  struct Case {
    SoundRecipe r;
    float seconds;
  };
  const Case cases[] = {{seq, 0.25f}, {overlap, 0.7f}, {Tone(Waveform::Saw, 220, 1.0f), 1.0f}};
  for (int rate : {22050, 44100}) {
    for (const Case& c : cases) {
      const auto a = Synthesize(c.r, rate);
      // Whole sample vectors are compared, and one case contains noise, so the noise too must come
      // out the same on each call.
      EXPECT_EQ(a, Synthesize(c.r, rate));
      // Rounds instead of truncating: 0.25 s at 22050 Hz is 5512.5 samples, and 5513 are expected.
      EXPECT_EQ(a.size(), size_t(std::lround(c.seconds * rate)));
      EXPECT_FLOAT_EQ(RecipeDuration(c.r), c.seconds);
      EXPECT_EQ(a.front(), 0) << "attack starts from silence";
      EXPECT_LT(std::abs(a.back()), 600) << "decay ends near silence";
    }
  }
  // The gap in `overlap` really is silent.
  const auto pcm = Synthesize(overlap, 44100);
  // The first tone ends at 0.3 s and the next starts at 0.5 s; the range stays 10 ms inside that
  // gap. ASSERT stops at the first bad sample instead of reporting thousands.
  for (size_t i = size_t(0.31 * 44100); i < size_t(0.49 * 44100); ++i) ASSERT_EQ(pcm[i], 0);
}

TEST(AudioSynth, PitchGlideArpeggioAndVolume) {
  const int rate = 44100;
  const auto sine = Synthesize(Tone(Waveform::Sine, 441, 1), rate);
  // The window leaves out both ends of the tone, where the attack and decay shape the signal.
  EXPECT_NEAR(Pitch(sine, rate, 0.1, 0.9), 441, 3);
  int peak = 0;
  for (int16_t s : sine) peak = std::max(peak, std::abs(int(s)));
  EXPECT_NEAR(peak / 32767.0, 0.5, 0.01);  // the default segment volume

  SoundRecipe glide = Tone(Waveform::Triangle, 200, 1);
  glide.segments[0].endHz = 800;  // exponential: 400 Hz at the middle
  const auto g = Synthesize(glide, rate);
  EXPECT_NEAR(Pitch(g, rate, 0.45, 0.55), 400, 15);
  // The glide multiplies the pitch by 4 over one second, so at 0.9 s it is 200 * 4^0.9, about 696
  // Hz. It averages near 747 Hz over the last tenth.
  EXPECT_GT(Pitch(g, rate, 0.9, 1.0), 700);

  SoundRecipe arp = Tone(Waveform::Square, 300, 0.6f);
  arp.segments[0].arpeggio = {0, 12, 7};  // three equal steps of 0.2 s
  const auto p = Synthesize(arp, rate);
  // Each window stays 20 ms clear of the step changes at 0.2 and 0.4 s. The offsets are semitones
  // above 300 Hz: 12 doubles it to 600, and 7 gives about 449.5.
  EXPECT_NEAR(Pitch(p, rate, 0.02, 0.18), 300, 8);
  EXPECT_NEAR(Pitch(p, rate, 0.22, 0.38), 600, 10);
  EXPECT_NEAR(Pitch(p, rate, 0.42, 0.58), 300 * std::pow(2.0, 7 / 12.0), 10);

  SoundRecipe loud = Tone(Waveform::Square, 300, 0.2f);
  loud.volume = 2;
  loud.segments[0].volume = 1;
  // Recipe volume 2 times segment volume 1 asks for twice full scale. The clamp is symmetric, so
  // even -32768, which an int16_t could hold, counts as a failure.
  for (int16_t s : Synthesize(loud, rate)) ASSERT_GE(s, -32767);  // clamped, no wrap-around
}

TEST(AudioContent, EveryGameSoundHasAShortAudibleRecipe) {
  const char* ids[] = {"Card",    "Fire",    "Shoot",       "Heal",      "Win",         "Reward", "Click",
                       "Upgrade", "NewCard", "StartBattle", "EnemyKill", "EnemyDamage", "Coin",   "Merge",
                       "Place",   "Buy",     "Reroll",      "Lose",      "Hit"};
  for (const char* id : ids) {
    SCOPED_TRACE(id);
    const SoundRecipe r =
        LoadSoundRecipe(std::string(GRIDKEEP_SOURCE_DIR) + "/content/sounds/" + id + ".json");
    const float d = RecipeDuration(r);
    EXPECT_GT(d, 0.02f);
    EXPECT_LT(d, 1.5f);
    int peak = 0;
    for (int16_t s : Synthesize(r, 44100)) peak = std::max(peak, std::abs(int(s)));
    // The peak must lie between 4095 and 29490: loud enough to hear, yet below full scale.
    EXPECT_GT(peak, 32767 / 8);
    EXPECT_LT(peak, 32767 * 9 / 10) << "leave headroom for overlapping sounds";
  }
}

TEST(AudioRecipe, TracksOfNotesBecomeSegments) {
  // One pass has four steps of 0.25 s, so it lasts 1 s. A4 starts at 0.5 and is held for two
  // steps, the rest falls at 1.0 and C5 at 1.25; the second pass then starts at 1.5.
  const SoundRecipe r =
      ParseSoundRecipe(json::parse(R"({"length": 2, "tracks": [{"wave": "square", "step": 0.25, "volume": 0.3,
                      "notes": "A4 - . C5", "repeat": 2, "at": 0.5}]})"),
                       "t");
  ASSERT_EQ(r.segments.size(), 4u);  // two notes, twice; the rest is silence
  EXPECT_FLOAT_EQ(r.segments[0].at, 0.5f);
  EXPECT_FLOAT_EQ(r.segments[0].duration, 0.5f) << "\"-\" holds the note";
  EXPECT_FLOAT_EQ(r.segments[0].startHz, 440);
  EXPECT_FLOAT_EQ(r.segments[1].at, 1.25f);
  EXPECT_NEAR(r.segments[1].startHz, 523.25f, 0.01f);
  EXPECT_FLOAT_EQ(r.segments[2].at, 1.5f);
  EXPECT_FLOAT_EQ(r.segments[3].volume, 0.3f);
  // The last C5 starts at 2.25 and ends at 2.5, past the given length of 2, which still decides
  // the duration.
  EXPECT_FLOAT_EQ(RecipeDuration(r), 2) << "the length wins over the segments";
  float hz = 0;
  EXPECT_TRUE(NoteFrequency("C#3", hz));
  float flat = 0;
  EXPECT_TRUE(NoteFrequency("Db3", flat));
  EXPECT_FLOAT_EQ(hz, flat);
  // Refused in turn: a letter outside A to G, two names without an octave, an octave that is too
  // high, an unknown accidental and a surplus digit.
  for (const char* bad : {"H4", "C", "C#", "C9", "Cx4", "C44"}) EXPECT_FALSE(NoteFrequency(bad, hz)) << bad;
  EXPECT_NE(ParseError(R"({"tracks": [{"notes": "C4 Q4"}]})").find("tracks[0].notes: \"Q4\" is not a note"),
            std::string::npos);
  // A hold lengthens the note before it, so a track cannot open with one.
  EXPECT_NE(ParseError(R"({"tracks": [{"notes": "- C4"}]})").find("holds nothing"), std::string::npos);
  EXPECT_NE(
      ParseError(R"({"tracks": [{"notes": "C4", "wobble": 1}]})").find("tracks[0].wobble: unknown member"),
      std::string::npos);
}

TEST(AudioContent, MusicLoopsAreLongQuietEnoughAndJoinTheirStart) {
  for (const char* id : {"MusicLobby", "MusicBattle"}) {
    SCOPED_TRACE(id);
    const SoundRecipe r =
        LoadSoundRecipe(std::string(GRIDKEEP_SOURCE_DIR) + "/content/sounds/" + id + ".json");
    const int rate = 22050;
    const std::vector<int16_t> pcm = Synthesize(r, rate);
    EXPECT_GT(RecipeDuration(r), 8);
    EXPECT_EQ(pcm.size(), static_cast<size_t>(std::lround(RecipeDuration(r) * rate)));
    int peak = 0;
    for (int16_t s : pcm) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 32767 / 8);
    EXPECT_LT(peak, 32767 * 3 / 4) << "music sits under the effects";
    // Every note has faded out by the loop's end, so the jump back is not a click.
    EXPECT_LT(std::abs(int(pcm.back())), 32767 / 50);
  }
}

// Keeps the calls that AudioSystem makes so that tests can inspect them. Loads, plays and pauses
// are appended, which lets a test check their order and number, while music holds just the latest
// id and gain of each voice. The voice index goes straight into a two-element array, so it must be
// 0 or 1.
class RecordingBackend : public test::NullBackend {
 public:
  void SetMusicVoice(int voice, const std::string& id, float gain) override { music[voice] = {id, gain}; }
  std::pair<std::string, float> music[2];
  void LoadSound(const std::string& id, const SoundRecipe&) override { loaded.push_back(id); }
  void PlaySound(const std::string& id, float volume) override { played.push_back({id, volume}); }
  void PauseAudio(bool p) override { pauses.push_back(p); }
  std::vector<std::string> loaded;
  std::vector<std::pair<std::string, float>> played;
  std::vector<bool> pauses;
};

// Guards the static AudioSystem state between tests. A backend declared in a test body is already
// destroyed when TearDown runs. The muted flag is put back by hand, so a test that stops early
// while muted does not silence the next one.
class AudioSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { AudioSystem::Reset(); }
  void TearDown() override {
    AudioSystem::Reset();
    AudioSystem::muted = false;
  }
};

TEST_F(AudioSystemTest, LoadsRecipesByFileNameAndSkipsFaultyOnes) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sounds");
  std::ofstream(dir / "sounds/Coin.json") << R"({"segments": [{"wave": "square", "freq": 988}]})";
  std::ofstream(dir / "sounds/Click.json") << R"({"segments": [{}]})";
  std::ofstream(dir / "sounds/Broken.json") << R"({"segments": [{"wave": 3}]})";
  std::ofstream(dir / "sounds/notes.txt") << "not a recipe";
  RecordingBackend b;
  AudioSystem::SetBackend(&b);
  Log::Capture log;
  // Four files give two clips: Broken has a number where the waveform name belongs, and notes.txt
  // is not JSON by extension. The clips arrive in name order although Coin was written first.
  EXPECT_EQ(AudioSystem::LoadRecipes(dir.path()), 2);
  EXPECT_EQ(b.loaded, (std::vector<std::string>{"Click", "Coin"}));
  EXPECT_TRUE(AudioSystem::HasClip("Coin"));
  EXPECT_FALSE(AudioSystem::HasClip("Broken"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken.json: segments[0].wave"));

  // A folder without sounds counts as zero and logs an error, but the clips loaded earlier stay
  // registered, as the second backend below shows.
  EXPECT_EQ(AudioSystem::LoadRecipes(dir / "nowhere"), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "nowhere/sounds"));

  RecordingBackend later;  // a backend that comes after the loading gets every clip
  AudioSystem::SetBackend(&later);
  EXPECT_EQ(later.loaded, (std::vector<std::string>{"Click", "Coin"}));
}

TEST_F(AudioSystemTest, PlayPauseMuteAndTraces) {
  RecordingBackend b;
  AudioSystem::SetPaused(true);  // before a backend: handed over when one arrives
  AudioSystem::SetBackend(&b);
  EXPECT_EQ(b.pauses, std::vector<bool>{true});
  AudioSystem::SetPaused(false);
  AudioSystem::Register("Coin", Tone(Waveform::Square, 988, 0.1f));
  std::vector<std::string> trace;
  // The hook sits ahead of the muting and the clip lookup, so it sees all five requests below
  // while the backend gets only the first two.
  Subscription hook = AudioSystem::onPlay.Add([&](const std::string& id) { trace.push_back(id); });

  Log::Capture log;
  AudioSystem::Play("Coin", 0.5f);
  AudioSystem::Play("Coin", 7);  // volumes are clamped
  AudioSystem::Play("Nope");
  AudioSystem::Play("Nope");
  AudioSystem::muted = true;
  AudioSystem::Play("Coin");
  AudioSystem::muted = false;

  EXPECT_EQ(trace, (std::vector<std::string>{"Coin", "Coin", "Nope", "Nope", "Coin"}));
  ASSERT_EQ(b.played.size(), 2u);
  EXPECT_FLOAT_EQ(b.played[0].second, 0.5f);
  EXPECT_FLOAT_EQ(b.played[1].second, 1.0f);
  // Nope was requested twice, and only the first request may warn.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "a missing clip warns once";
  EXPECT_EQ(b.pauses, (std::vector<bool>{true, false}));
  AudioSystem::SetPaused(false);  // no change, no call
  EXPECT_EQ(b.pauses.size(), 2u);
  EXPECT_FALSE(AudioSystem::paused());
}

TEST_F(AudioSystemTest, FocusAndGamePausesDoNotUndoEachOther) {
  RecordingBackend b;
  AudioSystem::SetBackend(&b);
  // Drops whatever SetBackend handed over, so the comparisons below start from an empty list.
  b.pauses.clear();
  AudioSystem::SetPaused(true);        // the game pauses (reward screen)
  AudioSystem::SetFocusPaused(true);   // then the window loses focus
  AudioSystem::SetFocusPaused(false);  // focus back: the game is still paused
  // Sound is paused while either the game or the focus asks for it, and the backend hears only
  // changes of that combined state. Four calls so far therefore give a single true here once the
  // focus pair is taken back.
  EXPECT_EQ(b.pauses, std::vector<bool>{true});
  AudioSystem::SetFocusPaused(true);
  AudioSystem::SetPaused(false);  // the game resumes while the window is away
  EXPECT_EQ(b.pauses, std::vector<bool>{true});
  AudioSystem::SetFocusPaused(false);
  EXPECT_EQ(b.pauses, (std::vector<bool>{true, false}));
}

TEST_F(AudioSystemTest, HeadlessSdlBackendAcceptsClipsSilently) {
  BackendOptions o;
  o.headless = true;
  o.contentDir = GRIDKEEP_SOURCE_DIR "/content";
  auto backend = CreateSdlBackend(o);
  ASSERT_NE(backend, nullptr);
  AudioSystem::SetBackend(backend.get());
  // The total covers the shipped sounds folder, so adding or removing a recipe there means
  // changing this number.
  EXPECT_EQ(AudioSystem::LoadRecipes(o.contentDir), 21);  // 19 effects, 2 music loops
  int plays = 0;
  Subscription hook = AudioSystem::onPlay.Add([&](const std::string&) { ++plays; });
  AudioSystem::SetPaused(true);
  AudioSystem::Play("Coin");
  AudioSystem::SetPaused(false);
  AudioSystem::Play("Win");
  // A clip requested while paused still reaches the hook, so both requests count.
  EXPECT_EQ(plays, 2);
}

}  // namespace
}  // namespace gk::test

namespace gk::test {
namespace {

TEST_F(AudioSystemTest, VolumesScaleEffectsAndThePlayersMuteSilencesThem) {
  RecordingBackend b;
  AudioSystem::SetBackend(&b);
  AudioSystem::Register("Coin", Tone(Waveform::Square, 988, 0.1f));
  // The arguments act as overall, music and effects volume. A play at 0.8 becomes 0.8 * 0.5 * 0.5
  // = 0.2, and the music volume of 1 plays no part.
  AudioSystem::SetVolumes(0.5f, 1, 0.5f);
  AudioSystem::Play("Coin", 0.8f);
  AudioSystem::SetPlayerMuted(true);
  AudioSystem::Play("Coin");
  AudioSystem::SetPlayerMuted(false);
  AudioSystem::SetVolumes(1, 1, 0);
  AudioSystem::Play("Coin");
  // Neither the player's mute nor an effects volume of 0 leads to a call with gain 0; the backend
  // is not called at all.
  ASSERT_EQ(b.played.size(), 1u);
  EXPECT_FLOAT_EQ(b.played[0].second, 0.2f);
}

TEST_F(AudioSystemTest, MusicCrossFadesDucksAndFollowsItsVolume) {
  RecordingBackend b;
  AudioSystem::SetBackend(&b);
  AudioSystem::Register("A", Tone(Waveform::Sine, 220, 1));
  AudioSystem::Register("B", Tone(Waveform::Sine, 330, 1));
  AudioSystem::PlayMusic("A", 1);
  for (int i = 0; i < 60; ++i) AudioSystem::Update(1.0f / 60);
  // Which of the two voices takes the first loop is left open, so the test looks it up and uses 1
  // - a for the other.
  const int a = AudioSystem::voiceId(0) == "A" ? 0 : 1;
  EXPECT_EQ(b.music[a].first, "A");
  EXPECT_NEAR(b.music[a].second, 1, 1e-3);

  AudioSystem::PlayMusic("A", 1);  // already playing: nothing restarts
  AudioSystem::PlayMusic("B", 1);
  // Fades move only in Update, so 30 steps of 1/60 s bring a one-second fade to its middle.
  for (int i = 0; i < 30; ++i) AudioSystem::Update(1.0f / 60);
  // The squares of the gains add up to 1 in an equal-power fade, with both near 0.707 halfway. A
  // linear fade would have 0.5 each and a sum of only 0.5.
  const float sum = b.music[a].second * b.music[a].second + b.music[1 - a].second * b.music[1 - a].second;
  EXPECT_NEAR(sum, 1, 0.02) << "halfway through, the two loops share the loudness";
  EXPECT_EQ(b.music[1 - a].first, "B");
  // Makes 70 steps in total, about 1.17 s, so rounding in the summed time cannot leave the fade
  // unfinished.
  for (int i = 0; i < 40; ++i) AudioSystem::Update(1.0f / 60);
  EXPECT_EQ(b.music[a].first, "") << "the old loop stops once it has faded out";
  EXPECT_NEAR(b.music[1 - a].second, 1, 1e-3);

  AudioSystem::RequestDuck(true);
  for (int i = 0; i < 30; ++i) AudioSystem::Update(1.0f / 60);
  EXPECT_NEAR(b.music[1 - a].second, AudioSystem::kDuckGain, 1e-3);
  AudioSystem::RequestDuck(false);
  AudioSystem::SetVolumes(0.5f, 0.5f, 1);
  for (int i = 0; i < 30; ++i) AudioSystem::Update(1.0f / 60);
  // Overall 0.5 times music 0.5 gives 0.25, which also shows that the duck has been released.
  EXPECT_NEAR(b.music[1 - a].second, 0.25f, 1e-3);
  // The mute takes effect at once: no Update runs before the gain is compared with exactly 0.
  AudioSystem::SetPlayerMuted(true);
  EXPECT_EQ(b.music[1 - a].second, 0);
}

}  // namespace
}  // namespace gk::test
