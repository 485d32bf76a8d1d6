#pragma once
// An engine hook that several watchers share (the trace, a recorder, the bot,
// a test). Each watcher holds the Subscription it got from Add; dropping it
// unhooks that watcher alone, so nobody has to chain or restore another's
// callback. Game-thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace gk {

class Subscription {
 public:
  Subscription() = default;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& o) noexcept : _remove(std::move(o._remove)) { o._remove = nullptr; }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      _remove = std::move(o._remove);
      o._remove = nullptr;
    }
    return *this;
  }
  ~Subscription() { Reset(); }
  void Reset() {
    if (_remove) {
      auto remove = std::move(_remove);
      _remove = nullptr;
      remove();
    }
  }
  explicit operator bool() const { return static_cast<bool>(_remove); }

 private:
  template <class... A>
  friend class Hook;
  explicit Subscription(std::function<void()> remove) : _remove(std::move(remove)) {}
  std::function<void()> _remove;
};

template <class... Args>
class Hook {
 public:
  using Listener = std::function<void(Args...)>;
  Hook() = default;
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;

  // Listeners are called in the order they were added. The hook must outlive
  // the subscription (engine hooks are static, so they do).
  [[nodiscard]] Subscription Add(Listener l) {
    if (!l) return {};
    const uint64_t id = ++_lastId;
    _entries.push_back(std::make_unique<Entry>(Entry{id, std::move(l), true}));
    return Subscription([this, id] { Remove(id); });
  }

  // A listener may add or remove listeners while it runs: one added then is
  // first called by the next call, one removed is not called again.
  void operator()(Args... args) {
    ++_depth;
    const size_t n = _entries.size();
    for (size_t i = 0; i < n; ++i) {
      Entry* e = _entries[i].get();
      if (e->alive) e->listener(args...);
    }
    if (--_depth == 0 && _removedWhileCalling) Compact();
  }

  explicit operator bool() const {
    for (const auto& e : _entries)
      if (e->alive) return true;
    return false;
  }
  size_t size() const {
    size_t n = 0;
    for (const auto& e : _entries) n += e->alive ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    uint64_t id;
    Listener listener;
    bool alive;
  };
  void Remove(uint64_t id) {
    for (size_t i = 0; i < _entries.size(); ++i) {
      if (_entries[i]->id != id) continue;
      if (_depth > 0) {
        // It may be the listener running now: silence it, erase it afterwards.
        _entries[i]->alive = false;
        _removedWhileCalling = true;
      } else {
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return;
    }
  }
  void Compact() {
    _removedWhileCalling = false;
    std::erase_if(_entries, [](const auto& e) { return !e->alive; });
  }

  std::vector<std::unique_ptr<Entry>> _entries;
  uint64_t _lastId = 0;
  int _depth = 0;
  bool _removedWhileCalling = false;
};

}  // namespace gk
