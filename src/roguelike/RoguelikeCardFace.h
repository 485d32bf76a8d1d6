#pragma once
// The blank card drawn behind a slot's picture. It is not an Image on
// purpose: the board gives the option's picture to the first Image of a slot
// and hides slots whose first Image has none, so the card body must not count
// as one.
#include <string>

#include "platform/ui/Graphic.h"

namespace gk {

class RoguelikeCardFace final : public Behaviour<RoguelikeCardFace, Graphic> {
 public:
  std::string sprite = "ui/option_card.svg";

  void Emit(const Canvas& canvas, float alpha, DrawList& out) const override;
};

}  // namespace gk
