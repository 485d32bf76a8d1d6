#pragma once
// A minimal animation state machine. A controller (shared data) holds states,
// each a clip of keyframed float tracks on child paths, with events and bool
// transitions; an Animator plays one controller on its object.
//
// Transitions are instant (no cross-fade). Each frame: advance the state's
// time, fire the events passed, take at most one transition, apply tracks.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

namespace gk {

class Animator;

enum class AnimProperty : uint8_t {
  LocalPositionX,
  LocalPositionY,
  AnchoredPositionX,
  AnchoredPositionY,
  Scale,  // x and y together
  ScaleX,
  ScaleY,
  RotationZ,
  Alpha,   // through `setter` when given, else the target's SpriteRenderer
  Custom,  // only `setter`
};

struct Keyframe {
  float time = 0;  // seconds into the clip
  float value = 0;
};

struct AnimTrack {
  std::string path;  // "a/b" below the animator's object; empty: the object itself
  AnimProperty property = AnimProperty::Custom;
  std::vector<Keyframe> keys;  // ascending time
  bool smooth = false;         // ease in and out between keys instead of linear
  std::function<void(GameObject&, float)> setter;
  float Evaluate(float t) const;
};

struct AnimEvent {
  float time = 0;  // seconds into the clip
  std::function<void(Animator&)> callback;
};

struct AnimState {
  std::string name;
  float duration = 1;  // seconds; normalised time 1 is one full clip
  bool loop = false;
  float speed = 1;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;

  AnimTrack& AddTrack(std::string path, AnimProperty property, std::vector<Keyframe> keys);
  AnimState& AddEvent(float time, std::function<void(Animator&)> callback);
};

struct AnimCondition {
  std::string parameter;
  bool value = true;
};

struct AnimTransition {
  std::string from;  // empty: from any state (never into itself)
  std::string to;
  std::vector<AnimCondition> conditions;  // all must hold
  bool hasExitTime = false;
  float exitTime = 1;  // normalised time of `from` before the transition may fire
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  std::map<std::string, bool> parameters;  // bool parameters with their defaults
  std::string defaultState;                // empty: the first state

  AnimState& AddState(std::string stateName, float duration, bool loop = false);
  void AddBool(const std::string& parameter, bool defaultValue = false) {
    parameters[parameter] = defaultValue;
  }
  // from "" is an any-state transition. An empty parameter adds no condition.
  AnimTransition& AddTransition(std::string from, std::string to, const std::string& parameter = {},
                                bool value = true);
  int StateIndex(const std::string& stateName) const;
  int DefaultStateIndex() const;
};

struct AnimatorStateInfo {
  std::string name;
  float normalizedTime = 0;
  float length = 0;
  bool loop = false;
  bool IsName(const std::string& n) const { return n == name; }
};

enum class AnimatorUpdateMode : uint8_t { Normal, UnscaledTime };

class Animator final : public Behaviour<Animator> {
 public:
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  // Re-enabling returns to the default state and parameter defaults unless set.
  bool keepAnimatorStateOnDisable = false;

  const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return _controller; }
  // Starts the controller's default state with its parameter defaults.
  void SetController(std::shared_ptr<AnimatorController> controller);

  void SetBool(const std::string& parameter, bool value);
  bool GetBool(const std::string& parameter) const;
  bool HasParameter(const std::string& parameter) const;

  // Jumps to a state at once (unknown names log a warning and change nothing).
  void Play(const std::string& stateName, float normalizedTime = 0);
  std::string GetCurrentStateName() const;
  bool IsInState(const std::string& stateName) const { return GetCurrentStateName() == stateName; }
  float GetCurrentNormalizedTime() const;
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  // Back to the default state and the parameter defaults.
  void Rebind();

  // One animation step of dt seconds (before speed); the frame loop calls it from Update.
  void Advance(float dt);

  void OnEnable() override;
  void Update() override;

 private:
  const AnimState* CurrentState() const;
  void EnterState(int index, float timeSeconds);
  void FireEvents(float from, float to);
  bool TryTransition();
  void ApplyTracks();
  std::shared_ptr<AnimatorController> _controller;
  std::map<std::string, bool> _params;
  int _state = -1;
  float _stateTime = 0;   // seconds since entering, speed applied
  uint32_t _entries = 0;  // bumps on every state entry, so events can tell
  bool _enabledBefore = false;
};

}  // namespace gk
