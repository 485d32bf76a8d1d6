/*
 * Checks how a backend measures and draws text. TextBox builds the draw requests, and MeasureText
 * is checked through the line count, width and height it reports. Drawn text goes through a draw
 * list onto a blank frame and is then judged by the bounds that Ink finds and by single pixels.
 * The expected values are therefore ranges, ratios and box edges, not exact glyph images.
 */
#include "platform/Log.h"
#include "tests/platform/backend/BackendFixture.h"

namespace gk::test {
namespace {

// The origin of 20, 20 is built into the expected edges further down: a box of width 100 ends at x
// 120, the default one at 220.
DrawText TextBox(std::string text, float w = 200, float h = 100) {
  DrawText t;
  t.text = std::move(text);
  t.x = 20, t.y = 20, t.w = w, t.h = h;
  t.size = 20;
  return t;
}

// Must stay long enough to need three lines or more in a box 200 wide at size 20, and to run past
// x 200 when it is not wrapped.
const char* kLong = "Merge two equal pieces to raise their level and fire twice as often";

TEST_F(BackendTest, TextMetricsFollowWrappingAndLineLimit) {
  const TextMetrics one = backend->MeasureText(TextBox("Gold"));
  ASSERT_EQ(one.lines, 1);
  EXPECT_GT(one.width, 20);
  EXPECT_GT(one.height, 15);

  DrawText unwrapped = TextBox(kLong);
  unwrapped.wrap = false;
  const TextMetrics wide = backend->MeasureText(unwrapped);
  const TextMetrics wrapped = backend->MeasureText(TextBox(kLong));
  DrawText limited = TextBox(kLong);
  limited.maxLines = 2;
  const TextMetrics two = backend->MeasureText(limited);

  EXPECT_EQ(wide.lines, 1);
  EXPECT_GT(wide.width, 200);
  EXPECT_GE(wrapped.lines, 3);
  EXPECT_LE(wrapped.width, 200);
  // The height of the one-line text is the unit: n lines are exactly n times as high, with nothing
  // extra between them.
  EXPECT_FLOAT_EQ(wrapped.height, one.height * wrapped.lines);
  EXPECT_EQ(two.lines, 2);
  EXPECT_FLOAT_EQ(two.height, one.height * 2);

  // Hard breaks always count; a word wider than the box is cut, not dropped.
  EXPECT_EQ(backend->MeasureText(TextBox("a\nb\n\nc")).lines, 4);
  // A run of 24 letters without a space offers no place to wrap, so it has to be split inside the
  // word to stay within 60.
  const TextMetrics cut = backend->MeasureText(TextBox("WWWWWWWWWWWWWWWWWWWWWWWW", 60));
  EXPECT_GT(cut.lines, 2);
  EXPECT_LE(cut.width, 60);
  // UTF-8 and sizes.
  EXPECT_EQ(backend->MeasureText(TextBox("Größe €")).lines, 1);
  DrawText big = TextBox("Gold");
  big.size = 40;
  // Double the size should give about double the width; 1.8 leaves room for widths that do not
  // scale exactly.
  EXPECT_GT(backend->MeasureText(big).width, one.width * 1.8f);
  EXPECT_EQ(backend->MeasureText(TextBox("")).lines, 0);
}

TEST_F(BackendTest, TextAlignmentPlacesInkInTheBox) {
  struct Case {
    TextAlign h;
    TextVAlign v;
    int left, right, top, bottom;  // expected ink edge (-1: not checked), +-6 px
  };
  // Box is x 20..220, y 20..120.
  const Case cases[] = {
      {TextAlign::Left, TextVAlign::Top, 20, -1, 20, -1},
      {TextAlign::Right, TextVAlign::Bottom, -1, 220, -1, 120},
      {TextAlign::Center, TextVAlign::Middle, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    // Packs both alignments into one number for the failure message: horizontal times ten plus
    // vertical.
    SCOPED_TRACE(static_cast<int>(c.h) * 10 + static_cast<int>(c.v));
    DrawList l = Blank();
    DrawText t = TextBox("Wave");
    t.align = c.h;
    t.valign = c.v;
    l.Add(t);
    Render(l);
    const Box ink = Ink(kBlack);
    ASSERT_FALSE(ink.empty());
    if (c.left >= 0) {
      EXPECT_NEAR(ink.x0, c.left, 6);
    }
    if (c.right >= 0) {
      EXPECT_NEAR(ink.x1, c.right, 6);
    }
    if (c.top >= 0) {
      EXPECT_NEAR(ink.y0, c.top, 8);
    }
    if (c.bottom >= 0) {
      EXPECT_NEAR(ink.y1, c.bottom, 8);
    }
    if (c.h == TextAlign::Center) {
      // 120 is the middle of x 20..220, and 70 below is the middle of y 20..120.
      EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, 120, 3);
    }
    if (c.v == TextVAlign::Middle) {
      EXPECT_NEAR((ink.y0 + ink.y1) / 2.0, 70, 6);
    }
  }
}

TEST_F(BackendTest, TextColourOutlineAlphaAndClip) {
  DrawText t = TextBox("HH", 200, 60);
  t.size = 40;
  t.color = Color(1, 1, 0, 1);
  t.outlineWidth = 3;
  t.outlineColor = Color(0, 0, 1, 1);
  DrawList l = Blank();
  l.Add(t);
  Render(l);
  const Box ink = Ink(kBlack);
  ASSERT_FALSE(ink.empty());
  // The left stem of the H: yellow inside, the outline blue just left of it.
  bool yellow = false, blue = false;
  const int y = (ink.y0 + ink.y1) / 2;
  // Twelve pixels from the left ink edge are enough to cross the 3 px outline and reach the fill
  // of the stem.
  for (int x = ink.x0; x < ink.x0 + 12; ++x) {
    yellow = yellow || At(x, y).Near({255, 255, 0, 255}, 10);
    blue = blue || At(x, y).Near({0, 0, 255, 255}, 10);
  }
  EXPECT_TRUE(yellow);
  EXPECT_TRUE(blue);

  // Fading only changes alpha: the same glyphs, dimmer.
  t.color.a = 0.5f;
  l = Blank();
  l.Add(t);
  Render(l);
  const Box faded = Ink(kBlack, 20);
  EXPECT_EQ(faded.x0, ink.x0);
  t.color.a = 1;

  // Overflow: a long unwrapped line spills out of the box unless clipped.
  t = TextBox(kLong, 100, 40);
  t.wrap = false;
  t.align = TextAlign::Left;
  for (bool clip : {false, true}) {
    t.clip = clip;
    l = Blank();
    l.Add(t);
    Render(l);
    const Box spill = Ink(kBlack);
    ASSERT_FALSE(spill.empty());
    if (clip) {
      // This box is 100 wide, so the clip ends at 20 + 100 = 120.
      EXPECT_LE(spill.x1, 120);
    } else {
      EXPECT_GT(spill.x1, 200);
    }
  }
}

TEST_F(BackendTest, MissingFontIsLoggedAndDrawsNothing) {
  // Has to exist before the first Render so that the error is caught.
  Log::Capture log;
  DrawText t = TextBox("Gold");
  t.font = "NoSuch.ttf";
  DrawList l = Blank();
  l.Add(t);
  Render(l);
  // The second frame asks for the same font again, yet the count below stays at one error.
  Render(l);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "fonts/NoSuch.ttf"));
  EXPECT_TRUE(Ink(kBlack).empty());
  EXPECT_EQ(backend->MeasureText(t).lines, 0);
}

}  // namespace
}  // namespace gk::test
