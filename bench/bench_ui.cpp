// A busy UI screen: 300 images and 100 labels, half the labels changing every
// frame. Measures the engine frame plus building the canvas draw list, and,
// when the SDL backend is available, that plus a headless Present at
// 540 x 960 (target: under 4 ms per frame together).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/Backend.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBackend.h"
#include "platform/ui/UiObjects.h"

namespace {

using namespace gk;

struct Screen300 {
  std::vector<Text*> texts;
  Screen300() {
    Engine::Init();
    Screen::width = 540;
    Screen::height = 960;
    Canvas* canvas = CreateCanvas("Canvas");
    const char* sprites[] = {"enemies/goblin.svg", "enemies/orc.svg", "fx/coin.svg", ""};
    // 15 rows of 20 cells: 300 images, a third of them plain rects.
    GameObject* gridObj = CreateStretchedRect("Grid", canvas->transform());
    auto* grid = gridObj->AddComponent<GridLayoutGroup>();
    grid->cellSize = {54, 54};
    grid->spacing = {0, 10};
    grid->constraintCount = 20;
    for (int i = 0; i < 300; ++i) {
      Image* img = CreateRect("Cell", gridObj->transform())->AddComponent<Image>();
      img->sprite = sprites[i % 4];
      img->color = Color::Rgb255(68, 82, 213);
      if (i % 7 == 0) {
        img->fillMethod = FillMethod::Radial360;
        img->fillAmount = 0.6f;
      }
    }
    for (int i = 0; i < 100; ++i) {
      RectLayout layout{{static_cast<float>(60 + (i % 5) * 200), static_cast<float>(1900 - (i / 5) * 90)},
                        {190, 60},
                        {0, 0},
                        {0, 0},
                        {0, 1}};
      Text* t = CreateRect("Label", canvas->transform(), layout)->AddComponent<Text>();
      t->fontSize = 36;
      t->outlineWidth = i % 3 == 0 ? 2 : 0;
      t->SetText("Label " + std::to_string(i));
      texts.push_back(t);
    }
  }
  ~Screen300() { Engine::Shutdown(); }
  void Frame(long frame, DrawList& list) {
    for (size_t i = 0; i < texts.size(); i += 2)
      texts[i]->SetText(std::to_string(frame * 7 + static_cast<long>(i)));
    Engine::Step(1.0f / 60.0f);
    list.Clear();
    Canvas::DrawAll(list);
  }
};

void BM_UiFrameBuild(benchmark::State& state) {
  Screen300 screen;
  DrawList list;
  long frame = 0;
  for (auto _ : state) {
    screen.Frame(frame++, list);
    benchmark::DoNotOptimize(list.order.data());
  }
  state.counters["items"] = static_cast<double>(list.order.size());
}
BENCHMARK(BM_UiFrameBuild)->Unit(benchmark::kMicrosecond);

void BM_UiFrameBuildAndPresent(benchmark::State& state) {
  BackendOptions opts;
  opts.headless = true;
  opts.mute = true;
  opts.contentDir = std::string(GRIDKEEP_SOURCE_DIR) + "/content";
  std::unique_ptr<Backend> backend = CreateSdlBackend(opts);
  if (!backend) {
    state.SkipWithError("no SDL backend");
    return;
  }
  UiBackend::Set(backend.get());
  {
    Screen300 screen;
    DrawList list;
    long frame = 0;
    screen.Frame(frame++, list);
    backend->Present(list);  // rasterise sprites and glyphs once, as a running game has
    for (auto _ : state) {
      screen.Frame(frame++, list);
      backend->Present(list);
      backend->Finish();
    }
  }
  UiBackend::Set(nullptr);
}
BENCHMARK(BM_UiFrameBuildAndPresent)->Unit(benchmark::kMicrosecond);

}  // namespace
