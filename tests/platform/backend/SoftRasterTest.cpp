/*
 * Checks the software rasteriser on small frames of 32-bit pixels, alpha in the top byte, then
 * red, green and blue. Some tests compare chosen pixels with values worked out by hand. Others
 * draw the same scene in two ways, such as threaded against in order or vector against one pixel
 * at a time, and compare the frames. Their scenes derive from loop indices and fixed seeds, so a
 * failing case repeats. The drawing path is a setting that outlives a test, so tests that switch
 * it hold a PathGuard. ImageCache, which picks the rasters to draw from, has its own test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend/sdl/SdlImages.h"
#include "platform/backend/soft/SoftRaster.h"

namespace gk::test {
namespace {

using soft::Quad;

constexpr uint32_t kBg = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                   kWhite = 0xFFFFFFFF;

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", v);
  return b;
}

// Channels within `tol` of each other.
bool Near(uint32_t a, uint32_t b, int tol = 1) {
  // Compares byte by byte, alpha included, since the difference of two whole pixels would say
  // nothing about single channels. The values are signed ints, so the subtraction below cannot
  // wrap.
  for (int shift = 0; shift < 32; shift += 8) {
    const int x = int((a >> shift) & 255), y = int((b >> shift) & 255);
    if (x - y > tol || y - x > tol) return false;
  }
  return true;
}

// An 8 x 8 frame and a 2 x 2 opaque source: red green / blue white.
struct Frame {
  std::vector<uint32_t> px = std::vector<uint32_t>(64, kBg);
  std::vector<uint32_t> tex{kRed, kGreen, kBlue, kWhite};
  // Points into tex, so tex must be declared first, and a test that assigns new texels has to set
  // img.pixels again. A copied Frame would still point at the texels of the one it came from.
  soft::Image img{tex.data(), 2, 2, 2, true};
  // Width, height and row length in pixels, then the clip, whose right and bottom edges are
  // exclusive.
  soft::Canvas canvas() { return {px.data(), 8, 8, 8, {0, 0, 8, 8}}; }
  uint32_t At(int x, int y) const { return px[size_t(y) * 8 + size_t(x)]; }
};

Quad At22() {  // the 2 x 2 source 1:1 at (2, 2)
  Quad q;
  q.x = 2, q.y = 2, q.w = 2, q.h = 2;
  q.sw = q.sh = 2;
  // The pivot is an absolute frame position, here the quad's centre. Cases that move or resize the
  // quad set it anew, or a turn would swing the quad around the old point.
  q.px = 3, q.py = 3;
  return q;
}

struct Probe {
  int x, y;
  uint32_t want;
};

struct Case {
  const char* name;
  // Adjusts the default quad, canvas and frame just before the draw; the lambdas capture nothing,
  // so they convert to this plain pointer.
  void (*setup)(Quad&, soft::Canvas&, Frame&);
  std::vector<Probe> probes;
};

TEST(SoftRasterTest, QuadsLandWhereAndHowTheyShould) {
  const Case cases[] = {
      {"1:1 copy, nothing beside it",
       [](Quad&, soft::Canvas&, Frame&) {},
       {{2, 2, kRed}, {3, 2, kGreen}, {2, 3, kBlue}, {3, 3, kWhite}, {1, 2, kBg}, {4, 2, kBg}, {2, 4, kBg}}},
      {"scaled up twice",
       [](Quad& q, soft::Canvas&, Frame&) { q.x = 0, q.y = 0, q.w = 4, q.h = 4, q.px = 2, q.py = 2; },
       {{1, 1, kRed}, {2, 1, kGreen}, {1, 2, kBlue}, {3, 3, kWhite}, {4, 0, kBg}, {0, 4, kBg}}},
      {"half-pixel position: a centre on the left edge is in, on the right edge out",
       [](Quad& q, soft::Canvas&, Frame&) { q.x = 1.5f, q.px = 2.5f; },
       {{0, 2, kBg}, {1, 2, kRed}, {2, 2, kGreen}, {3, 2, kBg}}},
      {"flipX", [](Quad& q, soft::Canvas&, Frame&) { q.flipX = true; }, {{2, 2, kGreen}, {3, 2, kRed}}},
      {"flipY", [](Quad& q, soft::Canvas&, Frame&) { q.flipY = true; }, {{2, 2, kBlue}, {2, 3, kRed}}},
      {"90 clockwise about the centre: top left goes top right",
       [](Quad& q, soft::Canvas&, Frame&) { q.rotationDeg = 90; },
       {{3, 2, kRed}, {3, 3, kGreen}, {2, 2, kBlue}, {2, 3, kWhite}}},
      {"-270 is 90", [](Quad& q, soft::Canvas&, Frame&) { q.rotationDeg = -270; }, {{3, 2, kRed}}},
      {"180 about a pivot off the quad",
       [](Quad& q, soft::Canvas&, Frame&) { q.rotationDeg = 180, q.px = 4, q.py = 3; },
       {{5, 3, kRed}, {4, 3, kGreen}, {5, 2, kBlue}, {4, 2, kWhite}, {2, 2, kBg}}},
      {"tint multiplies",
       [](Quad& q, soft::Canvas&, Frame&) { q.r = 128, q.g = 0; },
       {{2, 2, 0xFF800000}, {3, 2, kBg}, {3, 3, 0xFF8000FF}}},
      {"tint alpha blends over the frame",
       [](Quad& q, soft::Canvas&, Frame&) { q.a = 128; },
       {{2, 2, 0xFF800000}, {3, 3, 0xFF808080}}},
      {"translucent source over white",
       [](Quad&, soft::Canvas&, Frame& f) {
         // Premultiplied half red over white: red is 128 + 127 = 255, green and blue are 0 + 127 =
         // 0x7F. The clear texels leave the white as it was.
         f.px.assign(64, kWhite);
         f.tex = {0x80800000, 0, 0x80800000, 0};  // premultiplied half red, clear
         // The new texels carry alpha, so the flag that promises opaque ones has to go.
         f.img.opaque = false;
       },
       {{2, 2, 0xFFFF7F7F}, {3, 2, kWhite}}},
      {"additive: adds colour, saturates, keeps the frame's alpha",
       [](Quad& q, soft::Canvas&, Frame& f) {
         // The frame's green starts at 0x80, so a green texel overshoots and stops at 0xFF, while
         // a red one leaves the 0x80 beside it. The alpha of 0x80 shows that adding does not touch
         // it.
         f.px.assign(64, 0x80008000);
         q.blend = soft::Blend::Add;
         q.a = 255;
       },
       {{2, 2, 0x80FF8000}, {3, 2, 0x8000FF00}, {3, 3, 0x80FFFFFF}}},
      {"additive with alpha adds the weighted colour",
       [](Quad& q, soft::Canvas&, Frame&) {
         q.blend = soft::Blend::Add;
         // The red texel is weighted before it is added: 255 * 128 / 255 = 0x80.
         q.a = 128;
       },
       {{2, 2, 0xFF800000}}},
      {"crop to the right column, stretched over the quad",
       [](Quad& q, soft::Canvas&, Frame&) { q.sx = 1, q.sw = 1; },
       {{2, 2, kGreen}, {3, 2, kGreen}, {2, 3, kWhite}}},
      {"clip",
       [](Quad&, soft::Canvas& c, Frame&) {
         c.clip = {0, 0, 3, 8};
       },
       {{2, 2, kRed}, {3, 2, kBg}, {2, 3, kBlue}}},
      {"partly off the top left",
       [](Quad& q, soft::Canvas&, Frame&) { q.x = -1, q.y = -1, q.px = 0, q.py = 0; },
       {{0, 0, kWhite}, {1, 0, kBg}, {0, 1, kBg}}},
      {"partly off the bottom right, turned",
       [](Quad& q, soft::Canvas&, Frame&) { q.x = 7, q.y = 7, q.px = 8, q.py = 8, q.rotationDeg = 180; },
       {{7, 7, kWhite}, {6, 7, kBg}}},
      {"far away draws nothing",
       [](Quad& q, soft::Canvas&, Frame&) { q.x = 1e9f, q.px = 1e9f; },
       {{2, 2, kBg}}},
      {"zero width draws nothing", [](Quad& q, soft::Canvas&, Frame&) { q.w = 0; }, {{2, 2, kBg}}},
      {"negative height draws nothing", [](Quad& q, soft::Canvas&, Frame&) { q.h = -2; }, {{2, 2, kBg}}},
      {"empty source rectangle draws nothing",
       [](Quad& q, soft::Canvas&, Frame&) { q.sx = 2; },
       {{2, 2, kBg}}},
      {"half pie from the bottom, clockwise: the left half",
       [](Quad& q, soft::Canvas&, Frame&) {
         q.x = 0, q.y = 0, q.w = 4, q.h = 4, q.px = 2, q.py = 2;
         // Angles grow clockwise from the right, as y points down: 90 is the bottom, and 180
         // degrees clockwise from there pass the left side and end at the top.
         q.sector = {true, 90, 180, true};
       },
       {{0, 0, kRed}, {1, 3, kBlue}, {2, 0, kBg}, {3, 3, kBg}}},
      {"three quarters from the top, anticlockwise: all but the top right",
       [](Quad& q, soft::Canvas&, Frame&) {
         q.x = 0, q.y = 0, q.w = 4, q.h = 4, q.px = 2, q.py = 2;
         // 270 is the top; going 270 degrees anticlockwise passes left and bottom and ends at the
         // right, which leaves out the top right quarter.
         q.sector = {true, 270, 270, false};
       },
       {{0, 0, kRed}, {3, 3, kWhite}, {0, 3, kBlue}, {3, 0, kBg}}},
      {"a pie turns with its quad",
       [](Quad& q, soft::Canvas&, Frame&) {
         q.x = 0, q.y = 0, q.w = 4, q.h = 4, q.px = 2, q.py = 2;
         q.sector = {true, 90, 180, true};  // left half, then turned to the top
         q.rotationDeg = 90;
       },
       {{0, 0, kBlue}, {3, 0, kRed}, {0, 3, kBg}, {3, 3, kBg}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    Quad q = At22();
    soft::Canvas canvas = f.canvas();
    c.setup(q, canvas, f);
    // A setup may have assigned f.tex, which can move its storage, so the image is pointed at the
    // current texels before drawing.
    f.img.pixels = f.tex.data();
    soft::DrawQuad(canvas, f.img, q);
    for (const Probe& p : c.probes)
      EXPECT_TRUE(Near(f.At(p.x, p.y), p.want))
          << "at " << p.x << "," << p.y << ": " << Hex(f.At(p.x, p.y)) << " want " << Hex(p.want);
  }
}

TEST(SoftRasterTest, BilinearBlendsNeighboursAndClampsAtTheEdges) {
  std::vector<uint32_t> px(4, kBg), tex{kBg, kWhite};
  const soft::Canvas c{px.data(), 4, 1, 4, {0, 0, 4, 1}};
  Quad q;
  q.w = 4, q.h = 1, q.sw = 2, q.sh = 1, q.px = 2, q.py = 0.5f;
  q.filter = soft::Filter::Bilinear;
  soft::DrawQuad(c, {tex.data(), 2, 1, 2, true}, q);
  // Pixel centres map to source x 0.25, 0.75, 1.25 and 1.75, and texel centres lie at 0.5 and 1.5.
  // The weights of white are thus 0, 1/4, 3/4 and 1, with the outer two clamped to the edge texel:
  // 0x00, 0x40, 0xBF, 0xFF.
  EXPECT_TRUE(Near(px[0], 0xFF000000, 2)) << Hex(px[0]);
  EXPECT_TRUE(Near(px[1], 0xFF404040, 2)) << Hex(px[1]);
  EXPECT_TRUE(Near(px[2], 0xFFBFBFBF, 2)) << Hex(px[2]);
  EXPECT_TRUE(Near(px[3], 0xFFFFFFFF, 2)) << Hex(px[3]);
}

TEST(SoftRasterTest, PremultiplyKeepsAlphaAndFlagsOpaqueImages) {
  std::vector<uint32_t> out;
  const uint32_t mixed[] = {0x80FF0000, 0x00FFFFFF, 0xFF123456, 0x40FFFFFF};
  // The result says whether the whole image is opaque. Colours are scaled by alpha, 255 * 0x80 /
  // 255 = 0x80, so white with zero alpha becomes 0 and an opaque pixel stays as it is.
  EXPECT_FALSE(soft::Premultiply(mixed, 2, 2, 2, out));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], 0x80800000u);
  EXPECT_EQ(out[1], 0u);
  EXPECT_EQ(out[2], 0xFF123456u);
  EXPECT_EQ(out[3], 0x40404040u);
  const uint32_t solid[] = {kRed, kBlue};
  EXPECT_TRUE(soft::Premultiply(solid, 2, 2, 1, out));
}

// Many overlapping, turned, translucent quads: bands drawn on several threads
// must give exactly what one thread drawing in order gives.
TEST(SoftRasterTest, BatchOnThreadsMatchesDrawingInOrder) {
  constexpr int kW = 97, kH = 203;
  std::vector<uint32_t> tex(16 * 16);
  for (size_t i = 0; i < tex.size(); ++i) {
    const uint32_t a = uint32_t(i * 7 % 256);
    // Each colour is a fraction of a and at most a itself, as premultiplied texels require.
    tex[i] = a << 24 | (a * (i % 3) / 2) << 16 | (a / 2) << 8 | (a * (i % 5) / 4);
  }
  const soft::Image img{tex.data(), 16, 16, 16, false};
  std::vector<uint32_t> a(size_t(kW) * kH, 0xFF204060), b = a;
  const soft::Canvas ca{a.data(), kW, kH, kW, {0, 0, kW, kH}};
  soft::Batch batch(4);
  for (int round = 0; round < 2; ++round) {  // the batch is reused after a run
    for (int i = 0; i < 300; ++i) {
      Quad q;
      q.x = float((i * 37 + round * 11) % 120) - 20, q.y = float((i * 59) % 240) - 20;
      q.w = float(8 + i % 40), q.h = float(6 + (i * 3) % 50);
      q.sw = q.sh = 16;
      q.px = q.x + q.w / 2, q.py = q.y + q.h / 2;
      q.rotationDeg = float(i * 13);
      q.blend = i % 4 == 0 ? soft::Blend::Add : soft::Blend::Alpha;
      q.a = uint8_t(100 + i % 150);
      q.g = uint8_t(i % 256);
      q.filter = i % 2 ? soft::Filter::Bilinear : soft::Filter::Nearest;
      // A copy for each quad, so a clip set for one does not stick to the next.
      soft::Canvas clipped = ca;
      if (i % 7 == 0) clipped.clip = {10, 30, 80, 150};
      soft::DrawQuad(clipped, img, q);
      clipped.pixels = b.data();
      batch.Draw(clipped, img, q);
      // An opaque fill in the middle of the sequence hides earlier quads and is covered by later
      // ones, so a batch that moved fills ahead of or behind the quads would differ.
      if (i == 150) {
        soft::Fill({a.data(), kW, kH, kW, {5, 5, 20, 40}}, 0xFF00FF00);
        batch.Fill({b.data(), kW, kH, kW, {5, 5, 20, 40}}, 0xFF00FF00);
      }
    }
    // Comparing b is valid once Run has returned. Both frames are kept for the next round, which
    // draws on top of this one's result.
    batch.Run();
    EXPECT_TRUE(batch.empty());
    ASSERT_EQ(a, b) << "round " << round;
  }
}

// Premultiplied texels with every kind of alpha: clear, faint, half, opaque.
std::vector<uint32_t> MixedTexels(size_t n, uint32_t seed) {
  std::vector<uint32_t> t(n);
  for (uint32_t& p : t) {
    seed = seed * 1664525u + 1013904223u;
    // The kind comes from high bits of the seed, since the low bits of such a generator repeat
    // after short periods. Kind 0 is clear, 3 is opaque, and 1 and 2 take their alpha from bits 8
    // to 15.
    const uint32_t kind = (seed >> 28) % 4, a = kind == 0 ? 0 : kind == 3 ? 255 : (seed >> 8) & 255;
    // Scaling by a and rounding down keeps each channel at or below alpha.
    auto ch = [&](int shift) { return a == 0 ? 0u : ((seed >> shift) & 255) * a / 255; };
    p = a << 24 | ch(2) << 16 | ch(10) << 8 | ch(18);
  }
  return t;
}

// The ways a frame can be drawn: eight, four or one pixel at a time.
enum class Path { Eight, Four, One };
constexpr Path kPaths[] = {Path::Eight, Path::Four, Path::One};
const char* Name(Path p) { return p == Path::Eight ? "eight" : p == Path::Four ? "four" : "one"; }

// Switches to `p`; false where this CPU has no such path.
bool Use(Path p) {
  // Two switches select three paths: scalar on for One, wide on for Eight, and both off for Four.
  soft::UseScalarPath(p == Path::One);
  // The answer matters when Eight was asked for; One and Four report true on any CPU.
  const bool wide = soft::UseWidePath(p == Path::Eight);
  return wide || p != Path::Eight;
}

// Back to the default path, also when a test stops halfway.
struct PathGuard {
  // Where the CPU has no eight-pixel path, this still switches the one-pixel path off again.
  ~PathGuard() { Use(Path::Eight); }
};

// The vector paths must draw exactly what the one-pixel path draws, on every
// blend, tint, filter and pie, at odd widths and ragged clip edges.
TEST(SoftRasterTest, VectorAndScalarPathsDrawTheSame) {
  PathGuard guard;
  constexpr int kW = 37, kH = 29;
  const std::vector<uint32_t> tex = MixedTexels(13 * 11, 7);
  const soft::Image img{tex.data(), 13, 11, 13, false};
  const std::vector<uint32_t> bg = MixedTexels(size_t(kW) * kH, 99);
  int drawn = 0;
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(i);
    Quad q;
    q.w = float(1 + (i * 7) % 31), q.h = float(1 + (i * 5) % 23);
    // The quad takes the source's full size, so an uncropped one maps a texel to each pixel.
    if (i % 3 == 0) q.w = 13, q.h = 11;  // 1:1 rows
    q.x = float((i * 11) % 40) - 6 + (i % 5 == 0 ? 0.5f : 0), q.y = float((i * 13) % 30) - 4;
    q.sw = 13, q.sh = 11;
    if (i % 4 == 1) q.sx = 2, q.sw = 9;
    q.px = q.x + q.w / 2, q.py = q.y + q.h / 2;
    // Turns just off the quarters too: spans then run along a source row or
    // column and graze its edges.
    static const float kNearSquare[] = {0.3f, -0.2f, 89.7f, 90.25f, 179.8f, 270.4f};
    // Even cases stay unturned. Odd ones ending in 1 step through the six near-square angles, so
    // case 11 gets -0.2; the other odd ones turn by 17 degrees times i.
    q.rotationDeg = i % 2 ? (i % 10 == 1 ? kNearSquare[(i / 10) % 6] : float(i * 17)) : 0;
    q.flipX = i % 6 == 5, q.flipY = i % 10 == 3;
    q.blend = i % 3 == 1 ? soft::Blend::Add : soft::Blend::Alpha;
    // 40 + i % 216 runs from 40 to 255, so it fits the byte and no quad becomes invisible through
    // its alpha.
    if (i % 4 != 0) q.a = uint8_t(40 + i % 216);
    if (i % 5 == 2) q.r = 200, q.b = 30;
    q.filter = i % 7 == 0 ? soft::Filter::Bilinear : soft::Filter::Nearest;
    if (i % 9 == 4) q.sector = {true, float(i), float(30 + i % 300), i % 2 == 0};
    soft::IRect clip{0, 0, kW, kH};
    if (i % 8 == 6) clip = {3, 2, 30, 27};
    std::vector<uint32_t> one;
    // One has to come first: its frame is the reference for the other two, and Use does not refuse
    // it.
    for (const Path p : {Path::One, Path::Four, Path::Eight}) {
      if (!Use(p)) continue;
      std::vector<uint32_t> px = bg;
      soft::DrawQuad({px.data(), kW, kH, kW, clip}, img, q);
      if (p == Path::One)
        one = px;
      else
        ASSERT_EQ(px, one) << Name(p);
    }
    drawn += one != bg;
  }
  // Equal frames prove nothing if the quads miss them, so more than 300 of the 400 must change the
  // background.
  EXPECT_GT(drawn, 300);  // the cases do reach the frame
}

// Straight-colour runs too, translucent and additive, at widths around the
// group sizes, square and rounded.
TEST(SoftRasterTest, ShapeRunsDrawTheSameOnEveryPath) {
  PathGuard guard;
  constexpr int kW = 23, kH = 9;
  const std::vector<uint32_t> bg = MixedTexels(size_t(kW) * kH, 11);
  for (int i = 0; i < 80; ++i) {
    SCOPED_TRACE(i);
    soft::Shape s;
    // The centre is placed about half a width from a left edge between 0 and 4, so runs start at
    // different columns as their length goes from 1 to about 21 pixels.
    s.cx = float(i % 5) + float(1 + i % 21) / 2 + float(i % 7) * 0.13f, s.cy = 4.1f + float(i % 4) * 0.2f;
    s.hx = float(1 + i % 21) / 2 + float(i % 3) * 0.17f, s.hy = i % 2 ? 3.3f : 2;
    // One case in three may be rounded, and as i % 4 can be 0, some of those still have square
    // corners, now with their own fade width.
    if (i % 3 == 2) s.radius = float(i % 4) * 0.7f, s.aa = i % 5 == 0 ? 2.5f : 1;
    s.r = uint8_t(i * 41), s.g = uint8_t(200 - i), s.b = uint8_t(i * 7);
    // 30 + i * 5 wraps past 255 for larger i but cannot land on 0, as 256 would need i * 5 = 226.
    s.a = i % 4 == 0 ? 255 : uint8_t(30 + i * 5);
    s.blend = i % 3 == 1 ? soft::Blend::Add : soft::Blend::Alpha;
    std::vector<uint32_t> one;
    for (const Path p : {Path::One, Path::Four, Path::Eight}) {
      if (!Use(p)) continue;
      std::vector<uint32_t> px = bg;
      soft::DrawShape({px.data(), kW, kH, kW, {0, 0, kW, kH}}, s);
      if (p == Path::One)
        one = px;
      else
        ASSERT_EQ(px, one) << Name(p);
    }
    // Unlike the quads above, each shape here must change the frame, so position, colour and alpha
    // have to stay visible for all 80 cases.
    ASSERT_NE(one, bg);
  }
}

// A cropped source is read only inside its rectangle, however the quad is
// turned, mirrored, scaled or clipped: the texels around it are poison.
TEST(SoftRasterTest, TurnedSpansReadOnlyTheSourceRectangle) {
  constexpr int kTw = 23, kTh = 19, kW = 61, kH = 53;
  std::vector<uint32_t> tex(size_t(kTw) * kTh, kGreen);  // the poison: only it has green
  const soft::IRect crop{3, 2, 20, 16};
  // The column goes into red and the row into blue. The largest values, 19 * 11 = 209 and 15 * 13
  // = 195, fit a byte, so green stays 0 inside the crop.
  for (int y = crop.y0; y < crop.y1; ++y)
    for (int x = crop.x0; x < crop.x1; ++x)
      tex[size_t(y) * kTw + size_t(x)] = 0xFF000000u | uint32_t(x * 11) << 16 | uint32_t(y * 13);
  const soft::Image img{tex.data(), kTw, kTh, kTw, true};
  PathGuard guard;
  const float turns[] = {0.1f, -0.15f, 5, 44, 89.9f, 90.1f, 135, 179.85f, 180.2f, 269.9f, 301};
  int drawn = 0;
  for (const float turn : turns)
    for (int variant = 0; variant < 8; ++variant) {
      SCOPED_TRACE(testing::Message() << turn << " variant " << variant);
      Quad q;
      const float scale = variant % 4 == 0 ? 1 : variant % 4 == 1 ? 2.3f : variant % 4 == 2 ? 0.7f : 1.5f;
      q.w = float(crop.x1 - crop.x0) * scale, q.h = float(crop.y1 - crop.y0) * scale;
      // The fractional offsets shift the sample points against the texels from variant to variant,
      // so spans meet the crop's edges at different places.
      q.x = 30 - q.w / 2 + 0.37f * float(variant), q.y = 26 - q.h / 2 - 0.21f * float(variant);
      q.sx = crop.x0, q.sy = crop.y0, q.sw = crop.x1 - crop.x0, q.sh = crop.y1 - crop.y0;
      q.px = q.x + q.w / 2, q.py = q.y + q.h / 2;
      q.rotationDeg = turn;
      q.flipX = variant & 1, q.flipY = (variant & 2) != 0;
      q.filter = variant == 5 ? soft::Filter::Bilinear : soft::Filter::Nearest;
      for (const Path path : kPaths) {
        if (!Use(path)) continue;
        std::vector<uint32_t> px(size_t(kW) * kH, kBg);
        soft::Canvas c{px.data(), kW, kH, kW, {0, 0, kW, kH}};
        if (variant >= 6) c.clip = {17, 9, 44, 40};  // cuts through the quad
        soft::DrawQuad(c, img, q);
        // The background has no green either, so green in a pixel means that a texel outside the
        // crop was read, even if bilinear filtering mixed in just a part of it.
        for (size_t p = 0; p < px.size(); ++p)
          ASSERT_EQ(px[p] & 0xFF00, 0u) << "pixel " << p << " " << Name(path);
        drawn += px != std::vector<uint32_t>(size_t(kW) * kH, kBg);
      }
    }
  // Each quad must reach the frame on each path the CPU has: 11 turns * 8 variants * 3 paths =
  // 264, or 176 without the eight-pixel path.
  EXPECT_EQ(drawn, 11 * 8 * (soft::UseWidePath(true) ? 3 : 2));
}

// Source-over and additive against the per-channel formulas, row lengths 1
// to 9 so both the four-pixel groups and the tails are checked.
TEST(SoftRasterTest, RowBlendsRoundLikeThePerChannelFormula) {
  const std::vector<uint32_t> tex = MixedTexels(9, 3);
  const soft::Image img{tex.data(), 9, 1, 9, false};
  const std::vector<uint32_t> bg = MixedTexels(9, 5);
  auto ch = [](uint32_t p, int shift) { return int((p >> shift) & 255); };
  // Adding half the divisor before dividing rounds to nearest: for 128 * 77 = 9856, (19712 + 255)
  // / 510 = 39, where 9856 / 255 is 38.65.
  auto div = [](int x) { return (2 * x + 255) / 510; };  // x / 255 to nearest
  for (int n = 1; n <= 9; ++n)
    for (const bool add : {false, true})
      for (const int alpha : {255, 77}) {
        SCOPED_TRACE(testing::Message() << n << (add ? " add" : " over") << " alpha " << alpha);
        std::vector<uint32_t> px = bg;
        Quad q;
        q.w = float(n), q.h = 1, q.sw = n, q.sh = 1, q.px = float(n) / 2, q.py = 0.5f;
        q.a = uint8_t(alpha);
        q.blend = add ? soft::Blend::Add : soft::Blend::Alpha;
        soft::DrawQuad({px.data(), 9, 1, 9, {0, 0, 9, 1}}, img, q);
        for (int x = 0; x < 9; ++x) {
          // Pixels from n on lie outside the quad and must keep the background, which catches a
          // tail that writes too far.
          uint32_t want = bg[size_t(x)];
          if (x < n) {
            const uint32_t s = tex[size_t(x)], d = bg[size_t(x)];
            want = 0;
            // The texels are premultiplied, so the quad's alpha scales their alpha and their
            // colours alike.
            const int sa = div(ch(s, 24) * alpha);
            for (int shift = 0; shift < 32; shift += 8) {
              const int sc = div(ch(s, shift) * alpha), dc = ch(d, shift);
              // Adding keeps the frame's alpha and stops colours at 255. Source-over needs no
              // limit: sc is at most sa and the second term at most 255 - sa, so the sum stays
              // within 255.
              int out = add ? (shift == 24 ? dc : std::min(255, dc + sc)) : sc + div(dc * (255 - sa));
              want |= uint32_t(out) << shift;
            }
          }
          EXPECT_EQ(Hex(px[size_t(x)]), Hex(want)) << "at " << x;
        }
      }
}

// A sprite whose size animates draws from a near raster; one that holds its
// size gets its own raster a few frames later.
TEST(SoftRasterTest, ImageCacheLendsNearRastersUntilASizeHolds) {
  sdl::ImageCache cache(nullptr, std::string(GRIDKEEP_SOURCE_DIR) + "/tests/fixtures/backend/sprites",
                        sdl::Storage::Soft);
  cache.BeginFrame();
  sdl::Image img = cache.Get("halves.svg", 64, 64);
  ASSERT_TRUE(img.soft);
  EXPECT_EQ(img.soft->w, 64);
  EXPECT_EQ(cache.rasterCount(), 1u);
  // The first request for 70 counts as frame 1, so the 64 px raster is lent for kSteadyFrames - 1
  // frames and the request after this loop is the one that earns its own. BeginFrame is what moves
  // the count on.
  for (int frame = 1; frame < sdl::ImageCache::kSteadyFrames; ++frame) {
    cache.BeginFrame();
    img = cache.Get("halves.svg", 70, 70);
    EXPECT_EQ(img.soft->w, 64) << "frame " << frame;
  }
  cache.BeginFrame();
  img = cache.Get("halves.svg", 70, 70);
  EXPECT_EQ(img.soft->w, 70);
  EXPECT_EQ(cache.rasterCount(), 2u);
  // Far from every cached size: rasterised at once.
  cache.BeginFrame();
  img = cache.Get("halves.svg", 20, 20);
  EXPECT_EQ(img.soft->w, 20);
  // A size that changes every frame never earns its own raster.
  for (int frame = 0; frame < 10; ++frame) {
    // Sizes 72 to 81 are each asked for once. They must still yield an image, but the count stays
    // at the three rasters for 64, 70 and 20.
    cache.BeginFrame();
    img = cache.Get("halves.svg", 72 + frame, 72 + frame);
    ASSERT_TRUE(img.soft);
  }
  EXPECT_EQ(cache.rasterCount(), 3u);
}

// Clear margins are skipped, not drawn differently: with the ink box known,
// turned, mirrored, filtered, cropped and pie quads draw what they did without.
TEST(SoftRasterTest, SkippingClearMarginsDrawsTheSame) {
  constexpr int kW = 41, kH = 33, kTw = 15, kTh = 12;
  std::vector<uint32_t> tex = MixedTexels(size_t(kTw) * kTh, 3);
  for (int y = 0; y < kTh; ++y)
    for (int x = 0; x < kTw; ++x)
      if (x < 3 || x >= kTw - 2 || y < 2 || y >= kTh - 4) tex[size_t(y) * kTw + size_t(x)] = 0;
  std::vector<uint32_t> scratch;
  soft::IRect ink;
  // The texels are premultiplied already; this call is made for the ink box, and scratch is not
  // used again.
  soft::Premultiply(tex.data(), kTw, kTw, kTh, scratch, &ink);
  // The exact edges hold because the seed leaves a visible texel in each outer row and column of
  // the kept area; another seed might give a smaller box.
  ASSERT_EQ(ink.x0, 3);
  ASSERT_EQ(ink.x1, kTw - 2);
  ASSERT_EQ(ink.y0, 2);
  ASSERT_EQ(ink.y1, kTh - 4);
  soft::Image whole{tex.data(), kTw, kTh, kTw, false};
  // Same texels, different knowledge: whole leaves ink at its default, so the two draws differ in
  // nothing but the skipping.
  soft::Image inked = whole;
  inked.ink = ink;
  const std::vector<uint32_t> bg = MixedTexels(size_t(kW) * kH, 5);
  int drawn = 0;
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    Quad q;
    q.w = float(kTw * (1 + i % 3)) * (i % 4 == 0 ? 0.75f : 1), q.h = float(kTh * (1 + i % 2));
    q.x = float((i * 7) % 30) - 8 + (i % 5 == 1 ? 0.3f : 0), q.y = float((i * 11) % 26) - 6;
    q.sw = kTw, q.sh = kTh;
    // The crop starts inside the clear margin, so the ink box and the source rectangle overlap
    // without sharing a left edge.
    if (i % 6 == 2) q.sx = 1, q.sw = kTw - 1;  // a cropped fill
    q.px = q.x + q.w / 2, q.py = q.y + q.h / 2;
    q.rotationDeg = i % 3 ? float(i * 13) : 0;
    q.flipX = i % 4 == 3, q.flipY = i % 5 == 2;
    q.filter = i % 3 == 2 ? soft::Filter::Bilinear : soft::Filter::Auto;
    if (i % 7 == 3) q.sector = {true, float(i * 3), float(40 + i % 280), i % 2 == 0};
    std::vector<uint32_t> a = bg, b = bg;
    soft::DrawQuad({a.data(), kW, kH, kW, {0, 0, kW, kH}}, whole, q);
    soft::DrawQuad({b.data(), kW, kH, kW, {0, 0, kW, kH}}, inked, q);
    int off = 0;
    // Counts pixels that differ by more than 2 in some channel; smaller differences are rounding.
    for (size_t p = 0; p < a.size(); ++p) off += !Near(a[p], b[p], 2);
    // The shrunk quad's coordinates round a little differently: filtered
    // weights may move a step, and a texel boundary on a pixel centre may
    // fall either way.
    EXPECT_LE(off, 2);
    drawn += a != bg;
  }
  EXPECT_GT(drawn, 250);
}

// Shapes: straight colour, crisp whole-pixel edges when axis aligned and
// square cornered, a one-pixel fade otherwise.
TEST(SoftRasterTest, ShapesCoverTheRightPixels) {
  struct Probe {
    int x, y;
    uint32_t want;
    int tol;
  };
  struct ShapeCase {
    const char* name;
    soft::Shape s;
    std::vector<Probe> probes;
  };
  // Turns a corner and a size into the centre and half extents that Shape holds.
  auto box = [](float x, float y, float w, float h) {
    soft::Shape s;
    s.cx = x + w / 2, s.cy = y + h / 2, s.hx = w / 2, s.hy = h / 2;
    return s;
  };
  // Position and size are each cut to whole numbers: 1.7 gives 1 and 3.9 gives 3, so columns 1 to
  // 3 are lit. Working from the right edge at 5.6 instead would light column 4 as well.
  soft::Shape crisp = box(1.7f, 2.2f, 3.9f, 2);  // whole pixels from (1, 2), 3 x 2
  soft::Shape frame = box(1, 1, 6, 6);
  frame.outline = 1;
  soft::Shape half = box(0, 0, 2, 2);
  // Shapes take straight colour, so red is given in full and alpha weights it while drawing: over
  // black that leaves 0x80.
  half.r = 255, half.g = 0, half.b = 0, half.a = 128;
  soft::Shape add = box(0, 0, 2, 2);
  add.r = 0, add.g = 100, add.b = 0, add.blend = soft::Blend::Add;
  soft::Shape turned = box(2, 3, 4, 2);  // a quarter turn: 2 wide, 4 tall about (4, 4)
  // Even an exact quarter turn takes the fading edge, unlike the unturned boxes above, hence the
  // grey pixels expected beside it.
  turned.rotationDeg = 90;
  soft::Shape round = box(0, 0, 8, 8);
  // A circle of radius 4 about (4, 4). The centre of pixel (0, 0) is 3.5 * sqrt(2) = 4.95 away, so
  // 0.95 outside, and keeps 0.05 * 255 = 13 = 0x0D.
  round.radius = 4;
  soft::Shape ring = box(0, 0, 8, 8);
  // Pixel (4, 0) is 4 / sqrt(2) = 2.83 from the centre towards the nearest side, which lies at 4.
  // It is thus 1.17 inside that side and within the 1.5 px outline, while (3, 3) falls in the
  // hollow middle.
  ring.rotationDeg = 45, ring.outline = 1.5f;
  const uint32_t w = kWhite, o = kBg;
  const ShapeCase cases[] = {
      {"crisp", crisp, {{1, 2, w, 0}, {3, 3, w, 0}, {4, 2, o, 0}, {0, 2, o, 0}, {1, 4, o, 0}, {1, 1, o, 0}}},
      {"frame", frame, {{1, 1, w, 0}, {6, 3, w, 0}, {3, 6, w, 0}, {2, 2, o, 0}, {5, 5, o, 0}, {7, 7, o, 0}}},
      {"half alpha", half, {{0, 0, 0xFF800000, 1}, {2, 0, o, 0}}},
      {"additive", add, {{1, 1, 0xFF006400, 0}}},
      // Centres half a pixel outside fade to half.
      {"turned",
       turned,
       {{3, 2, w, 0},
        {4, 5, w, 0},
        {2, 3, 0xFF808080, 2},
        {5, 4, 0xFF808080, 2},
        {4, 1, 0xFF808080, 2},
        {1, 3, o, 0}}},
      // (0, 0) is 0.95 px out of the arc (and of the turned frame's corner
      // side); (1, 1) 2.5 px inside it.
      {"rounded", round, {{0, 0, 0xFF0D0D0D, 2}, {1, 1, w, 0}, {4, 0, w, 0}, {0, 7, 0xFF0D0D0D, 2}}},
      {"turned frame", ring, {{4, 4, o, 0}, {3, 3, o, 0}, {4, 0, w, 0}, {0, 4, w, 0}, {0, 0, 0xFF0D0D0D, 2}}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    soft::DrawShape(f.canvas(), c.s);
    for (const Probe& p : c.probes)
      EXPECT_TRUE(Near(f.At(p.x, p.y), p.want, p.tol))
          << p.x << "," << p.y << " got " << Hex(f.At(p.x, p.y)) << " want " << Hex(p.want);
  }
  // The clip holds, and the batch draws the same.
  Frame f, g;
  soft::Canvas clipped = f.canvas();
  // The clip starts at column 2, so the circle's row 4 must be dark at x 1 and lit at x 2.
  clipped.clip = {2, 0, 8, 8};
  soft::DrawShape(clipped, round);
  EXPECT_EQ(f.At(1, 4), kBg);
  EXPECT_EQ(f.At(2, 4), kWhite);
  soft::Batch batch(2);
  soft::Canvas gc = g.canvas();
  gc.clip = {2, 0, 8, 8};
  batch.Draw(gc, round);
  batch.Run();
  // Whole frames are compared, so the batch must keep the clip as well as the shape.
  EXPECT_EQ(f.px, g.px);
}

}  // namespace
}  // namespace gk::test
