// One battle frame with 60 enemies and N live projectiles of mixed kinds:
// drift with its nearest-enemy query on every projectile of kinds 0-5, and
// the flights with their own target and hit queries. Projectiles that end are
// replaced between frames, outside the timing. Target: under 1 ms at 400.
#include <benchmark/benchmark.h>

#include "attacks/Bullet.h"
#include "content/AttackTemplates.h"
#include "enemies/EnemyBehaviour.h"
#include "enemies/EnemyTarget.h"
#include "platform/Engine.h"
#include "platform/Random.h"

namespace {

using namespace gk;

// TopUp walks this list in order and wraps round, so each kind gets an equal share of the shots:
// with eight entries, shot 9 uses entry 1.
const AttackType kMix[] = {
    AttackType::Wizard_MagicBall,          AttackType::Wizard_Dagger,  AttackType::Inventor_Piercing_Cogs,
    AttackType::Inventor_Dagger,           AttackType::Samurai_Blades, AttackType::Samurai_ArrowRain,
    AttackType::Samurai_Shiruken_Spinning, static_cast<AttackType>(12)};

int Live() {
  int n = 0;
  for (Bullet* b : FindObjectsOfType<Bullet>())
    if (!b->gameObject()->isDestroyed()) ++n;
  return n;
}

// Recounts after each shot, since one Fire need not add exactly one projectile, so the total can
// pass the target. `next` belongs to the caller, so the mix carries on where the last top-up
// stopped.
void TopUp(std::vector<CardSO>& cards, int target, int& next) {
  for (int live = Live(); live < target; live = Live()) {
    CardSO& c = cards[static_cast<size_t>(next++) % cards.size()];
    Vec3 origin{Random::Range(-2.5f, 2.5f), Random::Range(-3.0f, -1.0f), 0};
    Bullet::Fire(&c, origin, 1, 1);
  }
}

void BM_AttackFrame(benchmark::State& state) {
  Engine::Init();
  Random::InitState(3);
  auto* zone = CreateGameObject("Zone")->AddComponent<EnemyTarget>();
  for (int i = 0; i < 60; ++i) {
    GameObject* root = CreateGameObject("Enemy");
    // Ten columns by six rows: enemy 0 stands at (-2.5, 1) and enemy 59, in column 9 and row 5, at
    // (2.5, 3.5). The integer division picks the row.
    root->transform()->SetPosition(
        {-2.5f + 5.0f * static_cast<float>(i % 10) / 9, 1 + 0.5f * static_cast<float>(i / 10), 0});
    GameObject* body = CreateGameObject("Body", root->transform());
    body->SetTag("Enemy");
    auto* eb = body->AddComponent<EnemyBehaviour>();
    // Far more health than the hits can use up, and no movement, so the nearest-enemy queries face
    // the same 60 targets in every frame.
    eb->health = 1e12f;
    eb->moveSpeed = 0;
    eb->walkBobOffsetY = 0;
    zone->enemyList.emplace_back(body->transform());
  }
  std::vector<CardSO> cards;
  for (AttackType t : kMix) {
    CardSO c;
    c.name = "bench";
    c.attackType = t;
    // Kind 12 borrows the magic ball's template but keeps its own attackType.
    c.fireObject =
        AttackTemplates::FireTemplate(t == static_cast<AttackType>(12) ? AttackType::Wizard_MagicBall : t);
    cards.push_back(c);
  }
  const int target = static_cast<int>(state.range(0));
  int next = 0;
  TopUp(cards, target, next);
  Engine::StepFrames(30);
  for (auto _ : state) {
    state.PauseTiming();
    TopUp(cards, target, next);
    state.ResumeTiming();
    Engine::Step(1.0f / 60);
  }
  // Counted after the last step with no top-up, so projectiles that ended in that step are
  // missing.
  state.counters["projectiles"] = Live();
  Engine::Shutdown();
}
BENCHMARK(BM_AttackFrame)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
