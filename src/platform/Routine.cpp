#include "platform/Routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace gk {

namespace {
struct DeadRoutine {
  Routine top;
  std::function<bool()> predicate;  // destroyed before its routine, as a slot's members were
};
}  // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) return p.continuation;  // back into the awaiting routine
  if (p.slot) p.slot->ended |= kRoutineFinished;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  // Routines must not throw; an escaped exception ends the whole routine.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine stopped by an exception: ") + e.what());
  } catch (...) {
    Log::Error("Routine stopped by an unknown exception.");
  }
  if (slot) slot->ended |= kRoutineStopped;
}

void Routines::SetWait(RoutineSlot* s, std::coroutine_handle<Routine::promise_type> leaf, WaitKind k,
                       double until, std::function<bool()> pred) {
  if (!s) return;
  s->leaf = leaf;
  s->wait = k;
  s->until = until;
  s->predicate = std::move(pred);
  s->waitFrame = Time::frameCount;
}

RoutineHandle Routines::Start(Component* owner, Routine r) {
  if (!r.valid() || r.done()) return {};
  if (owner && !owner->gameObject()->activeInHierarchy()) {
    Log::Error("Routine could not be started because the object '" + owner->gameObject()->name +
               "' is inactive.");
    return {};
  }
  if (_count == _chunks.size() * kRoutineChunkSize) _chunks.push_back(std::make_unique<RoutineChunk>());
  RoutineSlot& s = Slot(_count++);
  s.top = std::move(r);
  s.owner = Ref<Component>(owner);
  s.ownerless = owner == nullptr;
  s.ownerSeen = ObjectRegistry::FreedCount();
  s.wait = WaitKind::None;
  s.until = 0;
  s.waitFrame = 0;
  s.ended = 0;
  if (owner) owner->gameObject()->_startedRoutines = true;
  s.serial = _nextSerial++;
  if (_nextSerial == 0) _nextSerial = 1;
  s.top._h.promise().slot = &s;
  s.leaf = s.top._h;
  _owners.push_back(owner ? owner->gameObject() : nullptr);
  const uint32_t serial = s.serial;
  ++_busy;
  Resume(s);  // runs to its first wait at once
  --_busy;
  return RoutineHandle(serial);
}

inline void Routines::Resume(RoutineSlot& s) {
  std::coroutine_handle<> h = s.leaf;
  s.leaf = {};
  h.resume();
  // A routine that ended without a new wait and with no continuation is
  // finished (one stopped meanwhile has already said so).
  if (!s.leaf) {
    s.ended |= kRoutineFinished;
    _holes = true;
  }
}

void Routines::Stop(RoutineHandle h) {
  if (!h) return;
  for (size_t i = 0; i < _count; ++i) {
    RoutineSlot& s = Slot(i);
    if (s.serial == h.serial()) {
      s.ended |= kRoutineStopped;
      _holes = true;
    }
  }
}

bool Routines::IsRunning(RoutineHandle h) {
  if (!h) return false;
  for (size_t i = 0; i < _count; ++i) {
    const RoutineSlot& s = Slot(i);
    if (s.serial == h.serial()) return s.ended == 0;
  }
  return false;
}

void Routines::StopAll(const Component* owner) {
  if (!owner) return;
  for (size_t i = 0; i < _count; ++i) {
    RoutineSlot& s = Slot(i);
    if (!s.ownerless && s.owner.get() == owner) {
      s.ended |= kRoutineStopped;
      _holes = true;
    }
  }
}

void Routines::StopAllForObject(const GameObject* g) {
  // Deactivating a large subtree visits every object; most never ran a routine.
  if (_count == 0 || !g->_startedRoutines) return;
  for (size_t i = 0; i < _owners.size(); ++i) {
    if (_owners[i] != g) continue;  // an address; the handle below says whether it is still g
    RoutineSlot& s = Slot(i);
    if (s.ownerless || (s.ended & kRoutineStopped)) continue;
    Component* c = s.owner.get();
    if (c && c->gameObject() == g) {
      s.ended |= kRoutineStopped;
      _holes = true;
    }
  }
}

bool Routines::OwnerStillThere(RoutineSlot& s) {
  if (s.ownerless || s.owner) {
    s.ownerSeen = ObjectRegistry::FreedCount();
    return true;
  }
  s.ended |= kRoutineStopped;
  _holes = true;
  return false;
}

bool Routines::Due(const RoutineSlot& s) {
  switch (s.wait) {
    case WaitKind::Frame:
      return true;
    case WaitKind::Seconds:
      return Time::time >= s.until;
    case WaitKind::RealSeconds:
      return Time::unscaledTime >= s.until;
    case WaitKind::Until:
      return !s.predicate || s.predicate();
    case WaitKind::None:
      break;
  }
  return false;
}

void Routines::Tick() {
  // Routines started during the walk were already run once; the count is taken first.
  const size_t n = _count;
  const long frame = Time::frameCount;
  ++_busy;
  for (size_t base = 0; base < n; base += kRoutineChunkSize) {
    RoutineSlot* chunk = _chunks[base >> kRoutineChunkBits]->slots;  // chunks never move
    const size_t m = std::min(kRoutineChunkSize, n - base);
    for (size_t j = 0; j < m; ++j) {
      RoutineSlot& s = chunk[j];
      if (s.ended) continue;
      if (s.waitFrame >= frame) continue;  // waits begun this frame are tested from the next one
      // Deactivation and destruction stop routines when they happen, so only a
      // vanished owner needs catching here (no walk up the hierarchy per resume).
      if (s.ownerSeen != ObjectRegistry::FreedCount() && !OwnerStillThere(s)) continue;
      if (s.wait != WaitKind::Frame && (!Due(s) || s.ended)) continue;  // a predicate may stop it
      Resume(s);
    }
  }
  --_busy;
  Compact();
}

void Routines::Compact() {
  if (!_holes || _busy > 0) return;
  _holes = false;
  // Destroying frames can run destructors that start or stop routines: the
  // dead are moved out first and destroyed once the slots are consistent.
  std::vector<DeadRoutine> dead;
  size_t w = 0;
  for (size_t r = 0; r < _count; ++r) {
    RoutineSlot& s = Slot(r);
    if (s.ended) {
      dead.push_back({std::move(s.top), std::move(s.predicate)});
      s.predicate = nullptr;
      s.owner.reset();
      continue;
    }
    if (w != r) {
      RoutineSlot& d = Slot(w);
      d.leaf = s.leaf;
      d.waitFrame = s.waitFrame;
      d.until = s.until;
      d.ownerSeen = s.ownerSeen;
      d.wait = s.wait;
      d.ownerless = s.ownerless;
      d.ended = 0;
      d.serial = s.serial;
      d.owner = s.owner;
      d.top = std::move(s.top);
      d.predicate = std::move(s.predicate);
      s.predicate = nullptr;
      s.owner.reset();
      s.leaf = {};
      // Every frame between the waiting one and the top names its slot.
      d.top._h.promise().slot = &d;
      for (auto h = d.leaf; h;
           h = std::coroutine_handle<Routine::promise_type>::from_address(h.promise().continuation.address()))
        h.promise().slot = &d;
      _owners[w] = _owners[r];
    }
    ++w;
  }
  _count = w;
  _owners.resize(w);
  dead.clear();
}

void Routines::Clear() {
  if (_busy > 0) {
    // Called from inside a routine: the walk under way must find its slots.
    for (size_t i = 0; i < _count; ++i) Slot(i).ended |= kRoutineStopped;
    _holes = true;
    return;
  }
  std::vector<DeadRoutine> dead;
  dead.reserve(_count);
  for (size_t i = 0; i < _count; ++i) {
    RoutineSlot& s = Slot(i);
    dead.push_back({std::move(s.top), std::move(s.predicate)});
  }
  _count = 0;
  _chunks.clear();
  _owners.clear();
  _holes = false;
  dead.clear();
}

}  // namespace gk
