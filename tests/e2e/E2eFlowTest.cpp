// The flow a player meets from the first start: start-up, the tutorial
// battle, the lobby, the hints of the second battle, and the loading screen
// of every later start. Black-box runs of the real program, judged by the
// trace and the settings database they leave.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Settings.h"
#include "platform/SqliteSettingsStore.h"

namespace gk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct FlowRun {
  int exitCode = -1;
  std::string text;
  std::vector<json> events;
};

// A data directory of its own for each test, removed afterwards.
struct DataDir {
  explicit DataDir(const std::string& tag)
      : path(fs::temp_directory_path() / ("gridkeep-e2e-flow-" + tag + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~DataDir() { fs::remove_all(path); }
  fs::path path;
};

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs the program headless with seed 1; `args` adds the scene, script or limit.
FlowRun Play(const DataDir& dir, const std::string& args, const std::string& tag) {
  FlowRun r;
  const fs::path trace = dir.path / (tag + ".jsonl");
  const std::string cmd = "SDL_AUDIODRIVER=dummy " + Quote(fs::path(GRIDKEEP_BINARY_DIR) / "gridkeep") +
                          " --headless --seed 1 --data-dir " + Quote(dir.path) + " " + args + " --trace " +
                          Quote(trace) + " > " + Quote(dir.path / (tag + ".txt")) + " 2>&1";
  const int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(trace, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  r.text = ss.str();
  std::istringstream lines(r.text);
  for (std::string line; std::getline(lines, line);) r.events.push_back(json::parse(line));
  return r;
}

std::string Script(const std::string& name) {
  return "--script " + Quote(fs::path(GRIDKEEP_SOURCE_DIR) / "tests/e2e/scripts" / name);
}

bool Matches(const json& e, const json& want) {
  for (auto& [k, v] : want.items())
    if (!e.contains(k) || e[k] != v) return false;
  return true;
}

long Find(const FlowRun& r, const json& want, long from = 0) {
  for (size_t i = static_cast<size_t>(std::max(0L, from)); i < r.events.size(); ++i)
    if (Matches(r.events[i], want)) return static_cast<long>(i);
  return -1;
}

std::vector<std::string> Scenes(const FlowRun& r) {
  std::vector<std::string> out;
  for (const json& e : r.events)
    if (e.value("ev", "") == "scene") out.push_back(e.value("name", ""));
  return out;
}

std::map<std::string, SettingValue> Disk(const DataDir& dir) {
  std::map<std::string, SettingValue> out;
  std::string error;
  SqliteSettingsStore store((dir.path / "settings.sqlite3").string());
  EXPECT_TRUE(store.Load(out, error)) << error;
  return out;
}

int DiskInt(const std::map<std::string, SettingValue>& disk, const std::string& key) {
  auto it = disk.find(key);
  if (it == disk.end() || !std::holds_alternative<int>(it->second)) return -999;
  return std::get<int>(it->second);
}

std::string Tail(const FlowRun& r) { return r.text.substr(r.text.size() > 3000 ? r.text.size() - 3000 : 0); }

// A new player on a fresh install, with no --scene: the tutorial battle,
// Continue to the lobby, Start, the hints of level index 1 pressed through;
// the next start then goes by the loading screen to the lobby. The battle's
// pieces are placed as in the battle's own scripted win (same seed, level 0).
TEST(E2eFlow, NewPlayerGoesFromStartUpThroughTheTutorialToTheLobbyAndFinishesTheHints) {
  DataDir dir("first");
  const FlowRun r = Play(dir, Script("first_run.jsonl"), "first");
  ASSERT_EQ(r.exitCode, 0) << Tail(r);
  EXPECT_EQ(Scenes(r), (std::vector<std::string>{"Startup", "Tutorial", "Lobby", "Game"}));
  const long game = Find(r, {{"ev", "scene"}, {"name", "Game"}});
  EXPECT_GE(Find(r, {{"ev", "log"}, {"text", "Current Level: 1"}}, game), game)
      << "the second battle is level 1";
  EXPECT_EQ(Find(r, {{"ev", "log"}, {"text", "Current Level: 1"}}),
            Find(r, {{"ev", "log"}, {"text", "Current Level: 1"}}, game))
      << "the tutorial battle was not level 1";
  const long started = Find(r, {{"ev", "store"}, {"key", "TutorialStart"}, {"value", 1}});
  const long finished = Find(r, {{"ev", "store"}, {"key", "TutorialFinish"}, {"value", 1}});
  EXPECT_GT(started, game);
  EXPECT_GT(finished, started);
  // The quit flushes what the tutorial wrote without a flush of its own.
  auto disk = Disk(dir);
  EXPECT_EQ(DiskInt(disk, "TutorialFinish"), 1);
  EXPECT_EQ(DiskInt(disk, "TutorialStart"), 1);
  EXPECT_EQ(DiskInt(disk, "NextLevelIndex"), 1);

  const FlowRun next = Play(dir, "--seconds 5", "next");
  ASSERT_EQ(next.exitCode, 0) << Tail(next);
  EXPECT_EQ(Scenes(next), (std::vector<std::string>{"Startup", "Loading", "Lobby"}));
}

// With the tutorial finished: start-up, the loading bar, the lobby. The bar's
// numbers are read from the trace with the time each was shown.
TEST(E2eFlow, FinishedTutorialStartsByTheLoadingBarIntoTheLobby) {
  DataDir dir("loading");
  {
    SqliteSettingsStore store((dir.path / "settings.sqlite3").string());
    std::map<std::string, SettingValue> none;
    std::string error;
    ASSERT_TRUE(store.Load(none, error)) << error;
    ASSERT_TRUE(store.Commit({{"TutorialFinish", SettingValue{1}}}, error)) << error;
  }
  const FlowRun r = Play(dir, "--seconds 5", "loading");
  ASSERT_EQ(r.exitCode, 0) << Tail(r);
  EXPECT_EQ(Scenes(r), (std::vector<std::string>{"Startup", "Loading", "Lobby"}));

  const long loading = Find(r, {{"ev", "scene"}, {"name", "Loading"}});
  const long lobby = Find(r, {{"ev", "scene"}, {"name", "Lobby"}});
  ASSERT_GE(loading, 0);
  // The bar starts on the first frame of the loading scene.
  const double start = r.events[static_cast<size_t>(loading)]["t"].get<double>() + 1.0 / 60;
  struct Shown {
    int percent;
    double at;
  };
  std::vector<Shown> shown;
  for (long i = 0; i < lobby; ++i) {
    const json& e = r.events[static_cast<size_t>(i)];
    if (e.value("ev", "") == "text" && e.value("path", "") == "SplashCanvas/LoadingText")
      shown.push_back({std::stoi(e["text"].get<std::string>()), e["t"].get<double>() - start});
  }
  ASSERT_GE(shown.size(), 7u) << "3 s in steps of at most 0.5 s";
  EXPECT_EQ(shown.front().percent, 0);
  EXPECT_EQ(shown.back().percent, 100) << "the lobby follows 100%";
  for (size_t i = 1; i < shown.size(); ++i) {
    const int prev = shown[i - 1].percent, now = shown[i].percent;
    EXPECT_GT(now, prev) << "never back, and a repeat would not show as a change";
    if (i + 1 < shown.size()) {
      EXPECT_LT(now, 100) << "100% only at the end";
    }
    // Each wait ends in the first frame past its time and the next starts
    // there, so by step i the time spent runs ahead of the bar's own sum of
    // steps by less than i frames.
    const double lag = static_cast<double>(i) / 60;
    const int truthLo = static_cast<int>(std::floor(std::max(0.0, shown[i].at - lag) / 3.0 * 100 + 1e-6));
    const int truthHi = static_cast<int>(std::floor(shown[i].at / 3.0 * 100 + 1e-6));
    const bool isTruth = now >= truthLo && now <= std::min(truthHi, 100);
    EXPECT_TRUE(now - prev >= 5 || isTruth) << prev << "% -> " << now << "% at " << shown[i].at << " s";
    EXPECT_LE(now, std::max(truthHi, 0)) << "never ahead of the time spent";
  }
  EXPECT_GE(shown.back().at, 3.0 - 1e-6) << "loads after its 3 s";
  EXPECT_LE(shown.back().at, 3.0 + static_cast<double>(shown.size()) / 60);
}

// FIGHT does nothing while a piece is left in the trays: with two of three
// pieces on the board (one covering a battle weapon) two presses start no
// fight; once the last piece is placed, one press does.
TEST(E2eFlow, FightStaysShutWhileAPieceIsLeftInTheTrays) {
  DataDir dir("guard");
  const FlowRun r = Play(dir, "--scene Game " + Script("fight_guard.jsonl"), "guard");
  ASSERT_EQ(r.exitCode, 0) << Tail(r);
  const long fire = Find(r, {{"ev", "sound"}, {"id", "Fire"}});
  ASSERT_GE(fire, 0) << Tail(r);
  EXPECT_GT(r.events[static_cast<size_t>(fire)]["t"].get<double>(), 5.5)
      << "a weapon fired before the last piece left the trays";
}

}  // namespace
}  // namespace gk::test
