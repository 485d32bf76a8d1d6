#pragma once
// Burst particle effects. Particles are plain data inside the system, live in
// world space once emitted and are drawn as sprites (a round dot without one).
// Simulation runs on scaled time unless main.useUnscaledTime; directions and
// speeds come from gk::Random, so a seed replays the same effect.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace gk {

class ParticleSystem final : public Behaviour<ParticleSystem, Renderer> {
 public:
  // Module fields each frame reads come first in their module.
  struct MainModule {
    float duration = 1;  // seconds of emission per cycle
    bool loop = false;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    float gravityModifier = 0;  // 1 = 9.81 units/s² downward
    float startDelay = 0;
    Vec2 startLifetime{1, 1};    // random in range, seconds
    Vec2 startSpeed{1, 3};       // random in range, world units per second
    Vec2 startSize{0.2f, 0.2f};  // random in range, world units
    Color startColor = Color::white();
    int maxParticles = 1000;
  };
  struct Burst {
    float time = 0;  // seconds into the cycle
    int count = 10;
  };
  struct EmissionModule {
    std::vector<Burst> bursts{Burst{}};
    float rateOverTime = 0;  // particles per second on top of the bursts
    bool enabled = true;
  };
  struct ShapeModule {
    float radius = 0;  // particles start within this circle
    float arc = 360;   // degrees of spread, centred on `angle`
    float angle = 90;  // degrees, world: 90 is up
  };
  struct LifetimeModule {
    float endSizeFactor = 1;  // size at death relative to start
    float endAlpha = 1;       // alpha multiplier at death
  };
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 0.2f;
    Color color = Color::white();
  };

  // Hundreds of systems update every frame: what one update reads sits here
  // together, just past the renderer, instead of on lines all over the object.
 private:
  std::vector<Particle> _particles;
  float _time = 0;  // into the current cycle, after the start delay
  float _delayLeft = 0;
  float _rateCarry = 0;
  uint32_t _burstDone = 0;  // one bit per burst of this cycle; the rest in _moreBurstsDone
  bool _playing = false;
  bool _emitting = false;

 public:
  EmissionModule emission;
  MainModule main;
  ShapeModule shape;
  LifetimeModule lifetime;
  std::string sprite;  // under content/sprites; empty: round dots

  // playOnAwake replays on every activation (hit effects are toggled on),
  // and deactivation clears the particles.
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Play();
  // Stops emitting; with clear, also removes the live particles.
  void Stop(bool clear = true);
  void Clear() { _particles.clear(); }
  // Emits n particles now, ignoring the bursts.
  void Emit(int n);

  // Emitting, or particles still alive.
  bool isPlaying() const { return _playing; }
  bool isEmitting() const { return _emitting; }
  int particleCount() const { return static_cast<int>(_particles.size()); }
  const std::vector<Particle>& particles() const { return _particles; }
  float time() const { return _time; }

  Bounds bounds() const override;
  bool AppendDrawItems(const FrameView& view, DrawList& out) const override;

 private:
  void Simulate(float dt);
  void Spawn(int n);
  bool BurstDone(size_t i) const;
  void MarkBurstDone(size_t i);
  void ResetBursts();
  std::vector<uint32_t> _moreBurstsDone;  // bursts past the first 32, rarely any
};

}  // namespace gk
