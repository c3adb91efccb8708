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
  // One rendered frame; the log of the view's draw, from its first push to
  // its last pop.
  static std::vector<std::string> Frame() {
    GrDouble::ClearLog();
    uint32_t sample[2] = {};
    FrameOnUpdateEvent(16);
    FrameOnFrameEvent(sample);
    const std::vector<std::string>& log = GrDouble::Log();
    auto first = std::find(log.begin(), log.end(), "push 0");
    auto last = std::find(log.begin(), log.end(), "pop 1 1");
    if (first == log.end() || last == log.end())
      return {};
    return std::vector<std::string>(first, last + 1);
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
  EXPECT_EQ(ModelDouble::Log(), (std::vector<std::string>{"create hero 50 0", "animate 0 0"}));
  // The drawing: the eye, the fixed field of view and far plane, the frame's
  // aspect, the light only around the render, no haze.
  std::vector<std::string> expected = {
      "push 0",          "push 1",     "identity 0",  "identity 1", "lookat 1 1 2 3 / 4 5 6 / 0 0 -1",
      "identity 0",      "perspective 0 0.523599 1000 2 0",         "lightzone set 1",
      "clear 2 0",       "light on",   "push haze",   "haze 0 0 0", "fade 0 0",
      "render 1 0",      "light off",  "pop haze",    "pop 0 1",    "pop 1 1"};
  EXPECT_EQ(Frame(), expected);
  // Animated by the frame's elapsed time.
  EXPECT_EQ(ModelDouble::Log().back().rfind("animate 0.0", 0), 0u) << ModelDouble::Log().back();
  // A new eye shows in the next drawing only.
  Ctl3dModelSetEye(view, GrPoint3{0, 0, 9});
  expected[4] = "lookat 1 0 0 9 / 4 5 6 / 0 0 -1";
  EXPECT_EQ(Frame(), expected);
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
  HModel           model = ModelCreate(L"x", GrPoint3{0, 0, 0}, 0, 0);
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
