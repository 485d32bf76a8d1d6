#pragma once
// The hero pick on the roguelike board: until a hero fights in this battle,
// each screen shows the three heroes above the option cards. A tap makes that
// hero active (RoguelikeManager::SetActiveHero); once the board closes the
// hero's deck joins the battle and fires for the rest of it. Picking a hero
// is free and separate from the upgrade pick, which still closes the board.
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace gk {

class Button;
class Image;
class RoguelikeManager;
class Text;

class HeroPicker final : public Behaviour<HeroPicker> {
 public:
  struct Choice {
    std::string heroName;  // "Inventor", "Wizard", "Samurai"
    Ref<Button> button;
    Ref<Image> portrait;
    Ref<Image> ring;
  };

  Ref<RoguelikeManager> roguelikeManager;
  Ref<GameObject> row;  // shown only while no hero is active
  Ref<Text> title;
  std::vector<Choice> choices;
  Color ringColor = Color::white();
  Color chosenRingColor = Color::white();

  void Awake() override;
  void OnEnable() override;
  void Pick(int index);
  // The hero whose deck key is set, or -1.
  int ActiveChoice() const;
};

}  // namespace gk
