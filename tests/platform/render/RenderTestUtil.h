#pragma once
// A camera like the battle screen's and helpers to read back a built frame.
#include <map>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/platform/EngineFixture.h"

namespace gk::test {

class RenderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    _savedSizes = Renderer::imageSizeSource;
    _savedCanvases = Renderer::collectCanvases;
    Renderer::collectCanvases = nullptr;
    Screen::width = 540;
    Screen::height = 960;
    Renderer::imageSizeSource = [](const std::string&) { return Vec2{100, 100}; };
    GameObject* cam = CreateGameObject("Main Camera");
    cam->transform()->SetPosition({0, 1, -10});
    camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 5;
  }
  void TearDown() override {
    Renderer::imageSizeSource = _savedSizes;
    Renderer::collectCanvases = _savedCanvases;
    Renderer::Uninstall();
    EngineTest::TearDown();
  }
  static SpriteRenderer* Sprite(const std::string& name, Vec3 pos, int order = 0) {
    GameObject* g = CreateGameObject(name);
    g->transform()->SetPosition(pos);
    auto* sr = g->AddComponent<SpriteRenderer>();
    sr->sprite = name + ".svg";
    sr->sortingOrder = order;
    return sr;
  }
  static DrawList Frame() {
    DrawList list;
    Renderer::BuildFrame(list);
    return list;
  }
  // Images of the sprite items in drawing order.
  static std::vector<std::string> Images(const DrawList& list) {
    std::vector<std::string> out;
    for (const DrawItem& i : list.order)
      if (i.kind == DrawItem::Kind::Sprite) out.push_back(list.sprites[i.index].image);
    return out;
  }
  Camera* camera = nullptr;

 private:
  // The UI toolkit installs its canvas hook once; leave it as found.
  std::function<Vec2(const std::string&)> _savedSizes;
  std::function<void(std::vector<Renderer::CanvasLayer>&)> _savedCanvases;
};

}  // namespace gk::test
