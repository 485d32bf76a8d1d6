// The whole program as a player starts it: a real process (exec, dynamic
// linking, content loading), not a call inside this one.
//
// BM_GameWholeLevel: game seconds per wall-clock second over a lost level,
// headless (target at least 200x), and the peak resident memory of that
// process alone. BM_GameFirstDrawnFrame: from exec to the first frame really
// drawn and written out, headless (target at most 60 ms). BM_GameFirstFrameWindow:
// the same with a window, when a display is there (target at most 200 ms).
// Both first-frame figures include the process's exit after that frame, and
// read the user's raster cache (all but a first run start warm; run with
// GRIDKEEP_RASTER_CACHE=off for the cold figure). Under an X server without
// direct rendering (Xvfb) the window is drawn by our own rasteriser.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProgram.h"

namespace {

namespace fs = std::filesystem;

using gk::bench::ChildRun;
using gk::bench::RunProgram;

void BM_GameWholeLevel(benchmark::State& state) {
  const std::string script = std::string(GRIDKEEP_SOURCE_DIR) + "/tests/e2e/scripts/lose_idle.jsonl";
  const double gameSeconds = 18.0;  // the idle player's level is lost and shown by then
  double wall = 0, peak = 0;
  for (auto _ : state) {
    ChildRun c = RunProgram(
        {"--headless", "--scene", "Game", "--script", script, "--seconds", std::to_string(gameSeconds)});
    if (c.code != 0) state.SkipWithError("the program failed");
    wall += c.wallSeconds;
    peak = std::max(peak, c.peakRssMiB);
  }
  state.counters["game_s_per_wall_s"] = gameSeconds * static_cast<double>(state.iterations()) / wall;
  state.counters["peak_rss_MiB"] = peak;
}
BENCHMARK(BM_GameWholeLevel)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first frame is drawn only because a screenshot asks for it, so the
// screenshot is what proves it was drawn.
void FirstDrawnFrame(benchmark::State& state, bool window) {
  if (window && !std::getenv("DISPLAY")) {
    state.SkipWithError("no display (run under Xvfb for the window figure)");
    return;
  }
  const fs::path shot = fs::temp_directory_path() / "gridkeep-bench-first-frame.png";
  std::vector<double> cpu;
  for (auto _ : state) {
    fs::remove(shot);
    std::vector<std::string> args = {"--scene",      "Game",        "--frames",        "1",
                                     "--screenshot", shot.string(), "--screenshot-at", "0"};
    if (!window) args.insert(args.begin(), "--headless");
    ChildRun c = RunProgram(args);
    if (c.code != 0 || !fs::exists(shot)) state.SkipWithError("no frame was drawn");
    cpu.push_back(c.cpuSeconds * 1e3);
  }
  fs::remove(shot);
  // On a loaded machine the wall time mostly waits for a core; the child's
  // own CPU time (every thread, user and system) is the steadier figure.
  if (!cpu.empty()) {
    std::sort(cpu.begin(), cpu.end());
    state.counters["child_cpu_ms_median"] = cpu[cpu.size() / 2];
  }
}

void BM_GameFirstDrawnFrame(benchmark::State& state) { FirstDrawnFrame(state, false); }
void BM_GameFirstFrameWindow(benchmark::State& state) { FirstDrawnFrame(state, true); }
BENCHMARK(BM_GameFirstDrawnFrame)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameFirstFrameWindow)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
