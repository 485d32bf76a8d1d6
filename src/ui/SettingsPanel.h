#pragma once
// The settings board: volume sliders, mute, text size, reduce flashes and
// fullscreen. Every change is stored and applied at once; closing the board
// flushes the store. The board runs while the game is held, so the battle's
// pause menu can open it.
#include <functional>

#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/PlayerSettings.h"

namespace gk {

// A switch: a rounded track with a knob that sits right when on.
struct ToggleParts {
  Ref<Button> button;
  Ref<Image> track;
  Ref<Transform> knob;
};

class SettingsPanel final : public Behaviour<SettingsPanel> {
 public:
  Ref<GameObject> board;  // shown and hidden as a whole
  Ref<Slider> masterVolume, musicVolume, effectsVolume, textSize;
  Ref<Text> masterValue, musicValue, effectsValue, textSizeValue;
  ToggleParts mute, reduceFlashes, fullscreen;
  Ref<Button> doneButton;
  // Called after the board has closed (the pause menu shows itself again).
  std::function<void()> onClosed;
  // Escape closes the board (where no pause menu answers it first).
  bool closesOnEscape = false;

  void Awake() override;
  void Update() override;
  void Open();
  void Close();
  bool isOpen() const;
  const PlayerSettings& values() const { return _values; }

  // Where a knob sits and how its track looks, on or off.
  static void ShowToggle(const ToggleParts& t, bool on);

 private:
  void Changed();
  void Refresh();
  PlayerSettings _values;
  bool _refreshing = false;
};

}  // namespace gk
