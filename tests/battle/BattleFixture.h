/*
 * Gives battle tests a common start. A test fills content through Kind and Level, or through
 * LoadFixture, stores the settings it needs, and then calls Start, which builds the scene and runs
 * one frame. The helpers that reach the UI go through GameManager::Instance, so they need that
 * scene to exist.
 */
#pragma once
// A headless battle scene on a small level, driven frame by frame.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleContent.h"
#include "battle/GameManager.h"
#include "enemies/EnemyBehaviour.h"
#include "platform/Analytics.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/ui/Text.h"
#include "scenes/GameScene.h"
#include "tests/platform/EngineFixture.h"
#include "ui/UIManager.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace gk::test {

class BattleTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fresh in-memory store per test keeps stored progress and gold from leaking into the next
    // one.
    Settings::Use(std::make_unique<MemorySettingsStore>());
    TetrisWeaponManager::isTetrisScene = false;
    Analytics::ClearReports();
    Random::InitState(11);
    // The event is static, so handlers left by an earlier battle would still be called.
    EnemyBehaviour::OnEnemyDestroyed.Clear();
    content = BattleContent();
  }
  void TearDown() override {
    EngineTest::TearDown();
    TetrisWeaponManager::isTetrisScene = false;
  }

  // The returned pointer survives further calls, since the vector moves unique_ptrs and not the
  // EnemySO; it dies when SetUp replaces content.
  const EnemySO* Kind(const std::string& name, int health = 30, const std::string& prefab = "Goblin") {
    auto so = std::make_unique<EnemySO>();
    so->name = name;
    so->health = health;
    so->moveSpeed = 2;
    so->prefabName = prefab;
    content.enemies.push_back(std::move(so));
    return content.enemies.back().get();
  }
  // One level; each wave a list of (kind, count).
  void Level(std::vector<std::vector<std::pair<const EnemySO*, int>>> waves) {
    gk::Level level;
    for (auto& w : waves) {
      Wave wave;
      for (auto& [k, n] : w) wave.enemies.push_back({k, n});
      level.waves.push_back(wave);
    }
    content.levels.push_back(level);
  }
  bool LoadFixture() {
    std::string error;
    bool ok = content.Load(std::string(GRIDKEEP_SOURCE_DIR) + "/tests/fixtures/battle", error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }

  GameManager* Start() {
    BuildBattleScene(content);
    Frames(1);
    return GameManager::Instance.get();
  }
  UIManager* ui() { return GameManager::Instance->uIManager.get(); }
  std::string WaveText() { return ui()->waveTxt->text(); }
  std::vector<EnemyBehaviour*> Enemies() { return FindObjectsOfType<EnemyBehaviour>(); }
  void Fight() {
    if (TetrisWeaponManager::instance) TetrisWeaponManager::instance->Fight();
  }
  void KillAll() {
    for (EnemyBehaviour* e : Enemies()) e->ApplyDamage(1e6f);
  }
  // Kills the enemies spawned under one wave root ("Wave 1", "Wave 2", ...).
  void KillWave(const std::string& wave) {
    for (EnemyBehaviour* e : Enemies())
      if (e->transform()->parent()->parent()->gameObject()->name == wave) e->ApplyDamage(1e6f);
  }
  // Counts 60 frames to the second; the added half rounds to the nearest frame, so 0.3 s gives 18
  // even if the product falls just short.
  static void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

  BattleContent content;
};

}  // namespace gk::test
