/*
 * Drives the static Input state the way a game loop does and checks what it reports. Each step
 * calls BeginFrame, which ends the button, key and event changes of the previous frame, then
 * passes in pointer states or backend events, then queries. Held buttons, held keys and the
 * pointer position carry over from frame to frame, so the order of the steps within a test
 * matters.
 */
#include <gtest/gtest.h>

#include "platform/Input.h"

namespace gk::test {
namespace {

class InputTest : public ::testing::Test {
 protected:
  // Input is shared by the whole process, so it is reset on both sides of a test and no held key
  // or button leaks into the next one.
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  // The key travels as a plain int, which lets a test send codes that no Key has by casting a
  // number.
  static InputEvent Ev(InputEvent::Type t, float x = 0, float y = 0, Key k = Key::None) {
    return {t, x, y, static_cast<int>(k)};
  }
};

TEST_F(InputTest, ButtonDownAndUpLastOneFrame) {
  struct Frame {
    std::vector<bool> feed;  // pointer states set during the frame, in order
    bool down, held, up;
  };
  // The rows run in sequence without a reset, so each starts from the button state the row before
  // left. The tap row ends with the button up, hence held is false although down and up are both
  // true.
  const Frame frames[] = {
      {{true}, true, true, false},         // press
      {{}, false, true, false},            // hold
      {{false}, false, false, true},       // release
      {{true, false}, true, false, true},  // tap inside one frame
      {{}, false, false, false},
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE(i);
    Input::BeginFrame();
    for (bool d : frames[i].feed) Input::SetPointer(10, 10, d);
    EXPECT_EQ(Input::GetMouseButtonDown(0), frames[i].down);
    EXPECT_EQ(Input::GetMouseButton(0), frames[i].held);
    EXPECT_EQ(Input::GetMouseButtonUp(0), frames[i].up);
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
  }
}

TEST_F(InputTest, BackendEventsFlipToBottomLeftAndQueueInOrder) {
  Input::BeginFrame();
  const int height = 960;
  // Backend y counts from the top, Input's from the bottom: 960 - 900 = 60.
  Input::Feed(Ev(InputEvent::Type::PointerMove, 100, 900), height);
  Input::Feed(Ev(InputEvent::Type::PointerDown, 100, 900), height);  // no move: same place
  Input::Feed(Ev(InputEvent::Type::PointerMove, 140, 800), height);
  Input::Feed(Ev(InputEvent::Type::PointerUp, 150, 790), height);  // moved, then released
  EXPECT_EQ(Input::mousePosition(), Vec2(150, 170));
  using T = PointerEvent::Type;
  // Four events fed give five queued. The press at an unchanged place adds no move, while the
  // release at a new place first queues a move there, so the pointer is at the right position
  // before the button changes.
  const std::vector<std::pair<T, Vec2>> want = {{T::Move, {100, 60}},
                                                {T::Down, {100, 60}},
                                                {T::Move, {140, 160}},
                                                {T::Move, {150, 170}},
                                                {T::Up, {150, 170}}};
  ASSERT_EQ(Input::pointerEvents().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(Input::pointerEvents()[i].type, want[i].first) << i;
    EXPECT_EQ(Input::pointerEvents()[i].position, want[i].second) << i;
  }
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Input::BeginFrame();
  EXPECT_TRUE(Input::pointerEvents().empty());
  EXPECT_EQ(Input::mousePosition(), Vec2(150, 170)) << "position outlives the frame";
}

TEST_F(InputTest, KeysRepeatsAndFocusLoss) {
  const int h = 100;
  Input::BeginFrame();
  Input::Feed(Ev(InputEvent::Type::KeyDown, 0, 0, Key::Z), h);
  EXPECT_TRUE(Input::GetKeyDown(Key::Z));
  EXPECT_TRUE(Input::GetKey(Key::Z));
  EXPECT_FALSE(Input::GetKeyDown(Key::X));

  Input::BeginFrame();
  // A second key-down without a key-up between them is not a new press.
  Input::Feed(Ev(InputEvent::Type::KeyDown, 0, 0, Key::Z), h);  // auto-repeat
  EXPECT_FALSE(Input::GetKeyDown(Key::Z));
  EXPECT_TRUE(Input::GetKey(Key::Z));

  Input::BeginFrame();
  Input::Feed(Ev(InputEvent::Type::KeyDown, 0, 0, Key::Space), h);
  // Losing focus releases the keys still down: Z, held since an earlier frame, and Space, which so
  // reports both down and up in this frame.
  Input::Feed(Ev(InputEvent::Type::FocusLost), h);  // the key-ups will never come
  EXPECT_FALSE(Input::GetKey(Key::Z));
  EXPECT_TRUE(Input::GetKeyUp(Key::Z));
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  EXPECT_TRUE(Input::GetKeyUp(Key::Space));

  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKeyUp(Key::Z));
  // Out-of-range codes from a backend are ignored, not indexed.
  Input::Feed(Ev(InputEvent::Type::KeyDown, 0, 0, static_cast<Key>(9999)), h);
  // One code above the range and one below it; neither may show up as Key::None or as a held key.
  Input::Feed(Ev(InputEvent::Type::KeyDown, 0, 0, static_cast<Key>(-3)), h);
  EXPECT_FALSE(Input::GetKey(Key::None));
  EXPECT_FALSE(Input::GetKey(static_cast<Key>(9999)));
}

}  // namespace
}  // namespace gk::test
