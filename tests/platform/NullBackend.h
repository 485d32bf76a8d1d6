/*
 * Stands in for a real Backend with fixed answers: it reports a headless 540x960 screen, delivers
 * no input and ignores drawing and sound.
 */
#pragma once
// A backend that draws and plays nothing, for tests that need one installed.
#include <string>
#include <vector>

#include "platform/Backend.h"

namespace gk::test {

class NullBackend : public Backend {
 public:
  int width() const override { return 540; }
  int height() const override { return 960; }
  bool headless() const override { return true; }
  void PollEvents(std::vector<InputEvent>&) override {}
  void Present(const DrawList&) override {}
  // False tells the caller that no picture was written.
  bool SaveScreenshot(const std::string&) override { return false; }
  // Images and text both measure zero, so tests that depend on real sizes need another backend.
  Vec2 ImageSize(const std::string&) override { return {}; }
  TextMetrics MeasureText(const DrawText&) override { return {}; }
  void LoadSound(const std::string&, const SoundRecipe&) override {}
  void PlaySound(const std::string&, float) override {}
  void PauseAudio(bool) override {}
};

}  // namespace gk::test
