// A sprite file cut short (a broken copy, a full disk while installing) is a
// logged fault drawn as the placeholder, not a crash.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Log.h"
#include "tests/platform/backend/BackendFixture.h"

namespace gk::test {
namespace {

TEST_F(BackendTest, ASpriteCutShortIsLoggedAndDrawnAsThePlaceholder) {
  // SDL_image's SVG reader leaks a little on such a file; tests/reliability/lsan.supp
  // lets exactly that leak pass under the sanitizers.
  for (const char* cut : {"<svg", "<svg><g><g><rect x='1", "<svg width='8' height='8'"}) {
    SCOPED_TRACE(cut);
    const std::string name = "cut" + std::to_string(std::string(cut).size()) + ".svg";
    std::ofstream(_dir / ("sprites/" + name)) << cut;
    Log::Capture log;
    DrawList l = Blank();
    DrawSprite s = Halves(100, 100, 40);
    s.image = name;
    l.Add(s);
    Render(l);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sprites/" + name));
    EXPECT_TRUE(At(100, 100).Near({255, 0, 255, 255})) << At(100, 100);
  }
}

}  // namespace
}  // namespace gk::test
