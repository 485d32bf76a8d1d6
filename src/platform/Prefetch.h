#pragma once
// Asks for memory a walk will reach a few steps on: long lists of small
// objects spread over the heap otherwise wait on every one.

namespace gk {

// The first `lines` cache lines at p; p may be any address, it is not read.
inline void Prefetch(const void* p, int lines = 1) {
  for (int i = 0; i < lines; ++i) __builtin_prefetch(static_cast<const char*>(p) + 64 * i);
}

}  // namespace gk
