#pragma once
// Scenery that enemies touch (the rock bed in front of the fortress). While
// at least one object of the enemy tag is in contact, its sprite flickers
// between two tints as its scale breathes, and its hit-effect children blink.
// With reduced flashes it fades to a steady soft tint and the effects hold.
// Purely visual: it deals no damage and changes no game state.
//
// Contacts: it reacts alike to trigger and collision contacts. The engine
// has only 2D contacts, so the scene gives it a 2D collider; a 3D contact
// would reach it through the same begin and end handlers.
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace gk {

class SpriteRenderer;

class RockBedManager final : public Behaviour<RockBedManager> {
 public:
  Ref<SpriteRenderer> spriteRenderer;
  Color colorA = Color(1, 1, 1, 1);
  Color colorB = Color(219 / 255.0f, 219 / 255.0f, 219 / 255.0f, 1);
  float scaleAmplitude = 0.08f;
  Vec2 delayRange{0.08f, 0.25f};
  float lerpTime = 0.12f;
  bool useUnscaledTime = false;
  std::string enemyTag = "Enemy";
  std::vector<Ref<GameObject>> hitVfx;
  bool autoFindVfx = true;
  float vfxBlinkPeriod = 0.5f;

  void Awake() override;
  void OnDisable() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;
  void OnCollisionEnter2D(Collision2D& c) override;
  void OnCollisionExit2D(Collision2D& c) override;

  // One contact of any kind with `other` begins or ends.
  void ContactBegan(GameObject* other);
  void ContactEnded(GameObject* other);
  // Stops the flicker and the blinking; `restoreLook` puts the tint and scale back at once.
  void StopAllEffects(bool restoreLook = true);
  Routine FlickerLoop();
  Routine VfxBlinkLoop();
  // With reduced flashes, after the last contact: back to the own look over kSoftFadeSeconds.
  Routine FadeBack();

  int hits() const { return _hits; }

  // With reduced flashes: the steady tint (this far from colorA to colorB)
  // and how long it takes to fade in and out.
  static constexpr float kSoftTint = 0.3f;
  static constexpr float kSoftFadeSeconds = 0.5f;

 private:
  void ShowVfx(bool on);
  // One flicker step's look, softened when flashes are reduced.
  void Show(const Color& tint, const Vec3& scale);
  float Delta() const;
  Color _origColor = Color::white();
  Vec3 _origScale{1, 1, 1};
  int _hits = 0;
  RoutineHandle _flickerCo;
  RoutineHandle _vfxBlinkCo;
};

}  // namespace gk
