// The text-size and flash settings change what is drawn: screenshots of runs
// that differ only in the setting differ, while two runs alike are alike.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/GameRun.h"

namespace gk::test {
namespace {

namespace fs = std::filesystem;

// The PNG of one run's screenshot at `at` seconds (wall clock).
std::string Shot(const std::string& script, const std::string& scene, double at, const std::string& tag) {
  const fs::path png =
      fs::temp_directory_path() / ("gridkeep-looks-" + tag + "-" + std::to_string(::getpid()) + ".png");
  fs::remove(png);
  const GameRun r = Play(1, script, "looks-" + tag, scene,
                         "--screenshot " + Quote(png) + " --screenshot-at " + std::to_string(at));
  EXPECT_EQ(r.exitCode, 0) << Tail(r);
  std::ifstream in(png, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty()) << "no screenshot from " << script;
  fs::remove(png);
  fs::remove_all(r.dataDir);
  return bytes;
}

TEST(E2eComfortLooks, LargerTextDrawsTheLobbyDifferently) {
  // Both open and close the settings board; one drags the text size to its end.
  const std::string normal = Shot("text_normal.jsonl", "Lobby", 1.4, "n1");
  EXPECT_EQ(Shot("text_normal.jsonl", "Lobby", 1.4, "n2"), normal) << "a run must draw like its twin";
  EXPECT_NE(Shot("text_large.jsonl", "Lobby", 1.4, "large"), normal);
}

TEST(E2eComfortLooks, ReducedFlashesDrawTheFightDifferently) {
  // Both switch a setting on the pause menu mid-fight (mute or reduce
  // flashes): the battle's frames are the same, only its hit flashes differ.
  const std::string full = Shot("flashes_full.jsonl", "Game", 7.0, "f1");
  EXPECT_EQ(Shot("flashes_full.jsonl", "Game", 7.0, "f2"), full) << "a run must draw like its twin";
  bool differs = false;
  for (double at : {5.5, 7.0})
    differs = differs || Shot("flashes_reduced.jsonl", "Game", at, "soft") !=
                             (at == 7.0 ? full : Shot("flashes_full.jsonl", "Game", at, "f3"));
  EXPECT_TRUE(differs) << "no hit flash looked any different";
}

}  // namespace
}  // namespace gk::test
