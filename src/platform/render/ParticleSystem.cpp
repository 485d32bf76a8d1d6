#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Random.h"

namespace gk {

namespace {
constexpr float kGravity = 9.81f;
}

void ParticleSystem::OnEnable() {
  if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() { Stop(true); }

void ParticleSystem::Play() {
  _time = 0;
  _delayLeft = std::max(0.0f, main.startDelay);
  _rateCarry = 0;
  _burstDone.assign(emission.bursts.size(), false);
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
  float dt = main.useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
  if (dt > 0) Simulate(dt);
}

void ParticleSystem::Spawn(int n) {
  if (n <= 0) return;
  const Vec3 origin = transform()->position();
  const float baseRotation = transform()->rotationZ();
  n = std::min(n, main.maxParticles - particleCount());
  for (int i = 0; i < n; ++i) {
    Particle p;
    Vec2 offset = shape.radius > 0 ? Random::insideUnitCircle() * shape.radius : Vec2{};
    float half = std::clamp(shape.arc, 0.0f, 360.0f) * 0.5f;
    float deg = shape.angle + baseRotation + Random::Range(-half, half);
    float speed = Random::Range(main.startSpeed.x, main.startSpeed.y);
    p.position = origin + Vec3{offset.x, offset.y, 0};
    p.velocity = Vec3{std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad), 0} * speed;
    p.lifetime = std::max(1e-3f, Random::Range(main.startLifetime.x, main.startLifetime.y));
    p.size = Random::Range(main.startSize.x, main.startSize.y);
    p.color = main.startColor;
    _particles.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  // Age first so a particle emitted this step starts at age 0.
  const float g = main.gravityModifier * kGravity;
  for (Particle& p : _particles) {
    p.age += dt;
    p.velocity.y -= g * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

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
          if (!_burstDone[i] && emission.bursts[i].time < to + 1e-6f &&
              emission.bursts[i].time >= from - 1e-6f) {
            _burstDone[i] = true;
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
          _burstDone.assign(emission.bursts.size(), false);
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
