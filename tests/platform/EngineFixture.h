#pragma once
// A clean engine per test: empty scene, fresh clocks, no scenes registered.
#include <gtest/gtest.h>

#include "platform/Engine.h"

namespace gk::test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneManager::ClearRegistry();
    Engine::Init();
  }
  void TearDown() override {
    Engine::Shutdown();
    SceneManager::ClearRegistry();
  }
  static void Frames(int n, float dt = 1.0f / 60.0f) { Engine::StepFrames(n, dt); }
};

}  // namespace gk::test
