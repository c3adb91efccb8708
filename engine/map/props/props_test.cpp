// The props set per frame over the recording back end with real models (the
// generator's house and rock): lists of both passes, models made on first
// listing, colours and paint tables, debug modes, picking, the draw
// distance, the opacity fade and its faults.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/rtl/handle.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/gr/grtest.h"
#include "engine/map/mapvis.h"
#include "engine/map/props/propsint.h"
#include "engine/model/model.h"
#include "engine/sound/testing/snddouble.h"

namespace {

std::wstring Model(const char* name) {
  std::string s = std::string(OV_MODEL_COLLISION_DIR) + "/collision/" + name;
  return std::wstring(s.begin(), s.end());
}

const MathRect kRect{-6144, -6144, 6144, 6144};

struct PropsFrame : GrFixture {
  Props* props = nullptr;
  void   SetUp() override {
    GrFixture::SetUp();
    Create();
    SndDouble::Reset();
    ModelSetKeepRecords(0);
    MapVisSetAllVisible();
    props = PropsCreate(kRect);
  }
  void TearDown() override {
    PropsDestroy(props);
    ModelShutdown();
    GrFixture::TearDown();
  }
  IProps::Prop* Add(const char* model, GrPoint3 at, uint32_t flags = 0) {
    return PropsAddProp(props, (uint32_t)props->props.size(), Model(model).c_str(), at, {0, 1, 0}, {0, 0, -1}, 1.0f,
                        0, flags);
  }
  void Frame(uint32_t frame, float seconds, GrPoint3 eye, GrPoint3 target, CArray<HGrModel>* models) {
    PropsUpdate(props, eye, target, 30000);
    PropsRender(props, 1, seconds, frame, models, nullptr);
    PropsRender(props, 0, seconds, frame, models, nullptr);
  }
};

TEST_F(PropsFrame, AlwaysListedPropsAreInBothPassesAndModelsComeOnFirstListing) {
  IProps::Prop* near   = Add("rock.mdl", {0, 0, 0});
  IProps::Prop* always = Add("rock.mdl", {5000, 5000, 0}, PROP_ALWAYS);
  IProps::Prop* far    = Add("rock.mdl", {-6000, 6000, 0});
  PropsSetDistanceScale(1);
  CArray<HGrModel> models;
  // Far distance 1,536: one chunk around the eye.
  PropsUpdate(props, {10, 10, -100}, {10, 200, 0}, 1536);
  EXPECT_EQ((std::vector<IProps::Prop*>{near, always}), props->mainList);
  EXPECT_EQ((std::vector<IProps::Prop*>{near, always}), props->reflList);
  EXPECT_FALSE(near->model);
  PropsRender(props, 0, 0.1f, 1, &models, nullptr);
  EXPECT_TRUE(near->model && always->model);
  EXPECT_FALSE(far->model);
  EXPECT_EQ(-1, PropsFindById(props, 5));
  EXPECT_EQ(nullptr, PropsGetModelName(props, 2));
  EXPECT_TRUE(PropsGetModelName(props, 0));
  HModel m = PropsGetModel(props, 0);
  EXPECT_TRUE(m);
  HandleClose(m);
  // The model's bounds are read once for its file.
  EXPECT_TRUE(near->modelData->flags & PROP_DATA_BOUNDS);
  EXPECT_EQ(near->modelData, far->modelData);
}

TEST_F(PropsFrame, ReflectionThenMainAnimatesOnce) {
  IProps::Prop*    p = Add("rock.mdl", {0, 0, 0});
  CArray<HGrModel> models;
  Frame(5, 0.25f, {10, 10, -100}, {10, 200, 0}, &models);
  EXPECT_EQ(5u, p->animFrame);
  EXPECT_EQ(props->renderFrame, p->renderStamp);
  const uint32_t stamp = p->renderStamp;
  Frame(6, 0.25f, {10, 10, -100}, {10, 200, 0}, &models);
  EXPECT_EQ(6u, p->animFrame);
  EXPECT_EQ(stamp + 1, p->renderStamp);
}

TEST_F(PropsFrame, ColourAndPaintTables) {
  LogCapture    log;
  IProps::Prop* a = Add("rock.mdl", {0, 0, 0});
  IProps::Prop* b = Add("rock.mdl", {100, 0, 0});
  const float   red[5] = {0.1f, 1, 0.5f, 1, 1}, blue[5] = {0.2f, 1, 0.5f, 1, 1};
  PropsSetColor(props, 0, red);
  PropsSetColor(props, 0, red);
  PropsSetColor(props, 1, red);
  EXPECT_EQ(2u, props->colors.size());  // entry 0 and the shared red
  EXPECT_EQ(1u, a->color);
  EXPECT_EQ(1u, b->color);
  PropsSetColor(props, 1, blue);
  EXPECT_EQ(2u, b->color);
  // Equal keys but other parameters: a new entry.
  const float swapped[5] = {1, 0.1f, 0.5f, 1, 1};
  PropsSetColor(props, 1, swapped);
  EXPECT_EQ(3u, b->color);
  // Paint: key 0 clears; a known key keeps its first callback.
  auto first  = [](HGrTexture, uint32_t, uint32_t) {};
  auto second = [](HGrTexture, uint32_t, uint32_t) {};
  PropsSetPaintCallback(props, 0, 7, first);
  PropsSetPaintCallback(props, 1, 7, second);
  EXPECT_EQ(1u, a->paint);
  EXPECT_EQ(1u, b->paint);
  EXPECT_EQ((PropsPaintCallback)first, props->paints[1].callback);
  PropsSetPaintCallback(props, 0, 0, nullptr);
  EXPECT_EQ(0u, a->paint);
  EXPECT_EQ(2u, props->paints.size());
  // A full colour table: new colours are refused, the prop keeps its own.
  props->colors.resize(0xFFFE, props->colors[1]);
  const float fresh[5] = {0.7f, 1, 1, 1, 1}, other[5] = {0.8f, 1, 1, 1, 1};
  PropsSetColor(props, 0, fresh);  // entry 65,534: the table now holds 65,535
  EXPECT_EQ(0xFFFEu, a->color);
  EXPECT_FALSE(log.Has("the colour table is full"));
  PropsSetColor(props, 0, other);
  EXPECT_EQ(0xFFFEu, a->color);
  EXPECT_TRUE(log.Has("the colour table is full"));
  EXPECT_EQ(0xFFFFu, props->colors.size());
  PropsSetColor(props, 0, red);  // a known colour is still found
  EXPECT_EQ(1u, a->color);
}

TEST_F(PropsFrame, DebugModesCycle) {
  Add("rock.mdl", {0, 0, 0});
  CArray<HGrModel> models;
  Frame(1, 0.1f, {10, 10, -100}, {10, 200, 0}, &models);
  EXPECT_EQ(6u, PropsGetDebugMode(props));
  std::vector<uint32_t> seen;
  for (int i = 0; i < 7; ++i) {
    PropsCycleDebugMode(props);
    seen.push_back(PropsGetDebugMode(props));
  }
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}), seen);
}

TEST_F(PropsFrame, DrawDistanceAndPicking) {
  const struct {
    uint32_t scale;
    float    distance;
  } cases[] = {{0, 21504}, {1, 21504}, {2, 36864}, {3, 36864}};
  for (const auto& c : cases) {
    PropsSetDistanceScale(c.scale);
    Props* p = PropsCreate(kRect);
    EXPECT_EQ(c.distance, p->drawDistance) << c.scale;
    EXPECT_EQ((uint32_t)std::ceil(c.distance / 1536), p->gatherRadius);
    PropsDestroy(p);
  }
  PropsSetDistanceScale(1);
  Add("rock.mdl", {0, 0, 0});
  CArray<HGrModel> models;
  Frame(1, 0.1f, {10, 10, -100}, {10, 200, 0}, &models);
  float d = 0.05f;
  EXPECT_FALSE(PropsPickBounds(props, 0, {-500, 0, -10}, {1, 0, 0}, &d));
  d = 1000;
  EXPECT_TRUE(PropsPickBounds(props, 0, {-500, 0, -10}, {1, 0, 0}, &d));
  EXPECT_NEAR(470.0f, d, 2.0f);  // the rock's cylinder has radius 30
  d = 1000;
  EXPECT_FALSE(PropsPickBounds(props, 0, {-500, 100, -10}, {1, 0, 0}, &d));
}

TEST_F(PropsFrame, OpacityHoldsFallsAndReturns) {
  IProps::Prop*    house = Add("house.mdl", {0, 0, 0});
  CArray<HGrModel> models;
  const GrPoint3   eye{0, -1000, -10}, target{0, 1000, -10}, aside{2000, 1000, -10};
  const float      dt = 0.05f;
  uint32_t         frame = 1;
  // Hidden: 1.5 s at full opacity, then 0.2 within 0.4 s.
  float t = 0;
  while (house->opacity == 1.0f && t < 3) {
    models.SetCount(0);
    Frame(frame++, dt, eye, target, &models);
    t += dt;
  }
  ASSERT_LT(t, 3.0f) << "the house never hid the target " << house->modelData->top << " " << house->modelData->radius
                      << " " << house->modelData->flags << " " << house->grCount << " " << props->mainList.size();
  EXPECT_NEAR(1.5f + dt, t, 1.5f * dt);  // the hold counted down in steps of dt
  while (house->opacity > 0.2f && t < 5) {
    Frame(frame++, dt, eye, target, &models);
    t += dt;
  }
  EXPECT_NEAR(1.5f + 0.4f + dt, t, 1.5f * dt);
  // Clear again: the hold climbs back to 0.5, then 0.2 s to full.
  float back = 0;
  while (house->opacity < 1.0f && back < 3) {
    Frame(frame++, dt, eye, aside, &models);
    back += dt;
  }
  EXPECT_NEAR(0.5f + 0.2f, back, 1.5f * dt);
  EXPECT_EQ(1.5f, house->hold);
  // An eye on its target hides nothing (no assertion).
  LogCapture log;
  Frame(frame++, dt, target, target, &models);
  Frame(frame++, dt, target, target, &models);
  EXPECT_EQ(1.0f, house->opacity);
  // The fade switched off: nothing hides the target.
  PropsEnableOcclusionFade(props, false);
  for (int i = 0; i < 40; ++i)
    Frame(frame++, dt, eye, target, &models);
  EXPECT_EQ(1.0f, house->opacity);
}

}  // namespace
