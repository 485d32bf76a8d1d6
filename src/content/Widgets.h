#pragma once
// The interface pieces every screen is built from, and the one palette they
// share. Rects are measured from the parent's top-left corner, y down, in
// reference pixels of the 1080 x 1920 canvas, like the wireframes.
#include <string>

#include "platform/Math.h"
#include "platform/Object.h"

namespace gk {

class Button;
class Image;
class Text;

namespace palette {
inline constexpr Color Navy = Color::Rgb255(30, 36, 64);     // bars, tab buttons at rest
inline constexpr Color Focus = Color::Rgb255(68, 82, 213);   // the focused tab, level box
inline constexpr Color Green = Color::Rgb255(59, 214, 107);  // success, progress fill
inline constexpr Color Red = Color::Rgb255(255, 90, 90);     // warnings
inline constexpr Color Panel = Color::Rgb255(43, 51, 92);    // boards inside a screen
inline constexpr Color Gold = Color::Rgb255(245, 197, 66);   // prices and rewards
inline constexpr Color Night = Color::Rgb255(13, 16, 34);    // counter pills, slider tracks
inline constexpr Color Ink = Color::Rgb255(18, 21, 38);      // text outlines
inline constexpr Color InkSoft = Color::Rgb255(26, 29, 46);  // outlines on small text and badges
}  // namespace palette

GameObject* UiRect(const std::string& name, Transform* parent, float x, float y, float w, float h);
// A rect that fills its parent.
GameObject* Stretch(const std::string& name, Transform* parent);
// Bold text that lets clicks through.
Text* Label(const std::string& name, Transform* parent, float x, float y, float w, float h,
            const std::string& s, float size, Color c = Color::white());
// The same text on an object that has its rect already.
Text* AddLabel(GameObject* g, const std::string& s, float size, Color c = Color::white());
// A picture kept at its aspect that lets clicks through.
Image* Picture(const std::string& name, Transform* parent, float x, float y, float w, float h,
               const std::string& sprite = {});
// Gives a label the dark outline the screens use.
Text* Outlined(Text* t, float width = 3);
// A button with its art and an outlined caption on the art's face.
Button* MakeButton(const std::string& name, Transform* parent, float x, float y, float w, float h,
                   const std::string& caption, const std::string& sprite);

}  // namespace gk
