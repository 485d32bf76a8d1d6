// The whole program, headless, as a player runs it: the Game scene with the
// fight started by a script through the real components and the default
// headless software drawing at 540 x 960.
//
// BM_GameWholeLevel: game seconds per wall-clock second over a lost level
// (target at least 200x) and peak resident memory. BM_GameFirstFrame: start-up
// to the first drawn frame of the battle.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"

namespace {

namespace fs = std::filesystem;

int RunGame(std::vector<std::string> args) {
  const fs::path data = fs::temp_directory_path() / "gridkeep-bench-game";
  fs::remove_all(data);
  fs::create_directories(data);
  std::vector<std::string> all = {"gridkeep",      "--headless",
                                  "--seed",        "1",
                                  "--data-dir",    data.string(),
                                  "--scene",       "Game",
                                  "--content-dir", std::string(GRIDKEEP_SOURCE_DIR) + "/content",
                                  "--log-level",   "error"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  int code = gk::RunApp(static_cast<int>(argv.size()), argv.data());
  fs::remove_all(data);
  return code;
}

double PeakRssMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_GameWholeLevel(benchmark::State& state) {
  const std::string script = std::string(GRIDKEEP_SOURCE_DIR) + "/tests/e2e/scripts/lose_idle.jsonl";
  const double gameSeconds = 18.0;  // the idle player's level is lost and shown by then
  double wall = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    int code = RunGame({"--script", script, "--seconds", std::to_string(gameSeconds)});
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (code != 0) state.SkipWithError("the program failed");
  }
  state.counters["game_s_per_wall_s"] = gameSeconds * static_cast<double>(state.iterations()) / wall;
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_GameWholeLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GameFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    if (RunGame({"--frames", "1"}) != 0) state.SkipWithError("the program failed");
  }
}
BENCHMARK(BM_GameFirstFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
