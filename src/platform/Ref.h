#pragma once
// Weak handles. Every engine object registers in one slot table; a handle is
// (slot, generation) and reads as missing once its target has been freed.
#include <cstdint>
#include <vector>

namespace gk {

class Object;

struct ObjectId {
  uint32_t index = 0;  // 0 is never a live slot
  uint32_t gen = 0;
  bool operator==(const ObjectId&) const = default;
  explicit operator bool() const { return index != 0; }
};

struct ObjectSlot {
  Object* obj = nullptr;
  uint32_t gen = 1;
};

class ObjectRegistry {
 public:
  static ObjectId Register(Object* obj);
  static void Unregister(ObjectId id);
  static Object* Resolve(ObjectId id) {
    if (id.index == 0 || id.index >= _slots.size()) return nullptr;
    const ObjectSlot& s = _slots[id.index];
    return s.gen == id.gen ? s.obj : nullptr;
  }
  static size_t LiveCount() { return _live; }
  // Grows with every object freed: caches of raw pointers check it.
  static uint64_t FreedCount() { return _freed; }

 private:
  static inline std::vector<ObjectSlot> _slots = std::vector<ObjectSlot>(1);
  static inline std::vector<uint32_t> _free;
  static inline size_t _live = 0;
  static inline uint64_t _freed = 0;
};

// While a hierarchy is cloned, every handle copied registers here so that
// handles pointing inside the source can be rewritten to the copies.
class CloneContext {
 public:
  static CloneContext* current;
  std::vector<ObjectId*> handles;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* p);
  Ref(const Ref& o) : _id(o._id) { Track(); }
  template <class U>
  Ref(const Ref<U>& o) : Ref(o.get()) {}
  Ref& operator=(const Ref& o) {
    _id = o._id;
    return *this;
  }
  ~Ref() { Untrack(); }

  T* get() const { return static_cast<T*>(ObjectRegistry::Resolve(_id)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return _id == o._id; }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  ObjectId id() const { return _id; }
  void reset() { _id = {}; }

 private:
  void Track() {
    if (CloneContext::current && _id) CloneContext::current->handles.push_back(&_id);
  }
  void Untrack() {
    if (!CloneContext::current || !_id) return;
    auto& h = CloneContext::current->handles;
    for (size_t i = h.size(); i-- > 0;)
      if (h[i] == &_id) {
        h[i] = nullptr;
        break;
      }
  }
  ObjectId _id;
};

}  // namespace gk
