#pragma once
// A text label in its rect: UTF-8 text, size in canvas units, alignment in
// nine positions, wrapping, clip or overflow, a line limit and an outline.
#include <functional>
#include <string>
#include <string_view>

#include "platform/Hook.h"
#include "platform/ui/Graphic.h"

namespace gk {

enum class TextAnchor : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class TextOverflow : uint8_t { Overflow, Clip };

class Text final : public Behaviour<Text, Graphic> {
 public:
  std::string font;  // under content/fonts; empty: the default font
  float fontSize = 36;
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  TextOverflow overflow = TextOverflow::Overflow;
  int maxLines = 0;  // 0: no limit
  float outlineWidth = 0;
  Color outlineColor = Color::black();

  // The player's text size, 1 to 1.4, on every label. A label keeps to its
  // rect: where the larger text would not fit, it grows only as far as fits.
  static void SetSizeScale(float scale);
  static float sizeScale() { return _sizeScale; }
  // The size a label is drawn at, in canvas units.
  float drawnSize() const;

  const std::string& text() const { return _text; }
  void SetText(std::string_view s);
  // Fired after every change of any label's text (traces and tests).
  static inline Hook<const Text&, const std::string&> onTextChanged;

  // Measured size of the text in canvas units, wrapped within the rect width
  // when wrapping.
  float preferredWidth() const;
  float preferredHeight() const;
  int lineCount() const;

  void Emit(const Canvas& canvas, float alpha, DrawList& out) const override;
  // The draw item in canvas units (box = the local rect), for measuring.
  DrawText LocalDrawText() const;

 private:
  std::string _text;
  mutable AssetPath _fontPath;
  static inline float _sizeScale = 1;
  static inline uint32_t _scaleEpoch = 0;
  // The fitted size, valid while the scale, text, size and rect stay as they were.
  mutable float _fitSize = 0;
  mutable uint32_t _fitEpoch = ~0u;
  mutable float _fitFor[3] = {};  // fontSize, width, height  // `font`, interned when it changes
};

}  // namespace gk
