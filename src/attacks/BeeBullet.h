#pragma once
// A stand-alone homing bee for fire templates: weaves toward its target and
// stings the first enemy it touches.
#include "platform/Object.h"

namespace gk {

class BeeBullet final : public Behaviour<BeeBullet> {
 public:
  void Initialize(Vec3 dir, int damage, float speed, Transform* target);
  void Update() override;
  void OnTriggerEnter2D(Collider2D* other) override;

  Vec3 direction() const { return _direction; }
  Vec3 startOffset() const { return _startOffset; }
  float timer() const { return _timer; }
  void SetLifeTime(float seconds) { _lifeTime = seconds; }

 private:
  Vec3 _direction{};
  int _damage = 0;
  float _speed = 0;
  Ref<Transform> _target;
  float _zigzagAmplitude = 0.5f;
  float _zigzagFrequency = 6;  // radians per second of game time
  float _lifeTime = 3;
  float _timer = 0;
  Vec3 _startOffset{};
};

}  // namespace gk
