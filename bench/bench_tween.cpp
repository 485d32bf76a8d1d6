// Tweens: the per-frame update of value tweens and of transform tweens (target:
// at most 5 ns per live tween), heap allocations per started tween (target:
// none once the pool is warm), the same float workload run through the tweeny
// library, and a whole engine frame with 1,000 updating components and 1,000
// running tweens (target: < 0.5 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "platform/Engine.h"
#include "platform/Tween.h"

#ifdef GRIDKEEP_HAVE_TWEENY
#include <tweeny/tweeny.h>
#endif

// Every heap allocation in this binary passes through here, but only those of
// a thread inside a CountAllocations scope are counted: a plain thread-local
// test, so the other benchmarks pay no atomic per allocation.
namespace {
thread_local bool tCounting = false;
thread_local size_t tAllocations = 0;

struct CountAllocations {
  CountAllocations() {
    tAllocations = 0;
    tCounting = true;
  }
  ~CountAllocations() { tCounting = false; }
  size_t count() const { return tAllocations; }
};

void* CountedAlloc(std::size_t n, std::size_t align) {
  if (tCounting) ++tAllocations;
  if (n == 0) n = 1;
  void* p = align <= alignof(std::max_align_t) ? std::malloc(n)
                                               : std::aligned_alloc(align, (n + align - 1) / align * align);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t n) { return CountedAlloc(n, alignof(std::max_align_t)); }
void* operator new[](std::size_t n) { return CountedAlloc(n, alignof(std::max_align_t)); }
void* operator new(std::size_t n, std::align_val_t a) { return CountedAlloc(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) {
  return CountedAlloc(n, static_cast<std::size_t>(a));
}
// The replacements pair malloc with free; GCC's check sees only the new
// expressions they are inlined into and warns at -Os.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using namespace gk;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kLong = 1e6f;  // seconds: no tween ends while it is measured

// N float tweens, out-quad, each writing its value through its update callback.
void StartFloatTweens(std::vector<float>& out) {
  for (size_t i = 0; i < out.size(); ++i) {
    float* slot = &out[i];
    Tweens::Value(nullptr, 0, 1, kLong, [slot](float v) { *slot = v; }).SetEase(Ease::OutQuad);
  }
}

void BM_TweenUpdate(benchmark::State& state) {
  Tweens::Clear();
  std::vector<float> out(static_cast<size_t>(state.range(0)));
  StartFloatTweens(out);
  for (auto _ : state) {
    Tweens::Update(kDt, kDt);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double n = static_cast<double>(out.size());
  state.counters["per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Tweens::Clear();
}
BENCHMARK(BM_TweenUpdate)->Arg(1000)->Arg(10000);

// The tweens the game runs most: moves, scales, local-Y bobs and Z turns on
// objects, half of them on real time, over N objects (four tweens each).
void BM_TweenUpdateTransforms(benchmark::State& state) {
  Engine::Init();
  const int objects = static_cast<int>(state.range(0)) / 4;
  for (int i = 0; i < objects; ++i) {
    Transform* t = CreateGameObject("o")->transform();
    Tweens::Move(t, {3, 4, 0}, kLong).SetEase(Ease::OutQuad);
    Tweens::Scale(t, {1.2f, 1.2f, 1}, kLong).SetEase(Ease::OutBack).SetUnscaled();
    Tweens::MoveLocalY(t, 0.3f, kLong).SetEase(Ease::InOutSine);
    Tweens::RotateZ(t, 90, kLong).SetEase(Ease::Linear).SetUnscaled();
  }
  Tweens::Update(kDt, kDt);  // every start value taken before timing
  for (auto _ : state) {
    Tweens::Update(kDt, kDt);
    benchmark::ClobberMemory();
  }
  state.counters["per_tween"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(objects * 4),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Engine::Shutdown();
}
BENCHMARK(BM_TweenUpdateTransforms)->Arg(1000)->Arg(10000);

#ifdef GRIDKEEP_HAVE_TWEENY
using TweenyFloat = tweeny::tween<float>;

std::vector<TweenyFloat> TweenyTweens(size_t n) {
  std::vector<TweenyFloat> tweens;
  tweens.reserve(n);
  for (size_t i = 0; i < n; ++i)
    tweens.push_back(tweeny::from(0.0f).to(1.0f).during(100000000).via(tweeny::easing::quadraticOut));
  return tweens;
}

void TweenyFrame(std::vector<TweenyFloat>& tweens, std::vector<float>& out) {
  for (size_t i = 0; i < tweens.size(); ++i) out[i] = tweens[i].step(16);
}

void BM_TweenyUpdate(benchmark::State& state) {
  std::vector<float> out(static_cast<size_t>(state.range(0)));
  auto tweens = TweenyTweens(out.size());
  for (auto _ : state) {
    TweenyFrame(tweens, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["per_tween"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(out.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenyUpdate)->Arg(1000)->Arg(10000);

// Both workloads timed in turn inside one run, so the ratio compares like with like.
void BM_TweenVsTweenyRatio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const size_t n = static_cast<size_t>(state.range(0));
  Tweens::Clear();
  std::vector<float> ours(n), theirs(n);
  StartFloatTweens(ours);
  auto tweens = TweenyTweens(n);
  Clock::duration oursTime{}, theirsTime{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    Tweens::Update(kDt, kDt);
    benchmark::DoNotOptimize(ours.data());
    benchmark::ClobberMemory();
    auto t1 = Clock::now();
    TweenyFrame(tweens, theirs);
    benchmark::DoNotOptimize(theirs.data());
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    oursTime += t1 - t0;
    theirsTime += t2 - t1;
  }
  const double frames = static_cast<double>(state.iterations());
  const double oursNs =
      std::chrono::duration<double, std::nano>(oursTime).count() / frames / static_cast<double>(n);
  const double theirsNs =
      std::chrono::duration<double, std::nano>(theirsTime).count() / frames / static_cast<double>(n);
  state.counters["ours_ns_per_tween"] = oursNs;
  state.counters["tweeny_ns_per_tween"] = theirsNs;
  state.counters["ours_over_tweeny"] = oursNs / theirsNs;
  Tweens::Clear();
}
BENCHMARK(BM_TweenVsTweenyRatio)->Arg(1000)->Arg(10000);
#endif

// One round of what the game does: punches and moves on objects, value
// tweens and delayed calls with real captures, all run to their end.
struct Capture40 {
  double a = 1, b = 2, c = 3, d = 4;
  float* sink = nullptr;
};
static_assert(sizeof(Capture40) == 40);

size_t StartAndFinishRound(const std::vector<Transform*>& objects, float* sink) {
  size_t started = 0;
  for (Transform* t : objects) {
    Capture40 cap{1, 2, 3, 4, sink};
    Tweens::Scale(t, {1.2f, 1.2f, 1}, 0.1f).SetEase(Ease::OutBack).OnComplete([t, cap] {
      *cap.sink += static_cast<float>(cap.a);
      Tweens::Scale(t, Vec3::one(), 0.1f).SetEase(Ease::InBack);
    });
    Tweens::Move(t, {3, 4, 0}, 0.15f).SetDelay(0.02f);
    Tweens::Value(t->gameObject(), 0, 1, 0.1f, [cap](float v) {
      *cap.sink += v * static_cast<float>(cap.b);
    }).SetLoops(2, LoopType::Yoyo);
    Tweens::DelayedCall(nullptr, 0.05f, [cap] { *cap.sink += static_cast<float>(cap.c); });
    started += 5;  // the second scale is started by the completion
  }
  while (Tweens::activeCount() > 0) Tweens::Update(kDt, kDt);
  return started;
}

void BM_TweenStartAllocations(benchmark::State& state) {
  Engine::Init();
  std::vector<Transform*> objects;
  for (int i = 0; i < 1000; ++i) objects.push_back(CreateGameObject("o")->transform());
  float sink = 0;
  StartAndFinishRound(objects, &sink);  // grows the pool once
  size_t allocations = 0, started = 0;
  for (auto _ : state) {
    CountAllocations counted;
    started += StartAndFinishRound(objects, &sink);
    allocations += counted.count();
  }
  benchmark::DoNotOptimize(sink);
  state.counters["tweens_started"] = static_cast<double>(started);
  state.counters["allocs_per_tween"] = static_cast<double>(allocations) / static_cast<double>(started);
  Engine::Shutdown();
}
BENCHMARK(BM_TweenStartAllocations);

// The counter's control: the same capture in a std::function does allocate.
void BM_StdFunctionCaptureAllocations(benchmark::State& state) {
  float sink = 0;
  size_t allocations = 0, made = 0;
  for (auto _ : state) {
    CountAllocations counted;
    Capture40 cap{1, 2, 3, 4, &sink};
    std::function<void()> fn = [cap] { *cap.sink += static_cast<float>(cap.d); };
    fn();
    benchmark::DoNotOptimize(fn);
    allocations += counted.count();
    ++made;
  }
  state.counters["allocs_per_function"] = static_cast<double>(allocations) / static_cast<double>(made);
}
BENCHMARK(BM_StdFunctionCaptureAllocations);

struct Ticker final : Behaviour<Ticker> {
  int ticks = 0;
  void Update() override { ++ticks; }
};

void BM_EngineFrame1000ComponentsAnd1000Tweens(benchmark::State& state) {
  Engine::Init();
  for (int i = 0; i < 1000; ++i) {
    GameObject* g = CreateGameObject("o");
    g->AddComponent<Ticker>();
    Transform* t = g->transform();
    if (i % 2 == 0)
      Tweens::Scale(t, {1.2f, 1.2f, 1}, 0.6f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    else
      Tweens::MoveLocalY(t, 0.3f, 0.4f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo).SetUnscaled();
  }
  Engine::Step(kDt);  // awake and start everything before measuring
  for (auto _ : state) Engine::Step(kDt);
  state.counters["live_tweens"] = static_cast<double>(Tweens::activeCount());
  state.counters["live_components"] = static_cast<double>(Engine::liveComponentCount());
  Engine::Shutdown();
}
BENCHMARK(BM_EngineFrame1000ComponentsAnd1000Tweens)->Unit(benchmark::kMicrosecond);

}  // namespace
