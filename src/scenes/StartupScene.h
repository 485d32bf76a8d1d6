#pragma once
// "Startup", the first scene of a run: the splash for one frame while it picks
// the tutorial battle or the loading screen.
namespace gk {
class Scene;
void BuildStartupScene(Scene& scene);
}  // namespace gk
