// Sprites and texts drawn from the disk cache of rasters look exactly like
// ones rasterised afresh, whether the cache is cold, warm, damaged or off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/e2e/GameRun.h"

namespace gk::test {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game's screenshot half a second into a fight, with the cache at `cache`.
std::string Shot(const std::string& cache, const std::string& tag) {
  const fs::path png =
      fs::temp_directory_path() / ("gridkeep-rasters-" + tag + "-" + std::to_string(::getpid()) + ".png");
  fs::remove(png);
  ::setenv("GRIDKEEP_RASTER_CACHE", cache.c_str(), 1);
  const GameRun r = Play(1, "lose_idle.jsonl", "rasters-" + tag, "Game",
                         "--screenshot " + Quote(png) + " --screenshot-at 0.5");
  EXPECT_EQ(r.exitCode, 0) << Tail(r);
  const std::string bytes = ReadAll(png);
  EXPECT_FALSE(bytes.empty()) << "no screenshot";
  fs::remove(png);
  fs::remove_all(r.dataDir);
  return bytes;
}

TEST(E2eRasterCache, CachedRastersDrawTheSameFrameAsFreshOnes) {
  std::optional<std::string> before;
  if (const char* e = std::getenv("GRIDKEEP_RASTER_CACHE")) before = e;
  const fs::path dir = fs::temp_directory_path() / ("gridkeep-rasters-" + std::to_string(::getpid()));
  fs::remove_all(dir);

  const std::string cold = Shot(dir.string(), "cold");
  size_t entries = 0;
  for (const auto& f : fs::directory_iterator(dir)) entries += f.path().extension() == ".raster";
  EXPECT_GT(entries, 5u) << "the fight's sprites and texts were stored";
  EXPECT_EQ(Shot(dir.string(), "warm"), cold);

  // A byte of every entry's pixels flipped: each is ignored and made again.
  for (const auto& f : fs::directory_iterator(dir)) {
    std::string bytes = ReadAll(f.path());
    bytes[bytes.size() / 2 + 40] ^= 0x5A;
    std::ofstream(f.path(), std::ios::binary | std::ios::trunc) << bytes;
  }
  EXPECT_EQ(Shot(dir.string(), "damaged"), cold);
  EXPECT_EQ(Shot(dir.string(), "mended"), cold);
  EXPECT_EQ(Shot("off", "off"), cold);

  if (before)
    ::setenv("GRIDKEEP_RASTER_CACHE", before->c_str(), 1);
  else
    ::unsetenv("GRIDKEEP_RASTER_CACHE");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace gk::test
