#pragma once
// Pointer and keyboard state, read by the game like a mature engine's input
// class: positions in output pixels with the origin at the BOTTOM-left, y up.
//
// The frame loop calls BeginFrame() once per frame, then Feed() for every event
// the backend polled. Scripted tests call the Set*/Press*/Release* helpers
// instead. A press and a release inside one frame both count: Down and Up are
// true for that frame even though the button is no longer held.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/Backend.h"
#include "platform/Hook.h"
#include "platform/Math.h"

namespace gk {

enum class Key : int {
  None = 0,
  Space,
  Escape,
  Return,
  Backspace,
  Tab,
  Delete,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Left,
  Right,
  Up,
  Down,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Count  // not a key: the size of the key tables
};

// One change fed to the pointer or the keys, as Input received it (a
// recorder watches these to play a run back exactly).
struct InputFeed {
  enum class Kind : uint8_t { Pointer, KeyDown, KeyUp } kind;
  Vec2 position;  // Pointer: output pixels, bottom-left origin
  bool down = false;
  Key key = Key::None;
};

// One pointer event of this frame, in arrival order. Position is in output
// pixels, bottom-left origin (same space as Input::mousePosition()).
struct PointerEvent {
  enum class Type : uint8_t { Down, Move, Up } type;
  Vec2 position;
  int button = 0;
};

class Input {
 public:
  static Vec2 mousePosition() { return _position; }
  // Only button 0 (left mouse / first finger) exists; other buttons read false.
  static bool GetMouseButtonDown(int button) { return button == 0 && _pressedThisFrame; }
  static bool GetMouseButton(int button) { return button == 0 && _held; }
  static bool GetMouseButtonUp(int button) { return button == 0 && _releasedThisFrame; }
  // Wheel notches turned this frame; y > 0 is away from the player.
  static Vec2 mouseScrollDelta() { return _scroll; }
  static bool GetKeyDown(Key k) { return Valid(k) && _keys[Index(k)].down; }
  static bool GetKey(Key k) { return Valid(k) && _keys[Index(k)].held; }
  static bool GetKeyUp(Key k) { return Valid(k) && _keys[Index(k)].up; }
  static inline bool touchSupported = false;
  // Whether the window has the player's focus (always true headless).
  static inline bool focused = true;

  // This frame's pointer events, oldest first.
  static const std::vector<PointerEvent>& pointerEvents() { return _events; }

  // --- feeding (frame loop and scripted tests) ---
  static void BeginFrame();
  // Backend events arrive top-left origin; outputHeight flips them.
  static void Feed(const InputEvent& e, int outputHeight);
  // Scripted pointer in bottom-left output pixels. A change of `down` queues a
  // Down/Up event at (x, y) after a Move if the position changed first.
  static void SetPointer(float x, float y, bool down);
  static void PointerDown(float x, float y) { SetPointer(x, y, true); }
  static void PointerMove(float x, float y) { SetPointer(x, y, _held); }
  static void PointerUp(float x, float y) { SetPointer(x, y, false); }
  static void PressKey(Key k);
  static void Scroll(Vec2 notches) { _scroll = _scroll + notches; }
  static void ReleaseKey(Key k);
  // Every SetPointer, PressKey and ReleaseKey call, whoever made it.
  static inline Hook<const InputFeed&> onFeed;
  // Forgets everything, held buttons included (engine init, focus loss of keys).
  static void Reset();
  static void ReleaseAllKeys();

 private:
  struct KeyState {
    bool held, down, up;  // no initialisers: the array below is value-initialised
  };
  static constexpr bool Valid(Key k) { return k > Key::None && k < Key::Count; }
  static constexpr size_t Index(Key k) { return static_cast<size_t>(k); }
  static inline Vec2 _position;
  static inline bool _held = false;
  static inline Vec2 _scroll;
  static inline bool _pressedThisFrame = false;
  static inline bool _releasedThisFrame = false;
  static inline std::array<KeyState, static_cast<size_t>(Key::Count)> _keys{};
  static inline std::vector<PointerEvent> _events;
};

}  // namespace gk
