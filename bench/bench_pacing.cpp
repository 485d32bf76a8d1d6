// The window loop as a player runs it: frames per second and CPU per frame of
// the real program with a window (run under Xvfb, where vsync does not hold
// the loop), paced and unpaced (GRIDKEEP_PACING=off), idle in the lobby and
// in a battle's weapon phase. Without a display the figures are skipped.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 240;

struct Run {
  bool ok = false;
  double wall = 0, cpu = 0;
};

Run RunWindow(const std::string& scene, bool paced) {
  const fs::path data = fs::temp_directory_path() / "gridkeep-bench-pacing";
  fs::remove_all(data);
  fs::create_directories(data);
  std::vector<std::string> args = {GRIDKEEP_PROGRAM,
                                   "--seed",
                                   "1",
                                   "--data-dir",
                                   data.string(),
                                   "--content-dir",
                                   std::string(GRIDKEEP_SOURCE_DIR) + "/content",
                                   "--log-level",
                                   "error",
                                   "--mute",
                                   "--scene",
                                   scene,
                                   "--frames",
                                   std::to_string(kFrames)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  if (!paced) env.emplace_back("GRIDKEEP_PACING=off");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  Run out;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return out;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return out;
  out.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  out.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  fs::remove_all(data);
  return out;
}

void WindowLoop(benchmark::State& state, const char* scene, bool paced) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display (run under Xvfb)");
    return;
  }
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    Run r = RunWindow(scene, paced);
    if (!r.ok) state.SkipWithError("the program failed");
    wall += r.wall;
    cpu += r.cpu;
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
