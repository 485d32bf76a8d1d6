#include "platform/ui/Text.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/UiBackend.h"

namespace gk {

void Text::SetText(std::string_view s) {
  if (s == _text) return;
  _text.assign(s);
  if (onTextChanged) onTextChanged(*this, _text);
}

namespace {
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

float Text::preferredWidth() const {
  DrawText d = LocalDrawText();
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
  d.x = q.cx - q.w * 0.5f, d.y = q.cy - q.h * 0.5f, d.w = q.w, d.h = q.h;
  d.rotationDeg = q.rotationDeg;
  d.size = fontSize * q.unitScale;
  d.color = col;
  d.outlineWidth = outlineWidth * q.unitScale;
  d.outlineColor = outlineColor;
  d.outlineColor.a *= col.a;
  d.align = HAlign(alignment);
  d.valign = VAlign(alignment);
  d.wrap = wrap;
  d.clip = overflow == TextOverflow::Clip;
  d.maxLines = maxLines;
  d.bold = bold;
}

}  // namespace gk
