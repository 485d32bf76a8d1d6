/*
 * Listens on AudioSystem::onPlay to see which one-shots an AudioSource lets through. AudioSystem
 * is static, so it is reset around each test, and the hook is dropped before the reset and the
 * engine's shutdown.
 */
#include <gtest/gtest.h>

#include "platform/Audio.h"
#include "platform/AudioSource.h"
#include "tests/platform/EngineFixture.h"

namespace gk::test {
namespace {

class AudioSourceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AudioSystem::Reset();
    playHook = AudioSystem::onPlay.Add([this](const std::string& id) { played.push_back(id); });
  }
  void TearDown() override {
    playHook.Reset();
    AudioSystem::Reset();
    EngineTest::TearDown();
  }
  std::vector<std::string> played;
  Subscription playHook;
};

TEST_F(AudioSourceTest, OneShotsOverlapAndRespectMuteAndEnabled) {
  auto* src = CreateGameObject("sfx")->AddComponent<AudioSource>();
  src->PlayOneShot("fire");
  src->PlayOneShot("fire", 0.5f);
  src->mute = true;
  // Each blocked call has its own id, so a sound that slips through names the rule that failed.
  // Every switch is put back before the next is tried, so one cause blocks at a time.
  src->PlayOneShot("muted");
  src->mute = false;
  src->SetEnabled(false);
  src->PlayOneShot("disabled");
  src->SetEnabled(true);
  src->gameObject()->SetActive(false);
  src->PlayOneShot("inactive");
  EXPECT_EQ(played, (std::vector<std::string>{"fire", "fire"}));
}

TEST_F(AudioSourceTest, ListenerPauseMapsToTheAudioSystem) {
  // Setting pause goes through to AudioSystem, and reading it gives the state back.
  AudioListener::pause = true;
  EXPECT_TRUE(AudioSystem::paused());
  EXPECT_TRUE(AudioListener::pause);
  AudioListener::pause = false;
  EXPECT_FALSE(AudioSystem::paused());
  EXPECT_FALSE(static_cast<bool>(AudioListener::pause));
}

}  // namespace
}  // namespace gk::test
