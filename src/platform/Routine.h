#pragma once
// Routines: C++20 coroutines resumed by the frame loop after a wait.
//
//   Routine Blink(float s) { co_await WaitSeconds(s); ... co_await Other(); }
//   RoutineHandle h = StartRoutine(this, Blink(1));
//
// Starting runs the body at once up to its first wait. A routine is bound to
// the component that started it: it stops when that component's object is
// deactivated or destroyed (not when the component is merely disabled).
// Bodies must not capture by reference anything that can die before them.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/Ref.h"

namespace gk {

class Component;
class GameObject;
struct RoutineSlot;

enum class WaitKind : uint8_t { None, Frame, Seconds, RealSeconds, Until };

class Routine {
 public:
  struct promise_type {
    RoutineSlot* slot = nullptr;
    std::coroutine_handle<> continuation;  // outer routine awaiting this one
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : _h(h) {}
  Routine(Routine&& o) noexcept : _h(o._h) { o._h = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      _h = o._h;
      o._h = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() { Reset(); }
  bool valid() const { return static_cast<bool>(_h); }
  bool done() const { return !_h || _h.done(); }

  // Awaiting a routine runs it inside this one; it stops with its parent.
  struct NestedAwaiter {
    std::coroutine_handle<promise_type> child;
    bool await_ready() const noexcept { return !child || child.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> outer) noexcept {
      child.promise().slot = outer.promise().slot;
      child.promise().continuation = outer;
      return child;
    }
    void await_resume() const noexcept {}
  };
  NestedAwaiter operator co_await() const& noexcept { return {_h}; }
  NestedAwaiter operator co_await() const&& noexcept { return {_h}; }

 private:
  friend class Routines;
  void Reset() {
    if (_h) _h.destroy();
    _h = {};
  }
  std::coroutine_handle<promise_type> _h;
};

// Slots are stored by value in fixed chunks, in start order: the walk reads
// them one after another and a routine started meanwhile never moves the one
// that is running. Ending routines are squeezed out after the walk; a moved
// slot re-points the promises of its suspended frames at itself.
struct RoutineSlot {
  std::coroutine_handle<Routine::promise_type> leaf;  // innermost suspended frame; null while it runs
  long waitFrame = 0;  // frame in which the wait began; tested from the next frame
  double until = 0;    // target time for Seconds / RealSeconds
  // The freed-object count when the owner was last seen alive: while no object
  // is freed, the owner cannot have vanished and the handle need not be read.
  uint64_t ownerSeen = 0;
  WaitKind wait = WaitKind::None;
  bool ownerless = false;
  uint8_t ended = 0;  // kRoutineFinished | kRoutineStopped; one test in the walk
  uint32_t serial = 0;
  Ref<Component> owner;
  Routine top;
  std::function<bool()> predicate;
};

inline constexpr uint8_t kRoutineFinished = 1, kRoutineStopped = 2;

inline constexpr size_t kRoutineChunkBits = 7;
inline constexpr size_t kRoutineChunkSize = size_t{1} << kRoutineChunkBits;
struct RoutineChunk {
  RoutineSlot slots[kRoutineChunkSize];
};

class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(uint32_t serial) : _serial(serial) {}
  explicit operator bool() const { return _serial != 0; }
  uint32_t serial() const { return _serial; }
  bool operator==(const RoutineHandle&) const = default;

 private:
  uint32_t _serial = 0;
};

template <class Base>
struct WaitAwaiterBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};

struct WaitFrame : WaitAwaiterBase<WaitFrame> {
  template <class P>
  void await_suspend(std::coroutine_handle<P> h);
};
struct WaitSeconds : WaitAwaiterBase<WaitSeconds> {
  explicit WaitSeconds(float s) : seconds(s) {}
  float seconds;
  template <class P>
  void await_suspend(std::coroutine_handle<P> h);
};
struct WaitRealSeconds : WaitAwaiterBase<WaitRealSeconds> {
  explicit WaitRealSeconds(float s) : seconds(s) {}
  float seconds;
  template <class P>
  void await_suspend(std::coroutine_handle<P> h);
};
struct WaitUntil : WaitAwaiterBase<WaitUntil> {
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  std::function<bool()> pred;
  bool await_ready() const { return pred(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h);
};
struct WaitWhile : WaitUntil {
  explicit WaitWhile(std::function<bool()> p) : WaitUntil([p = std::move(p)] { return !p(); }) {}
};

class Routines {
 public:
  // Starts a routine owned by `owner` (nullptr: ownerless, stops only when stopped).
  static RoutineHandle Start(Component* owner, Routine r);
  static void Stop(RoutineHandle h);
  static void StopAll(const Component* owner);
  static void StopAllForObject(const GameObject* g);
  static bool IsRunning(RoutineHandle h);
  // Resumes due routines; step 5 of the frame.
  static void Tick();
  static void Clear();
  static size_t count() { return _count; }

  static void SetWait(RoutineSlot* s, std::coroutine_handle<Routine::promise_type> leaf, WaitKind k,
                      double until, std::function<bool()> pred);
  // The hot path: frame and timed waits touch no std::function.
  static void SetTimedWait(RoutineSlot* s, std::coroutine_handle<Routine::promise_type> leaf, WaitKind k,
                           double until) {
    // Every running routine has its slot: only Start and an awaiting routine run one.
    s->leaf = leaf;
    s->wait = k;
    s->until = until;
    s->waitFrame = CurrentFrame();
  }
  static void SetFrameWait(RoutineSlot* s, std::coroutine_handle<Routine::promise_type> leaf) {
    s->leaf = leaf;
    s->wait = WaitKind::Frame;
    s->waitFrame = CurrentFrame();
  }
  static long CurrentFrame() { return Time::frameCount; }

 private:
  static RoutineSlot& Slot(size_t i) {
    return _chunks[i >> kRoutineChunkBits]->slots[i & (kRoutineChunkSize - 1)];
  }
  static void Resume(RoutineSlot& s);
  static bool OwnerStillThere(RoutineSlot& s);
  static bool Due(const RoutineSlot& s);
  static void Compact();
  static inline std::vector<std::unique_ptr<RoutineChunk>> _chunks;
  static inline size_t _count = 0;  // slots in use, the first _count of the chunks
  // The object of each slot's owner (null when ownerless), side by side with
  // the slots: stopping an object's routines scans this, not every slot.
  static inline std::vector<const GameObject*> _owners;
  static inline uint32_t _nextSerial = 1;
  static inline bool _holes = false;
  // Walks and resumes under way: slots move only when none is.
  static inline int _busy = 0;
};

// Convenience used by components: StartRoutine(this, Body()).
inline RoutineHandle StartRoutine(Component* owner, Routine r) {
  return Routines::Start(owner, std::move(r));
}
inline void StopRoutine(RoutineHandle& h) {
  Routines::Stop(h);
  h = {};
}

inline double RoutineClockScaled() { return Time::time; }
inline double RoutineClockReal() { return Time::unscaledTime; }

template <class P>
void WaitFrame::await_suspend(std::coroutine_handle<P> h) {
  Routines::SetFrameWait(h.promise().slot, h);
}
template <class P>
void WaitSeconds::await_suspend(std::coroutine_handle<P> h) {
  Routines::SetTimedWait(h.promise().slot, h, WaitKind::Seconds, RoutineClockScaled() + seconds);
}
template <class P>
void WaitRealSeconds::await_suspend(std::coroutine_handle<P> h) {
  Routines::SetTimedWait(h.promise().slot, h, WaitKind::RealSeconds, RoutineClockReal() + seconds);
}
template <class P>
void WaitUntil::await_suspend(std::coroutine_handle<P> h) {
  Routines::SetWait(h.promise().slot, h, WaitKind::Until, 0, std::move(pred));
}

}  // namespace gk
