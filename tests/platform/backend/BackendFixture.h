#pragma once
// A headless SDL backend over a scratch content folder: the sprites of
// tests/fixtures/backend and the shipped fonts. Pixels are read back as a
// player would see them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "tests/platform/TempDir.h"

namespace gk::test {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
  bool Near(Rgba o, int tol = 6) const {
    return std::abs(r - o.r) <= tol && std::abs(g - o.g) <= tol && std::abs(b - o.b) <= tol;
  }
};

inline std::ostream& operator<<(std::ostream& os, Rgba c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

inline DrawList Blank() {
  DrawList l;
  l.clearColor = Color(0, 0, 0, 1);
  return l;
}

// The fixture sprite: left half red, right half blue.
inline DrawSprite Halves(float cx, float cy, float size) {
  DrawSprite s;
  s.image = "halves.svg";
  s.cx = cx;
  s.cy = cy;
  s.w = s.h = size;
  return s;
}

class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path src = GRIDKEEP_SOURCE_DIR;
    // Sprites one by one, so tests may add their own files beside them.
    fs::create_directory(_dir / "sprites");
    for (const auto& f : fs::directory_iterator(src / "tests/fixtures/backend/sprites"))
      fs::create_symlink(f.path(), _dir / ("sprites/" + f.path().filename().string()));
    fs::create_directory_symlink(src / "content/fonts", _dir / "fonts");
    backend = MakeBackend();
    ASSERT_NE(backend, nullptr);
  }

  std::unique_ptr<Backend> MakeBackend(int w = 240, int h = 320) {
    BackendOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    o.contentDir = _dir.path();
    return CreateSdlBackend(o);
  }

  // Presents the list and reads the frame back.
  void Render(const DrawList& list) {
    backend->Present(list);
    ASSERT_TRUE(backend->ReadPixels(_pixels));
  }
  Rgba At(int x, int y) const {
    const size_t i = (size_t(y) * size_t(backend->width()) + size_t(x)) * 4;
    return {_pixels[i], _pixels[i + 1], _pixels[i + 2], _pixels[i + 3]};
  }
  // Bounding box of pixels that differ from the background colour.
  struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
  };
  Box Ink(Rgba background, int tol = 40) const {
    Box b;
    for (int y = 0; y < backend->height(); ++y)
      for (int x = 0; x < backend->width(); ++x)
        if (!At(x, y).Near(background, tol)) {
          b.x0 = std::min(b.x0, x);
          b.y0 = std::min(b.y0, y);
          b.x1 = std::max(b.x1, x);
          b.y1 = std::max(b.y1, y);
        }
    return b;
  }

  static constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};
  TempDir _dir;
  std::unique_ptr<Backend> backend;
  std::vector<uint8_t> _pixels;
};

}  // namespace gk::test
