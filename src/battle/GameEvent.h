#pragma once
// A static multicast callback list. Raising walks a copy, so subscribers may
// attach or detach from inside a callback; a throwing subscriber is skipped.
#include <functional>
#include <utility>
#include <vector>

namespace gk {

template <class... A>
class GameEvent {
 public:
  using Fn = std::function<void(A...)>;
  int Add(Fn fn) {
    _entries.push_back({++_next, std::move(fn)});
    return _next;
  }
  void Remove(int token) {
    for (size_t i = 0; i < _entries.size(); ++i)
      if (_entries[i].first == token) {
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  void Raise(A... args) const {
    auto copy = _entries;
    for (auto& [token, fn] : copy) {
      if (!Contains(token)) continue;
      try {
        fn(args...);
      } catch (...) {
      }
    }
  }
  size_t count() const { return _entries.size(); }
  void Clear() { _entries.clear(); }

 private:
  bool Contains(int token) const {
    for (auto& e : _entries)
      if (e.first == token) return true;
    return false;
  }
  std::vector<std::pair<int, Fn>> _entries;
  int _next = 0;
};

}  // namespace gk
