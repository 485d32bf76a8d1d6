#pragma once
// A loading bar that fills over a fixed time in uneven jumps, never back,
// showing 100% only at the very end, and then loads a scene by name.
#include <string>

#include "platform/Object.h"
#include "platform/Routine.h"

namespace gk {

class Slider;
class Text;

class LoadingScene final : public Behaviour<LoadingScene> {
 public:
  Ref<Slider> slider;  // range 0 .. 100
  Ref<Text> sliderTxt;
  float loadDuration = 3;
  std::string nextSceneName = "Game";

  void Start() override;
  Routine FakeLoad();

  // The percentage shown after a step: a jump of at least 5 toward the true
  // progress `target`, or the true progress when it is that close.
  static int NextPercent(int percent, int target);

 private:
  void Show(int percent);
};

}  // namespace gk
