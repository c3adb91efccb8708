// The 3-D model view on the graphics and model doubles: its draw sequence,
// its light's life, and views without a model or a light; the drag model.
#include "engine/controls/ctltest.h"
#include "engine/model/testing/modeldouble.h"

namespace {

class View3dTest : public CtlFixture {
 protected:
  void SetUp() override {
    CtlFixture::SetUp();
    ModelDouble::Reset();
  }
  void TearDown() override {
    CtlFixture::TearDown();
    EXPECT_EQ(ModelDouble::Live(), 0u);
    EXPECT_EQ(CtlTesting::LiveLights(), 0u);
  }
  FrameId View() {
    FrameId view = FrameCreate(Parent(), 0, 0, Ctl3dModelProc, 0, nullptr);
    FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{400, 200});
    return view;
  }
  static Ctl3dModelLight Light(float intensity, float intensity2) {
    return {{200, 100, 50, 0}, intensity, {0, 1, 0}, {10, 20, 30, 0}, intensity2};
  }
  // One rendered frame; the log of the view's draw, from its light zone to
  // its haze restored. The camera stacks must come back as they were.
  static std::vector<std::string> Frame() {
    GrDouble::ClearLog();
    GrMatrix view = *GrTransformGetMatrix(GR_TRANSFORM_VIEW);
    GrMatrix projection = *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
    uint32_t sample[2] = {};
    FrameOnUpdateEvent(16);
    FrameOnFrameEvent(sample);
    EXPECT_EQ(memcmp(&view, GrTransformGetMatrix(GR_TRANSFORM_VIEW), sizeof(view)), 0);
    EXPECT_EQ(memcmp(&projection, GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), sizeof(projection)), 0);
    const std::vector<std::string>& log = GrDouble::Log();
    auto first = std::find(log.begin(), log.end(), "lightzone set 1");
    auto last = std::find(log.begin(), log.end(), "pop haze");
    if (first == log.end() || last == log.end())
      return {};
    return std::vector<std::string>(first, last + 1);
  }
  // The view in force at the last render puts the eye at the origin and the
  // target straight ahead on +z, with the world's -z up (screen y down).
  static void ExpectCamera(const GrPoint3& eye, const GrPoint3& target) {
    ASSERT_FALSE(GrDouble::RenderTransforms().empty());
    const GrMatrix& v = GrDouble::RenderTransforms().back().view;
    auto apply = [&](const GrPoint3& p, float out[3]) {
      for (int r = 0; r < 3; ++r)
        out[r] = v.m[r][0] * p.x + v.m[r][1] * p.y + v.m[r][2] * p.z + v.m[r][3];
    };
    float e[3], t[3];
    apply(eye, e);
    apply(target, t);
    float dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
    float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(e[i], 0, 1e-4);
    EXPECT_NEAR(t[0], 0, 1e-4);
    EXPECT_NEAR(t[1], 0, 1e-4);
    EXPECT_NEAR(t[2], distance, 1e-4);
  }
};

TEST_F(View3dTest, DrawsItsModelWithItsOwnCameraAndLight) {
  FrameId view = View();
  EXPECT_TRUE(FrameTestStyles(view, FRAME_STYLE_VIEWPORT));
  Ctl3dModelSetEye(view, GrPoint3{1, 2, 3});
  GrPoint3 target = {4, 5, 6};
  FrameSendMessage(view, CTL_3DMODEL_MSG_SET_TARGET, &target, nullptr);
  GrDouble::ClearLog();
  Ctl3dModelSetLight(view, Light(0.5f, 2));
  EXPECT_EQ(GrDouble::Log(), (std::vector<std::string>{"lightzone 1", "light 0 10 20 30 2", "light direction 0 1 0 0",
                                                         "light color 200 100 50 0.5", "light off"}));
  Ctl3dModelSetModel(view, L"hero");
  EXPECT_EQ(ModelDouble::Log(), (std::vector<std::string>{"create hero 50 null", "animate 0 0"}));
  // The drawing: its own camera, the light only around the render, no haze.
  std::vector<std::string> expected = {"lightzone set 1", "clear 2 0", "light on",   "push haze", "haze 0 0 0",
                                       "fade 0 0",        "render 1 0", "light off", "pop haze"};
  EXPECT_EQ(Frame(), expected);
  ExpectCamera(GrPoint3{1, 2, 3}, target);
  // Animated by the frame's elapsed time.
  EXPECT_EQ(ModelDouble::Log().back().rfind("animate 0.0", 0), 0u) << ModelDouble::Log().back();
  // A new eye shows in the next drawing only.
  Ctl3dModelSetEye(view, GrPoint3{0, 0, 9});
  EXPECT_EQ(Frame(), expected);
  ExpectCamera(GrPoint3{0, 0, 9}, target);
  // The action words reach the model second first.
  Ctl3dModelAction(view, 7, 8);
  EXPECT_EQ(ModelDouble::Log().back(), "action 8 7");
  // A new model frees the old one.
  Ctl3dModelSetModel(view, L"other");
  EXPECT_EQ(ModelDouble::Live(), 1u);
}

TEST_F(View3dTest, WithoutAModelALightOrGraphicsModelsNothingIsDrawn) {
  FrameId view = View();
  EXPECT_TRUE(Frame().empty());
  Ctl3dModelSetModel(view, L"hero");
  EXPECT_TRUE(Frame().empty());  // no light
  Ctl3dModelSetLight(view, Light(1, 0));
  EXPECT_FALSE(Frame().empty());
  // Both intensities 0: the light goes.
  Ctl3dModelSetLight(view, Light(0, 0));
  EXPECT_EQ(CtlTesting::LiveLights(), 0u);
  EXPECT_TRUE(Frame().empty());
  Ctl3dModelSetLight(view, Light(0, 1));
  EXPECT_FALSE(Frame().empty());
  // A model that yields no graphics model.
  ModelDouble::GrModelCount() = 0;
  Ctl3dModelSetModel(view, L"empty");
  EXPECT_TRUE(Frame().empty());
  // Destroyed with its model and light: both released (checked on tear-down).
  FrameDestroy(view);
}

TEST_F(View3dTest, ADragModelShowsOneModelOnItsLayer) {
  ModelDouble::GrModelCount() = 2;
  CArray<HGrModel> models;
  HModel           model = ModelCreate(L"x", GrPoint3{0, 0, 0}, 0, nullptr);
  ModelAnimate(model, 0, &models, 0);
  HGrModel first = models[0];
  FrameId  drag = FrameCreate(Parent(), 0, 0, CtlDragModelProc, (uintptr_t)&first, nullptr);
  FrameSetRectOrigin(drag, FramePoint{0, 0}, FramePoint{40, 40});
  Step();
  EXPECT_EQ(Layer(drag, 4).Count(), 1u);
  EXPECT_EQ(&GrDouble::Model(Layer(drag, 4)[0]), &GrDouble::Model(first));
  CtlDragModelSetModel(drag, models[1]);
  Step();
  Step();
  EXPECT_EQ(Layer(drag, 4).Count(), 1u);
  EXPECT_EQ(&GrDouble::Model(Layer(drag, 4)[0]), &GrDouble::Model(models[1]));
  CtlDragModelSetModel(drag, nullptr);
  Step();
  EXPECT_EQ(Layer(drag, 4).Count(), 0u);
  FrameDestroy(drag);
  HandleClose(model);
}

}  // namespace
