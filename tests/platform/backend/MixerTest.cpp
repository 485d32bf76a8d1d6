// SDL_mixer is loaded when a device opens, not linked: the game must still
// find it and play through it (SDL's dummy audio driver stands in for a device).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Audio.h"
#include "platform/backend/sdl/SdlAudio.h"

namespace gk::sdl {
namespace {

TEST(MixerTest, OpensTheLoadedLibraryAndPlaysThroughIt) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);  // as the suite runs: no sound card needed
  ASSERT_NE(MixerLinkedVersion(), nullptr);
  EXPECT_EQ(MixerLinkedVersion()->major, SDL_MIXER_MAJOR_VERSION);
  Mixer mixer;
  EXPECT_FALSE(mixer.open());
  ASSERT_TRUE(mixer.Open()) << SDL_GetError();
  SoundRecipe beep;
  beep.segments.push_back(ToneSegment{});
  mixer.Load("beep", beep);
  mixer.Load("beep", beep);  // loaded again: the old chunk goes
  for (int i = 0; i < Mixer::kChannels + 2; ++i) mixer.Play("beep", 0.5f);  // more than there are channels
  mixer.SetPaused(true);
  mixer.Play("beep", 1.0f);
  mixer.SetPaused(false);
  mixer.SetMusicVoice(0, "beep", 0.8f);
  mixer.PauseMusic(true);
  mixer.SetMusicVoice(1, "beep", 0.2f);
  mixer.SetMusicVoice(0, "", 0);
  mixer.PauseMusic(false);
  EXPECT_TRUE(mixer.open());
}

}  // namespace
}  // namespace gk::sdl
