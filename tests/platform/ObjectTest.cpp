/*
 * Exercises the object layer through its public calls: lifecycle callbacks, activity, deferred
 * destruction, handles, cloning, component lookup, transforms and scene loading. Recorder
 * components append to the global gCalls, and tests compare that log with an expected list, so
 * order and repetition are checked together. The log outlives a test, so each test that reads it
 * clears it first. Time passes only when a test asks: Frames(n) runs whole frames, while
 * Engine::FlushDestroyQueue carries out pending destruction without one. The transform tests
 * compare cached results with worked numbers or with a newly built hierarchy.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "tests/platform/EngineFixture.h"

namespace gk {
namespace {

// Global rather than a member of Recorder, because tests compare order across objects and still
// read the entries after the component that wrote them is gone.
std::vector<std::string> gCalls;

// The tag is read at the moment of each callback. Awake and OnEnable run inside AddComponent on an
// active object, so a tag assigned to its result appears from Start onwards and the first two
// entries still say "r".
struct Recorder : Behaviour<Recorder> {
  std::string tagName = "r";
  void Awake() override { gCalls.push_back(tagName + ":Awake"); }
  void OnEnable() override { gCalls.push_back(tagName + ":OnEnable"); }
  void Start() override { gCalls.push_back(tagName + ":Start"); }
  void Update() override { gCalls.push_back(tagName + ":Update"); }
  void LateUpdate() override { gCalls.push_back(tagName + ":LateUpdate"); }
  void OnDisable() override { gCalls.push_back(tagName + ":OnDisable"); }
  void OnDestroy() override { gCalls.push_back(tagName + ":OnDestroy"); }
};

// Carries handles to an object, to a component of its own kind and to a list of transforms, which
// are the cases cloning must tell apart. Having no callbacks, it also serves as a silent component
// where only presence or activity matters.
struct Linker : Behaviour<Linker> {
  Ref<GameObject> inner;
  Ref<GameObject> outer;
  Ref<Linker> self;
  std::vector<Ref<Transform>> list;
};

using ObjectTest = test::EngineTest;

TEST_F(ObjectTest, LifecycleOrderAndStartOnceBeforeFirstUpdate) {
  gCalls.clear();
  GameObject* g = CreateGameObject("a");
  g->AddComponent<Recorder>();
  // The object is active, so both callbacks have run before AddComponent returns; Start waits for
  // a frame.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  Frames(2);
  // Two frames give one Start and two Update and LateUpdate pairs: 2 + 1 + 4 = 7 entries.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:LateUpdate",
                                              "r:Update", "r:LateUpdate"}));
  gCalls.clear();
  g->SetActive(false);
  g->SetActive(true);
  Frames(1);
  // Switching off and on between frames is not collapsed into nothing: both callbacks are logged.
  // Awake and Start belong to the component's first time only, so neither returns.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"r:OnDisable", "r:OnEnable", "r:Update", "r:LateUpdate"}));
  gCalls.clear();
  Destroy(g);
  EXPECT_TRUE(gCalls.empty()) << "destroy is deferred";
  Frames(1);
  // The doomed object still gets its whole frame, since the queue is emptied after the updates. It
  // is disabled before it is destroyed.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"r:Update", "r:LateUpdate", "r:OnDisable", "r:OnDestroy"}));
}

// Activates another object from within a Start, while the frame's starts are being handed out. The
// target must be set before the first frame, as Start uses it without a check.
struct Activator : Behaviour<Activator> {
  GameObject* target = nullptr;
  void Start() override {
    gCalls.push_back("act:Start");
    target->SetActive(true);
  }
};

// Returns the Start entries in the order they were logged and empties the whole log, so each call
// covers only the frames run since the last one.
std::vector<std::string> Starts() {
  std::vector<std::string> out;
  for (const auto& c : gCalls)
    if (c.ends_with(":Start")) out.push_back(c);
  gCalls.clear();
  return out;
}

TEST_F(ObjectTest, WaitingComponentsStartTheFrameAfterTheyCan) {
  // Components that cannot start wait frame after frame; each thing that
  // lets one start (enabling, activating an awoken one, another component's
  // Start) starts it the next frame, and ones let go together start in
  // creation order.
  gCalls.clear();
  GameObject* d = CreateGameObject("d");
  // Switched off before the component is added, so d has not awoken when it is finally activated.
  // The object a below is the opposite case.
  d->SetActive(false);
  d->AddComponent<Recorder>()->tagName = "d";
  GameObject* a = CreateGameObject("a");
  a->AddComponent<Recorder>()->tagName = "a";
  a->SetActive(false);  // awoken already: activation alone lets it start
  Recorder* r[3];
  for (int i = 0; i < 3; ++i) {
    // Created as r0, r1, r2 but enabled below in another order, which tells creation order apart
    // from enabling order.
    r[i] = CreateGameObject("r")->AddComponent<Recorder>();
    r[i]->tagName = "r" + std::to_string(i);
    r[i]->SetEnabled(false);
  }
  Frames(3);
  EXPECT_EQ(Starts(), std::vector<std::string>{});

  r[0]->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Starts(), std::vector<std::string>{"r0:Start"});
  Frames(2);
  a->SetActive(true);
  Frames(1);
  EXPECT_EQ(Starts(), std::vector<std::string>{"a:Start"});
  Frames(2);
  // Setting the target after AddComponent is in time, because Start does not run until the next
  // frame.
  CreateGameObject("x")->AddComponent<Activator>()->target = d;
  Frames(1);
  // d becomes active during this frame's starts, yet its own Start is held for the following
  // frame, so act:Start stands alone here.
  EXPECT_EQ(Starts(), std::vector<std::string>{"act:Start"});
  Frames(1);
  EXPECT_EQ(Starts(), std::vector<std::string>{"d:Start"});
  Frames(2);
  // r2 is let go before r1, and the expected list still has r1 first.
  r[2]->SetEnabled(true);
  r[1]->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Starts(), (std::vector<std::string>{"r1:Start", "r2:Start"}));
}

TEST_F(ObjectTest, InactiveObjectAwakesOnlyWhenActivated) {
  gCalls.clear();
  GameObject* parent = CreateGameObject("p");
  parent->SetActive(false);
  GameObject* child = CreateGameObject("c", parent->transform());
  child->AddComponent<Recorder>();
  // Only the parent is switched off, but that makes the child inactive too, so adding the
  // component runs no callback.
  EXPECT_TRUE(gCalls.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  // Activating the parent reaches down to the child and runs the held-back Awake just before
  // OnEnable, with no frame in between.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
}

TEST_F(ObjectTest, DisabledComponentSkipsUpdate) {
  gCalls.clear();
  auto* r = CreateGameObject("a")->AddComponent<Recorder>();
  Frames(1);
  gCalls.clear();
  r->SetEnabled(false);
  Frames(1);
  // The disable is logged, and the frame after it adds neither Update nor LateUpdate.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"r:OnDisable"}));
}

// Activity is kept up to date on every object and component rather than
// worked out on each ask: after any mix of switches, moves between parents and
// clones, each answer must still equal a walk up the parents.
TEST_F(ObjectTest, KeptActivityMatchesAWalkUpTheParentsAfterMixedChanges) {
  // The template includes a child that is already off, so every clone brings in a part that must
  // stay inactive even under active parents.
  GameObject* tmpl = CreateTemplate("t");
  CreateTemplate("off", tmpl->transform())->SetActive(false);
  tmpl->AddComponent<Linker>();
  std::vector<GameObject*> all;
  // Object i goes under object (i - 1) / 2: 1 and 2 hang under 0, and 7 under 3. That gives a tree
  // four levels deep, so one switch near the top changes many answers.
  for (int i = 0; i < 8; ++i)
    all.push_back(CreateGameObject("n", i ? all[static_cast<size_t>(i - 1) / 2]->transform() : nullptr));
  uint32_t seed = 12345;
  // A fixed seed repeats the same changes on each run, so the step in a failure message can be
  // found again. Unsigned overflow wraps by definition. The low bits of such a generator repeat in
  // short cycles, hence the shift before the remainder.
  auto next = [&seed](size_t n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<size_t>(seed >> 8) % n;
  };
  for (int step = 0; step < 300; ++step) {
    GameObject* g = all[next(all.size())];
    switch (next(5)) {
      case 0:
      case 1:
        g->SetActive(!g->activeSelf());
        break;
      case 2:  // also to no parent; a move that would make a cycle is refused
        // A draw of zero out of four detaches the object; otherwise the new parent is picked from
        // the whole list, which may be the object itself or one of its descendants.
        g->transform()->SetParent(next(4) ? all[next(all.size())]->transform() : nullptr, next(2) == 0);
        break;
      case 3:
        // The check below walks every object after each step, so growth is bounded. Starting at 8
        // and adding two at a time, the list stops at 40.
        if (all.size() < 40) {
          GameObject* c = Instantiate(tmpl, g->transform(), false);
          all.push_back(c);
          // The copy of the inactive child is listed as well, so it is switched, moved and checked
          // like the rest. Find reaches it although it is off.
          all.push_back(c->transform()->Find("off")->gameObject());
        }
        break;
      default:
        // One new component in three is switched off, so the check meets disabled components on
        // active objects too.
        g->AddComponent<Linker>()->SetEnabled(next(3) != 0);
        break;
    }
    for (GameObject* o : all) {
      bool walked = true;
      // The walk starts at the object itself, so its own switch counts along with those of all its
      // ancestors.
      for (const GameObject* p = o; p; p = p->parentObject()) walked = walked && p->activeSelf();
      ASSERT_EQ(o->activeInHierarchy(), walked) << "step " << step;
      for (const auto& c : o->components()) {
        ASSERT_EQ(c->isActiveAndEnabled(), walked && c->enabled()) << "step " << step;
        ASSERT_EQ(c->transform(), o->transform());
      }
    }
  }
}

TEST_F(ObjectTest, HandlesReadMissingAfterDestructionAndDestroyedObjectIsChildUntilFrameEnd) {
  GameObject* parent = CreateGameObject("p");
  GameObject* child = CreateGameObject("c", parent->transform());
  auto* comp = child->AddComponent<Linker>();
  Ref<GameObject> h1(child), h2 = h1;
  Ref<Linker> hc(comp);
  Ref<Transform> ht(child->transform());
  Destroy(child);
  // Destroy only queues the child: until the flush it is still counted by its parent and its
  // handle still reads as present.
  EXPECT_EQ(parent->transform()->childCount(), 1);
  EXPECT_TRUE(h1);
  Engine::FlushDestroyQueue();
  EXPECT_EQ(parent->transform()->childCount(), 0);
  EXPECT_FALSE(h1);
  EXPECT_FALSE(h2);
  // Only the object was destroyed, yet handles to its component and its transform must read
  // missing as well.
  EXPECT_FALSE(hc);
  EXPECT_FALSE(ht);
  // A new object reusing the slot is not reached through an old handle.
  GameObject* other = CreateGameObject("o");
  EXPECT_FALSE(h1);
  EXPECT_NE(h1.get(), other);
}

// Many destroys in one pass: survivors keep their order, a doomed child of a
// doomed parent goes with it whichever was queued first, roots too.
TEST_F(ObjectTest, OneDestroyPassKeepsTheOrderOfWhatSurvives) {
  GameObject* parent = CreateGameObject("p");
  std::vector<GameObject*> kids;
  for (int i = 0; i < 8; ++i) kids.push_back(CreateGameObject("k" + std::to_string(i), parent->transform()));
  // Sits under k2, which is also doomed, so it is due for destruction twice: by its own entry and
  // through its parent.
  GameObject* grand = CreateGameObject("g", kids[2]->transform());
  Ref<GameObject> grandRef(grand);
  GameObject* rootA = CreateGameObject("rootA");
  GameObject* rootB = CreateGameObject("rootB");
  Destroy(grand);  // queued before its parent
  // Takes the first child, the last one and two from the middle, leaving k1, k3, k4 and k6 to
  // close up without changing places.
  for (int i : {0, 2, 5, 7}) Destroy(kids[static_cast<size_t>(i)]);
  Destroy(rootA);
  Engine::FlushDestroyQueue();
  EXPECT_FALSE(grandRef);
  std::vector<std::string> left;
  for (Transform* t : parent->transform()->children()) left.push_back(t->gameObject()->name);
  EXPECT_EQ(left, (std::vector<std::string>{"k1", "k3", "k4", "k6"}));
  for (int i : {1, 3, 4, 6}) EXPECT_FALSE(kids[static_cast<size_t>(i)]->isDestroyed());
  std::vector<std::string> roots;
  // The list of roots is compacted in the same way: rootA goes, and p stays ahead of rootB.
  for (auto& r : Engine::scene().roots()) roots.push_back(r->name);
  EXPECT_EQ(roots, (std::vector<std::string>{"p", "rootB"}));
  // The survivors destroy normally later.
  Destroy(kids[3]);
  Engine::FlushDestroyQueue();
  EXPECT_EQ(parent->transform()->childCount(), 3);
  EXPECT_EQ(rootB->transform()->childCount(), 0);
}

TEST_F(ObjectTest, CloneRemapsInternalHandlesAndKeepsExternalOnes) {
  GameObject* outside = CreateGameObject("outside");
  GameObject* tmpl = CreateTemplate("enemy");
  GameObject* sword = CreateTemplate("sword", tmpl->transform());
  auto* link = tmpl->AddComponent<Linker>();
  // inner, self and the first list entry point inside the template and must move to the clone's
  // parts; outer and the second list entry point outside and must stay as they are.
  link->inner = sword;
  link->outer = outside;
  link->self = link;
  link->list = {sword->transform(), outside->transform()};

  GameObject* clone = Instantiate(tmpl, Vec3{2, 3, 0});
  auto* cl = clone->GetComponent<Linker>();
  ASSERT_NE(cl, nullptr);
  GameObject* cloneSword = clone->transform()->Find("sword")->gameObject();
  EXPECT_EQ(cl->inner.get(), cloneSword);
  EXPECT_NE(cl->inner.get(), sword);
  EXPECT_EQ(cl->outer.get(), outside);
  EXPECT_EQ(cl->self.get(), cl);
  // One list holds both kinds, so each element has to be decided separately.
  EXPECT_EQ(cl->list[0].get(), cloneSword->transform());
  EXPECT_EQ(cl->list[1].get(), outside->transform());
  EXPECT_EQ(clone->transform()->position(), (Vec3{2, 3, 0}));
  // The template keeps its own links.
  EXPECT_EQ(link->inner.get(), sword);
}

TEST_F(ObjectTest, CloneRemapsHandlesInLargeTemplates) {
  // Small and large templates find their copies differently; both must land
  // every internal handle on the copy of its own target.
  for (int kids : {3, 40}) {
    GameObject* outside = CreateGameObject("outside");
    GameObject* tmpl = CreateTemplate("pack");
    std::vector<GameObject*> parts;
    for (int i = 0; i < kids; ++i)
      parts.push_back(CreateTemplate("part" + std::to_string(i), tmpl->transform()));
    for (int i = 0; i < kids; ++i) {
      auto* link = parts[static_cast<size_t>(i)]->AddComponent<Linker>();
      // With 40 parts the links cross over: part 0 points to 3, part 1 to 10, part 39 to 36. As 7
      // and 40 share no factor, each part is the target exactly once. With 3 parts each one points
      // to its own object, for example (1 * 7 + 3) % 3 = 1.
      link->inner = parts[static_cast<size_t>((i * 7 + 3) % kids)];
      link->outer = outside;
      link->self = link;
    }
    GameObject* clone = Instantiate(tmpl, Vec3{});
    // Fatal on failure, because the loop below fetches children by index up to this count.
    ASSERT_EQ(clone->transform()->childCount(), kids);
    for (int i = 0; i < kids; ++i) {
      SCOPED_TRACE(testing::Message() << kids << " parts, part " << i);
      GameObject* part = clone->transform()->GetChild(i)->gameObject();
      auto* cl = part->GetComponent<Linker>();
      ASSERT_NE(cl, nullptr);
      // Clones keep the order of children, so the formula that made the link also finds the
      // expected part in the copy.
      EXPECT_EQ(cl->inner.get(), clone->transform()->GetChild((i * 7 + 3) % kids)->gameObject());
      EXPECT_EQ(cl->outer.get(), outside);
      EXPECT_EQ(cl->self.get(), cl);
    }
  }
}

// Kinds that are, or are not, a common base, for the kept answers of As<T>.
struct Shared : Component {};
// Every N makes a separate type, so one template supplies as many kinds as the test wants, all
// with Shared among their bases.
template <int N>
struct Based : Behaviour<Based<N>, Shared> {};
template <int N>
struct Plain : Behaviour<Plain<N>> {};

// The folds run left to right, so the Based kinds are added first and Based<0> comes before the
// others. The lookup for the first Shared relies on that.
template <int... N>
void AddKinds(GameObject* g, std::integer_sequence<int, N...>) {
  (g->AddComponent<Based<N>>(), ...);
  (g->AddComponent<Plain<N>>(), ...);
}

TEST_F(ObjectTest, BaseLookupsStayRightOverManyKinds) {
  // More kinds than the kept answers have room for, asked in turn: each
  // answer must be this kind's, whatever was asked before.
  GameObject* g = CreateGameObject("many");
  // Adds 24 kinds with the shared base and 24 without, 48 in all.
  AddKinds(g, std::make_integer_sequence<int, 24>{});
  for (int round = 0; round < 3; ++round)
    for (const auto& c : g->components()) {
      // dynamic_cast works out the answer independently of As, so a wrong kept answer cannot
      // confirm itself.
      const bool based = dynamic_cast<Shared*>(c.get()) != nullptr;
      EXPECT_EQ(c->As<Shared>(), based ? static_cast<Shared*>(c.get()) : nullptr) << c->Kind().name();
      EXPECT_EQ(c->As<Component>(), c.get());
    }
  EXPECT_EQ(g->GetComponents<Shared>().size(), 24u);
  auto* child = CreateGameObject("child", g->transform());
  auto* deep = child->AddComponent<Based<30>>();
  EXPECT_EQ(child->GetComponentInChildren<Shared>(), deep);
  // The object's own components are searched before its children's, so the first one here wins
  // over the one on the child.
  EXPECT_EQ(g->GetComponentInChildren<Shared>(), g->GetComponent<Based<0>>());
}

TEST_F(ObjectTest, TransformHierarchyMaths) {
  GameObject* p = CreateGameObject("p");
  p->transform()->SetPosition({10, 0, 0});
  p->transform()->SetLocalRotationZ(90);
  p->transform()->SetLocalScale({2, 2, 1});
  GameObject* c = CreateGameObject("c", p->transform());
  // The parent scales (1, 0) to (2, 0), turns it by 90 degrees to (0, 2) and adds its own
  // position, giving (10, 2).
  c->transform()->SetLocalPosition({1, 0, 0});
  Vec3 w = c->transform()->position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  // Going back, the offset from the parent is (0, -4). Undoing the turn gives (-4, 0), and halving
  // it for the scale gives local x -2.
  c->transform()->SetPosition({10, -4, 0});
  EXPECT_NEAR(c->transform()->localPosition().x, -2, 1e-4);
  EXPECT_NEAR(c->transform()->rotationZ(), 90, 1e-4);
  // Reparent with world position kept.
  c->transform()->SetParent(nullptr);
  EXPECT_NEAR(c->transform()->position().y, -4, 1e-4);
  // With no parent left to supply it, the scale of 2 must have been taken into the child's own.
  EXPECT_NEAR(c->transform()->lossyScale().x, 2, 1e-4);
}

// Moves recompute only translations, turns and scales the whole placement:
// whatever the mix of changes and partial reads, every level must hold the
// very floats a freshly built chain with the same locals gives.
TEST_F(ObjectTest, CachedPlacementsMatchAFreshChainAfterMixedChanges) {
  GameObject* g = CreateGameObject("g");
  GameObject* p = CreateGameObject("p", g->transform());
  GameObject* c = CreateGameObject("c", p->transform());
  Transform* chain[3] = {g->transform(), p->transform(), c->transform()};
  struct Step {
    int level;
    char op;  // m move, t turn, s scale, r read the level only, p peek at it
    float v;
  };
  // Reads touch one level (and what is above it), so the levels below stay
  // dirty into the next changes.
  const std::vector<Step> steps = {
      {2, 'r', 0},    {2, 'm', 0.7f},  {0, 't', -61},  {2, 'r', 0},    {1, 'r', 0},     {2, 'm', 1.3f},
      {1, 't', 33},   {2, 'r', 0},     {0, 'm', 1.3f}, {1, 'r', 0},    {2, 'm', -1.1f}, {0, 's', 1.7f},
      {2, 'r', 0},    {1, 'm', -2.1f}, {0, 'r', 0},    {2, 's', 0.3f}, {1, 'm', 0.9f},  {2, 'r', 0},
      {0, 'm', 4.4f}, {1, 's', 2.2f},  {2, 'm', 0.2f}, {2, 'r', 0},    {0, 'm', 0.05f}, {1, 'm', 3.3f},
      {1, 'r', 0},    {2, 'r', 0},     {2, 'm', 0.6f}, {2, 'p', 0},    {0, 'm', -0.4f}, {2, 'p', 0},
      {1, 't', 12},   {2, 'p', 0},     {2, 'r', 0},    {1, 'p', 0},    {2, 'p', 0}};
  // Builds a new three-level chain from the current local values and compares one level with it.
  // The comparison is exact, so a cached placement has to come from the same float operations as a
  // full computation, not merely land close.
  auto matchesFreshChain = [&](int level, size_t step, bool peek = false) {
    Transform* fresh[3];
    for (int k = 0; k < 3; ++k) {
      fresh[k] = CreateGameObject("f", k ? fresh[k - 1] : nullptr)->transform();
      fresh[k]->SetLocalPosition(chain[k]->localPosition());
      fresh[k]->SetLocalRotationZ(chain[k]->localRotationZ());
      fresh[k]->SetLocalScale(chain[k]->localScale());
    }
    SCOPED_TRACE("step " + std::to_string(step) + " level " + std::to_string(level));
    if (peek) {
      // A peek gives the settled position and leaves a stale transform stale.
      const bool stale = chain[level]->isStale();
      EXPECT_EQ(chain[level]->PeekPosition(), fresh[level]->position());
      EXPECT_EQ(chain[level]->isStale(), stale);
      // Destroying the top takes the whole comparison chain with it. The destruction is only
      // queued, as no frame runs in this test.
      Destroy(fresh[0]->gameObject());
      return;
    }
    const Transform::Affine& a = chain[level]->localToWorld();
    const Transform::Affine& b = fresh[level]->localToWorld();
    EXPECT_EQ(a.a, b.a);
    EXPECT_EQ(a.b, b.b);
    EXPECT_EQ(a.c, b.c);
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.tx, b.tx);
    EXPECT_EQ(a.ty, b.ty);
    EXPECT_EQ(a.z, b.z);
    Destroy(fresh[0]->gameObject());
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& st = steps[i];
    Transform* t = chain[st.level];
    switch (st.op) {
      case 'm':
        // The parity of the step picks a relative move or an absolute one. Step 1 translates by
        // (0.7, -0.35, 0.01); step 8 sets the world position to (1.3, 0.325, 0.13).
        if (i % 2)
          t->Translate({st.v, -0.5f * st.v, 0.01f});
        else
          t->SetPosition({st.v, st.v * 0.25f, 0.1f * st.v});
        break;
      case 't':
        t->SetLocalRotationZ(st.v);
        break;
      case 's':
        // Uneven scale on purpose: a turned child below it becomes sheared, which turn and scale
        // kept separately could not express.
        t->SetLocalScale({st.v, 1.5f * st.v, 1});
        break;
      default:
        matchesFreshChain(st.level, i, st.op == 'p');
        break;
    }
  }
  // Reads every level once more from the top down, under a step number one past the last.
  for (int k = 0; k < 3; ++k) matchesFreshChain(k, steps.size());
}

// A cache that peeks leaves its transforms and their parents stale; every
// later change, above them too, must still reach the count it compares and
// the shared counter.
TEST_F(ObjectTest, WatchedCounterSeesChangesToStaleTransforms) {
  GameObject* top = CreateGameObject("top");
  GameObject* body = CreateGameObject("body", top->transform());
  GameObject* e = CreateGameObject("e", body->transform());
  Transform* t = e->transform();
  // The read after this settles the transform, so the first move below starts from a settled
  // state.
  t->SetWatched();
  (void)t->position();
  const uint32_t changes = t->peekChangeCount();
  // Runs one change and requires both the shared counter and this transform's own count to grow.
  // It asks for growth rather than an exact amount, so a change may count more than once.
  const auto moved = [&](const char* what, auto change) {
    const uint64_t before = Transform::WatchedChanges();
    const uint32_t own = t->peekChangeCount();
    change();
    EXPECT_GT(Transform::WatchedChanges(), before) << what;
    EXPECT_GT(t->peekChangeCount(), own) << what;
  };
  moved("the parent moves while it is settled", [&] { body->transform()->Translate({0.5f, 0, 0}); });
  EXPECT_EQ(t->PeekPosition(), (Vec3{0.5f, 0, 0}));
  // The peek found the right position without storing it, so the transform and its parent are both
  // still stale for the next changes.
  EXPECT_TRUE(t->isStale());
  EXPECT_TRUE(body->transform()->isStale());
  moved("the parent moves again", [&] { body->transform()->SetPosition({1, 2, 0}); });
  moved("and again", [&] { body->transform()->Translate({0, 1, 0}); });
  EXPECT_EQ(t->PeekPosition(), (Vec3{1, 3, 0}));
  moved("the one above moves", [&] { top->transform()->Translate({0, -1, 0}); });
  // The body was set to (1, 2) and moved up by 1; the top then moved down by 1, giving (1, 2)
  // again.
  EXPECT_EQ(t->PeekPosition(), (Vec3{1, 2, 0}));
  moved("it moves itself", [&] { t->SetLocalPosition({0, 1, 0}); });
  moved("the parent turns", [&] { body->transform()->SetLocalRotationZ(90); });
  moved("it scales", [&] { t->SetLocalScale({2, 2, 1}); });
  EXPECT_GE(t->peekChangeCount(), changes + 8) << "each change counts, stale or not";
  // Peeked before position() is called, because that call settles the transform and a later peek
  // would no longer test the stale path.
  const Vec3 peeked = t->PeekPosition();
  EXPECT_EQ(peeked, t->position());
  EXPECT_FALSE(t->isStale());
}

TEST_F(ObjectTest, FindByPathSiblingOrderAndComponentSearch) {
  GameObject* root = CreateGameObject("root");
  GameObject* a = CreateGameObject("a", root->transform());
  GameObject* b = CreateGameObject("b", root->transform());
  GameObject* deep = CreateGameObject("deep", a->transform());
  deep->AddComponent<Linker>();
  EXPECT_EQ(root->transform()->Find("a/deep"), deep->transform());
  // A path is followed one child at a time, so the name alone is not enough: deep lies under a,
  // not b.
  EXPECT_EQ(root->transform()->Find("b/deep"), nullptr);
  EXPECT_EQ(root->transform()->FindDeep("deep"), deep->transform());
  b->transform()->SetSiblingIndex(0);
  EXPECT_EQ(root->transform()->GetChild(0), b->transform());
  // Moving b to the front pushes a from index 0 to 1.
  EXPECT_EQ(a->transform()->GetSiblingIndex(), 1);
  EXPECT_NE(root->GetComponentInChildren<Linker>(), nullptr);
  // The search upwards begins at the object itself, so it finds its own transform rather than its
  // parent's.
  EXPECT_EQ(deep->GetComponentInParent<Transform>(), deep->transform());
  a->SetActive(false);
  // The component's own object was not switched, but its parent was, and that hides it unless
  // inactive objects are asked for.
  EXPECT_EQ(root->GetComponentInChildren<Linker>(), nullptr);
  EXPECT_NE(root->GetComponentInChildren<Linker>(true), nullptr);
  EXPECT_EQ(FindObjectsOfType<Linker>().size(), 0u);
  EXPECT_EQ(FindObjectsOfType<Linker>(true).size(), 1u);
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
}

TEST_F(ObjectTest, RectTransformAnchorsPivotAndSize) {
  GameObject* canvas = CreateGameObject("canvas");
  Transform* ct = canvas->transform();
  ct->isRect = true;
  ct->SetSizeDelta({1080, 1920});
  // Placed by its middle, the canvas covers 0 to 1080 across and 0 to 1920 up, so the corners
  // below can be read as canvas coordinates.
  ct->SetPosition({540, 960, 0});
  GameObject* panel = CreateGameObject("panel", ct);
  Transform* pt = panel->transform();
  // Top-stretched bar 200 high, pivot at its top.
  pt->SetAnchors({0, 1}, {1, 1});
  pt->SetPivot({0.5f, 1});
  // The size is added to the span between the anchors: 1080 - 40 = 1040 wide, and 0 + 200 = 200
  // high.
  pt->SetSizeDelta({-40, 200});
  // The pivot is at the bar's top edge, 10 below the canvas top, so the bar runs from 1910 down to
  // 1710.
  pt->SetAnchoredPosition({0, -10});
  Vec3 corners[4];
  pt->GetWorldCorners(corners);
  // Corner 0 is the bottom left and corner 2 the top right. The 40 units taken off the width split
  // evenly around the middle pivot, leaving 20 on each side.
  EXPECT_NEAR(corners[0].x, 20, 1e-3);
  EXPECT_NEAR(corners[0].y, 1920 - 210, 1e-3);
  EXPECT_NEAR(corners[2].x, 1060, 1e-3);
  EXPECT_NEAR(corners[2].y, 1910, 1e-3);
  EXPECT_NEAR(pt->size().x, 1040, 1e-3);
}

TEST_F(ObjectTest, SceneLoadIsDeferredAndUnknownSceneKeepsCurrent) {
  int built = 0;
  SceneManager::Register(3, "Game", [&](Scene&) {
    ++built;
    CreateGameObject("fresh");
  });
  CreateGameObject("old");
  {
    Log::Capture cap;
    SceneManager::LoadScene("Nope");
    SceneManager::LoadScene(7);
    // One error for the unknown name and one for the unknown index; neither request replaces the
    // current scene.
    EXPECT_EQ(cap.Count(LogLevel::Error), 2);
  }
  SceneManager::LoadScene(3);
  EXPECT_NE(FindObjectByName("old"), nullptr) << "load happens at the end of the frame";
  Frames(1);
  EXPECT_EQ(built, 1);
  // The end of the frame removed the old objects and ran the builder, whose own object is present.
  EXPECT_EQ(FindObjectByName("old"), nullptr);
  EXPECT_NE(FindObjectByName("fresh"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 3);
}

TEST_F(ObjectTest, DelayedDestroyFollowsScaledTime) {
  GameObject* g = CreateGameObject("g");
  Ref<GameObject> h(g);
  Destroy(g, 0.5f);
  Frames(20);
  EXPECT_TRUE(h);
  Time::timeScale = 0;
  // At zero scale these frames add nothing to the delay, however many run.
  Frames(60);
  EXPECT_TRUE(h);
  Time::timeScale = 1;
  // The first 20 frames were not enough alone, so the object goes here only if the time counted
  // before the pause was kept.
  Frames(20);
  EXPECT_FALSE(h);
}

}  // namespace
}  // namespace gk
