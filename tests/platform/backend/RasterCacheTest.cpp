#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/backend/sdl/RasterCache.h"
#include "tests/platform/TempDir.h"

namespace gk::sdl {
namespace {

const std::string kSvg = "<svg width=\"3\" height=\"2\"><rect width=\"3\" height=\"2\"/></svg>";

CachedRaster Sample() {
  CachedRaster r;
  r.w = 3;
  r.h = 2;
  r.format = 0x16762004u;
  for (int i = 0; i < 3 * 2 * 4; ++i) r.rows.push_back(static_cast<uint8_t>(i * 7 + 1));
  return r;
}

TEST(RasterCacheTest, StoredRasterComesBackForTheSameBytesSizeAndVersionOnly) {
  test::TempDir dir;
  RasterCache cache(dir.path(), 7);
  const CachedRaster r = Sample();
  cache.Store(kSvg, 4, 2, r);
  CachedRaster got;
  ASSERT_TRUE(cache.Load(kSvg, 4, 2, got));
  EXPECT_EQ(got.w, 3);
  EXPECT_EQ(got.h, 2);
  EXPECT_EQ(got.format, r.format);
  EXPECT_EQ(got.rows, r.rows);

  EXPECT_FALSE(cache.Load(kSvg + " ", 4, 2, got)) << "the SVG changed";
  EXPECT_FALSE(cache.Load(kSvg, 4, 3, got)) << "another size";
  EXPECT_FALSE(RasterCache(dir.path(), 8).Load(kSvg, 4, 2, got)) << "another rasteriser";
  EXPECT_FALSE(RasterCache("").Load(kSvg, 4, 2, got));
}

// A damaged entry is never returned, and storing the raster again mends it.
TEST(RasterCacheTest, DamagedEntryIsIgnoredAndRebuilt) {
  using Damage = std::function<void(std::string&)>;
  const struct {
    const char* what;
    Damage damage;
  } cases[] = {
      {"a pixel flipped", [](std::string& f) { f[f.size() - 3] ^= 0x40; }},
      {"truncated", [](std::string& f) { f.resize(f.size() - 5); }},
      {"header only", [](std::string& f) { f.resize(20); }},
      {"empty", [](std::string& f) { f.clear(); }},
      {"bytes appended", [](std::string& f) { f += "xyz"; }},
      {"size in the header changed", [](std::string& f) { f[24] = 9; }},
      {"pixel format in the header changed", [](std::string& f) { f[32] ^= 0x01; }},
      {"not an entry at all", [](std::string& f) { f.assign(f.size(), 'a'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    RasterCache cache(dir.path(), 1);
    const CachedRaster r = Sample();
    cache.Store(kSvg, 3, 2, r);
    const std::string path = cache.PathOf(kSvg, 3, 2);
    std::string bytes;
    {
      std::ifstream in(path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    c.damage(bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    CachedRaster got;
    EXPECT_FALSE(cache.Load(kSvg, 3, 2, got));
    cache.Store(kSvg, 3, 2, r);
    ASSERT_TRUE(cache.Load(kSvg, 3, 2, got));
    EXPECT_EQ(got.rows, r.rows);
  }
}

TEST(RasterCacheTest, UnwritableDirectoryCostsNothingButTheCache) {
  test::TempDir dir;
  std::ofstream(dir / "file") << "x";
  RasterCache cache(dir / "file/rasters", 1);  // under a plain file: cannot be made
  cache.Store(kSvg, 3, 2, Sample());
  CachedRaster got;
  EXPECT_FALSE(cache.Load(kSvg, 3, 2, got));
}

}  // namespace
}  // namespace gk::sdl
