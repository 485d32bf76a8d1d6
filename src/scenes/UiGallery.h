#pragma once
namespace gk {
class Scene;
// Developer scene: every UI widget kind on one overlay canvas, to look at and
// to poke (buttons, slider, fills, grid, half-alpha group, drag and drop).
void BuildUiGallery(Scene& scene);
}  // namespace gk
