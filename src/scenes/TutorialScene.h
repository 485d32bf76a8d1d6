#pragma once
// "Tutorial", the first battle: the battle scene with the tutorial, like
// "Game". What differs is only where the flow enters it; which level it runs
// and whether the hints show follow from the stored progress.
namespace gk {

class Scene;

// Adds the tutorial to a built battle scene: the guard hands, the five hint
// steps (each lifting one control of the weapon panel over the dimming
// panel), and what starts the sequence once the first weapon phase is open.
void BuildTutorialOverlay();
void BuildTutorialScene(Scene& scene);

}  // namespace gk
