#pragma once
// A move-only callable stored in place: no heap, ever. A callable that does
// not fit is a compile error, so an oversized capture is found at build time
// rather than as an allocation in a hot path.
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace gk {

template <class Sig, size_t Capacity = 48>
class InlineFunction;

namespace detail {
template <class T>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};
}  // namespace detail

template <class R, class... A, size_t Capacity>
class InlineFunction<R(A...), Capacity> {
 public:
  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}

  template <
      class F, class D = std::decay_t<F>,
      class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, A...>>>
  InlineFunction(F&& f) {
    static_assert(sizeof(D) <= Capacity,
                  "callable too large for InlineFunction: capture less, or by pointer");
    static_assert(alignof(D) <= alignof(std::max_align_t), "callable over-aligned for InlineFunction");
    static_assert(std::is_nothrow_move_constructible_v<D>, "InlineFunction needs a nothrow-movable callable");
    // An empty std::function or null pointer stays empty rather than a call that throws or crashes.
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> || detail::IsStdFunction<D>::value) {
      if (!f) return;
    }
    ::new (static_cast<void*>(_buf)) D(std::forward<F>(f));
    _invoke = [](void* p, A... a) -> R { return (*static_cast<D*>(p))(std::forward<A>(a)...); };
    if constexpr (!std::is_trivially_copyable_v<D>) {
      _manage = [](void* dst, void* src) noexcept {
        if (dst) ::new (dst) D(std::move(*static_cast<D*>(src)));
        static_cast<D*>(src)->~D();
      };
    }
  }

  InlineFunction(InlineFunction&& o) noexcept { MoveFrom(o); }
  InlineFunction& operator=(InlineFunction&& o) noexcept {
    if (this != &o) {
      Reset();
      MoveFrom(o);
    }
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { Reset(); }

  explicit operator bool() const { return _invoke != nullptr; }
  R operator()(A... a) const { return _invoke(_buf, std::forward<A>(a)...); }

  void Reset() noexcept {
    if (_manage) _manage(nullptr, _buf);
    _invoke = nullptr;
    _manage = nullptr;
  }

 private:
  void MoveFrom(InlineFunction& o) noexcept {
    if (!o._invoke) return;
    if (o._manage)
      o._manage(_buf, o._buf);
    else
      std::memcpy(_buf, o._buf, Capacity);
    _invoke = o._invoke;
    _manage = o._manage;
    o._invoke = nullptr;
    o._manage = nullptr;
  }

  alignas(std::max_align_t) mutable unsigned char _buf[Capacity];
  R (*_invoke)(void*, A...) = nullptr;
  // Moves src into dst (when dst is set) and destroys src; null for trivially copyable callables.
  void (*_manage)(void* dst, void* src) noexcept = nullptr;
};

}  // namespace gk
