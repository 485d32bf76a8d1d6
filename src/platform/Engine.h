#pragma once
// The frame loop, scenes, time, and object creation/destruction.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Hook.h"
#include "platform/Object.h"

namespace gk {

struct Time {
  static inline float deltaTime = 0;          // scaled; 0 at time scale 0
  static inline float unscaledDeltaTime = 0;  // real
  static inline float fixedDeltaTime = 0.02f;
  static inline float fixedUnscaledDeltaTime = 0.02f;
  static inline float timeScale = 1;
  static inline double time = 0;  // scaled seconds since the engine started
  // Real seconds the game world has run since the engine started: it stands
  // while the player holds the game (GameClock), like every game clock.
  static inline double unscaledTime = 0;
  // Wall seconds since the engine started, holds included (scripts, limits).
  static inline double realTime = 0;
  static inline double fixedTime = 0;
  static inline long frameCount = 0;
  static inline bool inFixedStep = false;
};

class Scene {
 public:
  Scene(std::string name, int buildIndex, bool live)
      : name(std::move(name)), buildIndex(buildIndex), _live(live) {}
  ~Scene();
  std::string name;
  int buildIndex;
  bool isLive() const { return _live; }
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return _roots; }
  void DestroyAllNow();

 private:
  friend class GameObject;
  friend class Transform;
  friend class Engine;
  friend struct EngineAccess;
  bool _live;
  std::vector<std::unique_ptr<GameObject>> _roots;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
 public:
  static void Register(int buildIndex, std::string name, SceneBuilder builder);
  // Loads at the end of the current frame. Unknown names/indices log an error.
  static void LoadScene(int buildIndex);
  static void LoadScene(const std::string& name);
  static Scene& GetActiveScene();
  static bool HasScene(const std::string& name);
  static bool HasScene(int buildIndex);
  static std::vector<std::string> SceneNames();
  // Loads immediately (used at start-up and by tests, never from a callback).
  static bool LoadSceneNow(const std::string& nameOrIndex);
  static void ClearRegistry();
  static inline Hook<const Scene&> onSceneLoaded;

 private:
  friend class Engine;
  struct Entry {
    int index;
    std::string name;
    SceneBuilder builder;
  };
  static inline std::vector<Entry> _entries;
  static inline const Entry* _pending = nullptr;
};

class Engine {
 public:
  // Resets every engine subsystem: a clean world with an empty scene.
  static void Init();
  static void Shutdown();
  static bool initialized() { return _scene != nullptr; }

  // One frame: input, fixed steps, Start/Update, tweens, routines, LateUpdate,
  // render, deferred destroys and scene loads. realDelta is wall time.
  // Input fed before Step (by pollInput or a test) is this frame's input; the
  // per-frame input state is cleared at the very end of the frame.
  static void Step(float realDelta);
  static void StepFrames(int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) Step(dt);
  }
  static void StepSeconds(float seconds, float dt = 1.0f / 60.0f);

  static Scene& scene() { return *_scene; }
  // Templates live here: never updated, kept across scene loads.
  static Scene& templates() { return *_templates; }

  static bool quitRequested() { return _quit; }
  static void Quit() { _quit = true; }
  static inline std::function<void()> onQuit;  // set by the app (flushes the store)

  // Hooks the presentation layer installs (render, input). Core runs without them.
  static inline std::function<void()> pollInput;
  static inline std::function<void()> render;
  // Set by the UI event system while one is live.
  static inline std::function<void()> uiDispatch;

  // Component registration for the frame loop.
  static void RegisterComponent(Component* c);
  static void UnregisterComponent(Component* c);
  static void QueueDestroy(GameObject* g);
  static void QueueDestroy(Component* c);
  static void FreeDetached(const std::vector<Ref<GameObject>>& doomed);
  static void FlushDestroyQueue();
  static size_t liveComponentCount();

  // Walks every live component (hierarchy order not guaranteed: creation order).
  static const std::vector<Component*>& allComponents() { return _components; }

 private:
  static void RunStarts(bool (*allowed)(const Component*) = nullptr);
  static void StepFrozen(float realDelta);
  template <int Phase>
  static void RunUpdates();
  static void CompactComponents();
  static inline std::unique_ptr<Scene> _scene;
  static inline std::unique_ptr<Scene> _templates;
  static inline std::vector<Component*> _components;
  // Per pass (fixed, update, late): the components that run code in it.
  static inline std::vector<Component*> _updaters[3];
  static inline std::vector<Ref<Component>> _pendingStart;
  // The first _parkedStarts pending entries were all found unable to start
  // by the last pass, and no flag has turned on since (_parkedAt).
  static inline size_t _parkedStarts = 0;
  static inline uint64_t _parkedAt = 0;
  static inline uint32_t _startPasses = 0;
  static inline std::vector<Ref<GameObject>> _destroyObjects;
  static inline std::vector<Ref<Component>> _destroyComponents;
  static inline bool _quit = false;
  static inline double _fixedAccumulator = 0;
  static inline size_t _componentHoles = 0;  // null slots in the pass lists
};

// Creates an empty object in the active scene (or under parent).
GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
// Creates an object in the template scene (no lifecycle until cloned).
GameObject* CreateTemplate(std::string name, Transform* parent = nullptr);

// Clones a hierarchy. Handles pointing inside the source are rewritten to the copies.
GameObject* Instantiate(const GameObject* tmpl, Vec3 position, float rotationZ = 0,
                        Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* tmpl, Transform* parent = nullptr, bool worldPositionStays = false);
template <class T>
T* Instantiate(const T* componentOfTemplate, Vec3 position, float rotationZ = 0,
               Transform* parent = nullptr) {
  GameObject* g = Instantiate(componentOfTemplate->gameObject(), position, rotationZ, parent);
  return g ? g->template GetComponent<T>() : nullptr;
}

// Deferred to the end of the frame.
void Destroy(GameObject* g);
void Destroy(Component* c);
void Destroy(GameObject* g, float delaySeconds);

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (auto& r : Engine::scene().roots())
    for (T* t : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (auto& r : Engine::scene().roots())
    if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}
GameObject* FindWithTag(std::string_view tag);
GameObject* FindObjectByName(std::string_view name);

}  // namespace gk
