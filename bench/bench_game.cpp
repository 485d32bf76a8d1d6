// The whole program as a player starts it: a real process (exec, dynamic
// linking, content loading), not a call inside this one.
//
// BM_GameWholeLevel: game seconds per wall-clock second over a lost level,
// headless (target at least 200x), and the peak resident memory of that
// process alone. BM_GameFirstDrawnFrame: from exec to the first frame really
// drawn and written out, headless (target at most 60 ms). BM_GameFirstFrameWindow:
// the same with a window, when a display is there (target at most 200 ms).
// Both first-frame figures include the process's exit after that frame.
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

struct Child {
  int code = -1;
  double wallSeconds = 0;
  double peakRssMiB = 0;
};

// Runs the program with the given arguments on a fresh data directory and
// waits for it; the resource figures are the child's own.
Child RunProgram(std::vector<std::string> args) {
  const fs::path data = fs::temp_directory_path() / "gridkeep-bench-game";
  fs::remove_all(data);
  fs::create_directories(data);
  std::vector<std::string> all = {GRIDKEEP_PROGRAM,
                                  "--seed",
                                  "1",
                                  "--data-dir",
                                  data.string(),
                                  "--content-dir",
                                  std::string(GRIDKEEP_SOURCE_DIR) + "/content",
                                  "--log-level",
                                  "error",
                                  "--mute"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  Child out;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return out;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return out;
  out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  out.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  out.peakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  fs::remove_all(data);
  return out;
}

void BM_GameWholeLevel(benchmark::State& state) {
  const std::string script = std::string(GRIDKEEP_SOURCE_DIR) + "/tests/e2e/scripts/lose_idle.jsonl";
  const double gameSeconds = 18.0;  // the idle player's level is lost and shown by then
  double wall = 0, peak = 0;
  for (auto _ : state) {
    Child c = RunProgram(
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
  for (auto _ : state) {
    fs::remove(shot);
    std::vector<std::string> args = {"--scene",      "Game",        "--frames",        "1",
                                     "--screenshot", shot.string(), "--screenshot-at", "0"};
    if (!window) args.insert(args.begin(), "--headless");
    Child c = RunProgram(args);
    if (c.code != 0 || !fs::exists(shot)) state.SkipWithError("no frame was drawn");
  }
  fs::remove(shot);
}

void BM_GameFirstDrawnFrame(benchmark::State& state) { FirstDrawnFrame(state, false); }
void BM_GameFirstFrameWindow(benchmark::State& state) { FirstDrawnFrame(state, true); }
BENCHMARK(BM_GameFirstDrawnFrame)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameFirstFrameWindow)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
