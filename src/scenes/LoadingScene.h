#pragma once
// The loading screen "Loading": the splash with its bar, which leads to the
// lobby. The start-up scene shows the same splash, so its one frame and the
// loading screen read as one screen.
namespace gk {

class Scene;
class Transform;

// The splash art and the title, on an overlay canvas root.
void BuildSplash(Transform* canvasRoot);
void BuildLoadingScene(Scene& scene);

}  // namespace gk
