// Stored settings: in-memory reads and writes, and the flush the game does
// after a wave (target: 300 changed keys in under 1 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Settings.h"
#include "platform/SqliteSettingsStore.h"

namespace {

std::vector<std::string> Keys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back("key_" + std::to_string(i));
  return keys;
}

void BM_SettingsGetInt(benchmark::State& state) {
  gk::Settings::Use(nullptr);
  auto keys = Keys(300);
  for (auto& k : keys) gk::Settings::SetInt(k, 1);
  size_t i = 0;
  for (auto _ : state) {
    // Without this the compiler could drop a read whose result is unused.
    benchmark::DoNotOptimize(gk::Settings::GetInt(keys[i], 0));
    i = (i + 1) % keys.size();
  }
}
BENCHMARK(BM_SettingsGetInt);

void BM_SettingsSetInt(benchmark::State& state) {
  gk::Settings::Use(nullptr);
  auto keys = Keys(300);
  size_t i = 0;
  int v = 0;
  for (auto _ : state) {
    // The value rises on every write, so a key never gets the number it already holds: key_0 gets
    // 1, then 301.
    gk::Settings::SetInt(keys[i], ++v);
    i = (i + 1) % keys.size();
  }
}
BENCHMARK(BM_SettingsSetInt);

void BM_SettingsFlush300(benchmark::State& state) {
  // mkdtemp overwrites the six X's in place, so afterwards tmpl holds the real directory name.
  std::string tmpl = (std::filesystem::temp_directory_path() / "gridkeep-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    state.SkipWithError("no temp dir");
    return;
  }
  gk::Settings::Use(std::make_unique<gk::SqliteSettingsStore>(tmpl + "/settings.sqlite3"));
  auto keys = Keys(300);
  int v = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new value each round makes all 300 keys differ from the last flush; setting them stays
    // outside the timing.
    ++v;
    for (auto& k : keys) gk::Settings::SetInt(k, v);
    state.ResumeTiming();
    if (!gk::Settings::Flush()) state.SkipWithError("flush failed");
  }
  // Detach the store before its directory is deleted.
  gk::Settings::Use(nullptr);
  std::error_code ec;
  // The error_code overload reports failure without throwing, so a failed clean-up does not end
  // the run.
  std::filesystem::remove_all(tmpl, ec);
}
BENCHMARK(BM_SettingsFlush300)->Unit(benchmark::kMicrosecond);

}  // namespace
