// What one run of the program stores, the next one starts with: the player's
// settings are applied to the engine, not only kept in the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/Analytics.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameClock.h"
#include "platform/Settings.h"
#include "platform/ui/Text.h"
#include "tests/e2e/GameRun.h"
#include "ui/PlayerSettings.h"

namespace gk::test {
namespace {

namespace fs = std::filesystem;

float DiskFloat(const std::map<std::string, SettingValue>& disk, const std::string& key) {
  auto it = disk.find(key);
  if (it == disk.end() || !std::holds_alternative<float>(it->second)) return -999;
  return std::get<float>(it->second);
}

// Starts the program in this process on `dataDir`, plays a few headless
// frames of `scene`, and leaves it running for the caller to look at.
std::unique_ptr<AppSession> Start(const fs::path& dataDir, const std::string& scene, int& code) {
  std::vector<std::string> args = {"gridkeep",      "--headless",
                                   "--frames",      "3",
                                   "--scene",       scene,
                                   "--data-dir",    dataDir.string(),
                                   "--content-dir", std::string(GRIDKEEP_SOURCE_DIR) + "/content"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return StartApp(static_cast<int>(argv.size()), argv.data(), code);
}

// A run leaves its settings in the engine: back to the defaults, so the next
// one shows only what it applied itself.
void ResetEngine() {
  PlayerSettings::Uninstall();
  Analytics::Close();
  Text::SetSizeScale(1);
  Screen::reduceFlashes = false;
  AudioSystem::SetVolumes(1, 0.7f, 1);
  AudioSystem::SetPlayerMuted(false);
  GameClock::Reset();
  Settings::Use(nullptr);
  SceneManager::ClearRegistry();
}

class StoredSettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetEngine(); }
};

TEST_F(StoredSettingsTest, ANewRunAppliesTheSettingsTheLastOneStored) {
  // The first run changes every setting on the battle's boards, then quits.
  const GameRun first = Play(1, "settings_for_next_run.jsonl", "stored-settings");
  ASSERT_EQ(first.exitCode, 0) << Tail(first);
  const auto disk = Disk(first);
  const float master = DiskFloat(disk, "Settings_MasterVolume");
  const float music = DiskFloat(disk, "Settings_MusicVolume");
  const float effects = DiskFloat(disk, "Settings_EffectsVolume");
  // Away from the defaults (1, 0.7, 1, 1.0x), so applying them shows.
  EXPECT_GT(master, 0.2f);
  EXPECT_LT(master, 0.8f);
  EXPECT_FLOAT_EQ(music, 1);
  EXPECT_FLOAT_EQ(effects, 0);
  EXPECT_FLOAT_EQ(DiskFloat(disk, "Settings_TextSize"), 1.4f);
  EXPECT_EQ(DiskInt(disk, "Settings_Mute"), 1);
  EXPECT_EQ(DiskInt(disk, "Settings_ReduceFlashes"), 1);
  EXPECT_EQ(DiskInt(disk, "Settings_GameSpeed"), 2);

  // The next run, the program itself: what the engine runs with.
  for (const char* scene : {"Lobby", "Game"}) {
    SCOPED_TRACE(scene);
    ResetEngine();
    int code = 0;
    std::unique_ptr<AppSession> app = Start(first.dataDir, scene, code);
    ASSERT_NE(app, nullptr) << "exit " << code;
    while (TickApp(*app, 1.0f / 60)) {
    }
    EXPECT_FLOAT_EQ(AudioSystem::masterVolume(), master);
    EXPECT_FLOAT_EQ(AudioSystem::musicVolume(), music);
    EXPECT_FLOAT_EQ(AudioSystem::effectsVolume(), effects);
    EXPECT_TRUE(AudioSystem::playerMuted());
    EXPECT_FLOAT_EQ(Text::sizeScale(), 1.4f);
    EXPECT_TRUE(Screen::reduceFlashes);
    // The speed is the battle's; the lobby always runs at 1x.
    EXPECT_FLOAT_EQ(GameClock::speed(), std::string(scene) == "Game" ? 2.0f : 1.0f);
    EXPECT_EQ(EndApp(std::move(app)), 0);
  }
  fs::remove_all(first.dataDir);
}

}  // namespace
}  // namespace gk::test
