#pragma once
// A floating damage number: drifts up, then fades and removes itself.
#include <string>

#include "platform/Object.h"
#include "platform/ui/Text.h"

namespace gk {

class DamageText final : public Behaviour<DamageText> {
 public:
  float floatSpeed = 1;
  float horizontalDrift = 0.5f;
  float lifetime = 1;
  float fadeOutDuration = 0.5f;
  // Text only draws inside a canvas: numbers spawned without a parent join
  // this world-space layer, keeping their world position.
  static inline Ref<Transform> worldLayer;

  void Awake() override;
  void Update() override;
  void Initialize(const std::string& message, Color color);

 private:
  Ref<Text> _tmp;
  float _timer = 0;
  Vec3 _floatDirection{0, 1, 0};
  Color _originalColor;
  bool _fadingOut = false;
  float _fadeTimer = 0;
};

}  // namespace gk
