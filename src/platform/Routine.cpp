#include "platform/Routine.h"

#include <exception>
#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace gk {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) return p.continuation;  // back into the awaiting routine
  if (p.slot) p.slot->finished = true;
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
  if (slot) slot->stopped = true;
}

void Routines::SetWait(RoutineSlot* s, std::coroutine_handle<> leaf, WaitKind k, double until,
                       std::function<bool()> pred) {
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
  auto slot = std::make_unique<RoutineSlot>();
  RoutineSlot* s = slot.get();
  s->top = std::move(r);
  s->owner = Ref<Component>(owner);
  s->ownerless = owner == nullptr;
  if (owner) owner->gameObject()->_startedRoutines = true;
  s->serial = _nextSerial++;
  if (_nextSerial == 0) _nextSerial = 1;
  s->top._h.promise().slot = s;
  s->leaf = s->top._h;
  _slots.push_back(std::move(slot));
  _owners.push_back(owner ? owner->gameObject() : nullptr);
  uint32_t serial = s->serial;
  Resume(s);  // runs to its first wait at once
  if (s->finished || s->stopped) _holes = true;
  return RoutineHandle(serial);
}

void Routines::Resume(RoutineSlot* s) {
  std::coroutine_handle<> h = s->leaf;
  s->wait = WaitKind::None;
  s->leaf = {};
  h.resume();
  // A routine that ended without a new wait and with no continuation is finished.
  if (!s->finished && !s->stopped && !s->leaf) s->finished = true;
}

void Routines::Stop(RoutineHandle h) {
  if (!h) return;
  for (auto& s : _slots)
    if (s && s->serial == h.serial()) {
      s->stopped = true;
      _holes = true;
    }
}

bool Routines::IsRunning(RoutineHandle h) {
  if (!h) return false;
  for (auto& s : _slots)
    if (s && s->serial == h.serial()) return !s->finished && !s->stopped;
  return false;
}

void Routines::StopAll(const Component* owner) {
  if (!owner) return;
  for (auto& s : _slots)
    if (s && !s->ownerless && s->owner.get() == owner) {
      s->stopped = true;
      _holes = true;
    }
}

void Routines::StopAllForObject(const GameObject* g) {
  // Deactivating a large subtree visits every object; most never ran a routine.
  if (_slots.empty() || !g->_startedRoutines) return;
  for (size_t i = 0; i < _owners.size(); ++i) {
    if (_owners[i] != g) continue;  // an address; the handle below says whether it is still g
    RoutineSlot* s = _slots[i].get();
    if (!s || s->ownerless || s->stopped) continue;
    Component* c = s->owner.get();
    if (c && c->gameObject() == g) {
      s->stopped = true;
      _holes = true;
    }
  }
}

void Routines::Tick() {
  // Routines started during the walk were already run once; the count is taken first.
  size_t n = _slots.size();
  long frame = Time::frameCount;
  for (size_t i = 0; i < n; ++i) {
    if (i + 8 < n) __builtin_prefetch(_slots[i + 8].get());  // slots lie all over the heap
    RoutineSlot* s = _slots[i].get();
    if (!s || s->finished || s->stopped) continue;
    if (s->waitFrame >= frame) continue;  // waits begun this frame are tested from the next one
    // Deactivation and destruction stop routines when they happen, so only a
    // vanished owner needs catching here (no walk up the hierarchy per resume).
    if (!s->ownerless && !s->owner) {
      s->stopped = true;
      _holes = true;
      continue;
    }
    bool due = false;
    switch (s->wait) {
      case WaitKind::Frame:
        due = true;
        break;
      case WaitKind::Seconds:
        due = Time::time >= s->until;
        break;
      case WaitKind::RealSeconds:
        due = Time::unscaledTime >= s->until;
        break;
      case WaitKind::Until:
        due = !s->predicate || s->predicate();
        break;
      case WaitKind::None:
        due = false;
        break;
    }
    if (!due || s->stopped) continue;
    Resume(s);
    if (s->finished || s->stopped) _holes = true;
  }
  Compact();
}

void Routines::Compact() {
  if (!_holes) return;
  _holes = false;
  // Destroying frames can run destructors that stop other routines; collect first.
  std::vector<std::unique_ptr<RoutineSlot>> dead;
  size_t w = 0;
  for (size_t r = 0; r < _slots.size(); ++r) {
    if (_slots[r]->finished || _slots[r]->stopped) {
      dead.push_back(std::move(_slots[r]));
    } else {
      _owners[w] = _owners[r];
      _slots[w++] = std::move(_slots[r]);
    }
  }
  _slots.resize(w);
  _owners.resize(w);
  dead.clear();
}

void Routines::Clear() {
  auto dead = std::move(_slots);
  _slots.clear();
  _owners.clear();
  dead.clear();
  _holes = false;
}

}  // namespace gk
