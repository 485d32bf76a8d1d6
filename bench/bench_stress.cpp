// The worst battle frame a player should meet: the real Game scene in the
// fight, 200 enemies spread over the battlefield and 800 projectiles of every
// kind, with the whole HUD up. Targets: the update at most 1 ms median; the
// update and the software draw at 540 x 960 under 8 ms.
//
// The headless backend draws frame N's pixels on other threads while frame
// N+1 is updated. BM_StressFrameUpdateDraw is that pipelined cost per frame
// (what a headless run pays); BM_StressFrameUpdateDrawSerial waits for each
// frame's pixels before the next update (update plus the whole draw). Both
// count the CPU of every thread of the process.
//
// Enemies are stationary and cannot die, so the field stays full and the level
// never reaches a wave break; every hit still flashes, floats its number and
// steers the projectiles. Projectiles that end are replaced between frames:
// outside the timing for the update alone, inside it with the draw (whose
// pixels are drawn on other threads while the next frame is prepared). The
// counters are the live counts at the start of the timed frames.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attacks/Bullet.h"
#include "battle/GameManager.h"
#include "content/AttackTemplates.h"
#include "content/BattleTemplates.h"
#include "enemies/EnemyBehaviour.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/render/Renderer.h"
#include "scenes/Scenes.h"
#include "weapongrid/TetrisWeaponManager.h"

namespace {

using namespace gk;

constexpr int kEnemies = 200;
constexpr int kProjectiles = 800;
constexpr float kDt = 1.0f / 60;
constexpr float kInvulnerable = 1e12f;
const char* const kEnemyKinds[] = {"Goblin", "Orc", "Skeleton", "Brute", "Shadow"};

int LiveProjectiles() {
  int n = 0;
  for (Bullet* b : FindObjectsOfType<Bullet>())
    if (!b->gameObject()->isDestroyed()) ++n;
  return n;
}

// The same count from the scene's roots alone, where every projectile is
// made: cheap enough to time with the frame. Open checks the two agree.
int LiveRootProjectiles() {
  int n = 0;
  for (const auto& r : Engine::scene().roots())
    if (!r->isDestroyed() && r->activeSelf() && r->GetComponent<Bullet>()) ++n;
  return n;
}

class StressBattle {
 public:
  // Empty on success, else what failed.
  // `draw`: the warm-up draws too, so rasters and glyphs are made before timing.
  std::string Open(bool draw) {
    Log::SetMinLevel(LogLevel::Error);
    Assets::SetContentDir(GRIDKEEP_SOURCE_DIR "/content");
    Random::InitState(5);
    Settings::Use(nullptr);
    BackendOptions bo;
    bo.headless = true;
    bo.width = bo.windowW = 540;
    bo.height = bo.windowH = 960;
    bo.mute = true;
    bo.contentDir = GRIDKEEP_SOURCE_DIR "/content";
    _backend = CreateSdlBackend(bo);
    if (!_backend) return "no headless backend";

    Engine::Init();
    RegisterGameScenes();
    AudioSystem::SetBackend(_backend.get());
    AudioSystem::muted = true;
    AudioSystem::LoadRecipes(bo.contentDir);
    Renderer::Install(_backend.get());
    _render = Engine::render;
    if (!draw) Engine::render = nullptr;
    // Every deck and hero in play, as late in a run.
    for (const auto& k : GameManager::DeckActiveKeys) Settings::SetInt(k, 1);
    for (const auto& k : GameManager::HeroKeys) Settings::SetInt(k, 1);
    if (!SceneManager::LoadSceneNow("Game")) return "no Game scene";
    Engine::StepFrames(2);
    if (!TetrisWeaponManager::instance) return "no weapon manager in the Game scene";
    TetrisWeaponManager::instance->Fight();
    Engine::StepSeconds(1);  // the panel slides down for the fight

    for (int t = 0; t < kAttackTypeCount; ++t) {
      CardSO c;
      c.name = "stress";
      c.attackType = static_cast<AttackType>(t);
      c.fireObject = AttackTemplates::FireTemplate(c.attackType);
      if (!c.fireObject) return "no fire template for " + AttackTemplates::FireTemplateName(c.attackType);
      _cards.push_back(c);
    }
    for (const char* kind : kEnemyKinds)
      if (!BattleTemplates::EnemyTemplate(kind)) return std::string("no enemy template ") + kind;

    TopUp();
    // Two seconds first: flights under way (and rasters made, glyphs cached).
    for (int i = 0; i < 120; ++i) {
      TopUp();
      Engine::Step(kDt);
    }
    if (LiveRootProjectiles() != LiveProjectiles()) return "a projectile lives below the scene's roots";
    return Steady() ? "" : "the fight did not hold";
  }

  void Finish() { _backend->Finish(); }

  void Close() {
    Engine::render = _render;
    Engine::Shutdown();
    AudioSystem::SetBackend(nullptr);
    Renderer::Install(nullptr);
    _backend.reset();
    Log::SetMinLevel(LogLevel::Info);
  }

  // Refills both populations; also pins the level's own enemies, so no kill
  // opens a wave break and none reaches the fortress.
  void TopUp() {
    int enemies = 0;
    for (EnemyBehaviour* eb : Bullet::LiveEnemies()) {
      eb->health = kInvulnerable;
      eb->moveSpeed = 0;
      ++enemies;
    }
    for (; enemies < kEnemies; ++enemies) SpawnEnemy(_nextEnemy++);
    // Counted once: a volley that splits shows in the next frame's count.
    for (int live = LiveRootProjectiles(); live < kProjectiles; ++live) {
      const CardSO& c = _cards[static_cast<size_t>(_nextCard++) % _cards.size()];
      Bullet::Fire(&c, {Random::Range(-2.5f, 2.5f), Random::Range(-3.0f, -1.0f), 0}, 1, 1);
    }
  }

  // The fight is still running: not paused, not back in the weapon phase.
  static bool Steady() { return Time::timeScale == 1 && !TetrisWeaponManager::isTetrisScene; }

  static int LiveEnemyCount() { return static_cast<int>(Bullet::LiveEnemies().size()); }

 private:
  void SpawnEnemy(int i) {
    // A jittered 20 x 10 grid over x -2.5..2.5, y 0..3.5.
    const int col = i % 20, row = (i / 20) % 10;
    const Vec3 at{-2.5f + 5.0f * static_cast<float>(col) / 19 + Random::Range(-0.05f, 0.05f),
                  3.5f * static_cast<float>(row) / 9 + Random::Range(-0.05f, 0.05f),
                  0.84f + 0.0001f * static_cast<float>(i % 1000)};
    const GameManager* gm = GameManager::Instance.get();
    Transform* parent = gm && gm->enemyParent ? gm->enemyParent->transform() : nullptr;
    GameObject* clone = Instantiate(BattleTemplates::EnemyTemplate(kEnemyKinds[i % 5]), at, 0, parent);
    auto* eb = clone ? clone->GetComponentInChildren<EnemyBehaviour>(true) : nullptr;
    if (!eb) return;
    eb->health = kInvulnerable;
    eb->moveSpeed = 0;
    eb->attack = 1;
    eb->rewardGold = 1;
  }

  std::unique_ptr<Backend> _backend;
  std::function<void()> _render;
  std::vector<CardSO> _cards;
  int _nextEnemy = 0;
  int _nextCard = 0;
};

enum class Drawing { None, Pipelined, Serial };

void Run(benchmark::State& state, Drawing drawing) {
  const bool draw = drawing != Drawing::None;
  StressBattle battle;
  if (std::string error = battle.Open(draw); !error.empty()) {
    state.SkipWithError(error.c_str());
    battle.Close();
    return;
  }
  // The renderer stays installed either way (only the frame's draw is off), so
  // text is measured as in the game.
  double enemies = 0, projectiles = 0;
  bool steady = true;
  int left = static_cast<int>(state.max_iterations);
  for (auto _ : state) {
    // The backend draws one frame's pixels while the next is prepared, so
    // the draw variant times its top-up and counting too rather than hide
    // them in a pause, and its last frame waits for its pixels.
    if (!draw) state.PauseTiming();
    battle.TopUp();
    enemies += StressBattle::LiveEnemyCount();
    projectiles += LiveRootProjectiles();
    steady = steady && StressBattle::Steady();
    if (!draw) state.ResumeTiming();
    Engine::Step(kDt);
    if (drawing == Drawing::Serial || (draw && --left == 0)) battle.Finish();
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["enemies"] = enemies / n;
  state.counters["projectiles"] = projectiles / n;
  if (!steady) state.SkipWithError("the fight paused or ended during the run");
  battle.Close();
}

void BM_StressFrameUpdate(benchmark::State& state) { Run(state, Drawing::None); }
void BM_StressFrameUpdateDraw(benchmark::State& state) { Run(state, Drawing::Pipelined); }
void BM_StressFrameUpdateDrawSerial(benchmark::State& state) { Run(state, Drawing::Serial); }
// A fixed count: the field fills up over the first seconds, so runs of
// different lengths would measure different frames. Repetitions give the
// median the target is stated in.
BENCHMARK(BM_StressFrameUpdate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StressFrameUpdateDraw)->Unit(benchmark::kMillisecond)->Iterations(100)->MeasureProcessCPUTime();
BENCHMARK(BM_StressFrameUpdateDrawSerial)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->MeasureProcessCPUTime();

}  // namespace
