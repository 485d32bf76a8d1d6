#pragma once
// A weak handle small and nothrow-movable enough for tween callbacks, which
// store their captures in place (Ref's tracking copy is neither).
#include "platform/Object.h"

namespace gk {

template <class T>
class TweenRef {
 public:
  TweenRef() noexcept = default;
  TweenRef(const T* p) noexcept : _id(p ? static_cast<const Object*>(p)->instanceId() : ObjectId{}) {}
  T* get() const noexcept { return static_cast<T*>(ObjectRegistry::Resolve(_id)); }
  T* operator->() const noexcept { return get(); }
  explicit operator bool() const noexcept { return get() != nullptr; }

 private:
  ObjectId _id;
};

}  // namespace gk
