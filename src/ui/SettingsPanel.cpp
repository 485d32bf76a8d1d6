/*
 * Edits a working copy of the player's settings, `_values`, and keeps the controls in step with
 * it. Slider moves and switch clicks end in Changed, which collects the slider values, stores and
 * applies the whole copy, then calls Refresh to write it back to the controls. `_refreshing` keeps
 * that write-back from entering Changed again. Open reloads the copy and Close flushes the store
 * before telling its listener.
 */
#include "ui/SettingsPanel.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Settings.h"
#include "platform/ui/UiBackend.h"
#include "ui/PauseMenu.h"

namespace gk {

namespace {
// Rounds to the nearest whole percent: 0.666 shows as 67%, where a plain cast would give 66%.
std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + "%"; }
}  // namespace

void SettingsPanel::Awake() {
  Ref<SettingsPanel> self(this);
  for (Slider* s : {masterVolume.get(), musicVolume.get(), effectsVolume.get(), textSize.get()})
    if (s)
      s->onValueChanged.AddListener([self](float) {
        if (self) self->Changed();
      });
  for (ToggleParts* t : {&mute, &reduceFlashes, &fullscreen})
    if (Button* b = t->button.get()) {
      // The address of the member tells the shared handler which switch was pressed. It points
      // into this panel, so the handler checks `self` before comparing it.
      ToggleParts* which = t;
      b->onClick.AddListener([self, which] {
        if (!self) return;
        PlayerSettings& v = self->_values;
        if (which == &self->mute) v.mute = !v.mute;
        if (which == &self->reduceFlashes) v.reduceFlashes = !v.reduceFlashes;
        if (which == &self->fullscreen) v.fullscreen = !v.fullscreen;
        AudioSystem::Play("Click");
        self->Changed();
      });
    }
  if (Button* b = doneButton.get())
    b->onClick.AddListener([self] {
      if (self) self->Close();
    });
  _values = PlayerSettings::Load();
  Refresh();
}

void SettingsPanel::Update() {
  if (closesOnEscape && isOpen() && Input::GetKeyDown(Key::Escape)) Close();
  // Full screen can end without the switch (F11, the browser's own exit, a
  // refused request): the switch shows what the window is.
  if (Backend* b = UiBackend::Get();
      isOpen() && b && !b->headless() && b->fullscreen() != _values.fullscreen) {
    _values.fullscreen = b->fullscreen();
    _values.Store();
    Refresh();
  }
}

bool SettingsPanel::isOpen() const { return board && board->activeSelf(); }

void SettingsPanel::Open() {
  if (isOpen()) return;
  // Changed stores every field, so an old copy would undo a change made elsewhere, such as the
  // game speed set by PauseMenu::ToggleSpeed.
  _values = PlayerSettings::Load();
  Refresh();
  AudioSystem::RequestDuck(true);
  AnimateComfortBoard(board.get(), true);
}

void SettingsPanel::Close() {
  if (!isOpen()) return;
  AudioSystem::RequestDuck(false);
  AnimateComfortBoard(board.get(), false);
  Settings::Flush();
  if (onClosed) onClosed();
}

void SettingsPanel::Changed() {
  if (_refreshing) return;
  if (Slider* s = masterVolume.get()) _values.master = s->value();
  if (Slider* s = musicVolume.get()) _values.music = s->value();
  if (Slider* s = effectsVolume.get()) _values.effects = s->value();
  // The text size moves in steps of a tenth: 1.0, 1.1 ... 1.4.
  if (Slider* s = textSize.get()) _values.textSize = std::round(s->value() * 10) / 10;
  // Asks the window only when it differs from the switch, so dragging a slider sends no request.
  // The returned state replaces the wish, and Refresh then shows what was actually granted.
  if (Backend* b = UiBackend::Get(); b && b->fullscreen() != _values.fullscreen)
    _values.fullscreen = b->SetFullscreen(_values.fullscreen);
  _values.Store();
  _values.Apply();
  Refresh();
}

void SettingsPanel::Refresh() {
  _refreshing = true;
  const struct {
    Slider* slider;
    Text* label;
    float value;
  } rows[] = {{masterVolume.get(), masterValue.get(), _values.master},
              {musicVolume.get(), musicValue.get(), _values.music},
              {effectsVolume.get(), effectsValue.get(), _values.effects}};
  for (const auto& r : rows) {
    if (r.slider) r.slider->SetValueWithoutNotify(r.value);
    if (r.label) r.label->SetText(Percent(r.value));
  }
  if (Slider* s = textSize.get()) s->SetValueWithoutNotify(_values.textSize);
  if (Text* t = textSizeValue.get()) t->SetText(fmt::format("{:.1f}x", _values.textSize));
  ShowToggle(mute, _values.mute);
  ShowToggle(reduceFlashes, _values.reduceFlashes);
  ShowToggle(fullscreen, _values.fullscreen);
  _refreshing = false;
}

void SettingsPanel::ShowToggle(const ToggleParts& t, bool on) {
  if (Image* track = t.track.get())
    track->color = on ? Color::Rgb255(59, 214, 107) : Color::Rgb255(13, 16, 34);
  if (Transform* k = t.knob.get()) {
    Vec2 p = k->anchoredPosition();
    // Travel is the knob's free path, less 12 units of margin in total. With a track of 100 and a
    // knob of 28 it is 60, so the knob sits at -30 when off and +30 when on. Without a track it
    // stays at 0.
    const float travel = t.track ? t.track->transform()->rect().width - k->rect().width - 12 : 0;
    p.x = (on ? travel : 0) - travel / 2;
    k->SetAnchoredPosition(p);
  }
}

}  // namespace gk
