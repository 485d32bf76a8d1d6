/*
 * Keeps one PriceCheck as the shared instance and destroys any other.
 */
#include "weapongrid/PriceCheck.h"

#include "platform/Engine.h"

namespace gk {

void PriceCheck::Awake() {
  if (instance && instance.get() != this) {
    Destroy(gameObject());
    return;
  }
  instance = this;
}

}  // namespace gk
