// The bound test of a draw list on the recording back end: boxes placed by
// translations, whose radius, lowest point and height are worked out by
// hand from their corners.
#include <cmath>
#include <vector>

#include "engine/gr/grtest.h"

namespace {

struct GrBoundTests : GrFixture {
  std::vector<HandleRec*> owned;

  void SetUp() override {
    GrFixture::SetUp();
    Create();
  }
  void TearDown() override {
    GrDeviceFlush(device);
    for (size_t i = owned.size(); i-- > 0;)
      HandleRelease(owned[i]);
    GrFixture::TearDown();
  }
  // A box geoset from lo to hi (its eight corners, two triangles drawn).
  HGrGeoset Box(GrPoint3 lo, GrPoint3 hi) {
    float v[8][3];
    for (int i = 0; i < 8; ++i) {
      v[i][0] = (i & 1) ? hi.x : lo.x;
      v[i][1] = (i & 2) ? hi.y : lo.y;
      v[i][2] = (i & 4) ? hi.z : lo.z;
    }
    static const uint16_t idx[6] = {0, 1, 2, 5, 6, 7};
    HGrGeoset g = GrGeosetCreate(8, GR_FVF_POSITION, v, 6, idx, 0);
    EXPECT_TRUE(g);
    owned.push_back(g);
    return g;
  }
  HGrMaterial Material() {
    HGrTexture t = GrTextureCreateSolidColor(0xFF808080, 0);
    owned.push_back(t);
    unsigned    op = 0, texFlags = 0;
    HGrMaterial m  = GrMaterialCreate(1, &t, &op, &texFlags, nullptr, nullptr, 0, 1);
    owned.push_back(m);
    return m;
  }
  // A model of the geosets translated by p.
  HGrModel Model(std::vector<HGrGeoset> geosets, GrPoint3 p) {
    std::vector<HGrMaterial> materials(geosets.size(), Material());
    HGrModel m = GrModelCreateSimple((unsigned)geosets.size(), geosets.data(), materials.data(), nullptr, nullptr);
    EXPECT_TRUE(m);
    owned.push_back(m);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, p);
    GrModelSetTransform(m, 0);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    return m;
  }
};

TEST_F(GrBoundTests, RadiusLowestPointAndTheFirstModelsHeight) {
  // Box A spans x -1..3, y -2..4, z 0..5 about (10, 20, 30): its farthest
  // corner from the axis at (10, 20) is (3, 4) away, radius 5.
  HGrModel a = Model({Box({-1, -2, 0}, {3, 4, 5})}, {10, 20, 30});
  // Box B, the unit cube at (16, 20, 25): its far corner is (7, 1) away.
  HGrModel b = Model({Box({0, 0, 0}, {1, 1, 1})}, {16, 20, 25});
  // C: a shown box and a hidden one far off, which does not count.
  HGrModel c = Model({Box({0, 0, 40}, {1, 1, 41}), Box({100, 100, -100}, {101, 101, -99})}, {10, 20, 0});
  GrModelSetSubmodelFlags(c, 1, 0);
  HGrModel hidden = Model({Box({0, 0, 0}, {2, 2, 2})}, {0, 0, 0});
  GrModelSetAllSubmodelFlags(hidden, 0);

  struct Case {
    const char*           name;
    std::vector<HGrModel> list;
    float                 cx, cy;
    bool                  result;
    float                 radius, lowest, bottom, top;
  };
  const Case cases[] = {
      {"one box", {a}, 10, 20, true, 5.0f, 30, 30, 35},
      {"off-centre axis", {a}, 9, 18, true, std::sqrt(16.0f + 36.0f), 30, 30, 35},
      {"second model widens and lowers", {a, b}, 10, 20, true, std::sqrt(50.0f), 25, 30, 35},
      {"second model first", {b, a}, 10, 20, true, std::sqrt(50.0f), 25, 25, 26},
      {"hidden submodel left out", {c}, 10, 20, true, std::sqrt(2.0f), 40, 40, 41},
      {"first model shows nothing", {hidden, a}, 10, 20, false, 5.0f, 30, 0, 0},
      {"nothing shown", {hidden}, 0, 0, false, 0, 0, 0, 0},
      {"empty list", {}, 0, 0, false, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GrBoundTest t = {k.list.data(), (unsigned)k.list.size(), k.cx, k.cy, -1, -1, -1, -1};
    EXPECT_EQ(GrBoundTestModel(&t), k.result);
    EXPECT_NEAR(t.radius, k.radius, 1e-4f);
    EXPECT_FLOAT_EQ(t.lowest, k.lowest);
    EXPECT_FLOAT_EQ(t.bottom, k.bottom);
    EXPECT_FLOAT_EQ(t.top, k.top);
  }
}

}  // namespace
