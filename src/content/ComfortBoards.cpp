/*
 * Builds the settings board, the gear button that opens it, and the pause layer with its own copy
 * of the settings board. Small row helpers lay out the captions, sliders and toggles, and the
 * builders store the resulting widgets in the fields of SettingsPanel or PauseMenu, which drive
 * them. Boards are made hidden, and the pause layer stays inactive until its menu is fully wired.
 * The layout is in reference pixels, with rows placed relative to their panel.
 */
#include "content/ComfortBoards.h"

#include "battle/GameManager.h"
#include "content/Widgets.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/PauseMenu.h"
#include "ui/SettingsPanel.h"
#include "ui/UIManager.h"

namespace gk {

namespace {

constexpr Color kDim{0.02f, 0.03f, 0.08f, 0.72f};

// A dimmed full-screen board holding one panel (its first child, which the
// open animation scales) with a ribbon title.
Transform* MakeBoard(const char* name, Transform* parent, float x, float y, float w, float h,
                     const char* title) {
  // The board is the screen-wide parent and the panel its child. The panel's transform is what
  // gets returned, so callers add widgets to it directly and reach the board through parent().
  GameObject* board = Stretch(name, parent);
  board->AddComponent<Image>()->color = kDim;  // also keeps clicks off what lies below
  board->AddComponent<CanvasGroup>();
  GameObject* panel = UiRect("Panel", board->transform(), x, y, w, h);
  panel->AddComponent<Image>()->sprite = "ui/panel.svg";
  Transform* p = panel->transform();
  // Centred on the panel and half above its top edge: on a 960-wide panel the ribbon runs from x
  // 150 to 810, and 78 of its 156 pixels stick out.
  Picture("Ribbon", p, w / 2 - 330, -78, 660, 156, "ui/ribbon.svg");
  // The ribbon's band is its upper two thirds.
  Outlined(Label("Title", p, w / 2 - 250, -66, 500, 92, title, 62), 4);
  board->SetActive(false);
  return p;
}

Text* RowCaption(Transform* panel, float y, const char* caption, float width = 320) {
  Text* t = Outlined(Label(std::string(caption) + "Caption", panel, 60, y, width, 100, caption, 44));
  t->alignment = TextAnchor::MiddleLeft;
  return t;
}

// A slider row: caption, a track with a fill and a round handle, the value.
Slider* SliderRow(const char* name, Transform* panel, float y, const char* caption, float min, float max,
                  Text** valueOut) {
  RowCaption(panel, y, caption);
  // The slider's own rect is taller than its track so a finger finds it.
  GameObject* hit = UiRect(name, panel, 380, y, 330, 100);
  // Invisible, but it gives the whole 330 by 100 rect something to hit. The track, fill and handle
  // images have raycasts off, so the press lands on the object that carries the Slider.
  hit->AddComponent<Image>()->color = Color(0, 0, 0, 0);
  // Centred in the hit rect: 15 + 300 + 15 = 330 across and 32 + 36 + 32 = 100 down. Change both
  // rects together.
  GameObject* track = UiRect("Track", hit->transform(), 15, 32, 300, 36);
  auto* trackImg = track->AddComponent<Image>();
  trackImg->color = palette::Night;
  trackImg->cornerRadius = 18;
  trackImg->raycastTarget = false;
  GameObject* fill = Stretch("Fill", track->transform());
  auto* fillImg = fill->AddComponent<Image>();
  fillImg->color = palette::Focus;
  fillImg->cornerRadius = 18;
  fillImg->raycastTarget = false;
  GameObject* handle = Stretch("Handle", track->transform());
  // The handle is stretched over the track, so the height delta adds to the track's 36 pixels: 36
  // + 28 = 64.
  handle->transform()->SetSizeDelta({64, 28});
  auto* knob = handle->AddComponent<Image>();
  knob->sprite = "ui/knob.svg";
  knob->preserveAspect = true;
  knob->raycastTarget = false;
  auto* slider = hit->AddComponent<Slider>();
  slider->fillRect = fill->transform();
  slider->handleRect = handle->transform();
  slider->SetMinValue(min);
  slider->SetMaxValue(max);
  // Wide enough for "100%" at the largest text size, and one line whatever
  // the text: the size grows only as far as the width allows.
  Text* value = Outlined(Label(std::string(name) + "Value", panel, 745, y, 180, 100, "", 38, palette::Gold));
  value->alignment = TextAnchor::MiddleRight;
  value->wrap = false;
  value->maxLines = 1;
  *valueOut = value;
  // The value label is still empty at this point; the caller has to keep the pointer so that its
  // panel can write to it.
  return slider;
}

ToggleParts ToggleRow(const char* name, Transform* panel, float y, const char* caption) {
  // The caption may be 640 wide because a toggle starts at x 740, while a slider row needs its
  // space from x 380 on.
  RowCaption(panel, y, caption, 640);
  GameObject* g = UiRect(name, panel, 740, y + 15, 170, 72);
  auto* track = g->AddComponent<Image>();
  track->color = palette::Night;
  // Half the height of 72, which makes the ends round. The knob's radius of 29 is half of 58 for
  // the same reason.
  track->cornerRadius = 36;
  auto* b = g->AddComponent<Button>();
  GameObject* knob = UiRect("Knob", g->transform(), 7, 7, 58, 58);
  // Centred in the track, so the panel can slide it either way.
  knob->transform()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  // UiRect left an offset measured from the top-left corner. Against the new centre anchors it
  // would push the knob off the track's middle, so it is cleared after the anchors change.
  knob->transform()->SetAnchoredPosition({0, 0});
  auto* k = knob->AddComponent<Image>();
  k->color = Color::white();
  k->cornerRadius = 29;
  k->raycastTarget = false;
  return {b, track, knob->transform()};
}

}  // namespace

SettingsPanel* BuildSettingsBoard(Transform* parent) {
  Transform* p = MakeBoard("SettingsBoard", parent, 60, 330, 960, 1300, "Settings");
  GameObject* board = p->parent()->gameObject();
  board->runsWhilePaused = true;
  auto* panel = board->AddComponent<SettingsPanel>();
  panel->board = board;
  // Each SliderRow call overwrites this pointer, so it must be copied into its field before the
  // next row is built.
  Text* v = nullptr;
  panel->masterVolume = SliderRow("MasterVolume", p, 170, "Master", 0, 1, &v);
  panel->masterValue = v;
  panel->musicVolume = SliderRow("MusicVolume", p, 295, "Music", 0, 1, &v);
  panel->musicValue = v;
  panel->effectsVolume = SliderRow("EffectsVolume", p, 420, "Effects", 0, 1, &v);
  panel->effectsValue = v;
  // A scale factor, not a share like the volumes: the range starts at 1, so text can grow by up to
  // 40% but not shrink.
  panel->textSize = SliderRow("TextSizeSlider", p, 545, "Text size", 1, 1.4f, &v);
  panel->textSizeValue = v;
  panel->mute = ToggleRow("MuteToggle", p, 690, "Mute");
  panel->reduceFlashes = ToggleRow("ReduceFlashesToggle", p, 810, "Reduce flashes");
  panel->fullscreen = ToggleRow("FullscreenToggle", p, 930, "Fullscreen");
  // Thin rules between the sliders and the switches.
  GameObject* rule = UiRect("Rule", p, 60, 665, 840, 4);
  rule->AddComponent<Image>()->color = Color::Rgb255(68, 79, 138);
  rule->GetComponent<Image>()->raycastTarget = false;
  panel->doneButton = MakeButton("DoneButton", p, 280, 1095, 400, 144, "Done", "ui/button_green.svg");
  // The board is still inactive here, so the panel component has all its references before it
  // first wakes.
  return panel;
}

Button* BuildSettingsGear(Transform* parent, float x, float y, SettingsPanel* panel) {
  GameObject* g = UiRect("SettingsGear", parent, x, y, 96, 96);
  g->AddComponent<Image>()->sprite = "ui/gear.svg";
  g->runsWhilePaused = true;
  auto* b = g->AddComponent<Button>();
  // Set only for a panel opened by a gear. The settings board in the pause layer is built without
  // one and keeps the default.
  if (panel) panel->closesOnEscape = true;
  // The listener holds a Ref and tests it on each click, so a click after the panel is gone plays
  // the sound and opens nothing.
  Ref<SettingsPanel> ref(panel);
  b->onClick.AddListener([ref] {
    AudioSystem::Play("Click");
    if (ref) ref->Open();
  });
  return b;
}

PauseMenu* BuildPauseLayer(GameManager* gameManager, UIManager* uiManager) {
  GameObject* layer = CreateGameObject("PauseLayer");
  layer->runsWhilePaused = true;
  layer->SetActive(false);  // wakes once every reference is set
  auto* canvas = layer->AddComponent<Canvas>();
  // Above the battle HUD, whose canvas uses 20.
  canvas->sortingOrder = 60;
  Transform* l = layer->transform();

  GameObject* pause = UiRect("PauseButton", l, 972, 160, 92, 92);
  pause->AddComponent<Image>()->sprite = "ui/pause.svg";
  auto* pauseButton = pause->AddComponent<Button>();
  // Shares a centre line with the pause button: 170 + 72 / 2 and 160 + 92 / 2 both give 206.
  GameObject* speed = UiRect("SpeedButton", l, 860, 170, 100, 72);
  auto* speedImg = speed->AddComponent<Image>();
  speedImg->cornerRadius = 36;
  auto* speedButton = speed->AddComponent<Button>();
  Text* speedLabel = Outlined(Label("Label", speed->transform(), 0, 0, 100, 72, "1x", 40));

  // Both boards are created after the two corner buttons, and the settings board after the pause
  // board, so each comes later among the layer's children than what it has to cover.
  Transform* p = MakeBoard("PauseBoard", l, 190, 560, 700, 860, "Paused");
  Button* resume = MakeButton("ResumeButton", p, 110, 150, 480, 140, "Resume", "ui/button_green.svg");
  Button* restart = MakeButton("RestartButton", p, 110, 310, 480, 140, "Restart", "ui/button_blue.svg");
  Button* settings = MakeButton("SettingsButton", p, 110, 470, 480, 140, "Settings", "ui/button_blue.svg");
  Button* lobby = MakeButton("LobbyButton", p, 110, 630, 480, 140, "To lobby", "ui/button_red.svg");
  Picture("Gear", settings->transform(), 26, 30, 64, 64, "ui/gear.svg");

  auto* menu = layer->AddComponent<PauseMenu>();
  // MakeBoard returned the panel; the menu needs the whole board, dimming included, to show and
  // hide it.
  menu->pauseBoard = p->parent()->gameObject();
  menu->pauseButton = pauseButton;
  menu->resumeButton = resume;
  menu->restartButton = restart;
  menu->settingsButton = settings;
  menu->lobbyButton = lobby;
  menu->speedButton = speedButton;
  menu->speedLabel = speedLabel;
  menu->settings = BuildSettingsBoard(l);
  menu->gameManager = gameManager;
  menu->uiManager = uiManager;
  layer->SetActive(true);
  return menu;
}

}  // namespace gk
