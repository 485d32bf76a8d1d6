/*
 * Builds keyframed clips into a state machine and plays one state at a time on an object. The
 * builder methods fill a controller that several animators may share, while each Animator keeps
 * its own parameter values, state index and clock. Update passes a time step to Advance, which
 * moves the clock, fires events, tries transitions and then writes the sampled tracks to the
 * transforms. State changes go through EnterState, whose entry counter lets the steps after a
 * callback notice that the state was changed under them.
 */
#include "platform/anim/Animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/SpriteRenderer.h"

namespace gk {

namespace {
// A clip shorter than this is treated as this long, so loops cannot spin.
constexpr float kMinDuration = 1e-4f;
// Events of a looping clip are replayed for at most this many cycles per step.
constexpr int kMaxCyclesPerStep = 64;

// Maps the unbounded state clock onto the clip. At 5 s in a 2 s clip, a looping state samples 1 s
// and a non-looping one holds at 2 s. A looping clip wraps exactly at its duration, so it samples
// 0 there rather than the end.
float ClipTime(const AnimState& s, float t) {
  float d = std::max(kMinDuration, s.duration);
  if (s.loop) return std::fmod(std::max(0.0f, t), d);
  return std::clamp(t, 0.0f, d);
}
}  // namespace

// Holds the first and last values outside the keyed range. The two early returns also guarantee
// that the search below finds a key with another before it, so stepping back from it is valid.
float AnimTrack::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  auto next =
      std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  float span = b.time - a.time;
  float k = span > 0 ? (t - a.time) / span : 1;
  // A quarter of the way from 0 to 10 gives 2.5 when linear; smoothing turns k = 0.25 into
  // 0.15625, so the value is 1.5625.
  if (smooth) k = k * k * (3 - 2 * k);
  return a.value + (b.value - a.value) * k;
}

// Sorts the keys because Evaluate's binary search needs ascending times; keys edited later through
// the returned reference must keep that order. Adding another track may reallocate the vector and
// invalidate the reference.
AnimTrack& AnimState::AddTrack(std::string path, AnimProperty property, std::vector<Keyframe> keys) {
  AnimTrack t;
  t.path = std::move(path);
  t.property = property;
  t.keys = std::move(keys);
  std::sort(t.keys.begin(), t.keys.end(),
            [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  tracks.push_back(std::move(t));
  return tracks.back();
}

AnimState& AnimState::AddEvent(float time, std::function<void(Animator&)> callback) {
  events.push_back({time, std::move(callback)});
  return *this;
}

// The reference is good only until the next state is added, so finish its tracks and events first.
AnimState& AnimatorController::AddState(std::string stateName, float duration, bool loop) {
  AnimState s;
  s.name = std::move(stateName);
  s.duration = duration;
  s.loop = loop;
  states.push_back(std::move(s));
  return states.back();
}

// Order of adding is priority: TryTransition takes the first match within each of its passes.
AnimTransition& AnimatorController::AddTransition(std::string from, std::string to,
                                                  const std::string& parameter, bool value) {
  AnimTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  if (!parameter.empty()) t.conditions.push_back({parameter, value});
  transitions.push_back(std::move(t));
  return transitions.back();
}

// With duplicate names the first state wins; -1 means there is no such state.
int AnimatorController::StateIndex(const std::string& stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

// An unknown default name falls back to the first state, so -1 comes back only when there are no
// states.
int AnimatorController::DefaultStateIndex() const {
  if (states.empty()) return -1;
  int i = defaultState.empty() ? 0 : StateIndex(defaultState);
  return i < 0 ? 0 : i;
}

// ---------------------------------------------------------------- Animator

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
  _controller = std::move(controller);
  Rebind();
}

// Resets parameters and state but does not pose the object; that waits for the next ApplyTracks.
// Without a controller the state stays at -1 and playback idles.
void Animator::Rebind() {
  _params.clear();
  _state = -1;
  _stateTime = 0;
  if (!_controller) return;
  _params = _controller->parameters;
  int d = _controller->DefaultStateIndex();
  if (d >= 0) EnterState(d, 0);
}

// An unknown parameter is still stored after the warning, and GetBool will return it until the
// next Rebind.
void Animator::SetBool(const std::string& parameter, bool value) {
  if (_controller && !_controller->parameters.count(parameter))
    Log::Warning(fmt::format("[Animator] Parameter '{}' does not exist.", parameter));
  _params[parameter] = value;
}

bool Animator::GetBool(const std::string& parameter) const {
  auto it = _params.find(parameter);
  return it != _params.end() && it->second;
}

bool Animator::HasParameter(const std::string& parameter) const {
  return _controller && _controller->parameters.count(parameter) != 0;
}

const AnimState* Animator::CurrentState() const {
  if (!_controller || _state < 0 || static_cast<size_t>(_state) >= _controller->states.size()) return nullptr;
  return &_controller->states[static_cast<size_t>(_state)];
}

// Re-entering the current state bumps the counter too, so a restart from an event callback also
// counts as a change.
void Animator::EnterState(int index, float timeSeconds) {
  _state = index;
  _stateTime = timeSeconds;
  ++_entries;
}

// The start point is a fraction of the clip: 0.5 in a 2 s clip enters at 1 s. Events before that
// point are not fired, and the pose is applied at once.
void Animator::Play(const std::string& stateName, float normalizedTime) {
  int i = _controller ? _controller->StateIndex(stateName) : -1;
  if (i < 0) {
    Log::Warning(fmt::format("[Animator] State '{}' could not be found.", stateName));
    return;
  }
  float d = std::max(kMinDuration, _controller->states[static_cast<size_t>(i)].duration);
  EnterState(i, normalizedTime * d);
  ApplyTracks();
}

std::string Animator::GetCurrentStateName() const {
  const AnimState* s = CurrentState();
  return s ? s->name : std::string();
}

// Not wrapped or capped at 1: 5 s into a 2 s clip gives 2.5, so exit times above 1 can wait for
// several passes.
float Animator::GetCurrentNormalizedTime() const {
  const AnimState* s = CurrentState();
  return s ? _stateTime / std::max(kMinDuration, s->duration) : 0;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
  AnimatorStateInfo info;
  if (const AnimState* s = CurrentState()) {
    info.name = s->name;
    info.normalizedTime = GetCurrentNormalizedTime();
    info.length = s->duration;
    info.loop = s->loop;
  }
  return info;
}

// The first enable keeps a state and parameters set beforehand, for example by Play; only later
// enables rebind.
void Animator::OnEnable() {
  if (_enabledBefore && !keepAnimatorStateOnDisable)
    Rebind();
  else if (_state < 0 && _controller)
    EnterState(_controller->DefaultStateIndex(), 0);
  _enabledBefore = true;
  ApplyTracks();
}

void Animator::Update() {
  Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

// Transitions are checked even when the step is zero, so a changed bool takes effect at speed 0. A
// negative speed runs the clock back to 0 at most and fires no events.
void Animator::Advance(float dt) {
  const AnimState* s = CurrentState();
  if (!s) return;
  float step = dt * speed * s->speed;
  float from = _stateTime;
  _stateTime = std::max(0.0f, _stateTime + step);
  uint32_t entry = _entries;
  if (_stateTime > from) FireEvents(from, _stateTime);
  // An event may have switched state or destroyed what we animate; its choice stands.
  if (entry == _entries) TryTransition();
  ApplyTracks();
}

void Animator::FireEvents(float from, float to) {
  const auto keep = _controller;
  const uint32_t entry = _entries;
  const AnimState* s = CurrentState();
  const float d = std::max(kMinDuration, s->duration);
  // Events fire when the clock passes their time: from <= t < to.
  int firstCycle = s->loop ? static_cast<int>(std::floor(from / d)) : 0;
  int lastCycle = s->loop ? static_cast<int>(std::floor(to / d)) : 0;
  // Events in cycles past the cap are dropped, not deferred, since the clock has already moved on.
  lastCycle = std::min(lastCycle, firstCycle + kMaxCyclesPerStep);
  // Copy the callbacks: one may replace the controller.
  std::vector<AnimEvent> events = s->events;
  for (int c = firstCycle; c <= lastCycle; ++c)
    for (const AnimEvent& e : events) {
      // With a 1 s loop stepping from 0.9 to 2.1, an event at 0.25 is tried at 0.25, 1.25 and
      // 2.25, and fires only at 1.25.
      float t = e.time + static_cast<float>(c) * d;
      if (t < from || t >= to || !e.callback) continue;
      e.callback(*this);
      // The remaining events belong to the state just left, so they are abandoned.
      if (_entries != entry) return;
    }
}

// Conditions only read the bools and never reset them, so a parameter stays set until SetBool
// changes it. A transition with no conditions and no exit time fires on its first check.
bool Animator::TryTransition() {
  const AnimState* s = CurrentState();
  if (!s) return false;
  auto conditionsHold = [&](const AnimTransition& t) {
    return std::all_of(t.conditions.begin(), t.conditions.end(),
                       [&](const AnimCondition& c) { return GetBool(c.parameter) == c.value; });
  };
  // Any-state transitions are checked before those of the current state.
  for (int pass = 0; pass < 2; ++pass)
    for (const AnimTransition& t : _controller->transitions) {
      bool any = t.from.empty();
      if (any != (pass == 0)) continue;
      if (!any && t.from != s->name) continue;
      // Without this, an any-state transition whose bool stays true would restart its own target
      // on every step.
      if (any && t.to == s->name) continue;
      if (t.hasExitTime && GetCurrentNormalizedTime() < t.exitTime) continue;
      if (!conditionsHold(t)) continue;
      int target = _controller->StateIndex(t.to);
      if (target < 0) continue;
      // Starts at 0 without carrying over leftover time; events at time 0 fire on the next forward
      // step.
      EnterState(target, 0);
      return true;
    }
  return false;
}

// Writes only what the current state's tracks drive; other properties keep whatever an earlier
// state left there. A path that finds no child is skipped.
void Animator::ApplyTracks() {
  const auto keep = _controller;  // a setter may swap the controller
  const AnimState* s = CurrentState();
  if (!s || !gameObject()) return;
  const float t = ClipTime(*s, _stateTime);
  for (const AnimTrack& track : s->tracks) {
    Transform* target = track.path.empty() ? transform() : transform()->Find(track.path);
    if (!target) continue;
    const float v = track.Evaluate(t);
    switch (track.property) {
      case AnimProperty::LocalPositionX: {
        // The current position is read back so that separate X and Y tracks on one target combine
        // instead of overwriting each other.
        Vec3 p = target->localPosition();
        target->SetLocalPosition({v, p.y, p.z});
        break;
      }
      case AnimProperty::LocalPositionY: {
        Vec3 p = target->localPosition();
        target->SetLocalPosition({p.x, v, p.z});
        break;
      }
      case AnimProperty::AnchoredPositionX: {
        Vec2 p = target->anchoredPosition();
        target->SetAnchoredPosition({v, p.y});
        break;
      }
      case AnimProperty::AnchoredPositionY: {
        Vec2 p = target->anchoredPosition();
        target->SetAnchoredPosition({p.x, v});
        break;
      }
      case AnimProperty::Scale: {
        Vec3 sc = target->localScale();
        target->SetLocalScale({v, v, sc.z});
        break;
      }
      case AnimProperty::ScaleX: {
        Vec3 sc = target->localScale();
        target->SetLocalScale({v, sc.y, sc.z});
        break;
      }
      case AnimProperty::ScaleY: {
        Vec3 sc = target->localScale();
        target->SetLocalScale({sc.x, v, sc.z});
        break;
      }
      case AnimProperty::RotationZ:
        target->SetLocalRotationZ(v);
        break;
      case AnimProperty::Alpha:
        if (track.setter)
          track.setter(*target->gameObject(), v);
        else if (auto* sr = target->gameObject()->GetComponent<SpriteRenderer>())
          sr->color.a = v;
        break;
      case AnimProperty::Custom:
        if (track.setter) track.setter(*target->gameObject(), v);
        break;
    }
  }
}

}  // namespace gk
