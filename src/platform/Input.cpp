/*
 * Turns backend events and scripted calls into state that can be polled, plus an ordered list of
 * pointer events. Both routes end in the same setters, which report to onFeed and then record only
 * real changes. Held state lasts across frames, while the down and up flags, scroll and event list
 * last until the next BeginFrame.
 */
#include "platform/Input.h"

namespace gk {

void Input::BeginFrame() {
  _pressedThisFrame = false;
  _releasedThisFrame = false;
  _scroll = {};
  for (KeyState& k : _keys) k.down = k.up = false;
  _events.clear();
}

void Input::Feed(const InputEvent& e, int outputHeight) {
  // With a height of 720, an event at y 100 becomes 620.
  const float x = e.x, y = static_cast<float>(outputHeight) - e.y;
  switch (e.type) {
    case InputEvent::Type::PointerDown:
      SetPointer(x, y, true);
      break;
    case InputEvent::Type::PointerUp:
      SetPointer(x, y, false);
      break;
    case InputEvent::Type::PointerMove:
      // Passing the current held state moves the pointer without making a press or release.
      SetPointer(x, y, _held);
      break;
    case InputEvent::Type::KeyDown:
      PressKey(static_cast<Key>(e.key));
      break;
    case InputEvent::Type::KeyUp:
      ReleaseKey(static_cast<Key>(e.key));
      break;
    case InputEvent::Type::FocusLost:
      // The key-up events of keys held while focus goes away never arrive.
      ReleaseAllKeys();
      break;
    case InputEvent::Type::Wheel:
      Scroll({e.x, e.y});
      break;
    case InputEvent::Type::Quit:
    case InputEvent::Type::FocusGained:
      break;
  }
}

void Input::SetPointer(float x, float y, bool down) {
  const Vec2 p{x, y};
  // Fires before the change checks, so listeners also hear calls that alter nothing.
  if (onFeed) onFeed({InputFeed::Kind::Pointer, p, down, Key::None});
  if (!(p == _position)) {
    _position = p;
    _events.push_back({PointerEvent::Type::Move, p, 0});
  }
  if (down == _held) return;
  _held = down;
  if (down) {
    _pressedThisFrame = true;
    _events.push_back({PointerEvent::Type::Down, p, 0});
  } else {
    _releasedThisFrame = true;
    _events.push_back({PointerEvent::Type::Up, p, 0});
  }
}

void Input::PressKey(Key k) {
  if (!Valid(k)) return;
  if (onFeed) onFeed({InputFeed::Kind::KeyDown, {}, false, k});
  KeyState& s = _keys[Index(k)];
  if (s.held) return;  // auto-repeat is not a new press
  s.held = s.down = true;
}

void Input::ReleaseKey(Key k) {
  if (!Valid(k)) return;
  if (onFeed) onFeed({InputFeed::Kind::KeyUp, {}, false, k});
  KeyState& s = _keys[Index(k)];
  // A key-up arriving after ReleaseAllKeys stops here and gives no second up flag.
  if (!s.held) return;
  s.held = false;
  s.up = true;
}

void Input::ReleaseAllKeys() {
  for (size_t i = 0; i < _keys.size(); ++i)
    if (_keys[i].held) ReleaseKey(static_cast<Key>(i));
}

void Input::Reset() {
  BeginFrame();
  _held = false;
  _position = {};
  for (KeyState& k : _keys) k = KeyState{};
}

}  // namespace gk
