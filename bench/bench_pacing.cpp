// The window loop as a player runs it: frames per second and CPU per frame of
// the real program with a window (run under Xvfb, where vsync does not hold
// the loop), paced and unpaced (GRIDKEEP_PACING=off), idle in the lobby and
// in a battle's weapon phase. Without a display the figures are skipped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ChildProgram.h"

namespace {

constexpr int kFrames = 240;

gk::bench::ChildRun RunWindow(const std::string& scene, bool paced) {
  std::vector<std::string> env;
  if (!paced) env.emplace_back("GRIDKEEP_PACING=off");
  return gk::bench::RunProgram({"--scene", scene, "--frames", std::to_string(kFrames)}, env);
}

void WindowLoop(benchmark::State& state, const char* scene, bool paced) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display (run under Xvfb)");
    return;
  }
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    const gk::bench::ChildRun r = RunWindow(scene, paced);
    if (r.code != 0) state.SkipWithError("the program failed");
    wall += r.wallSeconds;
    cpu += r.cpuSeconds;
  }
  const double frames = static_cast<double>(kFrames) * static_cast<double>(state.iterations());
  // Start-up and exit are in both figures; a few hundred frames dwarf them.
  state.counters["fps"] = frames / wall;
  state.counters["cpu_ms_per_frame"] = 1000 * cpu / frames;
  state.counters["cores"] = cpu / wall;
}

void BM_WindowLobbyPaced(benchmark::State& s) { WindowLoop(s, "Lobby", true); }
void BM_WindowLobbyUnpaced(benchmark::State& s) { WindowLoop(s, "Lobby", false); }
void BM_WindowBattlePaced(benchmark::State& s) { WindowLoop(s, "Game", true); }
void BM_WindowBattleUnpaced(benchmark::State& s) { WindowLoop(s, "Game", false); }
BENCHMARK(BM_WindowLobbyPaced)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowLobbyUnpaced)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowBattlePaced)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowBattleUnpaced)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
