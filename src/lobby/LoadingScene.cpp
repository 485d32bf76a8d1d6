/*
 * Fills a progress bar in random steps over loadDuration, with no real loading behind it, and then
 * loads the next scene.
 */
#include "lobby/LoadingScene.h"

#include <cmath>
#include <string>

#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace gk {

void LoadingScene::Start() { StartRoutine(this, FakeLoad()); }

// Moves on by at least 5, or straight to the target when it is no further than that: from 20
// towards 30 gives 25 to 30, from 27 gives 30.
int LoadingScene::NextPercent(int percent, int target) {
  if (percent + 5 < target) return Random::Range(percent + 5, target + 1);
  return target;
}

void LoadingScene::Show(int percent) {
  if (slider) slider->SetValue(static_cast<float>(percent));
  if (sliderTxt) sliderTxt->SetText(std::to_string(percent) + "%");
}

Routine LoadingScene::FakeLoad() {
  float elapsed = 0;
  int percent = 0;
  Show(0);
  while (elapsed < loadDuration) {
    float step = Random::Range(0.1f, 0.5f);
    if (elapsed + step > loadDuration) step = loadDuration - elapsed;
    // The last step lands on the duration exactly, whatever the rounding.
    elapsed = step == loadDuration - elapsed ? loadDuration : elapsed + step;
    co_await WaitSeconds(step);
    const int target = static_cast<int>(std::floor(elapsed / loadDuration * 100));
    percent = NextPercent(percent, target);
    Show(percent);
  }
  // The last draw may fall short of 100, and a duration of 0 skips the loop, so the full bar is
  // set here.
  Show(100);
  SceneManager::LoadScene(nextSceneName);
}

}  // namespace gk
