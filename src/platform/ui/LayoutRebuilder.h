#pragma once
#include "platform/Object.h"

namespace gk {

class LayoutRebuilder {
 public:
  // Lays out every enabled layout group on rect and below it, outer first,
  // so a caller can read the children's places in the same frame.
  static void ForceRebuildLayoutImmediate(Transform* rect);
};

}  // namespace gk
