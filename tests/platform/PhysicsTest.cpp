/*
 * Checks 2D physics by placing colliders and bodies, stepping the world and comparing the contacts
 * and callbacks that result. Probe components write to the shared gLog, so one comparison covers
 * who was told, about whom and in what order. Moving a transform shows in the log only after a
 * step, while disabling or destroying a collider ends its contacts without one. Shape tests use
 * worked positions or an inverse transform, and the pair search is compared with testing every
 * pair. Tests that loop over cases call Engine::Init first each time, so pointers from an earlier
 * case must not be used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Physics2D.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

// SetUp empties this before each test; tests that restart the engine in a loop empty it themselves
// for each case.
std::vector<std::string> gLog;

// Writes every contact callback as "receiver verb other".
struct Probe : Behaviour<Probe> {
  // Optional hook, run after the entry has been logged, so anything it triggers appears later in
  // the log.
  std::function<void(Collider2D*)> onEnter;
  void OnTriggerEnter2D(Collider2D* o) override {
    gLog.push_back(name() + " enter " + o->name());
    if (onEnter) onEnter(o);
  }
  void OnTriggerExit2D(Collider2D* o) override { gLog.push_back(name() + " exit " + o->name()); }
  // The collision is seen from the receiver: gameObject and rigidbody belong to the other side,
  // and otherCollider is the receiver's own. The " rb" suffix appears only if the other side has a
  // body.
  void OnCollisionEnter2D(Collision2D& c) override {
    gLog.push_back(name() + " hit " + c.gameObject->name + " own=" + c.otherCollider->name() +
                   (c.rigidbody ? " rb" : ""));
  }
  void OnCollisionExit2D(Collision2D& c) override { gLog.push_back(name() + " unhit " + c.collider->name()); }
};

using Log = std::vector<std::string>;

class PhysicsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    test::EngineTest::SetUp();
    gLog.clear();
  }
  // The position is set after parenting and in world space, so pos means the same place with or
  // without a parent.
  static GameObject* Obj(const std::string& name, Vec2 pos, Transform* parent = nullptr) {
    GameObject* g = CreateGameObject(name, parent);
    g->transform()->SetPosition(pos);
    g->AddComponent<Probe>();
    return g;
  }
  static BoxCollider2D* Box(GameObject* g, Vec2 size, bool trigger) {
    // The collider joins an active object before its size and kind are set, so the tests count on
    // the world reading these fields at a step or query, not when the component is added. The
    // circle helper works the same way.
    auto* c = g->AddComponent<BoxCollider2D>();
    c->size = size;
    c->isTrigger = trigger;
    return c;
  }
  static CircleCollider2D* Circle(GameObject* g, float r, bool trigger) {
    auto* c = g->AddComponent<CircleCollider2D>();
    c->radius = r;
    c->isTrigger = trigger;
    return c;
  }
  static Rigidbody2D* Kinematic(GameObject* g) {
    auto* rb = g->AddComponent<Rigidbody2D>();
    rb->SetKinematic(true);
    return rb;
  }
  // The usual battle pair: a trigger area and a kinematic mover outside it.
  void Zone() {
    zone = Obj("zone", {0, 0});
    // Covers -1 to 1 on both axes and has no body, so a contact with it needs a moving body on the
    // other side.
    zoneCollider = Box(zone, {2, 2}, true);
  }
  // The circle is solid, but against the trigger zone the pair still counts as a trigger contact.
  GameObject* Mover(const std::string& name, Vec2 pos) {
    GameObject* g = Obj(name, pos);
    Kinematic(g);
    Circle(g, 0.25f, false);
    return g;
  }
  GameObject* zone = nullptr;
  BoxCollider2D* zoneCollider = nullptr;
};

TEST_F(PhysicsTest, TriggerBeginAndEndReachBothObjectsAfterTheStep) {
  Zone();
  // Enemy layout: body on the root, collider and behaviour on a child.
  GameObject* root = Obj("enemy", {5, 0});
  Kinematic(root);
  GameObject* child = Obj("enemyBody", {5, 0}, root->transform());
  Circle(child, 0.25f, true);

  // Only the root is moved; the child follows to (0.5, 0), well inside the zone.
  root->transform()->SetPosition(Vec3(0.5f, 0, 0));
  EXPECT_TRUE(gLog.empty()) << "nothing before a step";
  Engine::Step(Time::fixedDeltaTime);  // one fixed step
  // The zone is told once, while the other side is told twice: on the collider's own object and on
  // the parent object that holds its body.
  EXPECT_EQ(gLog, (Log{"zone enter enemyBody", "enemyBody enter zone", "enemy enter zone"}));

  gLog.clear();
  Engine::Step(Time::fixedDeltaTime);
  EXPECT_TRUE(gLog.empty()) << "a lasting contact is not repeated";

  // The circle now begins at x 2.75, beyond the zone's edge at 1.
  root->transform()->SetPosition(Vec3(3, 0, 0));
  Physics2D::Step();
  EXPECT_EQ(gLog, (Log{"zone exit enemyBody", "enemyBody exit zone", "enemy exit zone"}));
}

TEST_F(PhysicsTest, SolidPairsGetCollisionCallbacksWithTheOtherSide) {
  GameObject* rock = Obj("rock", {0, 0});
  Box(rock, {1, 1}, false);
  // The circle reaches back to x 0.35, inside the rock's edge at 0.5.
  GameObject* m = Mover("walker", {0.6f, 0});
  Physics2D::Step();
  // The rock is told of a body on the walker, but the walker hears of none on the rock.
  EXPECT_EQ(gLog, (Log{"rock hit walker own=rock rb", "walker hit rock own=walker"}));
  gLog.clear();
  m->transform()->SetPosition(Vec3(2, 0, 0));
  Physics2D::Step();
  EXPECT_EQ(gLog, (Log{"rock unhit walker", "walker unhit rock"}));
}

TEST_F(PhysicsTest, PairReportsOnlyWithASimulatedMovingBodyOnOneSide) {
  // Shared means both colliders sit on children of one kinematic parent and so belong to the same
  // body. Unsimulated has a dynamic body that is taken out of the simulation.
  enum Body { None, Kin, Dyn, Static, Unsimulated, Shared };
  struct Case {
    Body a, b;
    bool reports;
  };
  // A pair reports when at least one side has a simulated body that is not static. A body that is
  // not simulated removes its collider even against a kinematic one, and two colliders of one body
  // do not meet.
  const Case cases[] = {
      {None, None, false},       {Kin, None, true},       {None, Dyn, true},   {Kin, Kin, true},
      {Static, None, false},     {Static, Static, false}, {Static, Kin, true}, {Unsimulated, None, false},
      {Unsimulated, Kin, false}, {Shared, Shared, false},
  };
  for (const Case& c : cases) {
    Engine::Init();
    gLog.clear();
    GameObject* parent = CreateGameObject("parent");
    if (c.a == Shared) Kinematic(parent);
    auto make = [&](const char* name, Body kind) {
      GameObject* g = Obj(name, {0, 0}, kind == Shared ? parent->transform() : nullptr);
      if (kind != None && kind != Shared) {
        auto* rb = g->AddComponent<Rigidbody2D>();
        // Unsimulated falls through to Dynamic, so the flag below is what keeps it silent, not the
        // body type.
        rb->bodyType = kind == Kin      ? RigidbodyType2D::Kinematic
                       : kind == Static ? RigidbodyType2D::Static
                                        : RigidbodyType2D::Dynamic;
        rb->simulated = kind != Unsimulated;
      }
      return Box(g, {1, 1}, true);
    };
    Collider2D* a = make("a", c.a);
    Collider2D* b = make("b", c.b);
    Physics2D::Step();
    EXPECT_EQ(Physics2D::IsTouching(a, b), c.reports) << c.a << "/" << c.b;
    // Each side has one probe, so a reported pair leaves two entries, one from each receiver.
    EXPECT_EQ(gLog.size(), c.reports ? 2u : 0u) << c.a << "/" << c.b;
  }
}

TEST_F(PhysicsTest, SwitchingSimulationOffEndsContactsAtTheNextStep) {
  Zone();
  GameObject* m = Mover("m", {0, 0});
  Physics2D::Step();
  gLog.clear();
  m->GetComponent<Rigidbody2D>()->simulated = false;
  Physics2D::Step();
  // Leaving the simulation is told as an ordinary exit to both sides, although neither collider
  // moved or was disabled.
  EXPECT_EQ(gLog, (Log{"zone exit m", "m exit zone"}));
}

// The step keeps each object's body as bodies join and leave, so every
// change must show at the next step, and a slot freed with its body must not
// lend that body to the next object there.
TEST_F(PhysicsTest, BodiesJoiningAndLeavingCountFromTheNextStep) {
  Zone();
  GameObject* a = Obj("a", {0.5f, 0});
  Collider2D* ca = Circle(a, 0.25f, false);
  // Steps first, so each answer reflects the body changes made just before the call.
  auto touching = [&](Collider2D* c) {
    Physics2D::Step();
    return Physics2D::IsTouching(zoneCollider, c);
  };
  EXPECT_FALSE(touching(ca));  // two static sides
  Rigidbody2D* first = Kinematic(a);
  first->simulated = false;
  EXPECT_FALSE(touching(ca));  // out of the world
  // Two bodies on one object: the earlier one decides while it is enabled, even though it is not
  // simulated.
  Rigidbody2D* second = Kinematic(a);
  EXPECT_FALSE(touching(ca));  // the first still decides
  first->SetEnabled(false);
  EXPECT_TRUE(touching(ca));  // now the second does
  Destroy(second);
  Engine::FlushDestroyQueue();
  // With the second body gone and the first still disabled, both sides are static again.
  EXPECT_FALSE(touching(ca));

  // Bodies listed after a leaving one move up in the world's list.
  GameObject* b = Obj("b", {-0.5f, 0});
  Collider2D* cb = Circle(b, 0.25f, false);
  Kinematic(b);
  first->SetEnabled(true);
  first->simulated = true;
  EXPECT_TRUE(touching(cb));
  EXPECT_TRUE(touching(ca));
  a->SetActive(false);
  // The body of a has left the world, and b must still be matched with its own.
  EXPECT_TRUE(touching(cb));

  // Read before the destruction, because b cannot be used after the flush.
  const uint32_t slot = b->instanceId().index;
  Destroy(b);
  Engine::FlushDestroyQueue();
  GameObject* c = Obj("c", {-0.5f, 0});
  ASSERT_EQ(c->instanceId().index, slot) << "this case needs the freed slot handed straight back";
  // This object has no body. A contact here could only come from the destroyed body still being
  // found under the reused slot.
  EXPECT_FALSE(touching(Circle(c, 0.25f, false)));
}

TEST_F(PhysicsTest, DisablingAColliderInsideATriggerAreaEndsItAtOnceAndReEnablingBeginsAgain) {
  Zone();
  GameObject* m = Mover("m", {0.5f, 0.5f});
  Physics2D::Step();
  gLog.clear();

  auto* col = m->GetComponent<CircleCollider2D>();
  col->SetEnabled(false);
  EXPECT_EQ(gLog, (Log{"zone exit m", "m exit zone"})) << "told without waiting for a step";
  EXPECT_FALSE(Physics2D::IsTouching(zoneCollider, col));
  gLog.clear();
  Physics2D::Step();
  // The exits were already delivered, so the step must not tell them again.
  EXPECT_TRUE(gLog.empty());

  col->SetEnabled(true);
  Physics2D::Step();
  EXPECT_EQ(gLog, (Log{"zone enter m", "m enter zone"}));
}

TEST_F(PhysicsTest, DeactivatingOrDestroyingEndsContactsForTheSideThatStays) {
  // The first two ways act at once and the last two wait for the destroy queue, so one flush below
  // serves all four.
  const char* ways[] = {"deactivate", "deactivate parent", "destroy object", "destroy collider"};
  for (std::string way : ways) {
    Engine::Init();
    gLog.clear();
    Zone();
    GameObject* holder = CreateGameObject("holder");
    // Placed under a holder so that it can also be switched off through its parent.
    GameObject* m = Obj("m", {0.5f, 0}, holder->transform());
    Kinematic(m);
    Collider2D* col = Circle(m, 0.25f, true);
    Physics2D::Step();
    gLog.clear();
    if (way == "deactivate") m->SetActive(false);
    if (way == "deactivate parent") holder->SetActive(false);
    if (way == "destroy object") Destroy(m);
    if (way == "destroy collider") Destroy(col);
    Engine::FlushDestroyQueue();
    // The probe reads the other collider's name: a dangling pointer fails under ASan.
    Log expected{"zone exit m"};
    // Only here does m itself stay active with its probe, so it hears its own exit. In the other
    // three ways the receiver is inactive or gone, and just the zone is told.
    if (way == "destroy collider") expected.push_back("m exit zone");
    EXPECT_EQ(gLog, expected) << way;
    // Checked before the next step: the contact must be dropped with the change itself, not found
    // missing later.
    EXPECT_EQ(Physics2D::contactCount(), 0u) << way;
    gLog.clear();
    Physics2D::Step();
    EXPECT_TRUE(gLog.empty()) << way;
  }
}

TEST_F(PhysicsTest, SceneTeardownTellsNobody) {
  Zone();
  Mover("m", {0, 0});
  Physics2D::Step();
  gLog.clear();
  // Removes everything while a contact is live. The contact is dropped, but no exit is sent to
  // objects that are going away themselves.
  Engine::scene().DestroyAllNow();
  EXPECT_TRUE(gLog.empty());
  EXPECT_EQ(Physics2D::contactCount(), 0u);
}

TEST_F(PhysicsTest, OverlayCanvasCollidersPairOnlyWithinTheirSpace) {
  Zone();  // world, space 0
  GameObject* canvas = CreateGameObject("overlay");
  Physics2D::SetOwnSpace(canvas, true);
  GameObject* ui = Obj("ui", {0, 0}, canvas->transform());
  Kinematic(ui);
  // This box and the area's box both overlap the zone in plain coordinates; only their separate
  // space keeps them from pairing with it.
  auto* uiCol = Box(ui, {1, 1}, true);
  GameObject* uiArea = Obj("uiArea", {0.2f, 0}, canvas->transform());
  auto* areaCol = Box(uiArea, {1, 1}, true);

  Physics2D::Step();
  EXPECT_FALSE(Physics2D::IsTouching(zoneCollider, uiCol));
  EXPECT_TRUE(Physics2D::IsTouching(uiCol, areaCol));
  EXPECT_EQ(gLog, (Log{"ui enter uiArea", "uiArea enter ui"}));
  EXPECT_NE(uiCol->space(), 0u);
  EXPECT_EQ(zoneCollider->space(), 0u);

  // With no space given, the query covers the world only, so the overlay's boxes at the same point
  // are left out.
  auto hits = Physics2D::OverlapCircleAll({0, 0}, 0.1f);
  EXPECT_EQ(hits, (std::vector<Collider2D*>{zoneCollider}));
  hits = Physics2D::OverlapCircleAll({0, 0}, 0.1f, uiCol->space());
  EXPECT_EQ(hits, (std::vector<Collider2D*>{uiCol, areaCol}));

  // Unmarking merges the canvas back into the world.
  Physics2D::SetOwnSpace(canvas, false);
  gLog.clear();
  Physics2D::Step();
  // Nothing was moved: clearing the mark is enough to make the existing overlap count.
  EXPECT_TRUE(Physics2D::IsTouching(zoneCollider, uiCol));
}

// Points tested against boxes under rotation, scale, offset and parent
// transforms; an axis-aligned bounding test gets the "outside" rows wrong.
TEST_F(PhysicsTest, TransformedShapesContainTheRightPoints) {
  struct Case {
    const char* what;
    float parentRot;
    Vec3 parentScale;
    float rot;
    Vec3 scale;
    Vec2 offset;
    Vec2 point;
    bool inside;
  };
  // Worked rows: (0.6, 0.6) is 0.85 along the long axis, within 1. (0.8, -0.8) is 1.13 along the
  // short axis, beyond 0.5, though the turned box's bounds reach 1.06. An offset of 2 under scale
  // 2 puts the centre at 4 with half width 2, so 4.9 is inside and 0.5 is not.
  const Case cases[] = {
      {"rotated 90, long axis now y", 0, {1, 1, 1}, 90, {1, 1, 1}, {}, {0, 0.9f}, true},
      {"rotated 90, short axis now x", 0, {1, 1, 1}, 90, {1, 1, 1}, {}, {0.9f, 0}, false},
      {"rotated 45, along the long axis", 0, {1, 1, 1}, 45, {1, 1, 1}, {}, {0.6f, 0.6f}, true},
      {"rotated 45, inside bounds only", 0, {1, 1, 1}, 45, {1, 1, 1}, {}, {0.8f, -0.8f}, false},
      {"scaled 3 x", 0, {1, 1, 1}, 0, {3, 1, 1}, {}, {2.9f, 0}, true},
      {"scaled 3 x, y unchanged", 0, {1, 1, 1}, 0, {3, 1, 1}, {}, {0, 0.6f}, false},
      {"offset scales", 0, {1, 1, 1}, 0, {2, 2, 1}, {2, 0}, {4.9f, 0}, true},
      {"offset scales, old centre", 0, {1, 1, 1}, 0, {2, 2, 1}, {2, 0}, {0.5f, 0}, false},
      {"negative scale mirrors offset", 0, {1, 1, 1}, 0, {-1, 1, 1}, {2, 0}, {-2, 0}, true},
      {"parent rotation turns child", 90, {1, 1, 1}, 0, {1, 1, 1}, {}, {0, 0.9f}, true},
      {"parent rotation, old x", 90, {1, 1, 1}, 0, {1, 1, 1}, {}, {0.9f, 0}, false},
  };
  // Box 2 x 1 (half 1 x 0.5) at the origin in each case.
  for (const Case& c : cases) {
    Engine::Init();
    GameObject* parent = CreateGameObject("p");
    parent->transform()->SetLocalRotationZ(c.parentRot);
    parent->transform()->SetLocalScale(c.parentScale);
    GameObject* g = CreateGameObject("box", parent->transform());
    g->transform()->SetLocalRotationZ(c.rot);
    g->transform()->SetLocalScale(c.scale);
    auto* box = Box(g, {2, 1}, false);
    box->offset = c.offset;
    // No step runs in this test, so the collider's own check and the world query must both work
    // from the transform as it stands.
    EXPECT_EQ(box->OverlapPoint(c.point), c.inside) << c.what;
    EXPECT_EQ(Physics2D::OverlapPoint(c.point) == box, c.inside) << c.what;
  }
}

TEST_F(PhysicsTest, ShearedBoxMatchesItsInverseTransform) {
  // A rotated child of a non-uniformly scaled parent is a parallelogram.
  GameObject* parent = CreateGameObject("p");
  // The uneven scale sits above the child's turn, so the box cannot be described by one angle and
  // one size.
  parent->transform()->SetLocalScale({3, 1, 1});
  parent->transform()->SetPosition(Vec3(1, -2, 0));
  GameObject* g = CreateGameObject("box", parent->transform());
  g->transform()->SetLocalRotationZ(35);
  g->transform()->SetLocalPosition({0.4f, 0.3f, 0});
  auto* box = Box(g, {1.5f, 0.75f}, false);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(-4, 4);
  int inside = 0;
  for (int i = 0; i < 2000; ++i) {
    // Points are spread up to 4 units either way around the parent's position, where the box lies.
    Vec2 p{1 + d(rng), -2 + d(rng)};
    // In the box's local space the shear is undone, and the test becomes a plain comparison with
    // the half sizes, 0.75 and 0.375.
    Vec3 l = g->transform()->InverseTransformPoint(p);
    // Points within 0.001 of an edge line are left out, because rounding could put them on either
    // side.
    if (std::fabs(std::fabs(l.x) - 0.75f) < 1e-3f || std::fabs(std::fabs(l.y) - 0.375f) < 1e-3f) continue;
    bool expected = std::fabs(l.x) < 0.75f && std::fabs(l.y) < 0.375f;
    inside += expected;
    ASSERT_EQ(box->OverlapPoint(p), expected) << p.x << "," << p.y;
  }
  EXPECT_GT(inside, 50);  // the sample really hit the shape
}

TEST_F(PhysicsTest, ShapePairsOverlapWhereTheyShould) {
  struct Case {
    const char* what;
    bool circleA;
    float rotA;
    bool circleB;
    float rotB;
    // Shape A stays at the origin, so this is also the offset between the two.
    Vec2 posB;
    Vec3 scaleB;
    // A diamond's tip reaches 0.707 from its centre: at 1.15 it comes to 0.443, inside the
    // square's edge at 0.5, and at 1.25 only to 0.543. For a circle against a square's corner, an
    // offset of 0.9 leaves the corner 0.566 away, beyond the radius, and 0.8 leaves it 0.424 away.
    bool overlap;
  };
  // Unit squares / circles of radius 0.5 unless scaled.
  const Case cases[] = {
      {"square vs diamond, tip in", false, 0, false, 45, {1.15f, 0}, {1, 1, 1}, true},
      {"square vs diamond, tip out", false, 0, false, 45, {1.25f, 0}, {1, 1, 1}, false},
      {"square vs diamond, bounds overlap only", false, 0, false, 45, {1, 1}, {1, 1, 1}, false},
      {"rotated squares edge to edge", false, 30, false, 30, {0.99f * 0.866f, 0.99f * 0.5f}, {1, 1, 1}, true},
      {"circle vs diamond, near bounds corner",
       true,
       0,
       false,
       45,
       {0.75f + 0.3f, 0.75f + 0.3f},
       {1, 1, 1},
       false},
      {"circle vs diamond, at the tip", true, 0, false, 45, {1.15f, 0}, {1, 1, 1}, true},
      {"circle vs square corner, outside", true, 0, false, 0, {0.9f, 0.9f}, {1, 1, 1}, false},
      {"circle vs square corner, inside", true, 0, false, 0, {0.8f, 0.8f}, {1, 1, 1}, true},
      {"circle inside a big square", true, 0, false, 0, {0.5f, 0}, {10, 10, 1}, true},
      {"circles apart", true, 0, true, 0, {1.05f, 0}, {1, 1, 1}, false},
      {"circle scaled by its larger axis", true, 0, true, 0, {0, 1.9f}, {3, 1, 1}, true},
  };
  // In the last row the scale of 3 acts on x while the circles are apart on y. The radius still
  // grows to 1.5, and 1.5 + 0.5 exceeds 1.9.
  for (const Case& c : cases) {
    Engine::Init();
    GameObject* a = CreateGameObject("a");
    a->transform()->SetLocalRotationZ(c.rotA);
    GameObject* b = CreateGameObject("b");
    b->transform()->SetPosition(Vec3(c.posB));
    b->transform()->SetLocalRotationZ(c.rotB);
    b->transform()->SetLocalScale(c.scaleB);
    // The cast gives both branches of the conditional a common type; a circle pointer and a box
    // pointer have none by themselves.
    Collider2D* ca = c.circleA ? static_cast<Collider2D*>(Circle(a, 0.5f, false)) : Box(a, {1, 1}, false);
    Collider2D* cb = c.circleB ? static_cast<Collider2D*>(Circle(b, 0.5f, false)) : Box(b, {1, 1}, false);
    EXPECT_EQ(ca->Overlaps(*cb), c.overlap) << c.what;
    // Asked both ways round, because the answer must not depend on which shape does the asking.
    EXPECT_EQ(cb->Overlaps(*ca), c.overlap) << c.what;
  }
}

// The grid must neither miss nor duplicate pairs, whatever the mix of sizes:
// compare a step against testing every pair directly.
TEST_F(PhysicsTest, StepFindsExactlyTheOverlappingPairs) {
  // Fixed seed, so the round and the indexes in a failure message lead back to the same colliders.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0, 1);
  GameObject* overlay = CreateGameObject("overlay");
  Physics2D::SetOwnSpace(overlay, true);
  // Under a turned, unevenly scaled parent a child's box is sheared.
  GameObject* turned = CreateGameObject("turned");
  turned->transform()->SetLocalRotationZ(30);
  turned->transform()->SetLocalScale(Vec3(1.5f, 0.7f, 1));
  // Marks colliders whose sizes would overflow when multiplied: 1e19 squared is 1e38, close to the
  // float limit of about 3.4e38. The negated comparison makes a NaN width count as well.
  auto wild = [](const Collider2D* c) { return !(std::max(c->bounds().width, c->bounds().height) < 1e19f); };
  std::vector<Collider2D*> all;
  for (int i = 0; i < 240; ++i) {
    bool huge = i % 60 == 0;  // zone-sized areas skip the grid
    // The overlay is chosen first when both rules match: 21 divides by 7 and leaves 1 by 5, and
    // goes to the overlay.
    Transform* parent = i % 7 == 0 ? overlay->transform() : i % 5 == 1 ? turned->transform() : nullptr;
    GameObject* g = CreateGameObject("c", parent);
    g->transform()->SetPosition(Vec3(u(rng) * 20, u(rng) * 20, 0));
    g->transform()->SetLocalRotationZ(u(rng) * 360);
    // About four in ten get no body, so many overlapping pairs must stay unreported.
    if (u(rng) < 0.6f) Kinematic(g);
    Collider2D* c;
    if (i % 2) {
      auto* b = g->AddComponent<BoxCollider2D>();
      b->size = huge ? Vec2{15, 9} : Vec2{0.1f + u(rng), 0.1f + u(rng)};
      c = b;
    } else {
      auto* k = g->AddComponent<CircleCollider2D>();
      k->radius = huge ? 6 : 0.05f + 0.5f * u(rng);
      c = k;
    }
    c->isTrigger = u(rng) < 0.5f;
    if (i % 3 == 0) c->offset = {u(rng) - 0.5f, u(rng) - 0.5f};
    all.push_back(c);
  }
  // Rounds: as made; after colliders left and came back out of creation
  // order; packed into a thin strip; a few near the ends of the float range
  // and a few as wide as it (sums of their bounds or extents overflow), with
  // a few at NaN; and all at one point (cells of no size).
  for (int round = 0; round < 5; ++round) {
    if (round == 1)
      for (size_t i = 0; i < all.size(); i += 3) {
        // Leaving and rejoining changes a collider's place in the world's internal list while its
        // place in all stays the same.
        all[i]->SetEnabled(false);
        // The mirrored index 239 - i leaves remainder 2 when divided by 3, so this loop does not
        // reach it to switch it back on. Those 40 colliders stay off for the remaining rounds.
        if (i % 2 == 0) all[all.size() - 1 - i]->SetEnabled(false);
        all[i]->SetEnabled(true);
      }
    for (Collider2D* c : all) {
      Vec3 p = c->transform()->position();
      // The 20 by 20 field becomes about 80 wide and 1 high.
      if (round == 2) c->transform()->SetPosition(Vec3(p.x * 4, p.y * 0.05f, 0));
      if (round == 3 && c->serial() % 40 == 0) c->transform()->SetPosition(Vec3(3e38f, -3e38f, 0));
      if (round == 3 && c->serial() % 40 == 1) c->transform()->SetLocalScale(Vec3(3e38f, 1, 1));
      if (round == 3 && c->serial() % 40 == 2) c->transform()->SetPosition(Vec3(NAN, 0, 0));
      if (round == 4) c->transform()->SetPosition(Vec3(3, 3, 0));
    }
    Physics2D::Step();
    size_t expected = 0;
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        Collider2D *a = all[i], *b = all[j];
        // What a shape at NaN meets is not defined, nor what two meet whose
        // products overflow; only the step's survival is.
        if (std::isnan(a->bounds().x) || std::isnan(b->bounds().x) || (wild(a) && wild(b))) {
          // Takes the step's own answer for these pairs, so the total below can still be compared
          // exactly.
          expected += Physics2D::IsTouching(a, b);
          continue;
        }
        // The direct rule: both enabled, at least one body, the same space and overlapping shapes.
        // Bodies are added only beside their own collider, so no two colliders here share one.
        bool reports = a->enabled() && b->enabled() && (a->attachedRigidbody() || b->attachedRigidbody()) &&
                       a->space() == b->space() && a->Overlaps(*b);
        expected += reports;
        ASSERT_EQ(Physics2D::IsTouching(a, b), reports) << round << ": " << i << "," << j;
      }
    // The pair checks cannot show a contact stored twice or one left over from an earlier round;
    // the total can.
    EXPECT_EQ(Physics2D::contactCount(), expected) << round;
    EXPECT_GT(expected, 100u) << round;  // dense enough to mean something
  }
}

// The broad phase's cells are sized from the largest collider: the widest
// apart two such can be and still touch is corner to corner.
TEST_F(PhysicsTest, LargestCollidersTouchingCornerToCornerPair) {
  std::vector<Collider2D*> boxes;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      // Unit boxes one unit apart, so neighbours share an edge or a corner and have no area in
      // common. Touching must be enough to pair.
      GameObject* g = Obj("b", {float(x), float(y)});
      Kinematic(g);
      boxes.push_back(Box(g, {1, 1}, true));
    }
  Physics2D::Step();
  for (size_t i = 0; i < boxes.size(); ++i) {
    // Boxes are added row by row, so index 4 is the middle one, at (0, 0), and the other eight
    // surround it.
    if (i == 4) continue;
    EXPECT_TRUE(Physics2D::IsTouching(boxes[4], boxes[i])) << i;
  }
  EXPECT_EQ(Physics2D::contactCount(), 20u);  // 6 across, 6 up, 8 corner to corner
}

TEST_F(PhysicsTest, EventsGoEndsFirstThenInCreationOrder) {
  Zone();
  GameObject* leaver = Mover("leaver", {0, 0});
  Physics2D::Step();
  // The three newcomers wait well outside the zone, so none of them is in contact before the step
  // under test.
  GameObject* a = Mover("a", {9, 0});
  GameObject* b = Mover("b", {9, 3});
  GameObject* c = Mover("c", {9, 6});
  // Shuffle the world's internal list; delivery must not follow it.
  a->GetComponent<Collider2D>()->SetEnabled(false);
  a->GetComponent<Collider2D>()->SetEnabled(true);
  // The moves are made in the order c, a, b, so delivery cannot match creation order just by
  // following them. The movers also keep apart: the closest two, a and b, are 1 apart against
  // summed radii of 0.5.
  c->transform()->SetPosition(Vec3(0, -0.6f, 0));
  a->transform()->SetPosition(Vec3(0.5f, 0.5f, 0));
  b->transform()->SetPosition(Vec3(-0.5f, 0.5f, 0));
  leaver->transform()->SetPosition(Vec3(8, 0, 0));
  gLog.clear();
  Physics2D::Step();
  // The exit comes before any begin, the begins follow the movers' creation order, and within a
  // pair the earlier-made zone is told first.
  EXPECT_EQ(gLog, (Log{"zone exit leaver", "leaver exit zone", "zone enter a", "a enter zone", "zone enter b",
                       "b enter zone", "zone enter c", "c enter zone"}));
}

TEST_F(PhysicsTest, ContactRemovedByAnEarlierCallbackIsNeverHalfTold) {
  Zone();
  GameObject* a = Mover("a", {0, 0});
  // Overlaps the zone but not a: the two circles are 0.8 apart and their radii sum to 0.5.
  GameObject* b = Mover("b", {0.8f, 0});
  // On a's entry the zone switches b off before b's begin is delivered.
  zone->GetComponent<Probe>()->onEnter = [&](Collider2D* o) {
    if (o->gameObject() == a) b->GetComponent<Collider2D>()->SetEnabled(false);
  };
  Physics2D::Step();
  // The begin for b was found in the same step but not yet delivered, so neither side hears of it,
  // and no exit is sent for it either.
  EXPECT_EQ(gLog, (Log{"zone enter a", "a enter zone"}));

  // Switched off after the zone was told: the zone hears the exit at once,
  // b (never told of the begin) hears nothing.
  gLog.clear();
  zone->GetComponent<Probe>()->onEnter = [&](Collider2D* o) { o->SetEnabled(false); };
  b->GetComponent<Collider2D>()->SetEnabled(true);
  Physics2D::Step();
  // a stays in contact throughout, so it adds no entry and does not set off the new hook.
  EXPECT_EQ(gLog, (Log{"zone enter b", "zone exit b"}));
}

TEST_F(PhysicsTest, TriggerSwitchWhileTouchingChangesTheContactKind) {
  GameObject* rock = Obj("rock", {0, 0});
  auto* col = Box(rock, {1, 1}, false);
  Mover("m", {0.5f, 0});
  Physics2D::Step();
  gLog.clear();
  // The shapes stay where they are; only the kind of contact changes.
  col->isTrigger = true;
  Physics2D::Step();
  // One step ends the old contact as a collision for both sides and then begins it again as a
  // trigger, so receivers get matching pairs of callbacks.
  EXPECT_EQ(gLog, (Log{"rock unhit m", "m unhit rock", "rock enter m", "m enter rock"}));
}

TEST_F(PhysicsTest, BodiesMoveByVelocityExceptOnFrozenAxes) {
  struct Case {
    RigidbodyType2D type;
    RigidbodyConstraints2D freeze;
    bool simulated;
    Vec2 expected;
    float expectedRot;
  };
  // The free result is half a second of velocity (2, -4), which is (1, -2), and of 60 degrees per
  // second, which is 30. A frozen axis keeps its zero while the others still move. Static and
  // unsimulated bodies ignore velocity altogether.
  const Case cases[] = {
      {RigidbodyType2D::Kinematic, RigidbodyConstraints2D::None, true, {1, -2}, 30},
      {RigidbodyType2D::Dynamic, RigidbodyConstraints2D::FreezePositionX, true, {0, -2}, 30},
      {RigidbodyType2D::Dynamic,
       RigidbodyConstraints2D::FreezePositionY | RigidbodyConstraints2D::FreezeRotation,
       true,
       {1, 0},
       0},
      {RigidbodyType2D::Static, RigidbodyConstraints2D::None, true, {0, 0}, 0},
      {RigidbodyType2D::Kinematic, RigidbodyConstraints2D::None, false, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    Engine::Init();
    GameObject* g = CreateGameObject("g");
    auto* rb = g->AddComponent<Rigidbody2D>();
    rb->bodyType = c.type;
    rb->constraints = c.freeze;
    rb->simulated = c.simulated;
    rb->velocity = {2, -4};
    rb->angularVelocity = 60;
    for (int i = 0; i < 25; ++i) Physics2D::Step();  // 0.5 s at 0.02
    Vec3 p = g->transform()->position();
    // The tolerance allows for rounding that builds up over 25 small additions.
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(g->transform()->rotationZ(), c.expectedRot, 1e-3f);
  }
}

TEST_F(PhysicsTest, ClonedCollidersKeepTheirFieldsAndPairAsTheirOwn) {
  Zone();
  GameObject* tmpl = CreateTemplate("bee");
  Kinematic(tmpl);
  tmpl->AddComponent<Probe>();
  // The offset is set as well, so the clones have more than a radius and a flag to carry over.
  Circle(tmpl, 0.3f, true)->offset = {0.1f, 0};
  GameObject* one = Instantiate(tmpl, Vec3(0.5f, 0, 0));
  GameObject* two = Instantiate(tmpl, Vec3(-0.5f, 0, 0));
  GameObject* three = Instantiate(one, Vec3(0, 0.5f, 0));  // a clone of one already in the world
  auto* c1 = one->GetComponent<CircleCollider2D>();
  auto* c2 = two->GetComponent<CircleCollider2D>();
  EXPECT_TRUE(c1->isTrigger);
  EXPECT_FLOAT_EQ(c1->radius, 0.3f);
  // The serial identifies a single collider, so it must not be copied along with the other fields.
  EXPECT_NE(c1->serial(), c2->serial());
  Physics2D::Step();
  EXPECT_TRUE(Physics2D::IsTouching(zoneCollider, c1));
  EXPECT_TRUE(Physics2D::IsTouching(zoneCollider, c2));
  EXPECT_TRUE(Physics2D::IsTouching(zoneCollider, three->GetComponent<Collider2D>()));
  EXPECT_FALSE(Physics2D::IsTouching(c1, tmpl->GetComponent<Collider2D>())) << "templates stay out";
  // One contact with the zone for each clone. The circles' centres lie at (0.6, 0), (-0.4, 0) and
  // (0.1, 0.5); the closest are 0.707 apart against summed radii of 0.6, so no clone touches
  // another.
  EXPECT_EQ(Physics2D::contactCount(), 3u);
}

}  // namespace
}  // namespace gk
