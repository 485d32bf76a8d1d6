// When a headless --screenshot is taken: at --screenshot-at, else on the run's
// last frame, so `--seconds S --screenshot` shows the screen at S.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/GameRun.h"

namespace gk::test {
namespace {

namespace fs = std::filesystem;

struct Shot {
  int exitCode = -1;
  std::string png;
};

Shot RunShot(const std::string& scene, const std::string& args, const std::string& tag) {
  const fs::path dir =
      fs::temp_directory_path() / ("gridkeep-shot-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path png = dir / "shot.png";
  const std::string cmd = "SDL_AUDIODRIVER=dummy " + Quote(fs::path(GRIDKEEP_BINARY_DIR) / "gridkeep") +
                          " --headless --seed 1 --data-dir " + Quote(dir) + " --scene " + scene +
                          " --screenshot " + Quote(png) + " " + args + " > " + Quote(dir / "out.txt") +
                          " 2>&1";
  const int status = std::system(cmd.c_str());
  Shot s;
  s.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(png, std::ios::binary);
  s.png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  fs::remove_all(dir);
  return s;
}

TEST(E2eScreenshot, WithoutATimeTheShotIsTheLastFrameOfTheRun) {
  // The loading bar moves every frame, so each moment draws its own picture.
  const Shot last = RunShot("Loading", "--seconds 1.6", "last");
  const Shot at = RunShot("Loading", "--seconds 1.6 --screenshot-at 1.6", "at");
  const Shot first = RunShot("Loading", "--seconds 1.6 --screenshot-at 0", "first");
  ASSERT_EQ(last.exitCode, 0);
  ASSERT_EQ(at.exitCode, 0);
  ASSERT_EQ(first.exitCode, 0);
  ASSERT_FALSE(last.png.empty());
  EXPECT_TRUE(last.png == at.png) << "the last frame is the one at 1.6 s";
  EXPECT_FALSE(last.png == first.png) << "not the first frame";
  // A time the run never reaches writes nothing and says so in the exit code.
  const Shot late = RunShot("Loading", "--seconds 0.5 --screenshot-at 1", "late");
  EXPECT_EQ(late.exitCode, 1);
  EXPECT_TRUE(late.png.empty());
  // Startup's one frame loads the next scene: the shot is the splash as
  // shown, not the next scene before its first frame.
  const Shot splash = RunShot("Startup", "--frames 1", "splash");
  ASSERT_EQ(splash.exitCode, 0);
  EXPECT_TRUE(splash.png == RunShot("Startup", "--frames 1 --screenshot-at 0", "splash0").png);
}

}  // namespace
}  // namespace gk::test
