// Per-step cost of trigger contacts: N moving colliders (circles and rotating
// boxes, all triggers, each on its own kinematic body) bouncing in a square
// whose size keeps about one contact per collider, so pairs begin and end
// every step. Target: 300 colliders at most 30 us a step. The same scene runs
// through Box2D sensors when it is installed, with the cheapest settings a
// trigger-only world would choose (one solver iteration each way, no
// continuous collision, no warm starting); the ratio times the two worlds
// step by step, interleaved, so both meet the same machine load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "platform/Engine.h"
#include "platform/Physics2D.h"

#ifdef GRIDKEEP_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

namespace {

using namespace gk;

constexpr float kDt = 0.02f;
constexpr float kRadius = 0.25f;
constexpr float kBoxW = 0.5f, kBoxH = 0.4f;

struct Item {
  Vec2 pos, vel;
  float angleDeg, spinDeg;
  bool circle;
};

float Side(int n) { return std::sqrt(static_cast<float>(n) * 1.2f); }

std::vector<Item> MakeItems(int n) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> u(0, 1);
  float side = Side(n);
  std::vector<Item> items;
  for (int i = 0; i < n; ++i) {
    float dir = u(rng) * 2 * kPi, speed = 1 + 2 * u(rng);
    bool circle = i % 2 == 0;
    items.push_back({{u(rng) * side, u(rng) * side},
                     {std::cos(dir) * speed, std::sin(dir) * speed},
                     u(rng) * 360,
                     circle ? 0 : (u(rng) - 0.5f) * 180,
                     circle});
  }
  return items;
}

// Turns a velocity component back into the square; both worlds use it.
float Bounce(float p, float v, float side) { return (p < 0 && v < 0) || (p > side && v > 0) ? -v : v; }

struct Counter final : Behaviour<Counter> {
  static inline long events = 0;
  void OnTriggerEnter2D(Collider2D*) override { ++events; }
  void OnTriggerExit2D(Collider2D*) override { ++events; }
};

class OursWorld {
 public:
  explicit OursWorld(int n) : _side(Side(n)) {
    Engine::Init();
    for (const Item& it : MakeItems(n)) {
      GameObject* g = CreateGameObject("c");
      g->transform()->SetPosition(Vec3(it.pos));
      g->transform()->SetLocalRotationZ(it.angleDeg);
      auto* rb = g->AddComponent<Rigidbody2D>();
      rb->SetKinematic(true);
      rb->velocity = it.vel;
      rb->angularVelocity = it.spinDeg;
      Collider2D* c;
      if (it.circle) {
        auto* cc = g->AddComponent<CircleCollider2D>();
        cc->radius = kRadius;
        c = cc;
      } else {
        auto* bc = g->AddComponent<BoxCollider2D>();
        bc->size = {kBoxW, kBoxH};
        c = bc;
      }
      c->isTrigger = true;
      g->AddComponent<Counter>();
      _bodies.push_back(rb);
    }
    Counter::events = 0;
  }
  ~OursWorld() { Engine::Shutdown(); }
  void Step() {
    Physics2D::Step();
    for (Rigidbody2D* rb : _bodies) {
      Vec3 p = rb->transform()->position();
      rb->velocity = {Bounce(p.x, rb->velocity.x, _side), Bounce(p.y, rb->velocity.y, _side)};
    }
  }
  long events() const { return Counter::events / 2; }  // each event reaches both sides
  size_t contacts() const { return Physics2D::contactCount(); }

 private:
  float _side;
  std::vector<Rigidbody2D*> _bodies;
};

#ifdef GRIDKEEP_HAVE_BOX2D
// Box2D never pairs two kinematic bodies, so its movers are dynamic bodies
// without gravity whose only fixtures are sensors: no response, same motion.
class Box2DWorld : public b2ContactListener {
 public:
  explicit Box2DWorld(int n) : _world(b2Vec2(0, 0)), _side(Side(n)) {
    _world.SetAllowSleeping(false);
    _world.SetContinuousPhysics(false);
    _world.SetWarmStarting(false);
    _world.SetSubStepping(false);
    _world.SetContactListener(this);
    for (const Item& it : MakeItems(n)) {
      b2BodyDef bd;
      bd.type = b2_dynamicBody;
      bd.position.Set(it.pos.x, it.pos.y);
      bd.angle = it.angleDeg * kDeg2Rad;
      bd.linearVelocity.Set(it.vel.x, it.vel.y);
      bd.angularVelocity = it.spinDeg * kDeg2Rad;
      b2Body* b = _world.CreateBody(&bd);
      b2CircleShape circle;
      circle.m_radius = kRadius;
      b2PolygonShape box;
      box.SetAsBox(kBoxW / 2, kBoxH / 2);
      b2FixtureDef fd;
      fd.shape = it.circle ? static_cast<b2Shape*>(&circle) : &box;
      fd.isSensor = true;
      fd.density = 1;
      b->CreateFixture(&fd);
      _bodies.push_back(b);
    }
  }
  void BeginContact(b2Contact*) override { ++_events; }
  void EndContact(b2Contact*) override { ++_events; }
  void Step() {
    _world.Step(kDt, 1, 1);
    for (b2Body* b : _bodies) {
      b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
      b->SetLinearVelocity(b2Vec2(Bounce(p.x, v.x, _side), Bounce(p.y, v.y, _side)));
    }
  }
  long events() const { return _events; }
  size_t contacts() const {
    size_t n = 0;
    for (const b2Contact* c = _world.GetContactList(); c; c = c->GetNext()) n += c->IsTouching();
    return n;
  }

 private:
  b2World _world;
  float _side;
  std::vector<b2Body*> _bodies;
  long _events = 0;
};
#endif

constexpr int kWarmup = 50;

#ifdef GRIDKEEP_HAVE_BOX2D
// Ours over Box2D's time for the same steps, one step of each in turn.
double InterleavedRatio(int n, int steps) {
  using Clock = std::chrono::steady_clock;
  OursWorld ours(n);
  Box2DWorld theirs(n);
  for (int i = 0; i < kWarmup; ++i) {
    ours.Step();
    theirs.Step();
  }
  Clock::duration oursTime{}, theirsTime{};
  for (int i = 0; i < steps; ++i) {
    auto t0 = Clock::now();
    ours.Step();
    auto t1 = Clock::now();
    theirs.Step();
    auto t2 = Clock::now();
    oursTime += t1 - t0;
    theirsTime += t2 - t1;
  }
  return std::chrono::duration<double>(oursTime).count() / std::chrono::duration<double>(theirsTime).count();
}
#endif

template <class World>
void RunWorld(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  World w(n);
  for (int i = 0; i < kWarmup; ++i) w.Step();
  long before = w.events();
  long steps = 0;
  for (auto _ : state) {
    w.Step();
    ++steps;
  }
  state.counters["events/step"] = static_cast<double>(w.events() - before) / static_cast<double>(steps);
  state.counters["contacts"] = static_cast<double>(w.contacts());
}

void BM_ContactsOurs(benchmark::State& state) {
  RunWorld<OursWorld>(state);
#ifdef GRIDKEEP_HAVE_BOX2D
  state.counters["ours/box2d"] = InterleavedRatio(static_cast<int>(state.range(0)), 500);
#endif
}
BENCHMARK(BM_ContactsOurs)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

#ifdef GRIDKEEP_HAVE_BOX2D
void BM_ContactsBox2D(benchmark::State& state) { RunWorld<Box2DWorld>(state); }
BENCHMARK(BM_ContactsBox2D)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
