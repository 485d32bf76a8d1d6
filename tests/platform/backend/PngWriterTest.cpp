/*
 * Checks the PNG encoder by a round trip: known pixels are encoded, decoded again with SDL_image
 * and compared one by one. The source buffer has padded rows, and the expected list is built
 * beside it without the padding. A second test covers a path that cannot be written and an image
 * without pixels.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/backend/sdl/PngWriter.h"
#include "tests/platform/TempDir.h"

namespace gk::sdl {
namespace {

// The ARGB8888 pixels a PNG decodes to (through libpng, not our code).
std::vector<uint32_t> Decode(const std::vector<uint8_t>& png, int& w, int& h) {
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  SDL_Surface* s = rw ? IMG_LoadPNG_RW(rw) : nullptr;
  // IMG_LoadPNG_RW leaves the stream open, so it is closed here whether or not loading worked. The
  // stream reads straight from png's memory.
  if (rw) SDL_RWclose(rw);
  if (!s) return {};
  // The loaded surface may have another pixel layout, such as three bytes per pixel; converting
  // gives one layout to compare.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!argb) return {};
  w = argb->w, h = argb->h;
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  // Copied row by row because the surface's pitch may be larger than w * 4.
  for (int y = 0; y < h; ++y)
    std::memcpy(&px[size_t(y) * size_t(w)], static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch,
                size_t(w) * 4);
  SDL_FreeSurface(argb);
  return px;
}

TEST(PngWriterTest, PixelsComeBackExactly) {
  const struct {
    const char* what;
    int w, h;
    bool translucent;
  } cases[] = {
      {"opaque frame (RGB)", 37, 23, false},
      {"some pixels translucent (RGBA)", 37, 23, true},
      {"a single pixel", 1, 1, true},
      {"a single row", 300, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows padded past their width: the padding must not leak into the image.
    const int pitchPixels = c.w + 3;
    // The filler has alpha 0x12, so padding mistaken for pixels could also make an opaque frame
    // count as translucent.
    std::vector<uint32_t> src(size_t(pitchPixels) * size_t(c.h), 0x12345678u);
    std::vector<uint32_t> want;
    uint32_t seed = 7;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        seed = seed * 1664525u + 1013904223u;
        // Flat runs as in a real frame, and noise.
        uint32_t p = (x / 8 + y) % 3 == 0 ? 0xFF203040u : (0xFF000000u | (seed >> 8));
        // Pixel (0, 0) qualifies, so the 1 x 1 case is translucent too: its first seed ends in
        // 0xBA, which gives 0xBA203040.
        if (c.translucent && (x + y) % 5 == 0) p = (p & 0x00FFFFFFu) | ((seed & 0xFF) << 24);
        src[size_t(y) * pitchPixels + x] = p;
        want.push_back(p);
      }
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(src.data(), c.w, c.h, pitchPixels * 4, png));
    ASSERT_GT(png.size(), 26u);
    // A PNG starts with an 8-byte signature, then 8 bytes of chunk length and type, 8 of width and
    // height, and the bit depth at 24. Byte 25 is the colour type: 2 is RGB, 6 is RGBA.
    EXPECT_EQ(png[25], c.translucent ? 6 : 2) << "colour type";
    int w = 0, h = 0;
    EXPECT_EQ(Decode(png, w, h), want);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST(PngWriterTest, UnwritablePathFailsWithTheReason) {
  test::TempDir dir;
  const uint32_t px = 0xFF00FF00u;
  std::string error;
  EXPECT_FALSE(WritePng(dir / "no/such/dir/x.png", &px, 1, 1, 4, error));
  EXPECT_FALSE(error.empty());
  std::vector<uint8_t> png;
  EXPECT_FALSE(EncodePng(&px, 0, 1, 4, png)) << "no pixels";
}

}  // namespace
}  // namespace gk::sdl
