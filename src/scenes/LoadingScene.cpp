/*
 * Draws the loading screen and hands its bar to the component that drives it. The splash goes on
 * the canvas first, so the track, caption and percentage lie over it. The slider and the
 * percentage text are then given to a LoadingScene component, along with the lobby's name as the
 * next scene; the code here leaves the bar at zero.
 */
#include "scenes/LoadingScene.h"

#include <string>

#include "content/Widgets.h"
#include "data/SceneTable.h"
#include "lobby/LoadingScene.h"
#include "platform/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiObjects.h"

namespace gk {

void BuildSplash(Transform* root) {
  auto* bg = Stretch("Splash", root)->AddComponent<Image>();
  bg->sprite = "ui/splash.svg";
  bg->raycastTarget = false;
  Outlined(Label("Title", root, 40, 360, 1000, 190, "GRIDKEEP", 150, palette::Gold), 8);
  Outlined(Label("Tagline", root, 90, 560, 900, 80, "Hold the fortress", 56), 4);
}

void BuildLoadingScene(Scene&) {
  Transform* root = CreateCanvas("SplashCanvas")->transform();
  BuildSplash(root);

  // The bar: a dark track with a green fill the slider stretches, and the
  // percentage above it.
  GameObject* track = UiRect("LoadingSlider", root, 140, 1660, 800, 60);
  auto* trackImg = track->AddComponent<Image>();
  trackImg->color = palette::Night;
  trackImg->cornerRadius = 30;
  trackImg->raycastTarget = false;
  // Insets the fill by 8 on each side: 800 - 16 = 784 wide and 60 - 16 = 44 high, so its corner
  // radius of 22 is half its height.
  GameObject* fillArea = UiRect("FillArea", track->transform(), 8, 8, 784, 44);
  GameObject* fill = Stretch("Fill", fillArea->transform());
  auto* fillImg = fill->AddComponent<Image>();
  fillImg->color = palette::Green;
  fillImg->cornerRadius = 22;
  fillImg->raycastTarget = false;
  auto* slider = track->AddComponent<Slider>();
  slider->fillRect = fill->transform();
  slider->interactable = false;
  // The range is set before the value, so the bar counts in whole percent from 0 to 100.
  slider->SetMaxValue(100);
  slider->SetWholeNumbers(true);
  slider->SetValue(0);

  Outlined(Label("LoadingCaption", root, 140, 1560, 500, 80, "Loading", 52), 4)->alignment =
      TextAnchor::MiddleLeft;
  Text* percent = Outlined(Label("LoadingText", root, 640, 1560, 300, 80, "0%", 56, palette::Gold), 4);
  percent->alignment = TextAnchor::MiddleRight;

  auto* loading = CreateGameObject("Loading")->AddComponent<LoadingScene>();
  loading->slider = slider;
  loading->sliderTxt = percent;
  loading->nextSceneName = std::string(SceneName(SceneId::Lobby));
}

}  // namespace gk
