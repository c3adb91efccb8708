// The debug views on the generator's models (loose model files carry their
// collision chunks): geoset counts, materials and colours by kind, against
// gen_mdlcollision.py's files and its colour table; vertex views following
// the model's visibility (gen_mdleffect.py's model and states).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/gr/grgeoset.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtest.h"
#include "engine/model/mdldebug.h"
#include "engine/model/mdlint.h"
#include "engine/model/mdltex.h"
#include "engine/sound/testing/snddouble.h"

namespace {

#include "mdlcollision.inc"
namespace effect {
#include "mdleffect.inc"
}

std::wstring Path(const std::string& name) {
  std::string s = std::string(OV_MODEL_COLLISION_DIR) + "/collision/" + name;
  return std::wstring(s.begin(), s.end());
}

struct Views : GrFixture {
  std::vector<HModel> models;
  void SetUp() override {
    GrFixture::SetUp();
    Create();
    SndDouble::Reset();
  }
  void TearDown() override {
    for (HModel m : models)
      HandleClose(m);
    models.clear();
    ModelShutdown();
    GrFixture::TearDown();
  }
  HModel Make(const std::string& name) {
    HModel m = ModelCreate(Path(name).c_str(), GrPoint3{0, 0, 0}, MODEL_CREATE_NO_SOUNDS, nullptr);
    models.push_back(m);
    return m;
  }
  static CIGrModel* View(HModel m) {
    HGrModel v = ModelGet(m)->m_grEffectModel;
    return v ? IGrModelGet(v) : nullptr;
  }
};

TEST(ViewColours, LayerColourTable) {
  for (const auto& c : kLayerColourCases)
    EXPECT_EQ(c[1], MdlDebugLayerColour(c[0])) << c[0];
}

TEST_F(Views, KindsGiveTheirGeosetsAndColours) {
  HModel house = Make("views/house.mdl");
  ASSERT_TRUE(ModelIsValid(house));
  CModel* m = ModelGet(house);
  // 1: one geoset per plane record in its layer colour; each box face a
  // four-sided polygon lying on the box.
  ModelSetEffectModel(house, 1);
  CIGrModel* v = View(house);
  ASSERT_TRUE(v);
  ASSERT_EQ(std::size(kHouseLayerColours), v->m_submodelCount);
  for (unsigned i = 0; i < v->m_submodelCount; ++i) {
    EXPECT_EQ(kHouseLayerColours[i], v->m_submodel[i].color) << i;
    const CIGrGeosetData& d = *IGrGeosetGet((HGrGeoset)v->m_submodel[i].hit)->m_data;
    EXPECT_EQ(24u, d.m_vertexCount) << i;  // six faces of four corners
    EXPECT_EQ(36u, d.m_indexCount) << i;
    const ModelCollisionPlane* planes = kHousePlanes + 6 * i;
    for (uint32_t k = 0; k < d.m_vertexCount; ++k) {
      GrPoint3 p;
      memcpy(&p, d.m_vertices + (size_t)k * d.m_stride, 12);
      for (int j = 0; j < 6; ++j)
        EXPECT_LE(planes[j].a * p.x + planes[j].b * p.y + planes[j].c * p.z + planes[j].d, 0.02f);
    }
  }
  EXPECT_EQ(0xD0000000u, v->m_tag);
  EXPECT_TRUE(m->flags & 0x4000000);
  // 2: three collision layers in translucent blue, then the ground and the
  // layers' path geosets.
  ModelSetEffectModel(house, 2);
  v = View(house);
  ASSERT_TRUE(v);
  EXPECT_EQ(5u, v->m_submodelCount);
  // 3: the same five in white, then the five plane layers in their colours.
  ModelSetEffectModel(house, 3);
  v = View(house);
  ASSERT_TRUE(v);
  ASSERT_EQ(10u, v->m_submodelCount);
  for (unsigned i = 0; i < 5; ++i)
    EXPECT_EQ(0xFFFFFFFFu, v->m_submodel[i].color);
  for (unsigned i = 0; i < 5; ++i)
    EXPECT_EQ(kHouseLayerColours[i], v->m_submodel[5 + i].color);
  // 4: flat paths of the ground, of the layers and the seed squares.
  ModelSetEffectModel(house, 4);
  v = View(house);
  ASSERT_TRUE(v);
  EXPECT_EQ(3u, v->m_submodelCount);
  // 5: the box's 8 vertices with one vector each: 16 line vertices.
  ModelSetEffectModel(house, 5);
  v = View(house);
  ASSERT_TRUE(v);
  EXPECT_EQ(16u, IGrGeosetGet((HGrGeoset)v->m_submodel[0].hit)->m_data->m_vertexCount);
  EXPECT_TRUE(m->flags & MDLI_EFFECT_VERTICES);
  // 7, 8: one grey cylinder.
  for (uint32_t kind : {7u, 8u}) {
    ModelSetEffectModel(house, kind);
    v = View(house);
    ASSERT_TRUE(v);
    EXPECT_EQ(1u, v->m_submodelCount);
    EXPECT_EQ(0x80808080u, v->m_submodel[0].color);
    EXPECT_FALSE(m->flags & MDLI_EFFECT_VERTICES);
  }
  // 10: per sound a blue box and a green cylinder.
  ModelSetEffectModel(house, 10);
  v = View(house);
  ASSERT_TRUE(v);
  ASSERT_EQ(4u, v->m_submodelCount);
  for (unsigned i = 0; i < 4; ++i)
    EXPECT_EQ(i % 2 ? 0x7F00FF00u : 0xA80000FFu, v->m_submodel[i].color);
  // The same kind again builds a new view; kind 0 releases it.
  HGrModel before = (HGrModel)HandleDuplicate(m->m_grEffectModel);  // keeps the old view alive to compare
  ModelSetEffectModel(house, 10);
  EXPECT_TRUE(m->m_grEffectModel);
  EXPECT_NE(IGrModelGet(before), View(house));
  HandleRelease(before);
  ModelSetEffectModel(house, 0);
  EXPECT_FALSE(m->m_grEffectModel);
}

// A vertex view (kinds 5 and 6) shows and hides its geosets with the
// model's: under visibility tracks (the states of gen_mdleffect.py), when
// built while some are off, and under the render flag that hides them.
TEST_F(Views, VertexViewsFollowTheModelsVisibility) {
  const std::string path = std::string(OV_MODEL_EFFECT_DIR) + "/effect.mdl";
  HModel h = ModelCreate(std::wstring(path.begin(), path.end()).c_str(), GrPoint3{0, 0, 0},
                         MODEL_CREATE_DETAIL_20 | MODEL_CREATE_NO_SOUNDS, nullptr);
  models.push_back(h);
  CModel* c = ModelGet(h);
  auto    at = [&](int32_t t, uint32_t renderFlags) {
    c->sequenceSlots[0] = MdlSlotState{0x4, (uint32_t)t, 0};
    c->flags |= MDLI_DIRTY;
    CArray<HGrModel> queue;
    ModelAnimate(h, 0, &queue, renderFlags);
  };
  auto same = [&](const uint32_t* shown) {
    const CIGrModel* v = View(h);
    ASSERT_TRUE(v);
    // The geosets, then the model's effects in the same order.
    ASSERT_EQ(IGrModelGet(c->m_grModel)->m_submodelCount, v->m_submodelCount);
    ASSERT_GE(v->m_submodelCount, 4u);
    for (unsigned i = 0; i < v->m_submodelCount; ++i)
      EXPECT_EQ(IGrModelGet(c->m_grModel)->m_submodel[i].enabled, v->m_submodel[i].enabled) << i;
    for (unsigned i = 0; i < 4; ++i)
      EXPECT_EQ(shown[i], v->m_submodel[i].enabled) << i;
  };
  ModelSetEffectModel(h, 5);
  ASSERT_TRUE(c->flags & MDLI_EFFECT_VERTICES);
  bool rebuilt = false;
  for (const effect::VisCase& k : effect::kVisCases) {
    SCOPED_TRACE(k.t);
    at(k.t, 0);
    same(k.shown);
    if (!rebuilt && !(k.shown[0] && k.shown[1] && k.shown[2] && k.shown[3])) {
      ModelSetEffectModel(h, 6);
      same(k.shown);
      rebuilt = true;
    }
  }
  EXPECT_TRUE(rebuilt);
  at(0, 0x10);
  const uint32_t none[4] = {0, 0, 0, 0};
  same(none);
}

TEST_F(Views, MarkerCylinderOnlyWithTheHeaderWord) {
  HModel plain = Make("views/open_run.mdl");
  CModel* m    = ModelGet(plain);
  m->flags &= ~0x4000000u;
  ModelSetEffectModel(plain, 9);
  EXPECT_FALSE(m->m_grEffectModel);
  EXPECT_FALSE(m->flags & 0x4000000);
  HModel marker = Make("views/marker.mdl");
  ModelSetEffectModel(marker, 9);
  CIGrModel* v = View(marker);
  ASSERT_TRUE(v);
  EXPECT_EQ(0xA8FFFF00u, v->m_submodel[0].color);
}

TEST_F(Views, GroupColoursByBoneCount) {
  HModel bones = Make("views/bones.mdl");
  ASSERT_TRUE(ModelIsValid(bones));
  ModelSetEffectModel(bones, 6);
  CIGrModel* v = View(bones);
  ASSERT_TRUE(v);
  ASSERT_EQ(4u, v->m_submodelCount);
  const uint32_t expected[4] = {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (unsigned i = 0; i < 4; ++i) {
    const CIGrGeosetData& d = *IGrGeosetGet((HGrGeoset)v->m_submodel[i].hit)->m_data;
    ASSERT_EQ(11u, d.m_fvf);
    for (uint32_t k = 0; k < d.m_vertexCount; ++k) {
      uint32_t colour;
      memcpy(&colour, d.m_vertices + (size_t)k * d.m_stride + 16, 4);
      EXPECT_EQ(expected[i], colour) << i << " " << k;
    }
  }
  EXPECT_TRUE(ModelGet(bones)->flags & MDLI_EFFECT_VERTICES);
}

// Views 5 and 6 draw the whole model: the positioned geosets replaced by
// their vector lines or group copies, the clouds, cloths, lightnings and
// streaks as the model's own with the instance's materials, in component
// order (gen_mdlcollision.py's table of the effects model).
TEST_F(Views, VertexViewsKeepTheEffects) {
  HModel model = Make("views/effects.mdl");
  ASSERT_TRUE(ModelIsValid(model));
  CModel* m = ModelGet(model);
  ASSERT_TRUE(m->opaqueSet);
  CIGrModel* own = IGrModelGet(m->m_grModel);
  struct Case {
    uint32_t        kind;
    const ViewPart* parts;
    size_t          count;
  };
  for (const Case& c : {Case{5, kEffectsView5, std::size(kEffectsView5)}, Case{6, kEffectsView6, std::size(kEffectsView6)}}) {
    ModelSetEffectModel(model, c.kind);
    CIGrModel* v = View(model);
    ASSERT_TRUE(v) << c.kind;
    ASSERT_EQ(c.count, v->m_submodelCount) << c.kind;
    ASSERT_EQ(c.count, own->m_submodelCount) << c.kind;
    EXPECT_TRUE(m->flags & MDLI_EFFECT_VERTICES) << c.kind;
    for (unsigned i = 0; i < c.count; ++i) {
      const ViewPart&     p = c.parts[i];
      const CIGrSubmodel& s = v->m_submodel[i];
      if (p.own) {
        EXPECT_NE(own->m_submodel[i].render->object, s.render->object) << c.kind << " " << i;
        EXPECT_EQ(p.vertices, IGrGeosetGet((HGrGeoset)s.render)->m_data->m_vertexCount) << c.kind << " " << i;
        continue;
      }
      EXPECT_EQ(own->m_submodel[i].render->object, s.render->object) << c.kind << " " << i;
      ASSERT_LT(p.material, m->opaqueSet->materials.size());
      EXPECT_EQ(m->opaqueSet->materials[p.material]->object, s.material->object) << c.kind << " " << i;
    }
  }
  // Kind 0 lets the view go; the model keeps its own components.
  ModelSetEffectModel(model, 0);
  EXPECT_FALSE(m->m_grEffectModel);
  EXPECT_EQ(std::size(kEffectsView5), IGrModelGet(m->m_grModel)->m_submodelCount);
}

// File data that the views once asserted on: a run without its end flag
// ends the walk (logged) with the segments before it; nearly parallel
// planes whose crossings miss their plane drop that polygon (logged).
TEST_F(Views, DamagedCollisionDataIsLeftOut) {
  LogCapture log;
  HModel     open = Make("views/open_run.mdl");
  ModelSetEffectModel(open, 2);
  EXPECT_EQ(1, log.Count(L"runs on without its end"));
  CIGrModel* v = View(open);
  ASSERT_TRUE(v);
  EXPECT_EQ(3u + 2u, v->m_submodelCount);  // the layers, the ground segment and the segment before the cut

  HModel far = Make("views/far_planes.mdl");
  ModelSetEffectModel(far, 1);
  EXPECT_EQ(1, log.Count(L"left out of the view"));
}

}  // namespace
