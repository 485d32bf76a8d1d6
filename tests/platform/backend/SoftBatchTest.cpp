#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/backend/soft/SoftRaster.h"

namespace gk::test {
namespace {

constexpr int kW = 131, kH = 257;  // several bands, a ragged last one

struct Scene {
  std::vector<uint32_t> tex = std::vector<uint32_t>(24 * 24);
  soft::Image img{tex.data(), 24, 24, 24, false};
  Scene() {
    for (size_t i = 0; i < tex.size(); ++i) {
      const uint32_t a = uint32_t(i * 11 % 256);
      tex[i] = a << 24 | (a * (i % 4) / 3) << 16 | (a / 3) << 8 | (a * (i % 7) / 6);
    }
  }
  static soft::Quad QuadNo(int i, int salt) {
    soft::Quad q;
    q.x = float((i * 41 + salt) % 160) - 20, q.y = float((i * 67 + salt) % 300) - 20;
    q.w = float(10 + i % 50), q.h = float(8 + (i * 5) % 60);
    q.sw = q.sh = 24;
    q.px = q.x + q.w / 2, q.py = q.y + q.h / 2;
    q.rotationDeg = float(i * 17 % 360);
    q.blend = i % 5 == 0 ? soft::Blend::Add : soft::Blend::Alpha;
    q.a = uint8_t(90 + i % 160);
    return q;
  }
};

soft::Canvas Over(std::vector<uint32_t>& px) { return {px.data(), kW, kH, kW, {0, 0, kW, kH}}; }

// A frame handed to the workers comes out as if drawn in order on the
// caller's thread, also when the next frame is recorded while it is drawn
// and when the batch goes away still drawing.
TEST(SoftBatchTest, StartedFramesMatchDrawingInOrder) {
  Scene s;
  std::vector<uint32_t> want(size_t(kW) * kH, 0xFF102030), got = want;
  {
    auto batch = std::make_unique<soft::Batch>(4);
    for (int frame = 0; frame < 3; ++frame) {
      soft::Fill(Over(want), 0xFF102030u + uint32_t(frame));
      batch->Fill(Over(got), 0xFF102030u + uint32_t(frame));
      for (int i = 0; i < 200; ++i) {
        soft::DrawQuad(Over(want), s.img, Scene::QuadNo(i, frame * 13));
        batch->Draw(Over(got), s.img, Scene::QuadNo(i, frame * 13));
      }
      batch->Start();
      if (frame == 0) {
        batch->Wait();
        EXPECT_TRUE(batch->empty());
        ASSERT_EQ(want, got) << "after waiting";
      }
    }
  }  // destroyed with the last frame still started
  EXPECT_EQ(want, got);
}

// Nothing recorded, or a wait with nothing started, is a no-op.
TEST(SoftBatchTest, WaitingWithoutWorkReturns) {
  soft::Batch batch(3);
  batch.Wait();
  batch.Start();
  batch.Wait();
  EXPECT_TRUE(batch.empty());
}

}  // namespace
}  // namespace gk::test
