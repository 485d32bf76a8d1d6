// Headless software rendering at 540 x 960: 300 sprites and 100 texts, half
// of the texts changing every frame. Target: under 4 ms a frame.
//
// BM_RenderBattleFrame is a busy battle: wobbling and flashing enemies,
// spinning projectiles, flying coins, cooldown pies, glows, a board of cells,
// labels and damage numbers. BM_RenderWorstCaseFrame turns and tints every
// sprite differently every frame, so no prepared copy is ever reused.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/backend/soft/SoftRaster.h"

namespace {

gk::DrawSprite Sprite(const char* image, float cx, float cy, float size) {
  gk::DrawSprite s;
  s.image = image;
  s.cx = cx, s.cy = cy, s.w = s.h = size;
  return s;
}

void AddTexts(gk::DrawList& l, long frame) {
  for (int i = 0; i < 100; ++i) {
    gk::DrawText t;
    t.x = float((i % 5) * 108), t.y = float((i / 5) * 48), t.w = 108, t.h = 40;
    t.size = 18 + float(i % 3) * 4;
    t.outlineWidth = i % 2 ? 2.0f : 0.0f;
    t.bold = i % 4 == 0;
    if (i % 2) {  // damage numbers and counters: new text every frame, some fading
      t.text = std::to_string(frame * 3 + i);
      if (i % 4 == 1) t.color.a = 1.0f - float(frame % 30) / 30.0f;
    } else {
      t.text = "Wave " + std::to_string(i % 10 + 1) + "/10";
    }
    l.Add(t);
  }
}

gk::DrawList BattleFrame(long frame) {
  static const char* kEnemies[] = {"enemies/orc.svg", "enemies/goblin.svg", "enemies/skeleton.svg",
                                   "enemies/brute.svg"};
  static const char* kShots[] = {"attacks/shuriken.svg", "attacks/dagger.svg", "attacks/cog.svg"};
  static const char* kIcons[] = {"ui/square.svg", "ui/lock.svg", "ui/star.svg", "ui/heart.svg"};
  const float t = float(frame) / 60.0f;
  gk::DrawList l;
  l.Add(Sprite("battle/background.svg", 270, 480, 540));
  l.sprites.back().h = 960;
  for (int i = 0; i < 40; ++i) {  // enemies: a walking wobble, every fifth flashing after a hit
    gk::DrawSprite s = Sprite(kEnemies[i % 4], float(30 + (i * 53) % 480), float(60 + (i * 97) % 500), 64);
    s.rotationDeg = 6 * std::sin(t * 9 + float(i));
    s.flipX = i % 3 == 0;
    if (i % 5 == 0) {
      const float k = float((frame + i) % 12) / 12.0f;
      s.tint = gk::Color(1, k, k, 1);
    }
    l.Add(s);
  }
  for (int i = 0; i < 30; ++i) {  // projectiles spinning at about two turns a second
    gk::DrawSprite s =
        Sprite(kShots[i % 3], float((i * 71 + frame * 4) % 540), float(300 + (i * 37) % 300), 40);
    s.rotationDeg = t * 700 + float(i * 23);
    l.Add(s);
  }
  for (int i = 0; i < 60; ++i)  // coins flying to the counter
    l.Add(Sprite("ui/coin_icon.svg", float((i * 29 + frame * 3) % 540),
                 float(900 - (i * 13 + frame * 5) % 800), 28));
  for (int i = 0; i < 150; ++i) {  // the board and its pieces
    gk::DrawSprite s = Sprite(kIcons[i % 4], float(40 + (i % 10) * 50), float(560 + (i / 10) * 24), 44);
    if (i % 9 == 0) s.tint = gk::Color(0.6f, 0.6f, 0.6f, 1);  // locked cells
    l.Add(s);
  }
  for (int i = 0; i < 10; ++i) {  // cooldown pies
    gk::DrawSprite s = Sprite("ui/circle.svg", float(50 + i * 50), 940, 40);
    s.fill = gk::FillMethod::Radial360;
    s.fillAmount = std::fmod(t * 0.5f + float(i) * 0.1f, 1.0f);
    l.Add(s);
  }
  for (int i = 0; i < 9; ++i) {  // hit glows
    gk::DrawSprite s = Sprite("ui/glow.svg", float(60 + i * 50), float(200 + (i * 41) % 300), 80);
    s.blend = gk::BlendMode::Additive;
    s.tint.a = 0.7f;
    l.Add(s);
  }
  AddTexts(l, frame);
  return l;
}

gk::DrawList WorstCaseFrame(long frame) {
  static const char* kSprites[] = {"enemies/orc.svg", "enemies/goblin.svg", "attacks/shuriken.svg",
                                   "ui/coin_icon.svg", "ui/star.svg"};
  gk::DrawList l;
  l.Add(Sprite("battle/background.svg", 270, 480, 540));
  l.sprites.back().h = 960;
  for (int i = 1; i < 300; ++i) {
    gk::DrawSprite s = Sprite(kSprites[i % 5], float(20 + (i * 37) % 500), float(40 + (i * 53) % 880), 48);
    s.rotationDeg = float(frame) * 3.7f + float(i) * 11.1f;
    s.tint = gk::Color(1, float((frame + i) % 97) / 97.0f, 1, 1);
    l.Add(s);
  }
  AddTexts(l, frame);
  return l;
}

void Run(benchmark::State& state, gk::DrawList (*make)(long)) {
  gk::BackendOptions o;
  o.headless = true;
  o.contentDir = GRIDKEEP_SOURCE_DIR "/content";
  auto backend = gk::CreateSdlBackend(o);
  if (!backend) {
    state.SkipWithError("no backend");
    return;
  }
  long frame = 0;
  // Two seconds of frames first: rasters made, fonts open, as in a running game.
  for (int i = 0; i < 120; ++i) backend->Present(make(frame++));
  for (auto _ : state) {
    state.PauseTiming();
    const gk::DrawList list = make(frame++);
    state.ResumeTiming();
    backend->Present(list);
    backend->Finish();  // its pixels, not just their recording
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RenderBattleFrame(benchmark::State& state) { Run(state, BattleFrame); }
void BM_RenderWorstCaseFrame(benchmark::State& state) { Run(state, WorstCaseFrame); }
BENCHMARK(BM_RenderBattleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWorstCaseFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// The rasteriser alone on one thread: a fill-rate heavy mix like the worst
// battle frames (big turned explosions, trails, a crowd of small sprites).

namespace {

void BM_SoftRasterMix(benchmark::State& state) {
  constexpr int kW = 540, kH = 960;
  std::vector<uint32_t> frame(size_t(kW) * kH, 0xFF102030u);
  auto disc = [](int side) {  // a soft round blob, like the glows and blasts
    std::vector<uint32_t> straight(size_t(side) * side), out;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const float dx = (x + 0.5f) / side - 0.5f, dy = (y + 0.5f) / side - 0.5f;
        const float a = std::max(0.0f, 1 - 2 * std::sqrt(dx * dx + dy * dy));
        straight[size_t(y) * side + x] = uint32_t(a * 255) << 24 | 0xFF8030u;
      }
    gk::soft::Premultiply(straight.data(), side, side, side, out);
    return out;
  };
  const std::vector<uint32_t> big = disc(288), small = disc(40);
  const gk::soft::Image bigImg{big.data(), 288, 288, 288, false}, smallImg{small.data(), 40, 40, 40, false};
  const gk::soft::Canvas canvas{frame.data(), kW, kH, kW, {0, 0, kW, kH}};
  gk::soft::Batch batch(1);
  long frameNo = 0;
  for (auto _ : state) {
    for (int i = 0; i < 80; ++i) {
      gk::soft::Quad q;
      q.x = float((i * 97) % 500) - 100, q.y = float((i * 131) % 900) - 100, q.w = q.h = 288;
      q.sw = q.sh = 288;
      q.px = q.x + 144, q.py = q.y + 144;
      q.rotationDeg = float(i * 17 + frameNo);
      q.a = uint8_t(128 + i);
      batch.Draw(canvas, bigImg, q);
    }
    for (int i = 0; i < 3000; ++i) {
      gk::soft::Quad q;
      q.x = float((i * 37) % 520), q.y = float((i * 53) % 940), q.w = q.h = 40;
      q.sw = q.sh = 40;
      q.px = q.x + 20, q.py = q.y + 20;
      q.rotationDeg = i % 3 ? float(i * 7 + frameNo) : 0;
      if (i % 5 == 0) q.g = q.b = 90;
      batch.Draw(canvas, smallImg, q);
    }
    batch.Run();
    ++frameNo;
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_SoftRasterMix)->Unit(benchmark::kMillisecond);

}  // namespace
