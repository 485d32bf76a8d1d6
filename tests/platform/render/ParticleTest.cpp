/*
 * Steps particle systems through a known number of frames and checks how many particles live and
 * whether the system is playing or emitting. A test gets its system from a template, may adjust it
 * before the first frame emits anything, then advances time in steps of 1/60 s. Playing and
 * emitting differ: a system still plays while particles live after its cycle ends, but it no
 * longer emits. Frame counts are chosen to land clearly before or after a duration, lifetime or
 * burst time.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/render/ParticleSystem.h"
#include "tests/platform/render/RenderTestUtil.h"

namespace gk::test {
namespace {

class ParticleTest : public RenderTest {
 protected:
  // Settings go on the template before Instantiate, so the clone already has them when it wakes
  // and playOnAwake can take effect. The one burst is at time 0 with the given count, and an equal
  // minimum and maximum lifetime makes the particles die together. The clone sits at (0, 1, 0),
  // the centre of the fixture camera's view.
  ParticleSystem* Burst(int count, float duration, float lifetime, bool playOnAwake = true) {
    GameObject* tmpl = CreateTemplate("fx");
    auto* ps = tmpl->AddComponent<ParticleSystem>();
    ps->main.duration = duration;
    ps->main.startLifetime = {lifetime, lifetime};
    ps->main.playOnAwake = playOnAwake;
    ps->emission.bursts = {{0, count}};
    return Instantiate(ps, Vec3{0, 1, 0});
  }
};

TEST_F(ParticleTest, BurstEmitsThenEndsAfterDurationAndLifetime) {
  ParticleSystem* ps = Burst(12, 1, 0.4f);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_FLOAT_EQ(ps->main.duration, 1);
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 12);
  EXPECT_EQ(Frame().rects.size(), 12u);  // no sprite: round dots

  Frames(20);  // ~0.35 s: particles alive, still emitting
  EXPECT_EQ(ps->particleCount(), 12);
  EXPECT_TRUE(ps->isEmitting());
  Frames(12);  // past 0.4 s of life
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());  // the cycle still runs to its duration
  // That makes 63 frames, or 1.05 s, just past the 1 s duration.
  Frames(30);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(Frame().order.empty());
}

TEST_F(ParticleTest, ParticlesOutliveAShortDuration) {
  ParticleSystem* ps = Burst(3, 0.1f, 1.0f);
  // 12 frames are 0.2 s, twice the 0.1 s duration, while the particles have used only a fifth of
  // their 1 s life. The 60 frames after that outlast them.
  Frames(12);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 3);
  Frames(60);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, RunsOnScaledTimeAndStopsOnStop) {
  ParticleSystem* ps = Burst(5, 1, 1);
  // With time frozen even a burst due at time 0 must wait, so the count stays 0 until the scale is
  // 1 again.
  Time::timeScale = 0;
  Frames(5);
  EXPECT_EQ(ps->particleCount(), 0);
  Time::timeScale = 1;
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 5);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  Frames(5);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticleTest, LoopingReburstsEachCycleAndPlayOnAwakeOffWaits) {
  ParticleSystem* idle = Burst(4, 0.25f, 0.1f, false);
  ParticleSystem* loop = Burst(4, 0.25f, 0.1f);
  loop->main.loop = true;
  int bursts = 0;
  int last = 0;
  for (int i = 0; i < 55; ++i) {
    Frames(1);
    // Particles live 0.1 s in a 0.25 s cycle, so the count falls back to 0 before the next burst
    // and each rise marks exactly one burst. Bursts start at 0, 0.25, 0.5 and 0.75 s, giving four
    // within 55 frames.
    if (loop->particleCount() > last) ++bursts;
    last = loop->particleCount();
  }
  EXPECT_EQ(bursts, 4);  // 0.92 s of 0.25 s cycles
  EXPECT_TRUE(loop->isPlaying());
  EXPECT_FALSE(idle->isPlaying());
  EXPECT_EQ(idle->particleCount(), 0);
}

TEST_F(ParticleTest, EachActivationReplaysAndDeactivationClears) {
  GameObject* tmpl = CreateTemplate("stone");
  GameObject* vfx = CreateTemplate("hit_vfx", tmpl->transform());
  vfx->AddComponent<ParticleSystem>()->emission.bursts = {{0, 5}};
  // The effect is switched off inside the template, so its clone starts inactive and emits nothing
  // until it is activated.
  vfx->SetActive(false);
  GameObject* stone = Instantiate(tmpl, Vec3{0, 1, 0});
  auto* ps = stone->transform()->Find("hit_vfx")->gameObject()->GetComponent<ParticleSystem>();
  Frames(2);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 5);
  ps->gameObject()->SetActive(false);
  // No frame runs between SetActive(false) and this check: deactivation clears the particles at
  // once.
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  ps->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticleTest, SameSeedGivesSameParticles) {
  // Seeding comes before the system exists, so all its random draws follow from the seed.
  // Positions are copied out before Destroy, and the extra frame lets the old system go before the
  // next run.
  auto run = [&](uint64_t seed) {
    Random::InitState(seed);
    ParticleSystem* ps = Burst(6, 1, 2);
    Frames(30);
    std::vector<Vec3> out;
    for (auto& p : ps->particles()) out.push_back(p.position);
    Destroy(ps->gameObject());
    Frames(1);
    return out;
  };
  std::vector<Vec3> a = run(7), b = run(7), c = run(8);
  EXPECT_EQ(a.size(), 6u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(ParticleTest, GravityPullsStraightUpParticlesBackDown) {
  ParticleSystem* ps = Burst(3, 1, 2);
  ps->main.startSpeed = {2, 2};
  ps->main.gravityModifier = 1;
  ps->shape.arc = 0;  // straight up
  Frames(30);         // emitted on the first frame, then 29 steps of 1/60 s
  const float dt = 1 / 60.0f;
  // Gravity changes the speed before the particle moves, so step k falls k * 9.81 * dt * dt and 29
  // steps add up to 1 + 2 + ... + 29 = 435 of these. The result is 1 + 0.967 - 1.185, about 0.781.
  // Moving first would give 406 and miss the tolerance.
  const float expectY = 1 + 29 * 2 * dt - 9.81f * dt * dt * (29 * 30 / 2);
  ASSERT_EQ(ps->particleCount(), 3);
  for (auto& p : ps->particles()) {
    EXPECT_NEAR(p.position.x, 0, 1e-4);
    EXPECT_NEAR(p.position.y, expectY, 1e-3);
  }
}

TEST_F(ParticleTest, DeadParticlesDropOutAndSurvivorsKeepTheirOrder) {
  ParticleSystem* ps = Burst(40, 1, 0);
  // Replaces the zero lifetime passed to Burst before anything is emitted. The shortest lives
  // survive one step (0.0167 s) and die on the second, and the longest end by about 36 steps, well
  // under the loop's limit of 60.
  ps->main.startLifetime = {0.02f, 0.6f};
  Frames(1);
  ASSERT_EQ(ps->particleCount(), 40);
  const float dt = 1 / 60.0f;
  int frames = 0;
  while (ps->particleCount() > 0) {
    ASSERT_LT(++frames, 60);
    // A copy is needed because Frames changes the system's own list. The loop predicts the next
    // frame from it: age each particle by one step and keep those still younger than their
    // lifetime, in the same order.
    std::vector<ParticleSystem::Particle> before = ps->particles(), expect;
    for (auto p : before) {
      p.age += dt;
      if (p.age < p.lifetime) expect.push_back(p);
    }
    Frames(1);
    const auto& after = ps->particles();
    ASSERT_EQ(after.size(), expect.size()) << "frame " << frames;
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].lifetime, expect[i].lifetime) << i;  // same particle, same place
      EXPECT_EQ(after[i].size, expect[i].size) << i;
      EXPECT_EQ(after[i].age, expect[i].age) << i;
    }
  }
  EXPECT_GT(frames, 20);  // the deaths were spread over many frames
}

TEST_F(ParticleTest, StartDelayHoldsTheBurst) {
  // Automatic play is off so that the delay can be set before Play starts the clock. During the
  // delay the system counts as playing and emitting but its time stays 0; 13 frames, or 0.217 s,
  // pass the 0.2 s mark.
  ParticleSystem* ps = Burst(4, 0.5f, 1, false);
  ps->main.startDelay = 0.2f;
  ps->Play();
  Frames(11);  // ~0.18 s
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_TRUE(ps->isEmitting());
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_EQ(ps->time(), 0);
  Frames(2);
  EXPECT_EQ(ps->particleCount(), 4);
  EXPECT_GT(ps->time(), 0);
}

TEST_F(ParticleTest, EmitOnAStoppedSystemRunsItsParticlesOut) {
  ParticleSystem* ps = Burst(4, 0.5f, 0.2f, false);
  Frames(3);
  ASSERT_FALSE(ps->isPlaying());
  // Emit adds its particles at once, without a frame and without starting the cycle, so the burst
  // of 4 does not fire. They age from the very next frame, hence 5/60 s after five.
  ps->Emit(3);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  Vec3 start = ps->particles()[0].position;
  Frames(5);
  ASSERT_EQ(ps->particleCount(), 3);
  EXPECT_NE(ps->particles()[0].position, start);
  EXPECT_FLOAT_EQ(ps->particles()[0].age, 5 / 60.0f);
  Frames(10);  // past 0.2 s of life
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  ps->Play();  // the bursts still fire after a stop
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(ParticleTest, EveryBurstFiresOncePerCycle) {
  // More bursts than fit one word of done flags, and some added mid-cycle.
  ParticleSystem* ps = Burst(1, 0.5f, 10);
  ps->main.loop = true;
  ps->emission.bursts.clear();
  for (int i = 0; i < 40; ++i) ps->emission.bursts.push_back({0.01f * static_cast<float>(i), 1});
  ps->Play();
  Frames(14);  // 0.23 s: the bursts at 0 to 0.23
  EXPECT_EQ(ps->particleCount(), 24);
  // Appended while the first cycle is at 0.23 s, these are still due at 0.45 s and must not make
  // the 24 finished bursts fire again. A full cycle now gives 40 + 10 particles, and the 7 extra
  // come from the bursts at 0 to 0.06 s.
  for (int i = 0; i < 5; ++i) ps->emission.bursts.push_back({0.45f, 2});
  Frames(20);  // the first cycle done and 0.07 s into the next: 7 more
  EXPECT_EQ(ps->particleCount(), 40 + 5 * 2 + 7);
  Frames(30);  // the same point of the third cycle
  EXPECT_EQ(ps->particleCount(), 2 * (40 + 5 * 2) + 7);
}

TEST_F(ParticleTest, SpriteParticlesDrawAsSprites) {
  ParticleSystem* ps = Burst(2, 1, 1);
  ps->sprite = "fx/spark.svg";
  ps->main.startColor = Color(1, 0.5f, 0, 1);
  Frames(1);
  DrawList list = Frame();
  ASSERT_EQ(list.sprites.size(), 2u);
  EXPECT_EQ(list.sprites[0].image, "fx/spark.svg");
  EXPECT_EQ(list.sprites[0].tint, Color(1, 0.5f, 0, 1));
}

}  // namespace
}  // namespace gk::test
