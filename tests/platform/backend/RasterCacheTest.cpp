/*
 * Checks a cache that keeps rasterised SVGs in files. Store and Load name an entry by the SVG's
 * bytes, the requested size and the pixel form, together with the number given to the constructor;
 * a change in one of them has to miss. Files are then damaged on disk to show that Load refuses
 * them and that a new Store replaces them. A cache that cannot write simply misses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/backend/sdl/RasterCache.h"
#include "tests/platform/TempDir.h"

namespace gk::sdl {
namespace {

// Serves as key bytes here; no test rasterises it.
const std::string kSvg = "<svg width=\"3\" height=\"2\"><rect width=\"3\" height=\"2\"/></svg>";

constexpr uint32_t kForm = 2;

// The six pixels all differ, so swapped or shifted ones would show. The ink box starts at 1 and
// not 0, which the damage case that writes a 0 there relies on.
CachedRaster Sample() {
  CachedRaster r;
  r.w = 3;
  r.h = 2;
  r.opaque = false;
  r.ink[0] = 1, r.ink[1] = 0, r.ink[2] = 3, r.ink[3] = 2;
  for (uint32_t i = 0; i < 3 * 2; ++i) r.pixels.push_back(i * 0x07050301u + 1);
  return r;
}

TEST(RasterCacheTest, StoredRasterComesBackForTheSameBytesSizeAndVersionOnly) {
  test::TempDir dir;
  RasterCache cache(dir.path(), 7);
  const CachedRaster r = Sample();
  // The size asked for, 4 x 2, differs on purpose from the raster's own 3 x 2: the first is part
  // of the key, the second is content that must come back.
  cache.Store(kSvg, 4, 2, kForm, r);
  CachedRaster got;
  ASSERT_TRUE(cache.Load(kSvg, 4, 2, kForm, got));
  EXPECT_EQ(got.w, 3);
  EXPECT_EQ(got.h, 2);
  EXPECT_EQ(got.opaque, r.opaque);
  EXPECT_EQ(std::vector<int32_t>(got.ink, got.ink + 4), std::vector<int32_t>(r.ink, r.ink + 4));
  EXPECT_EQ(got.pixels, r.pixels);

  EXPECT_FALSE(cache.Load(kSvg + " ", 4, 2, kForm, got)) << "the SVG changed";
  EXPECT_FALSE(cache.Load(kSvg, 4, 3, kForm, got)) << "another size";
  EXPECT_FALSE(cache.Load(kSvg, 4, 2, kForm + 1, got)) << "pixels in another form";
  EXPECT_FALSE(RasterCache(dir.path(), 8).Load(kSvg, 4, 2, kForm, got)) << "another rasteriser";
  EXPECT_FALSE(RasterCache("").Load(kSvg, 4, 2, kForm, got));
}

// A damaged entry is never returned, and storing the raster again mends it.
TEST(RasterCacheTest, DamagedEntryIsIgnoredAndRebuilt) {
  using Damage = std::function<void(std::string&)>;
  // The offsets 24, 32, 40 and 44 are tied to the layout of the file's header and have to move
  // with it. Each edit must really change the byte: 9 is neither the width 3 nor the height 2.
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
      {"pixel form in the header changed", [](std::string& f) { f[32] ^= 0x01; }},
      {"opaque flag flipped", [](std::string& f) { f[40] ^= 0x01; }},
      {"ink box grown", [](std::string& f) { f[44] = 0; }},
      {"not an entry at all", [](std::string& f) { f.assign(f.size(), 'a'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    RasterCache cache(dir.path(), 1);
    const CachedRaster r = Sample();
    cache.Store(kSvg, 3, 2, kForm, r);
    const std::string path = cache.PathOf(kSvg, 3, 2, kForm);
    std::string bytes;
    {
      std::ifstream in(path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    c.damage(bytes);
    // The temporary stream closes at the end of this statement, so the damaged bytes are on disk
    // before Load reads them.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    CachedRaster got;
    EXPECT_FALSE(cache.Load(kSvg, 3, 2, kForm, got));
    // Storing has to overwrite the bad file; skipping the write because a file is already there
    // would leave the entry broken.
    cache.Store(kSvg, 3, 2, kForm, r);
    ASSERT_TRUE(cache.Load(kSvg, 3, 2, kForm, got));
    EXPECT_EQ(got.pixels, r.pixels);
  }
}

TEST(RasterCacheTest, UnwritableDirectoryCostsNothingButTheCache) {
  test::TempDir dir;
  std::ofstream(dir / "file") << "x";
  // A plain file as the parent makes creation fail even for a user whom permission bits do not
  // stop.
  RasterCache cache(dir / "file/rasters", 1);  // under a plain file: cannot be made
  cache.Store(kSvg, 3, 2, kForm, Sample());
  CachedRaster got;
  EXPECT_FALSE(cache.Load(kSvg, 3, 2, kForm, got));
}

}  // namespace
}  // namespace gk::sdl
