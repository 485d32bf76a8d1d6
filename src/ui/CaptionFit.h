#pragma once
// Keeps a short caption whole inside its label's rect: the largest size up to
// `baseSize` that shows it on one line; if that would fall below `floor`, the
// largest size from `baseSize` down to `floor` that shows it on two lines.
// The player's text size then only grows the label as far as it still fits
// (Text's own rule), so the caption stays whole at every text size.
#include "platform/Object.h"

namespace gk {

class Text;

class CaptionFit final : public Behaviour<CaptionFit> {
 public:
  float baseSize = 30;
  float floor = 20;

  // Fits the Text on this object for its current text; call after setting it.
  void Fit();
  // Whether a label shows all of its text inside its rect at its drawn size.
  static bool ShowsWhole(const Text& label);
};

}  // namespace gk
