// What the page's tests ask the running game (Module.gkFind in page.js):
// where an object shows, found by the path rule of input scripts, so a
// test taps a button by its name and not by where it happened to sit.
// Called from the page between frames.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Script.h"
#include "platform/Camera.h"
#include "platform/Object.h"
#include "platform/ui/Canvas.h"

namespace gk {

namespace {

// Frame pixels (the logical frame, 540 x 960 by default), origin top-left:
// `cx`, `cy` is where a script's click lands; x, y, w, h the bounds of a UI
// object's rect on screen (a point at the centre for any other object).
nlohmann::json Place(const GameObject& g) {
  const float h = static_cast<float>(Screen::height);
  const Vec2 c = ScreenCentreOf(g);
  float x0 = c.x, x1 = c.x, y0 = c.y, y1 = c.y;
  const Transform* t = g.transform();
  if (t->isRect)
    if (Canvas* canvas = Canvas::Of(&g)) {
      Vec3 corners[4];
      t->GetWorldCorners(corners);
      x0 = y0 = 1e30f, x1 = y1 = -1e30f;
      for (const Vec3& w : corners) {
        const Vec2 s = canvas->WorldToScreen(w);
        x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
        y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
      }
    }
  return {{"name", g.name}, {"cx", c.x},    {"cy", h - c.y}, {"x", x0},
          {"y", h - y1},    {"w", x1 - x0}, {"h", y1 - y0}};
}

}  // namespace

// JSON of the object and its active children, or "" when no active object
// matches. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* gk_find(const char* path) {
  static std::string out;
  out.clear();
  GameObject* g = FindObjectByPath(path ? path : "");
  if (!g) return out.c_str();
  nlohmann::json j = Place(*g);
  nlohmann::json children = nlohmann::json::array();
  for (const Transform* c : g->transform()->children())
    if (c->gameObject()->activeInHierarchy()) children.push_back(Place(*c->gameObject()));
  j["children"] = std::move(children);
  out = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return out.c_str();
}

}  // namespace gk
