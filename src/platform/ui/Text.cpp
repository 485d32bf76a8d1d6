/*
 * Holds a label's string and turns it into draw items, one in canvas units for measuring and one
 * in output pixels for drawing. The player's size scale is shared by all labels; drawnSize finds
 * how much of it fits the rect and caches the answer. Emit then converts that size to pixels
 * through the quad's unit scale.
 */
#include "platform/ui/Text.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/UiBackend.h"

namespace gk {

void Text::SetText(std::string_view s) {
  if (s == _text) return;
  _text.assign(s);
  // The stored fit belongs to the old string; this epoch value marks it as stale.
  _fitEpoch = ~0u;
  if (onTextChanged) onTextChanged(*this, _text);
}

namespace {
// Relies on the anchors being numbered in rows of three: MiddleRight (5) gives column 2 and row 1.
TextAlign HAlign(TextAnchor a) { return static_cast<TextAlign>(static_cast<int>(a) % 3); }
TextVAlign VAlign(TextAnchor a) { return static_cast<TextVAlign>(static_cast<int>(a) / 3); }
}  // namespace

DrawText Text::LocalDrawText() const {
  DrawText d;
  d.text = _text;
  d.font = AssetPath::Sync(_fontPath, font);
  const Rect r = transform()->rect();
  d.w = r.width, d.h = r.height;
  d.size = fontSize;
  d.outlineWidth = outlineWidth;
  d.align = HAlign(alignment);
  d.valign = VAlign(alignment);
  d.wrap = wrap;
  d.clip = overflow == TextOverflow::Clip;
  d.maxLines = maxLines;
  d.bold = bold;
  return d;
}

void Text::SetSizeScale(float scale) {
  scale = std::clamp(scale, 1.0f, 1.4f);
  if (scale == _sizeScale) return;
  _sizeScale = scale;
  // Outdates the cached fit of every label at once, without having to visit them.
  ++_scaleEpoch;
}

float Text::drawnSize() const {
  if (_sizeScale == 1 || _text.empty()) return fontSize;
  const Rect r = transform()->rect();
  if (_fitEpoch == _scaleEpoch && _fitFor[0] == fontSize && _fitFor[1] == r.width && _fitFor[2] == r.height)
    return _fitSize;
  // With fontSize 36 and scale 1.4 the search starts at 50.4 and drops by 3.6 a step, so it
  // measures at most about four sizes before reaching 36.
  DrawText d = LocalDrawText();
  const auto fits = [&](float size) {
    d.size = size;
    const TextMetrics m = UiBackend::MeasureText(d);
    // Half a unit of slack absorbs rounding in the metrics. Wrapped text is judged by height
    // alone, since excess width turns into more lines.
    return m.height <= r.height + 0.5f && (wrap || m.width <= r.width + 0.5f);
  };
  // Steps down toward the label's own size until it fits; a text that does
  // not fit even at its own size keeps that size.
  float size = fontSize * _sizeScale;
  while (size > fontSize && !fits(size)) size = std::max(fontSize, size - fontSize * (_sizeScale - 1) / 4);
  _fitSize = size;
  _fitEpoch = _scaleEpoch;
  _fitFor[0] = fontSize, _fitFor[1] = r.width, _fitFor[2] = r.height;
  return size;
}

float Text::preferredWidth() const {
  DrawText d = LocalDrawText();
  // Without wrapping, the width no longer depends on the current rect.
  d.wrap = false;
  return UiBackend::MeasureText(d).width;
}

float Text::preferredHeight() const { return UiBackend::MeasureText(LocalDrawText()).height; }

int Text::lineCount() const { return UiBackend::MeasureText(LocalDrawText()).lines; }

void Text::Emit(const Canvas& canvas, float alpha, DrawList& out) const {
  if (_text.empty()) return;
  Color col = color * tintColor;
  col.a *= alpha;
  if (col.a <= 0) return;
  const ScreenQuad q = QuadOf(*transform(), canvas);
  DrawText& d = out.AddText();
  d.text = _text;
  d.font = AssetPath::Sync(_fontPath, font);
  // The quad gives centre and side lengths, so this is the box before rotation.
  d.x = q.cx - q.w * 0.5f, d.y = q.cy - q.h * 0.5f, d.w = q.w, d.h = q.h;
  d.rotationDeg = q.rotationDeg;
  d.size = drawnSize() * q.unitScale;
  d.color = col;
  d.outlineWidth = outlineWidth * q.unitScale;
  d.outlineColor = outlineColor;
  // Uses the already faded alpha, so the outline fades together with the letters.
  d.outlineColor.a *= col.a;
  d.align = HAlign(alignment);
  d.valign = VAlign(alignment);
  d.wrap = wrap;
  d.clip = overflow == TextOverflow::Clip;
  d.maxLines = maxLines;
  d.bold = bold;
}

}  // namespace gk
