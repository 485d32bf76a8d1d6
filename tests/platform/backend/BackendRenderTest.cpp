/*
 * Draws small DrawLists through the headless SDL backend and checks the pixels that come back. A
 * test builds a list, Render presents it and fills _pixels, and At or Ink then reads that latest
 * frame, so each Render replaces what earlier probes saw. Many probes rely on the fixture sprite
 * being red on the left and blue on the right, which makes its colours show orientation as well as
 * position. Log::Capture is added where a bad image, path or list entry must also be reported.
 */
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/Log.h"
#include "tests/platform/backend/BackendFixture.h"

namespace gk::test {
namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, which is why the caller checks the size before comparing files.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Combines a rounded rectangle, a turned sprite and outlined text, so that comparing frames covers
// all three kinds of drawing at once.
DrawList Scene() {
  DrawList l;
  l.clearColor = Color::Rgb255(30, 36, 64);
  l.Add(DrawRect{10, 10, 100, 60, 0, Color::Rgb255(59, 214, 107), 12});
  DrawSprite s = Halves(170, 60, 64);
  s.rotationDeg = 30;
  l.Add(s);
  DrawText t;
  t.text = "Wave 3 / 10";
  t.x = 10, t.y = 120, t.w = 220, t.h = 40;
  t.size = 28;
  t.outlineWidth = 2;
  l.Add(t);
  return l;
}

TEST_F(BackendTest, HeadlessFramesAreDeterministicPngs) {
  const DrawList list = Scene();
  backend->Present(list);
  ASSERT_TRUE(backend->SaveScreenshot(_dir / "a.png"));
  backend->Present(list);  // warm caches
  ASSERT_TRUE(backend->SaveScreenshot(_dir / "b.png"));
  auto other = MakeBackend();  // cold caches
  other->Present(list);
  ASSERT_TRUE(other->SaveScreenshot(_dir / "c.png"));

  const std::string a = ReadFile(_dir / "a.png");
  ASSERT_GT(a.size(), 8u);
  // A PNG signature is eight bytes long and carries these letters after its first byte.
  EXPECT_EQ(a.substr(1, 3), "PNG");
  EXPECT_EQ(a, ReadFile(_dir / "b.png"));
  EXPECT_EQ(a, ReadFile(_dir / "c.png"));

  // And the frame holds what was drawn.
  Render(list);
  EXPECT_TRUE(At(60, 40).Near({59, 214, 107, 255}));
  // The corner arc has radius 12 around (22, 22), and this pixel lies about 15.5 away, so the
  // background must show.
  EXPECT_TRUE(At(11, 11).Near({30, 36, 64, 255})) << "rounded corner left open: " << At(11, 11);
  // The text is drawn alone because Ink boxes whatever differs from the background. This
  // overwrites _pixels, so it has to follow the probes of the full scene. The box must stay within
  // x = 10 to 10 + 220.
  const Box ink = [&] {
    DrawList textOnly = Blank();
    textOnly.Add(list.texts[0]);
    Render(textOnly);
    return Ink(kBlack);
  }();
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.x0, 10);
  EXPECT_LE(ink.x1, 230);
}

// The game's own frames are recorded on another thread while it goes on;
// they must come out as presented ones do, and what recording logs must
// reach the log on the game's thread, once.
TEST_F(BackendTest, FramesHandedOverDrawAndLogLikePresentedOnes) {
  Log::Capture log;
  const std::thread::id game = std::this_thread::get_id();
  bool offThread = false;
  // The listener runs on whichever thread writes the line, so comparing ids there reveals a line
  // logged away from the game's thread.
  Subscription hook =
      Log::onLine.Add([&](LogLevel, const std::string&) { offThread |= std::this_thread::get_id() != game; });
  DrawList want = Scene();
  DrawSprite missing = Halves(60, 200, 30);
  missing.image = "nowhere.svg";
  want.Add(missing);
  for (int i = 0; i < 3; ++i) {
    // PresentTaking may change the list it is given, so each frame gets a copy and want stays
    // whole for the reference frame.
    DrawList taken = want;
    backend->PresentTaking(taken);
  }
  ASSERT_TRUE(backend->ReadPixels(_pixels));
  const std::vector<uint8_t> handed = _pixels;
  hook.Reset();
  EXPECT_FALSE(offThread);
  // Three frames with the same missing image give one error. The count is read before the second
  // backend draws that image as well.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "sprites/nowhere.svg"));
  auto other = MakeBackend();
  other->Present(want);
  ASSERT_TRUE(other->ReadPixels(_pixels));
  EXPECT_EQ(handed, _pixels);
}

TEST_F(BackendTest, PngSpritesLoadOnceAtTheirOwnSize) {
  // A screenshot is a PNG like any other: draw it back, shrunk to half.
  DrawList l = Blank();
  l.Add(Halves(120, 160, 64));  // red 88..120, blue 120..152
  backend->Present(l);
  // The fixture's sprites folder is a real directory holding links to single files, so this new
  // file lands in the scratch folder and not in the source tree.
  ASSERT_TRUE(backend->SaveScreenshot(_dir / "sprites/frame.png"));
  EXPECT_EQ(backend->ImageSize("frame.png"), Vec2(240, 320));
  DrawSprite s;
  s.image = "frame.png";
  // Half size around (60, 80) puts the frame's corner at the origin, so coordinates simply halve:
  // red covers 44..60 and blue 60..76. The probes at 52 and 68 are the middles of those bands, and
  // 160 lies outside the picture.
  s.cx = 60, s.cy = 80, s.w = 120, s.h = 160;
  l = Blank();
  l.Add(s);
  Render(l);
  EXPECT_TRUE(At(52, 80).Near(kRed, 8)) << At(52, 80);
  EXPECT_TRUE(At(68, 80).Near(kBlue, 8)) << At(68, 80);
  EXPECT_TRUE(At(160, 80).Near(kBlack)) << At(160, 80);
}

TEST_F(BackendTest, ScreenshotBeforeAnyFrameFails) {
  Log::Capture log;
  EXPECT_FALSE(backend->SaveScreenshot(_dir / "none.png"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No frame"));
  backend->Present(Blank());
  // Saving does not create missing folders; it fails and logs the path, even though a frame now
  // exists.
  EXPECT_FALSE(backend->SaveScreenshot(_dir / "no/such/dir/x.png"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no/such/dir/x.png"));
}

TEST_F(BackendTest, SvgIsRasterisedAtEachDrawnSize) {
  // Drawn small first: a large draw that merely stretched the small raster
  // would blur the red/blue edge over several pixels.
  DrawList small = Blank();
  small.Add(Halves(20, 20, 8));  // covers 16..24
  Render(small);
  EXPECT_TRUE(At(17, 20).Near(kRed)) << At(17, 20);
  EXPECT_TRUE(At(22, 20).Near(kBlue)) << At(22, 20);

  DrawList large = Blank();
  large.Add(Halves(100, 100, 64));  // covers 68..132, edge at 100
  Render(large);
  // Stretching the 8 px raster to 64 would make each of its pixels 8 wide. Pure colour this close
  // to the edge at 100, within a tolerance of 2, needs a fresh raster.
  EXPECT_TRUE(At(98, 100).Near(kRed, 2)) << At(98, 100);
  EXPECT_TRUE(At(101, 100).Near(kBlue, 2)) << At(101, 100);
  EXPECT_TRUE(At(69, 70).Near(kRed, 2)) << At(69, 70);
  EXPECT_TRUE(At(66, 100).Near(kBlack)) << At(66, 100);
  // The size reported is the image's own and does not depend on the sizes drawn before.
  EXPECT_EQ(backend->ImageSize("halves.svg"), Vec2(16, 16));
}

// A 64 px sprite centred at (100, 100) on black, then two probes.
struct SpriteCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*setup)(DrawSprite&);
  int x1, y1;
  Rgba want1;
  int x2, y2;
  Rgba want2;
};

TEST_F(BackendTest, SpriteRotationFlipFillTintAndBlend) {
  constexpr Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
  // The sprite covers 68..132 both ways, which places the fill limits: a quarter from the right
  // starts at 116, so 125 is drawn and 110 is not, and a quarter from the top ends at 84. Fill
  // origin 1 means right or top, and origin 2 starts a radial fill at the top. Halving a channel,
  // by tint or by alpha over black, gives about 128.
  const SpriteCase cases[] = {
      {"plain", [](DrawSprite&) {}, 80, 100, red, 120, 100, blue},
      {"rotated 90 clockwise: left half goes up", [](DrawSprite& s) { s.rotationDeg = 90; }, 100, 80, red,
       100, 120, blue},
      {"flipX", [](DrawSprite& s) { s.flipX = true; }, 80, 100, blue, 120, 100, red},
      {"negative width mirrors", [](DrawSprite& s) { s.w = -64; }, 80, 100, blue, 120, 100, red},
      {"horizontal fill from the left",
       [](DrawSprite& s) {
         s.fill = FillMethod::Horizontal;
         s.fillAmount = 0.5f;
       },
       80, 100, red, 120, 100, black},
      {"horizontal fill from the right",
       [](DrawSprite& s) {
         s.fill = FillMethod::Horizontal;
         s.fillAmount = 0.25f;
         s.fillOrigin = 1;
       },
       125, 100, blue, 110, 100, black},
      {"vertical fill from the bottom",
       [](DrawSprite& s) {
         s.fill = FillMethod::Vertical;
         s.fillAmount = 0.5f;
       },
       80, 120, red, 80, 80, black},
      {"vertical fill from the top",
       [](DrawSprite& s) {
         s.fill = FillMethod::Vertical;
         s.fillAmount = 0.25f;
         s.fillOrigin = 1;
       },
       120, 72, blue, 120, 100, black},
      {"radial half from the bottom, clockwise: the left half",
       [](DrawSprite& s) {
         s.fill = FillMethod::Radial360;
         s.fillAmount = 0.5f;
       },
       80, 90, red, 120, 90, black},
      {"radial quarter from the top, clockwise: top right",
       [](DrawSprite& s) {
         s.fill = FillMethod::Radial360;
         s.fillAmount = 0.25f;
         s.fillOrigin = 2;
       },
       120, 80, blue, 120, 120, black},
      {"radial quarter from the top, anticlockwise: top left",
       [](DrawSprite& s) {
         s.fill = FillMethod::Radial360;
         s.fillAmount = 0.25f;
         s.fillOrigin = 2;
         s.fillClockwise = false;
       },
       80, 80, red, 120, 80, black},
      {"zero fill draws nothing",
       [](DrawSprite& s) {
         s.fill = FillMethod::Radial360;
         s.fillAmount = 0;
       },
       80, 100, black, 120, 100, black},
      {"tint multiplies",
       [](DrawSprite& s) { s.tint = Color(0.5f, 1, 1, 1); },
       80,
       100,
       {128, 0, 0, 255},
       120,
       100,
       blue},
      {"half alpha over black",
       [](DrawSprite& s) { s.tint = Color(1, 1, 1, 0.5f); },
       80,
       100,
       {128, 0, 0, 255},
       120,
       100,
       {0, 0, 128, 255}},
  };
  // Each case starts from a fresh sprite and list, so settings do not carry over.
  for (const SpriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    DrawList l = Blank();
    DrawSprite s = Halves(100, 100, 64);
    c.setup(s);
    l.Add(s);
    Render(l);
    EXPECT_TRUE(At(c.x1, c.y1).Near(c.want1)) << At(c.x1, c.y1) << " want " << c.want1;
    EXPECT_TRUE(At(c.x2, c.y2).Near(c.want2)) << At(c.x2, c.y2) << " want " << c.want2;
  }
}

TEST_F(BackendTest, ManyTurnedTintedSpritesInOneFrameAllDrawAlike) {
  // More distinct tinted, turned sprites than are prepared per frame: the
  // rest take the renderer's own path and must look the same.
  DrawList l = Blank();
  std::vector<Rgba> want;
  for (int i = 0; i < 96; ++i) {
    // Lays out 12 columns and 8 rows of 16 px sprites, 20 px apart, so neighbours never touch.
    DrawSprite s = Halves(float(12 + (i % 12) * 20), float(12 + (i / 12) * 20), 16);
    s.rotationDeg = 90;
    const int k = 40 + i * 2;
    // Each sprite gets its own tint. For i = 10, k is 60: the red half becomes (60, 0, 0) and the
    // blue half (0, 0, 195). The green factor has no effect, since neither half contains green.
    s.tint = Color::Rgb255(k, 255, 255 - k);
    l.Add(s);
    want.push_back({k, 0, 255 - k, 255});
  }
  Render(l);
  for (int i = 0; i < 96; ++i) {
    const int x = 12 + (i % 12) * 20, y = 12 + (i / 12) * 20;
    SCOPED_TRACE(i);
    // A quarter turn puts the red half on top, so the probes 4 px above and below the centre hit
    // the middle of each half.
    EXPECT_TRUE(At(x, y - 4).Near({want[i].r, 0, 0, 255}, 3)) << At(x, y - 4);
    EXPECT_TRUE(At(x, y + 4).Near({0, 0, want[i].b, 255}, 3)) << At(x, y + 4);
  }
}

TEST_F(BackendTest, AdditiveBlendAddsOverWhatIsBelow) {
  DrawList l = Blank();
  // The rectangle reaches beyond the sprite on each side. Its green of 128 must survive under both
  // halves, whereas an opaque sprite drawn normally would hide it.
  l.Add(DrawRect{60, 60, 80, 80, 0, Color(0, 0.5f, 0, 1)});
  DrawSprite s = Halves(100, 100, 64);
  s.blend = BlendMode::Additive;
  l.Add(s);
  Render(l);
  EXPECT_TRUE(At(80, 100).Near({255, 128, 0, 255})) << At(80, 100);
  EXPECT_TRUE(At(120, 100).Near({0, 128, 255, 255})) << At(120, 100);
}

TEST_F(BackendTest, MissingImageLogsOnceAndDrawsPlaceholder) {
  Log::Capture log;
  DrawList l = Blank();
  DrawSprite s = Halves(100, 100, 40);
  s.image = "enemies/nope.svg";
  l.Add(s);
  DrawSprite broken = Halves(40, 40, 20);
  broken.image = "broken.svg";
  l.Add(broken);
  Render(l);
  Render(l);
  // Two frames with two bad images give two errors, one for each image and not for each draw.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "sprites/enemies/nope.svg"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "sprites/broken.svg"));
  EXPECT_TRUE(At(100, 100).Near({255, 0, 255, 255})) << At(100, 100);
  EXPECT_TRUE(At(40, 40).Near({255, 0, 255, 255})) << At(40, 40);
  EXPECT_EQ(backend->ImageSize("enemies/nope.svg"), Vec2(0, 0));
}

TEST_F(BackendTest, RectShapesAndClips) {
  constexpr Rgba green{0, 255, 0, 255};
  DrawList l = Blank();
  // The values after the colour are the corner radius and the frame width; without a frame width
  // the shape is filled.
  l.Add(DrawRect{10, 10, 60, 60, 0, Color(0, 1, 0, 1), 20});       // rounded
  l.Add(DrawRect{100, 10, 60, 60, 0, Color(0, 1, 0, 1), 0, 4});    // frame
  // The turned square has its centre at (60, 150) and a half diagonal of about 42.4, so its tip
  // reaches y = 107.6, above the unturned top at 120. The old corner at (34, 124) is left empty.
  l.Add(DrawRect{30, 120, 60, 60, 45, Color(0, 1, 0, 1)});         // diamond
  l.Add(DrawRect{130, 120, 60, 60, 0, Color(0, 1, 0, 1), 10, 5});  // rounded frame
  l.Add(DrawClip{10, 220, 50, 50});
  l.Add(DrawRect{0, 200, 240, 100, 0, Color(0, 1, 0, 1)});  // clipped
  // A nested clip is intersected with the one around it. These two share no pixel, so the red
  // rectangle must vanish even inside the inner clip.
  l.Add(DrawClip{100, 220, 50, 50});                        // nested, disjoint: nothing
  l.Add(DrawRect{0, 200, 240, 100, 0, Color(1, 0, 0, 1)});
  // An empty DrawClip undoes the latest one, so two are needed to balance the two above.
  l.Add(DrawClip{});
  l.Add(DrawClip{});
  Render(l);
  EXPECT_TRUE(At(40, 40).Near(green));
  EXPECT_TRUE(At(12, 12).Near(kBlack)) << "corner " << At(12, 12);
  EXPECT_TRUE(At(130, 40).Near(kBlack)) << "frame centre " << At(130, 40);
  EXPECT_TRUE(At(101, 40).Near(green)) << "frame edge " << At(101, 40);
  EXPECT_TRUE(At(60, 150).Near(green));
  EXPECT_TRUE(At(34, 124).Near(kBlack)) << "diamond corner " << At(34, 124);
  EXPECT_TRUE(At(60, 115).Near(green)) << "diamond tip above the box " << At(60, 115);
  EXPECT_TRUE(At(160, 150).Near(kBlack)) << At(160, 150);
  EXPECT_TRUE(At(132, 150).Near(green)) << At(132, 150);
  EXPECT_TRUE(At(30, 240).Near(green));
  EXPECT_TRUE(At(80, 240).Near(kBlack)) << "outside the clip " << At(80, 240);
  EXPECT_TRUE(At(120, 240).Near(kBlack)) << "disjoint nested clip " << At(120, 240);
}

TEST_F(BackendTest, BadDrawListEntriesAreSkippedAndLogged) {
  Log::Capture log;
  DrawList l = Blank();
  // The order refers to sprite 7 while the list holds none. Together with the stray pop it checks
  // that the rest of the frame is still drawn.
  l.order.push_back({DrawItem::Kind::Sprite, 7});
  l.Add(DrawClip{});  // pop without a push
  l.Add(DrawRect{0, 0, 10, 10, 0, Color(0, 1, 0, 1)});
  Render(l);
  EXPECT_TRUE(At(5, 5).Near({0, 255, 0, 255}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "past its list"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "popped"));
}

}  // namespace
}  // namespace gk::test
