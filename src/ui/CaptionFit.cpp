#include "ui/CaptionFit.h"

#include "platform/ui/Text.h"
#include "platform/ui/UiBackend.h"

namespace gk {

namespace {

bool Fits(const Text& t, float size, int lines) {
  DrawText d = t.LocalDrawText();
  d.size = size;
  d.maxLines = 0;  // measure every line the text needs
  const TextMetrics m = UiBackend::MeasureText(d);
  return m.lines <= lines && m.width <= d.w + 0.5f && m.height <= d.h + 0.5f;
}

}  // namespace

bool CaptionFit::ShowsWhole(const Text& label) {
  const int lines = label.maxLines > 0 ? label.maxLines : 1 << 20;
  return Fits(label, label.drawnSize(), lines);
}

void CaptionFit::Fit() {
  Text* t = gameObject()->GetComponent<Text>();
  if (!t) return;
  // One line: no wrapping, so a too-long caption is measured at its full width.
  t->wrap = false;
  t->maxLines = 1;
  for (float size = baseSize; size >= floor; size -= 1) {
    t->fontSize = size;
    if (Fits(*t, size, 1)) return;
  }
  // Two lines; the rect's height, not a line limit, keeps a third one out.
  t->wrap = true;
  t->maxLines = 0;
  for (float size = baseSize; size >= floor; size -= 1) {
    t->fontSize = size;
    if (Fits(*t, size, 2)) return;
  }
  t->fontSize = floor;  // the content is too long for the card: the check reports it
}

}  // namespace gk
