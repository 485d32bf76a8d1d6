#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Random.h"

namespace gk {

namespace {
constexpr float kGravity = 9.81f;
constexpr size_t kFirstCapacity = 16;
}  // namespace

void ParticleSystem::OnEnable() {
  if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() { Stop(true); }

void ParticleSystem::Play() {
  _time = 0;
  _delayLeft = std::max(0.0f, main.startDelay);
  _rateCarry = 0;
  ResetBursts();
  _playing = true;
  _emitting = true;
}

void ParticleSystem::Stop(bool clear) {
  _emitting = false;
  if (clear) _particles.clear();
  _playing = !_particles.empty();
}

void ParticleSystem::Emit(int n) {
  Spawn(n);
  if (!_particles.empty()) _playing = true;
}

void ParticleSystem::Update() {
  // Not playing means nothing alive and nothing to emit: most finished
  // effects sit here until they are reused.
  if (!_playing) return;
  float dt = main.useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
  if (dt > 0) Simulate(dt);
}

bool ParticleSystem::BurstDone(size_t i) const {
  if (i < 32) return (_burstDone >> i) & 1u;
  const size_t word = i / 32 - 1;
  return word < _moreBurstsDone.size() && ((_moreBurstsDone[word] >> (i % 32)) & 1u);
}

void ParticleSystem::MarkBurstDone(size_t i) {
  if (i < 32) {
    _burstDone |= 1u << i;
    return;
  }
  // Bursts added after Play start out not done.
  const size_t word = i / 32 - 1;
  if (word >= _moreBurstsDone.size()) _moreBurstsDone.resize(word + 1, 0);
  _moreBurstsDone[word] |= 1u << (i % 32);
}

void ParticleSystem::ResetBursts() {
  _burstDone = 0;
  _moreBurstsDone.clear();
}

void ParticleSystem::Spawn(int n) {
  if (n <= 0) return;
  // The effect rides a moving object and nothing else here needs its whole
  // world placement: the position alone, by the same sums.
  const Vec3 origin = transform()->PeekPosition();
  const float baseRotation = transform()->rotationZ();
  n = std::min(n, main.maxParticles - particleCount());
  // Random does not touch the modules, so their fields are read once.
  const float radius = shape.radius;
  const float half = std::clamp(shape.arc, 0.0f, 360.0f) * 0.5f;
  const float centre = shape.angle + baseRotation;
  const Vec2 speedRange = main.startSpeed, lifeRange = main.startLifetime, sizeRange = main.startSize;
  const Color color = main.startColor;
  // An effect holds a dozen or so particles: a new one growing from empty,
  // particle by particle, would move its buffer five times.
  if (n > 0 && _particles.size() + static_cast<size_t>(n) > _particles.capacity())
    _particles.reserve(
        std::max({_particles.size() + static_cast<size_t>(n), 2 * _particles.capacity(), kFirstCapacity}));
  for (int i = 0; i < n; ++i) {
    Particle p;
    Vec2 offset = radius > 0 ? Random::insideUnitCircle() * radius : Vec2{};
    float deg = centre + Random::Range(-half, half);
    float speed = Random::Range(speedRange.x, speedRange.y);
    p.position = origin + Vec3{offset.x, offset.y, 0};
    p.velocity = Vec3{std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad), 0} * speed;
    p.lifetime = std::max(1e-3f, Random::Range(lifeRange.x, lifeRange.y));
    p.size = Random::Range(sizeRange.x, sizeRange.y);
    p.color = color;
    _particles.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  // Age first so a particle emitted this step starts at age 0. One pass ages,
  // moves and drops the dead, keeping the survivors in order; nothing is
  // copied until the first one dies.
  if (!_particles.empty()) {
    const float fall = main.gravityModifier * kGravity * dt;
    Particle* p = _particles.data();
    Particle* const end = p + _particles.size();
    auto step = [&](Particle& q) {
      q.age += dt;
      q.velocity.y -= fall;
      q.position += q.velocity * dt;
      return q.age >= q.lifetime;
    };
    while (p != end && !step(*p)) ++p;
    if (p != end) {
      Particle* out = p;
      for (++p; p != end; ++p)
        if (!step(*p)) *out++ = *p;
      _particles.erase(_particles.begin() + (out - _particles.data()), _particles.end());
    }
  }

  if (_emitting) {
    float step = dt;
    if (_delayLeft > 0) {
      float used = std::min(_delayLeft, step);
      _delayLeft -= used;
      step -= used;
    }
    // Long frames may cross several loop cycles; cap the work per frame.
    for (int guard = 0; step > 0 && _emitting && guard < 64; ++guard) {
      const float duration = std::max(1e-3f, main.duration);
      const float from = _time;
      const float to = std::min(duration, _time + step);
      // What is left of the step can be too small to move the clock at all.
      if (to <= from && from < duration) break;
      if (emission.enabled) {
        for (size_t i = 0; i < emission.bursts.size(); ++i)
          if (!BurstDone(i) && emission.bursts[i].time < to + 1e-6f &&
              emission.bursts[i].time >= from - 1e-6f) {
            MarkBurstDone(i);
            Spawn(emission.bursts[i].count);
          }
        if (emission.rateOverTime > 0) {
          _rateCarry += emission.rateOverTime * (to - from);
          int n = static_cast<int>(_rateCarry);
          _rateCarry -= static_cast<float>(n);
          Spawn(n);
        }
      }
      step -= to - from;
      _time = to;
      if (_time >= duration) {
        if (main.loop) {
          _time = 0;
          ResetBursts();
        } else {
          _emitting = false;
        }
      }
    }
  }
  _playing = _emitting || !_particles.empty();
}

Bounds ParticleSystem::bounds() const {
  if (_particles.empty()) return {transform()->position(), {}};
  Vec3 lo = _particles[0].position, hi = lo;
  for (const Particle& p : _particles) {
    lo = {std::min(lo.x, p.position.x - p.size), std::min(lo.y, p.position.y - p.size), 0};
    hi = {std::max(hi.x, p.position.x + p.size), std::max(hi.y, p.position.y + p.size), 0};
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

bool ParticleSystem::AppendDrawItems(const FrameView& view, DrawList& out) const {
  bool any = false;
  const Looks& looks = this->looks();
  const AssetPath image = TextureOr(sprite);
  for (const Particle& p : _particles) {
    float k = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    float size = p.size * (1 + (lifetime.endSizeFactor - 1) * k) * view.pixelsPerUnit;
    Color c = p.color * looks.color;
    c.a *= 1 + (lifetime.endAlpha - 1) * k;
    Vec2 px = view.ToPixels(p.position);
    if (size <= 0 || c.a <= 0 || !view.Overlaps(px, size)) continue;
    any = true;
    if (image.empty()) {
      DrawRect r;
      r.x = px.x - size * 0.5f;
      r.y = px.y - size * 0.5f;
      r.w = r.h = size;
      r.cornerRadius = size * 0.5f;
      r.color = c;
      out.Add(r);
      continue;
    }
    DrawSprite q;
    q.image = image;
    q.cx = px.x;
    q.cy = px.y;
    q.w = q.h = size;
    q.tint = c;
    EmitSpriteQuad(view, out, q, looks.emission);
  }
  return any;
}

}  // namespace gk
