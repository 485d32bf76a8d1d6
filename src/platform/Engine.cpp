#include "platform/Engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "platform/GameClock.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/Prefetch.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

namespace gk {

namespace {
struct DelayedDestroy {
  Ref<GameObject> target;
  double at;
};
std::vector<DelayedDestroy> gDelayed;
constexpr int kMaxFixedStepsPerFrame = 8;

}  // namespace

// ---------------------------------------------------------------- Scene

Scene::~Scene() { DestroyAllNow(); }

void Scene::DestroyAllNow() {
  // Callbacks first (objects still exist), then free everything.
  std::vector<Ref<GameObject>> roots;
  for (auto& r : _roots) roots.emplace_back(r.get());
  for (auto& r : roots)
    if (GameObject* g = r.get()) {
      g->_destroyPending = true;
      Engine::QueueDestroy(g);
    }
  if (_live) Engine::FlushDestroyQueue();
  _roots.clear();
}

// ---------------------------------------------------------------- SceneManager

void SceneManager::Register(int buildIndex, std::string name, SceneBuilder builder) {
  for (auto& e : _entries)
    if (e.name == name || (buildIndex >= 0 && e.index == buildIndex)) {
      e = {buildIndex, std::move(name), std::move(builder)};
      return;
    }
  _entries.push_back({buildIndex, std::move(name), std::move(builder)});
}

void SceneManager::ClearRegistry() {
  _entries.clear();
  _pending = nullptr;
}

void SceneManager::LoadScene(int buildIndex) {
  for (auto& e : _entries)
    if (e.index == buildIndex && buildIndex >= 0) {
      _pending = &e;
      return;
    }
  Log::Error(fmt::format("Scene with build index {} is not in the build; staying in the current scene.",
                         buildIndex));
}

void SceneManager::LoadScene(const std::string& name) {
  for (auto& e : _entries)
    if (e.name == name) {
      _pending = &e;
      return;
    }
  Log::Error(fmt::format("Scene '{}' is not in the build; staying in the current scene.", name));
}

Scene& SceneManager::GetActiveScene() { return Engine::scene(); }

bool SceneManager::HasScene(const std::string& name) {
  return std::any_of(_entries.begin(), _entries.end(), [&](auto& e) { return e.name == name; });
}
bool SceneManager::HasScene(int idx) {
  return std::any_of(_entries.begin(), _entries.end(), [&](auto& e) { return e.index == idx && idx >= 0; });
}

std::vector<std::string> SceneManager::SceneNames() {
  std::vector<std::string> out;
  for (auto& e : _entries) out.push_back(e.name);
  return out;
}

bool SceneManager::LoadSceneNow(const std::string& nameOrIndex) {
  const Entry* found = nullptr;
  for (auto& e : _entries)
    if (e.name == nameOrIndex || (!nameOrIndex.empty() && std::to_string(e.index) == nameOrIndex)) found = &e;
  if (!found) return false;
  _pending = found;
  Engine::FlushDestroyQueue();
  return true;
}

// ---------------------------------------------------------------- Engine

void Engine::Init() {
  Shutdown();
  _scene = std::make_unique<Scene>("Untitled", -1, true);
  _templates = std::make_unique<Scene>("Templates", -1, false);
  Time::deltaTime = Time::unscaledDeltaTime = 0;
  Time::time = Time::unscaledTime = Time::fixedTime = 0;
  Time::realTime = 0;
  GameClock::Reset();
  Time::frameCount = 0;
  _fixedAccumulator = 0;
  _quit = false;
  Input::Reset();  // a pointer held in one run must not leak into the next
}

void Engine::Shutdown() {
  if (_scene) _scene->DestroyAllNow();
  _scene.reset();
  _templates.reset();
  Routines::Clear();
  Tweens::Clear();
  Physics2D::Clear();
  gDelayed.clear();
  _components.clear();
  for (auto& list : _updaters) list.clear();
  _componentHoles = 0;
  _pendingStart.clear();
  _parkedStarts = 0;
  _destroyObjects.clear();
  _destroyComponents.clear();
  SceneManager::_pending = nullptr;
}

void Engine::RegisterComponent(Component* c) {
  c->_engineSlot = static_cast<int32_t>(_components.size());
  _components.push_back(c);
  ++c->KindId()->changes;
  const uint8_t phases = c->UpdatePhases();
  for (int p = 0; p < 3; ++p)
    if (phases & (1 << p)) {
      c->_updateSlot[p] = static_cast<int32_t>(_updaters[p].size());
      _updaters[p].push_back(c);
    }
  _pendingStart.emplace_back(c);
}

void Engine::UnregisterComponent(Component* c) {
  if (c->_engineSlot < 0 || static_cast<size_t>(c->_engineSlot) >= _components.size()) return;
  ++c->KindId()->changes;
  // The list has no order to keep: the last one fills the gap, so no pass
  // over every component (a cache miss each) is needed to close it.
  const auto slot = static_cast<size_t>(c->_engineSlot);
  if (_components[slot] == c) {
    Component* last = _components.back();
    _components[slot] = last;
    last->_engineSlot = static_cast<int32_t>(slot);
    _components.pop_back();
  }
  c->_engineSlot = -1;
  for (int p = 0; p < 3; ++p) {
    const int32_t slot = c->_updateSlot[p];
    auto& list = _updaters[p];
    if (slot >= 0 && static_cast<size_t>(slot) < list.size() && list[static_cast<size_t>(slot)] == c) {
      list[static_cast<size_t>(slot)] = nullptr;  // the passes keep their order: closed between frames
      ++_componentHoles;
    }
    c->_updateSlot[p] = -1;
  }
}

size_t Engine::liveComponentCount() {
  return static_cast<size_t>(
      std::count_if(_components.begin(), _components.end(), [](Component* c) { return c; }));
}

void Engine::CompactComponents() {
  // Closing the gaps rewrites the slot of every component behind the first
  // one, and damage numbers die at the front of thousands: a pass skips a
  // gap for less, so they are closed once they make up a quarter.
  const size_t total = _updaters[0].size() + _updaters[1].size() + _updaters[2].size();
  if (_componentHoles == 0 || _componentHoles * 4 < total) return;
  for (int p = 0; p < 3; ++p) {
    auto& list = _updaters[p];
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r)
      if (Component* c = list[r]) {
        if (w != r) {  // the ones before the first gap stay put, untouched
          c->_updateSlot[p] = static_cast<int32_t>(w);
          list[w] = c;
        }
        ++w;
      }
    list.resize(w);
  }
  _componentHoles = 0;
}

// Start pass: components created during this pass start next frame.
void Engine::RunStarts(bool (*allowed)(const Component*)) {
  // In creation order; components that cannot start yet (inactive, disabled)
  // stay pending, and ones registered during this pass wait for the next.
  size_t n = _pendingStart.size();
  // Entries found waiting stay unable to start until one of their flags
  // turns on, and a battle keeps thousands of components of inactive effects
  // waiting: those are passed over, in place. Now and then all are read, to
  // drop freed ones.
  const uint64_t unblocks = Component::_unblocks;
  size_t first = 0;
  if (!allowed && _parkedAt == unblocks && _parkedStarts <= n && ++_startPasses % 64 != 0)
    first = _parkedStarts;
  size_t keep = first;
  for (size_t i = first; i < n; ++i) {
    Component* c = _pendingStart[i].get();
    if (!c || c->_started) continue;
    if (!c->_awoken || !c->isActiveAndEnabled() || (allowed && !allowed(c))) {
      c->_waiting = true;
      _pendingStart[keep++] = _pendingStart[i];
      continue;
    }
    c->_waiting = false;
    c->_started = true;
    c->Start();
  }
  // Kept as blocked since the count read before the pass: a flag a Start
  // turned on has moved it past that.
  _parkedStarts = allowed ? 0 : keep;
  _parkedAt = unblocks;
  // Entries appended by Start callbacks sit after n; keep them.
  for (size_t i = n; i < _pendingStart.size(); ++i) _pendingStart[keep++] = _pendingStart[i];
  _pendingStart.resize(keep);
}

// One copy per pass, so the loop over thousands holds no switch.
template <int Phase>
void Engine::RunUpdates() {
  const auto& list = _updaters[Phase];
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    // Thousands of small components spread over the heap make this loop wait
    // on memory: fetch a few ahead, and the transform of one a little nearer
    // (most updates move their object).
    if (i + 8 < n) Prefetch(list[i + 8], 2);
    if (i + 4 < n)
      if (const Component* next = list[i + 4]; next && next->_transform) Prefetch(&next->_transform->_parent);
    Component* c = list[i];
    if (!c || !c->_started || !c->isActiveAndEnabled()) continue;
    if constexpr (Phase == 0)
      c->FixedUpdate();
    else if constexpr (Phase == 1)
      c->Update();
    else
      c->LateUpdate();
  }
}

void Engine::StepSeconds(float seconds, float dt) {
  int frames = static_cast<int>(seconds / dt + 0.5f);
  StepFrames(frames, dt);
}

void Engine::StepFrozen(float realDelta) {
  // The game world stands: no clock, frame count, fixed step, routine or
  // delayed destroy moves. Only what runs while paused gets its passes, with
  // real time for its tweens.
  Time::unscaledDeltaTime = realDelta;
  Time::deltaTime = 0;
  if (pollInput) pollInput();
  if (uiDispatch) uiDispatch();
  auto exempt = [](const Component* c) { return GameClock::RunsWhilePaused(c->gameObject()); };
  RunStarts(exempt);
  for (int phase : {1, 2}) {
    const auto& list = _updaters[phase];
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = list[i];
      if (!c || !c->_started || !c->isActiveAndEnabled() || !exempt(c)) continue;
      if (phase == 1)
        c->Update();
      else
        c->LateUpdate();
    }
    if (phase == 1)
      Tweens::UpdateWhilePaused(realDelta, [](const GameObject* g) { return GameClock::RunsWhilePaused(g); });
  }
  if (render) render();
  FlushDestroyQueue();
  Input::BeginFrame();
}

void Engine::Step(float realDelta) {
  Time::realTime += realDelta;
  if (GameClock::frozen()) {
    StepFrozen(realDelta);
    return;
  }
  ++Time::frameCount;
  Time::unscaledDeltaTime = realDelta;
  Time::deltaTime = realDelta * Time::timeScale * GameClock::speed();
  Time::unscaledTime += realDelta;
  Time::time += Time::deltaTime;

  // 1. input and UI events
  if (pollInput) pollInput();
  if (uiDispatch) uiDispatch();

  // 2. fixed steps on scaled time
  _fixedAccumulator += Time::deltaTime;
  int steps = 0;
  while (_fixedAccumulator + 1e-9 >= Time::fixedDeltaTime && Time::fixedDeltaTime > 0) {
    _fixedAccumulator -= Time::fixedDeltaTime;
    if (++steps > kMaxFixedStepsPerFrame) {
      _fixedAccumulator = 0;  // a long hitch must not snowball
      break;
    }
    Time::fixedTime += Time::fixedDeltaTime;
    Time::inFixedStep = true;
    float saved = Time::deltaTime;
    Time::deltaTime = Time::fixedDeltaTime;
    RunUpdates<0>();
    Physics2D::Step();
    Time::deltaTime = saved;
    Time::inFixedStep = false;
  }

  // 3. Start then Update
  RunStarts();
  RunUpdates<1>();
  // 4. tweens, 5. routines, 6. LateUpdate
  Tweens::Update(Time::deltaTime, Time::unscaledDeltaTime);
  Routines::Tick();
  RunUpdates<2>();
  // 7. render
  if (render) render();
  // 8. deferred destroys and scene loads
  for (size_t i = 0; i < gDelayed.size();) {
    if (Time::time >= gDelayed[i].at) {
      if (GameObject* g = gDelayed[i].target.get()) Destroy(g);
      gDelayed.erase(gDelayed.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  FlushDestroyQueue();
  // Input fed before or during this frame has now been seen by everyone.
  Input::BeginFrame();
}

void Engine::QueueDestroy(GameObject* g) { _destroyObjects.emplace_back(g); }
void Engine::QueueDestroy(Component* c) { _destroyComponents.emplace_back(c); }

// Detaches and frees the objects, sweeping each sibling list once: erasing
// them one at a time moved every later sibling each time, and a battle keeps
// thousands of damage numbers under one parent.
void Engine::FreeDetached(const std::vector<Ref<GameObject>>& refs) {
  // A later object's callbacks may already have freed an earlier one.
  std::vector<GameObject*> doomed;
  for (const auto& r : refs)
    if (GameObject* g = r.get()) doomed.push_back(g);
  for (GameObject* g : doomed) g->_freeing = true;
  // An object below another doomed one goes with it.
  auto underDoomed = [](const GameObject* g) {
    for (const Transform* p = g->transform()->parent(); p; p = p->parent())
      if (p->gameObject()->_freeing) return true;
    return false;
  };
  // With how many of their entries go: a sweep stops reading entries once it
  // has met them all and moves the rest up in one go. Damage numbers die
  // oldest first, near the front of a list of thousands.
  std::vector<std::pair<GameObject*, size_t>> parents;
  std::vector<std::pair<Scene*, size_t>> scenes;
  auto count = [](auto& list, auto* key) {
    auto it = std::find_if(list.begin(), list.end(), [key](const auto& e) { return e.first == key; });
    if (it == list.end())
      list.emplace_back(key, 1);
    else
      ++it->second;
  };
  for (GameObject* g : doomed) {
    if (underDoomed(g)) continue;
    if (Transform* p = g->transform()->parent())
      count(parents, p->gameObject());
    else if (Scene* s = g->scene())
      count(scenes, s);
  }
  // Takes the `left` entries `gone` picks out of a list, keeping the order
  // of the rest; once all are met, the rest moves up in one go.
  auto sweep = [](auto& list, size_t left, auto gone, auto take) {
    size_t w = 0, r = 0;
    for (; r < list.size() && left; ++r) {
      if (gone(list[r])) {
        take(list[r]);
        --left;
      } else if (w != r) {
        list[w++] = std::move(list[r]);
      } else {
        ++w;
      }
    }
    if (w != r)
      list.erase(
          std::move(list.begin() + static_cast<long>(r), list.end(), list.begin() + static_cast<long>(w)),
          list.end());
  };
  std::vector<std::unique_ptr<GameObject>> dead;
  const auto owned = [](const std::unique_ptr<GameObject>& g) { return g->_freeing; };
  const auto bury = [&dead](std::unique_ptr<GameObject>& g) { dead.push_back(std::move(g)); };
  for (auto [pg, n] : parents) {
    sweep(
        pg->transform()->_children, n, [](const Transform* t) { return t->gameObject()->_freeing; },
        [](Transform*) {});
    sweep(pg->_ownedChildren, n, owned, bury);
  }
  for (auto [s, n] : scenes) sweep(s->_roots, n, owned, bury);
  // Nothing is freed yet: an object kept (in no list) must not stay marked.
  for (GameObject* g : doomed) g->_freeing = false;
  dead.clear();
}

void Engine::FlushDestroyQueue() {
  // Destroy callbacks may queue more destroys; loop until quiet.
  for (int guard = 0; guard < 64 && (!_destroyComponents.empty() || !_destroyObjects.empty()); ++guard) {
    auto comps = std::move(_destroyComponents);
    _destroyComponents.clear();
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c) continue;
      GameObject* g = c->gameObject();
      if (c->_enabledCalled) {
        c->_enabledCalled = false;
        c->OnDisable();
      }
      Routines::StopAll(c);
      if (c->_awoken) c->OnDestroy();
      auto& list = g->_components;
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == c) {
          UnregisterComponent(c);
          list.erase(list.begin() + static_cast<long>(i));
          break;
        }
    }
    auto objs = std::move(_destroyObjects);
    _destroyObjects.clear();
    std::vector<Ref<GameObject>> doomed;
    doomed.reserve(objs.size());
    std::vector<Ref<Component>> all;  // one object's at a time, the buffer kept
    for (auto& r : objs) {
      GameObject* g = r.get();
      if (!g) continue;
      // Callbacks over the subtree: OnDisable for enabled ones, then OnDestroy.
      all.clear();
      g->VisitDepthFirst(
          [&](const GameObject* o) {
            Routines::StopAllForObject(o);
            for (auto& c : o->components()) all.emplace_back(c.get());
            return false;
          },
          true);
      for (auto& cr : all)
        if (Component* c = cr.get(); c && c->_enabledCalled) {
          c->_enabledCalled = false;
          c->OnDisable();
        }
      for (auto& cr : all)
        if (Component* c = cr.get(); c && c->_awoken && !c->_destroyed) {
          c->_destroyed = true;
          c->OnDestroy();
        }
      doomed.push_back(r);
    }
    FreeDetached(doomed);
  }
  CompactComponents();

  if (SceneManager::_pending) {
    const SceneManager::Entry* e = SceneManager::_pending;
    SceneManager::_pending = nullptr;
    _scene->DestroyAllNow();
    _scene = std::make_unique<Scene>(e->name, e->index, true);
    _fixedAccumulator = 0;
    GameClock::OnSceneLoad();
    e->builder(*_scene);
    if (SceneManager::onSceneLoaded) SceneManager::onSceneLoaded(*_scene);
  }
}

// ---------------------------------------------------------------- creation

bool GameObject::isTemplate() const { return _scene && !_scene->isLive(); }

struct EngineAccess {
  static GameObject* NewObject(std::string name, Transform* parent, Scene* scene) {
    auto owned = std::make_unique<GameObject>(std::move(name));
    GameObject* g = owned.get();
    if (parent) scene = parent->gameObject()->scene();
    g->_scene = scene;
    if (parent) {
      g->transform()->_parent = parent;
      g->SetActiveInHierarchy(parent->gameObject()->_activeInHierarchy);
      parent->_children.push_back(g->transform());
      parent->gameObject()->_ownedChildren.push_back(std::move(owned));
      if (parent->isRect) g->transform()->isRect = true;
    } else {
      scene->_roots.push_back(std::move(owned));
    }
    if (scene->isLive()) Engine::RegisterComponent(g->transform());
    g->transform()->_awoken = scene->isLive() && g->activeInHierarchy();
    if (g->transform()->_awoken) g->transform()->_enabledCalled = true;
    return g;
  }

  // Source id -> copy. A template holds a handful of objects and every hit
  // clones one: a short list searched in place (sorted once when long) costs
  // far less than a hash table's allocations.
  struct CloneState {
    std::vector<std::pair<uint64_t, Object*>> map;
    bool sorted = false;
    static uint64_t Key(ObjectId id) { return (uint64_t(id.index) << 32) | id.gen; }
    void Add(ObjectId source, Object* copy) { map.emplace_back(Key(source), copy); }
    Object* Find(ObjectId source) {
      const uint64_t k = Key(source);
      constexpr size_t kShort = 16;
      if (map.size() <= kShort) {
        for (const auto& e : map)
          if (e.first == k) return e.second;
        return nullptr;
      }
      const auto byKey = [](const std::pair<uint64_t, Object*>& e, uint64_t key) { return e.first < key; };
      if (!sorted) {
        std::sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        sorted = true;
      }
      auto it = std::lower_bound(map.begin(), map.end(), k, byKey);
      return it != map.end() && it->first == k ? it->second : nullptr;
    }
  };
  static GameObject* CloneTree(const GameObject* src, Transform* parent, Scene* scene, CloneState& st);
  static void AwakeTree(GameObject* g);
  static void RegisterTree(GameObject* g);
  static void MarkDestroyed(GameObject* g) {
    g->VisitDepthFirst(
        [](const GameObject* o) {
          const_cast<GameObject*>(o)->_destroyPending = true;
          return false;
        },
        true);
  }
  static bool IsPending(const GameObject* g) { return g->_destroyPending; }
  static void SetDestroyed(Component* c) { c->_destroyed = true; }
  static bool IsDestroyed(const Component* c) { return c->_destroyed; }
};

GameObject* CreateGameObject(std::string name, Transform* parent) {
  return EngineAccess::NewObject(std::move(name), parent, &Engine::scene());
}

GameObject* CreateTemplate(std::string name, Transform* parent) {
  return EngineAccess::NewObject(std::move(name), parent, &Engine::templates());
}

using CloneState = EngineAccess::CloneState;

GameObject* EngineAccess::CloneTree(const GameObject* src, Transform* parent, Scene* scene, CloneState& st) {
  auto owned = std::make_unique<GameObject>(src->name);
  GameObject* g = owned.get();
  g->SetTag(src->tag());
  g->layer = src->layer;
  g->runsWhilePaused = src->runsWhilePaused;
  g->_activeSelf = src->_activeSelf;
  g->_scene = scene;
  st.Add(src->instanceId(), g);
  // Transform: copy fields into the one the constructor made.
  Transform* t = g->transform();
  const Transform* s = src->transform();
  t->isRect = s->isRect;
  t->anchorMin = s->anchorMin;
  t->anchorMax = s->anchorMax;
  t->pivot = s->pivot;
  t->_localPos = s->_localPos;
  t->_localRotZ = s->_localRotZ;
  t->_localScale = s->_localScale;
  t->_anchoredPos = s->_anchoredPos;
  t->_sizeDelta = s->_sizeDelta;
  t->_localValid = false;
  t->SetEnabled(s->enabled());
  st.Add(s->instanceId(), t);
  g->_components.reserve(src->components().size());  // not grown copy by copy
  for (size_t i = 1; i < src->components().size(); ++i) {
    const Component* sc = src->components()[i].get();
    if (sc->_destroyed) continue;
    auto copy = sc->CloneComponent();
    copy->_gameObject = g;
    copy->_transform = t;
    st.Add(sc->instanceId(), copy.get());
    g->_components.push_back(std::move(copy));
  }
  if (parent) {
    t->_parent = parent;
    parent->_children.push_back(t);
    parent->gameObject()->_ownedChildren.push_back(std::move(owned));
  } else {
    scene->_roots.push_back(std::move(owned));
  }
  g->SetActiveInHierarchy(g->_activeSelf && (!parent || parent->gameObject()->_activeInHierarchy));
  t->_children.reserve(src->_ownedChildren.size());
  g->_ownedChildren.reserve(src->_ownedChildren.size());
  for (auto& child : src->_ownedChildren) {
    if (child->_destroyPending) continue;
    CloneTree(child.get(), t, scene, st);
  }
  return g;
}

void EngineAccess::AwakeTree(GameObject* g) {
  if (!g->activeInHierarchy()) return;
  for (size_t i = 0; i < g->components().size(); ++i) {
    Component* c = g->components()[i].get();
    if (c->_destroyed || c->_awoken) continue;
    c->_awoken = true;
    c->Awake();
    if (c->enabled() && !c->_enabledCalled && g->activeInHierarchy()) {
      c->_enabledCalled = true;
      c->OnEnable();
    }
  }
  if (g->_ownedChildren.empty()) return;  // most clones are one object
  std::vector<Ref<GameObject>> kids;
  kids.reserve(g->_ownedChildren.size());
  for (auto& ch : g->_ownedChildren) kids.emplace_back(ch.get());
  for (auto& k : kids)
    if (GameObject* c = k.get()) AwakeTree(c);
}

void EngineAccess::RegisterTree(GameObject* g) {
  for (auto& c : g->components()) Engine::RegisterComponent(c.get());
  for (auto& ch : g->_ownedChildren) RegisterTree(ch.get());
}

namespace {
// Copies the hierarchy with every handle into it rewritten, placed by `place`
// before any Awake so components see where they were spawned.
template <class Place>
GameObject* CloneInto(const GameObject* tmpl, Transform* parent, Place place) {
  if (!tmpl) {
    Log::Error("Instantiate: the template is missing.");
    return nullptr;
  }
  Scene* scene = parent ? parent->gameObject()->scene() : &Engine::scene();
  CloneState st;
  st.map.reserve(8);
  CloneContext ctx;
  ctx.handles.reserve(8);
  CloneContext* prev = CloneContext::current;
  CloneContext::current = &ctx;
  GameObject* g = EngineAccess::CloneTree(tmpl, nullptr, scene, st);
  CloneContext::current = prev;
  for (ObjectId* h : ctx.handles) {
    if (!h) continue;
    if (Object* copy = st.Find(*h)) *h = copy->instanceId();
  }
  Transform* t = g->transform();
  if (parent) t->SetParent(parent, false);
  place(t);
  t->MarkDirty();
  if (scene->isLive()) {
    EngineAccess::RegisterTree(g);
    EngineAccess::AwakeTree(g);
  }
  return g;
}
}  // namespace

GameObject* Instantiate(const GameObject* tmpl, Transform* parent, bool worldPositionStays) {
  Vec3 wp = tmpl ? tmpl->transform()->position() : Vec3{};
  return CloneInto(tmpl, parent, [&](Transform* t) {
    if (parent && worldPositionStays) t->SetPosition(wp);
  });
}

GameObject* Instantiate(const GameObject* tmpl, Vec3 position, float rotationZ, Transform* parent) {
  return CloneInto(tmpl, parent, [&](Transform* t) {
    t->SetPosition(position);
    t->SetRotationZ(rotationZ);
  });
}

void Destroy(GameObject* g) {
  if (!g || EngineAccess::IsPending(g)) return;
  EngineAccess::MarkDestroyed(g);
  Engine::QueueDestroy(g);
}

void Destroy(Component* c) {
  if (!c || EngineAccess::IsDestroyed(c)) return;
  if (dynamic_cast<Transform*>(c)) {
    Log::Error("Destroy: a transform cannot be removed from its object.");
    return;
  }
  EngineAccess::SetDestroyed(c);
  Engine::QueueDestroy(c);
}

void Destroy(GameObject* g, float delaySeconds) {
  if (!g) return;
  if (delaySeconds <= 0) return Destroy(g);
  gDelayed.push_back({Ref<GameObject>(g), Time::time + delaySeconds});
}

GameObject* FindWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  for (auto& r : Engine::scene().roots())
    if (r->VisitDepthFirst(
            [&](const GameObject* g) {
              if (g->CompareTag(tag) && g->activeInHierarchy()) found = const_cast<GameObject*>(g);
              return found != nullptr;
            },
            false))
      break;
  return found;
}

GameObject* FindObjectByName(std::string_view name) {
  GameObject* found = nullptr;
  for (auto& r : Engine::scene().roots())
    if (r->VisitDepthFirst(
            [&](const GameObject* g) {
              if (g->name == name) found = const_cast<GameObject*>(g);
              return found != nullptr;
            },
            false))
      break;
  return found;
}

}  // namespace gk
