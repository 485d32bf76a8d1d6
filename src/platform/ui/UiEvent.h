#pragma once
// A list of listeners, like a widget's click or value-changed event.
#include <functional>
#include <memory>
#include <vector>

namespace gk {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  UiEvent() = default;
  // A copy (a cloned widget) gets its own copies of the listeners.
  UiEvent(const UiEvent& o) { CopyFrom(o); }
  UiEvent& operator=(const UiEvent& o) {
    if (this != &o) CopyFrom(o);
    return *this;
  }
  void AddListener(Listener l) { _listeners.push_back(std::make_shared<Listener>(std::move(l))); }
  void RemoveAllListeners() { _listeners.clear(); }
  int listenerCount() const { return static_cast<int>(_listeners.size()); }
  // Walks a snapshot: a listener may add or remove listeners (the change
  // shows from the next Invoke), and one removed mid-walk stays alive until
  // it returns. Listeners are shared, so their own state (a mutable lambda's
  // captures) persists between calls.
  void Invoke(Args... args) const {
    const auto snapshot = _listeners;
    for (const auto& l : snapshot)
      if (*l) (*l)(args...);
  }

 private:
  void CopyFrom(const UiEvent& o) {
    std::vector<std::shared_ptr<Listener>> copy;
    for (const auto& l : o._listeners) copy.push_back(std::make_shared<Listener>(*l));
    _listeners = std::move(copy);
  }
  std::vector<std::shared_ptr<Listener>> _listeners;
};

}  // namespace gk
