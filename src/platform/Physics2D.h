#pragma once
// 2D contacts: box and circle colliders, rigid bodies as data, begin/end
// notifications after each fixed step. No forces, no collision response.
//
// Which pairs report
// - A collider belongs to the nearest enabled Rigidbody2D on its own object or
//   up its parents (attachedRigidbody). A collider without one is static.
// - A collider whose rigid body is not `simulated` is out of the world: no
//   contacts, no query hits. Switching `simulated` off ends its contacts at
//   the next step.
// - A pair reports only if at least one side has a rigid body that is not
//   Static. Colliders of the same rigid body never pair. So a moving thing
//   that must be seen (enemy, bee, battle weapon) carries a kinematic body;
//   the areas it enters (fortress, enemy zone, cell images) need none.
//   Kinematic solid pairs report too: there is no response to skip them for.
// - A pair where either side is a trigger is a trigger contact
//   (OnTriggerEnter2D/Exit2D), otherwise a collision (OnCollisionEnter2D/
//   Exit2D). Touching edges count as overlapping.
// - Colliders pair only within one space. The space is the nearest ancestor
//   (or the object itself) marked with Physics2D::SetOwnSpace, else 0: the
//   world and camera canvases share 0, overlay canvases get their own.
//
// Delivery
// - Physics2D::Step (after each fixed step's FixedUpdate) moves simulated,
//   non-static bodies by their velocity, then finds the overlapping pairs,
//   compares them with the last step and delivers every end, then every
//   begin, each in (lower collider serial, higher serial) order. Serials
//   follow creation order, so a scripted run always delivers the same way.
// - Each notification goes to every active and enabled component of the
//   collider's object, and of its rigid body's object when that differs;
//   first to the lower-serial side, then to the other.
// - Disabling or destroying a collider, or deactivating its object, ends its
//   contacts at once (from its OnDisable), so the other side is told while
//   the collider still exists and `other` is never dangling. The collider's
//   own object is told too when only the collider was switched off; objects
//   on their way out (destroyed, or inactive) are not told. Re-enabling a
//   collider that still overlaps gives a fresh begin at the next step.
// - Shapes are read from the transforms at each step, so SyncTransforms has
//   nothing to do; it exists for callers that move then re-enable.
#include <cstdint>
#include <vector>

#include "platform/Object.h"

namespace gk {

class Rigidbody2D;

enum class RigidbodyType2D : uint8_t { Dynamic, Kinematic, Static };

enum class RigidbodyConstraints2D : uint32_t {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezePosition = 3,
  FreezeRotation = 4,
  FreezeAll = 7,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return static_cast<RigidbodyConstraints2D>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints2D operator&(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return static_cast<RigidbodyConstraints2D>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints2D operator~(RigidbodyConstraints2D a) {
  return static_cast<RigidbodyConstraints2D>(~static_cast<uint32_t>(a) & 7u);
}
constexpr bool HasFlag(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

// Handed to OnCollisionEnter2D/Exit2D. `collider` is the incoming (other)
// collider, `otherCollider` the receiver's own, as in the engine we follow.
struct Collision2D {
  Collider2D* collider = nullptr;
  Collider2D* otherCollider = nullptr;
  GameObject* gameObject = nullptr;  // the incoming collider's object
  Rigidbody2D* rigidbody = nullptr;  // the incoming collider's body, if any
  Rigidbody2D* otherRigidbody = nullptr;
};

// A collider's shape in world space. A box is a parallelogram (centre plus
// two half-edge vectors) so rotation, non-uniform scale and the shear of a
// rotated parent are all exact.
struct Shape2D {
  enum Type : uint8_t { Circle, Box } type = Circle;
  Vec2 center{};
  Vec2 halfU{}, halfV{};  // box
  float radius = 0;       // circle
  Rect Bounds() const;
  bool Contains(Vec2 p) const;
  static bool Overlap(const Shape2D& a, const Shape2D& b);
};

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  bool isTrigger = false;
  Vec2 offset{};  // local, so it scales and rotates with the transform

  // The collider takes part while it is enabled and its object active; these
  // keep the physics world's list in step with that.
  void OnEnable() final;
  void OnDisable() final;

  Rigidbody2D* attachedRigidbody() const;
  // Key of the space this collider pairs in (see the top of this file).
  uint64_t space() const;
  Shape2D WorldShape() const;
  // World axis-aligned box around the shape.
  Rect bounds() const { return WorldShape().Bounds(); }
  bool OverlapPoint(Vec2 p) const { return WorldShape().Contains(p); }
  // Pure geometry, whatever the pair rules say.
  bool Overlaps(const Collider2D& other) const { return Shape2D::Overlap(WorldShape(), other.WorldShape()); }
  // Creation order; contacts are keyed and delivered by it.
  uint32_t serial() const { return _serial; }

 protected:
  Collider2D();
  Collider2D(const Collider2D& o);
  virtual Shape2D LocalShape() const = 0;  // in the transform's local space
  // Which of the two kinds this is, so the step builds shapes without a call.
  Shape2D::Type _kind = Shape2D::Circle;

 private:
  friend class Physics2D;
  uint32_t _serial;
  int32_t _slot = -1;  // index in the world's collider list
  uint32_t _contacts = 0;
};

class BoxCollider2D final : public Behaviour<BoxCollider2D, Collider2D> {
 public:
  BoxCollider2D() { _kind = Shape2D::Box; }
  Vec2 size{1, 1};

 protected:
  Shape2D LocalShape() const override;
};

class CircleCollider2D final : public Behaviour<CircleCollider2D, Collider2D> {
 public:
  float radius = 0.5f;

 protected:
  Shape2D LocalShape() const override;
};

// Data only, apart from moving by velocity. Dynamic and kinematic behave the
// same here since no forces exist; Static pairs like a plain collider.
class Rigidbody2D final : public Behaviour<Rigidbody2D> {
 public:
  Rigidbody2D() = default;
  // A copy joins the world at its own OnEnable, wherever its original is.
  Rigidbody2D(const Rigidbody2D& o)
      : Behaviour(o),
        velocity(o.velocity),
        angularVelocity(o.angularVelocity),
        simulated(o.simulated),
        bodyType(o.bodyType),
        constraints(o.constraints) {}
  ~Rigidbody2D() override;
  Vec2 velocity{};
  float angularVelocity = 0;  // degrees per second
  bool simulated = true;
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  RigidbodyConstraints2D constraints = RigidbodyConstraints2D::None;

  bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
  void SetKinematic(bool k) { bodyType = k ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic; }

  void OnEnable() final;
  void OnDisable() final;

 private:
  friend class Physics2D;
  int32_t _slot = -1;
};

class Physics2D {
 public:
  // One physics step: move bodies, detect, deliver. Called by the frame loop.
  static void Step();
  // Forgets every collider, body, contact and space mark.
  static void Clear();
  static void SyncTransforms() {}

  // Gives `g` and everything under it a space of its own (overlay canvases).
  static void SetOwnSpace(GameObject* g, bool own);
  static bool HasOwnSpace(const GameObject* g);

  // Queries over the colliders taking part (triggers included) in one space,
  // ordered by serial.
  static Collider2D* OverlapPoint(Vec2 p, uint64_t space = 0);
  static std::vector<Collider2D*> OverlapPointAll(Vec2 p, uint64_t space = 0);
  static std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius, uint64_t space = 0);

  // Whether a and b are in contact as of the last step.
  static bool IsTouching(const Collider2D* a, const Collider2D* b);
  static size_t contactCount();

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  static void AddCollider(Collider2D* c);
  static void RemoveCollider(Collider2D* c, bool notify);
  static void TidyColliders();
  static void AddBody(Rigidbody2D* rb);
  static void RemoveBody(Rigidbody2D* rb);
  static void Integrate();
  static void Detect();
  static void Deliver();
  static void Notify(Collider2D* self, Collider2D* other, bool trigger, bool begin, bool skipLeaving);
  template <class F>
  static void QueryAll(uint64_t space, F&& hit);
};

}  // namespace gk
