#pragma once
// A headless engine for tests: a fresh director with a 720 x 1200 headless view, a running
// scene, the resource root of the source tree and a temporary writable folder of its own.
// Every test starts from the engine's process-wide state as a fresh process has it (no
// picture in the cache, no downloads, no host methods, the log to standard error, the real
// clock and language), whatever the tests before it left, so that a run of the whole suite in
// one process, in any order, passes as each test alone does.
// step() advances the virtual clock frame by frame; touch()/key() inject input.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace testsupport {

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs frames of dt seconds until `seconds` have passed (at least one frame).
  void step(float seconds, float dt = 1.f / 60);
  void frame(float dt = 1.f / 60);
  void touch(eng::EventDispatcher::TouchPhase phase, float x, float y, int id = 1);
  void tap(float x, float y);
  void key(eng::KeyCode code = eng::KeyCode::KEY_BACK);
  // Runs a scene of its own (the default scene is a plain Scene).
  void runScene(eng::Scene* scene);

  eng::Director* director() const { return eng::Director::getInstance(); }
  eng::Scene* scene() const { return director()->getRunningScene(); }
  const std::string& tempDir() const { return mTempDir; }
  static std::string sourceDir();
  static std::string resourceRoot();  // ends with a separator
  // Puts the engine's process-wide state back as a fresh process has it (see above).
  static void resetEngineState();

 private:
  std::string mTempDir;
};

}  // namespace testsupport
