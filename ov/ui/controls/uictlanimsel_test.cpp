// The animated selection frame: its band geometry, the texture offset over
// time and frames without area; expected values from
// testdata/gen_uictlsmall.py.
#include <cstdio>

#include "ov/ui/controls/uictlsmall_testing.h"

namespace {

class AnimSelectionTest : public SmallCtlTest {
 protected:
  FrameId Band(bool narrow, FramePoint size) {
    FrameId frameId = FrameCreate(Parent(), narrow ? UI_ANIM_SELECTION_STYLE_NARROW : 0, 1, UiCtlAnimSelectionProc,
                                  0, nullptr);
    FrameSetRectOrigin(frameId, FramePoint{10, 20}, size);
    Step();
    return frameId;
  }
  // The u offset of the last texture transform given to a model.
  static float LastOffset() {
    float offset = 99;
    for (const std::string& line : CtlTesting::GrLog()) {
      float m[4];
      if (std::sscanf(line.c_str(), "texture transform %*u: %f %f %f %f", &m[0], &m[1], &m[2], &m[3]) == 4)
        offset = -m[3];
    }
    return offset;
  }
};

TEST_F(AnimSelectionTest, BandGeometryScaledToTheFrame) {
  for (bool narrow : {false, true}) {
    FrameId frameId = Band(narrow, FramePoint{200, 100});
    ASSERT_EQ(1u, Layer(frameId, 1).Count());
    GrDouble::ModelInfo& model = GrDouble::Model(Layer(frameId, 1)[0]);
    ASSERT_EQ(2u, model.geosets.size());
    EXPECT_EQ(2u, model.materials.size());
    for (const BandVertexCase& c : kBandVertexCases) {
      if (c.narrow != narrow)
        continue;
      const std::vector<float>& v = GrDouble::Geoset(model.geosets[c.geoset]).vertices;
      ASSERT_GE(v.size(), 5u * (c.vertex + 1));
      const float* p = &v[5 * c.vertex];
      EXPECT_NEAR(c.x, p[0], 1e-6) << narrow << " " << c.geoset << " " << c.vertex;
      EXPECT_NEAR(c.y, p[1], 1e-6) << narrow << " " << c.geoset << " " << c.vertex;
      EXPECT_FLOAT_EQ(c.u, p[3]);
      EXPECT_FLOAT_EQ(c.v, p[4]);
    }
    // The unit band is scaled to the frame's size.
    EXPECT_FLOAT_EQ(200, model.world.m[0][0]);
    EXPECT_FLOAT_EQ(100, model.world.m[1][1]);
  }
}

TEST_F(AnimSelectionTest, TextureScrollsAtTheVariantsSpeed) {
  for (const BandOffsetCase& c : kBandOffsetCases) {
    CtlTesting::GrLog().clear();
    FrameId frameId = Band(c.narrow, FramePoint{50, 50});
    EXPECT_EQ(0.0f, LastOffset());
    Advance(2.0f);
    // Offsets live in [0, 1): a whole turn may read just below 1. The step
    // not yet due at the end (at most one 1/60 s) is still to come.
    float offset = LastOffset();
    float behind = -std::remainder(offset - c.offset, 1.0f);
    float speed  = c.narrow ? 0.2f : 0.5f;
    EXPECT_GE(behind, -1e-4f) << c.narrow << " " << offset;
    EXPECT_LE(behind, speed * 0.0175f) << c.narrow << " " << offset;
    EXPECT_GE(offset, 0.0f);
    EXPECT_LT(offset, 1.0f);
    FrameDestroy(frameId);
  }
}

TEST_F(AnimSelectionTest, FrameWithoutAreaDrawsNoBand) {
  for (FramePoint size : {FramePoint{0, 0}, FramePoint{120, 0}, FramePoint{0, 40}}) {
    FrameId frameId = Band(false, size);
    EXPECT_EQ(0u, Layer(frameId, 1).Count()) << size.x << " x " << size.y;
    // Given an area on the next rebuild, it draws at the new size.
    FrameSetRectOrigin(frameId, FramePoint{10, 20}, FramePoint{64, 32});
    Step();
    ASSERT_EQ(1u, Layer(frameId, 1).Count());
    EXPECT_FLOAT_EQ(64, GrDouble::Model(Layer(frameId, 1)[0]).world.m[0][0]);
    FrameDestroy(frameId);
  }
}

}  // namespace
