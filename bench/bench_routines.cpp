// Routine start and resume costs: the frame loop resumes every waiting routine
// once per frame, so resume is the figure that scales with a busy battle
// (target: at most 4 ns per resume of a routine waiting a frame).
#include <benchmark/benchmark.h>

#include "platform/Engine.h"
#include "platform/Routine.h"

namespace gk {
namespace {

struct Host : Behaviour<Host> {};

Routine FrameLoop(long* counter) {
  for (;;) {
    ++*counter;
    co_await WaitFrame();
  }
}

Routine OneWait() { co_await WaitFrame(); }

void BM_RoutineResume(benchmark::State& state) {
  Engine::Init();
  auto* host = CreateGameObject("host")->AddComponent<Host>();
  long counter = 0;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) StartRoutine(host, FrameLoop(&counter));
  ++Time::frameCount;  // waits begun in a frame are tested from the next one
  for (auto _ : state) {
    ++Time::frameCount;
    Routines::Tick();
  }
  benchmark::DoNotOptimize(counter);
  state.counters["ns_per_resume"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Engine::Shutdown();
}
BENCHMARK(BM_RoutineResume)->Arg(1000)->Arg(10000);

void BM_RoutineStart(benchmark::State& state) {
  Engine::Init();
  auto* host = CreateGameObject("host")->AddComponent<Host>();
  for (auto _ : state) {
    StartRoutine(host, OneWait());
    if (Routines::count() >= 4096) {
      state.PauseTiming();
      Routines::Clear();
      state.ResumeTiming();
    }
  }
  Routines::Clear();
  Engine::Shutdown();
}
BENCHMARK(BM_RoutineStart);

}  // namespace
}  // namespace gk
