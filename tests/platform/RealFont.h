#pragma once
// A headless backend on the shipped content for tests that measure text with
// the game's own font; it puts the text size and the UI backend back after.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Backend.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBackend.h"

namespace gk::test {

class RealFont {
 public:
  RealFont() {
    BackendOptions o;
    o.headless = true;
    o.contentDir = std::string(GRIDKEEP_SOURCE_DIR) + "/content";
    _backend = CreateSdlBackend(o);
    if (_backend) UiBackend::Set(_backend.get());
  }
  ~RealFont() {
    Text::SetSizeScale(1);
    UiBackend::Set(nullptr);
  }
  RealFont(const RealFont&) = delete;
  RealFont& operator=(const RealFont&) = delete;
  bool ok() const { return _backend != nullptr; }

 private:
  std::unique_ptr<Backend> _backend;
};

}  // namespace gk::test
