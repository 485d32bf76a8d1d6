/*
 * Puts one option's picture, caption and level onto a card slot, skipping widgets that are not
 * set.
 */
#include "roguelike/RoguelikeButton.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace gk {

void RoguelikeButton::GetSetting(const std::string& mainSprite, int Level, const std::string& texts) {
  if (buttonImage) buttonImage->sprite = mainSprite;
  if (nameText) nameText->SetText(texts);
  // Level 2 lights pips 0 and 1; a level above the pip count lights them all.
  for (size_t i = 0; i < selectedRoguelikes.size(); ++i)
    if (Image* pip = selectedRoguelikes[i].get()) pip->SetEnabled(static_cast<int>(i) < Level);
}

}  // namespace gk
