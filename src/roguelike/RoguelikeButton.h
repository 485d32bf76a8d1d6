#pragma once
// One offered card slot of the roguelike board: its picture, its caption and
// a row of level pips.
#include <string>
#include <vector>

#include "platform/Object.h"

namespace gk {

class Image;
class Text;

class RoguelikeButton final : public Behaviour<RoguelikeButton> {
 public:
  Ref<Image> buttonImage;
  std::vector<Ref<Image>> selectedRoguelikes;  // level pips, left to right
  Ref<Text> nameText;

  // Lights the first `Level` pips and turns the rest off.
  void GetSetting(const std::string& mainSprite, int Level, const std::string& texts);
};

}  // namespace gk
