/*
 * Drives frame content through a recording graphics double and checks when layers are built,
 * dropped, faded and drawn. The fixture hooks ProcA so that a build message is noted in builds and
 * answered with one quad for each requested layer from 1 up. Step runs the layout pass and then a
 * content step with a given number of seconds, so the tests set the clock themselves. They change
 * a frame, step, and read either the build list or the models GrDouble holds. Opacity and focus
 * changes are also checked with no step in between, as they reach existing models at once.
 */
#include "engine/frame/frametest.h"

using namespace FrameTest;

namespace {

class FrameContent : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // ProcA's frames draw one material quad in each layer asked for.
    g_hooks[0] = [this](const FrameMsgHdr* hdr, void* data, void*) {
      if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
        auto* rec = (FrameBuildRecord*)data;
        builds.push_back({hdr->frameId, rec->layers});
        for (uint32_t layer = 1; layer < FRAME_CONTENT_LAYERS; ++layer)
          if (rec->layers & 1u << layer)
            FrameAddMaterial(hdr->frameId, MathRect{0, 0, 10, 10}, material, FramePoint{1, 1}, FramePoint{0, 0},
                             layer, nullptr);
        // Runs while the frame is still handling its build message, which lets a test invalidate
        // layers from inside a build.
        if (onBuild)
          onBuild(hdr->frameId);
      }
      return 0;
    };
    HGrTexture texture = GrDouble::MakeTexture(4, 4);
    unsigned   op      = 0;
    material           = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 0);
    HandleRelease(texture);
  }
  void TearDown() override {
    // Emptied first: a test's callback may hold its locals by reference, and those are gone by
    // now.
    onBuild = nullptr;
    Fixture::TearDown();
    HandleRelease(material);
  }
  FrameId Create(FrameId parent, uint32_t styles = 0, FrameProc proc = ProcA) {
    FrameId f = FrameCreate(parent, styles, 0, proc, 0, nullptr);
    FrameSetRectOrigin(f, FramePoint{10, 10}, FramePoint{100, 50});
    return f;
  }
  void Step(float seconds = 0.02f) {
    FrameLayoutPass();
    IFrame::ContentStep(seconds);
  }
  static CArray<HGrModel>& Layer(FrameId f, uint32_t layer) { return FrameGetRecord(f)->content.layers[layer]; }
  uint32_t BuildsOf(FrameId f) const {
    uint32_t n = 0;
    for (auto& b : builds)
      n += b.first == f;
    return n;
  }

  HGrMaterial                                 material = nullptr;
  std::vector<std::pair<FrameId, uint32_t>>   builds;
  std::function<void(FrameId)>                onBuild;
};

TEST_F(FrameContent, NewFrameIsBuiltOnceWithAllLayersAndKeepsItsModels) {
  FrameId f = Create(0);
  Step();
  EXPECT_EQ(builds, (std::vector<std::pair<FrameId, uint32_t>>{{f, 0x3FF}}));
  EXPECT_EQ(Layer(f, 4).Count(), 1u);
  Step();
  EXPECT_EQ(builds.size(), 1u);
  // Invalidating layers rebuilds only those; a move only re-captures.
  FrameInvalidateLayers(f, 0x30);
  Step();
  EXPECT_EQ(builds.back(), (std::pair<FrameId, uint32_t>{f, 0x30}));
  unsigned captures = GrDouble::Model(Layer(f, 6)[0]).captures;
  FrameSetRectOrigin(f, FramePoint{30, 30}, FramePoint{100, 50});
  Step();
  EXPECT_EQ(builds.size(), 2u);
  EXPECT_GT(GrDouble::Model(Layer(f, 6)[0]).captures, captures);
  // The same origin but a width of 120 instead of 100: a new size rebuilds all layers, where the
  // move above rebuilt none.
  FrameSetRectOrigin(f, FramePoint{30, 30}, FramePoint{120, 50});
  Step();
  EXPECT_EQ(builds.back(), (std::pair<FrameId, uint32_t>{f, 0x3FF}));
}

TEST_F(FrameContent, HiddenFramesLoseTheirModelsAndAreRebuiltWhenShown) {
  FrameId p = Create(0);
  FrameId c = Create(p);
  Step();
  ASSERT_EQ(Layer(c, 5).Count(), 1u);
  FrameShow(p, false);
  Step();
  EXPECT_EQ(Layer(p, 5).Count(), 0u);
  EXPECT_EQ(Layer(c, 5).Count(), 0u);
  // Hiding p marks all of c's layers invalid too, and that is what brings c back in full after the
  // show.
  EXPECT_EQ(FrameGetRecord(c)->content.invalid, 0x3FFu);
  builds.clear();
  FrameShow(p, true);
  Step();
  // Descendants before their ancestor.
  EXPECT_EQ(builds, (std::vector<std::pair<FrameId, uint32_t>>{{c, 0x3FF}, {p, 0x3FF}}));
  // An empty frame rectangle draws nothing either.
  FrameSetRectOrigin(c, FramePoint{0, 0}, FramePoint{0, 20});
  Step();
  EXPECT_EQ(Layer(c, 5).Count(), 0u);
}

TEST_F(FrameContent, DefaultBackgroundOpacityAndOwnOpacity) {
  g_hooks[1] = [](const FrameMsgHdr* hdr, void* data, void* result) {
    if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
      *((FrameBaseQuery*)data)->baseProc = FrameDefProc;
      return 0;
    }
    return FrameCallNextProc(hdr, data, result);
  };
  FrameId f = Create(0, 0, ProcB);
  FrameSetOpacity(f, 0.5f);
  Step();
  ASSERT_EQ(Layer(f, 0).Count(), 1u);
  GrDouble::ModelInfo& bg = GrDouble::Model(Layer(f, 0)[0]);
  EXPECT_EQ(GrDouble::Material(bg.materials[0]).spriteColor, 0xFF000000u);
  EXPECT_EQ(GrDouble::Material(bg.materials[0]).materialFlags, 0x3E0u);
  EXPECT_EQ(bg.alpha, 128);
  // The frame's models follow its opacity and its parent's.
  FrameId c = Create(f);
  Step();
  EXPECT_EQ(GrDouble::Model(Layer(c, 4)[0]).alpha, 128);
  FrameSetOpacity(c, 0.5f);
  // Opacities multiply down the tree: 0.5 * 255 = 127.5 gave 128 above, and 0.5 * 0.5 * 255 =
  // 63.75 gives 64 here.
  EXPECT_EQ(GrDouble::Model(Layer(c, 4)[0]).alpha, 64);
  // A frame with its own opacity is told instead.
  std::vector<float> told;
  g_hooks[0] = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_OPACITY)
      told.push_back(*(float*)data);
    return 0;
  };
  // From here c's models keep their alpha of 64; when f goes to 1, c's procedure gets the product
  // 1 * 0.5 in a message instead.
  FrameSetOwnOpacity(c, true);
  FrameSetOpacity(f, 1.0f);
  EXPECT_EQ(told, std::vector<float>{0.5f});
  EXPECT_EQ(GrDouble::Model(Layer(c, 4)[0]).alpha, 64);
}

TEST_F(FrameContent, TransparentFramesLeaveTheDrawListWithTheirSubtree) {
  FrameId p     = Create(0);
  FrameId c     = Create(p);
  FrameId popup = Create(c, FRAME_STYLE_POPUP);
  Step();
  uint32_t count = 0;
  FrCacheGetDrawList(&count);
  EXPECT_EQ(count, 4u);
  FrameSetOpacity(p, 0);
  EXPECT_TRUE(FrameGetRecord(p)->state & FRAME_STATE_TRANSPARENT);
  // The popup keeps its own opacity of 1 and isn't marked, yet it drops out of the list below
  // because its ancestor p is transparent.
  EXPECT_FALSE(FrameGetRecord(popup)->state & FRAME_STATE_TRANSPARENT);
  EXPECT_FLOAT_EQ(FrameGetOpacity(popup), 1);
  FrCacheGetDrawList(&count);
  EXPECT_EQ(count, 1u);  // the root only
  FrameSetOpacity(p, 1);
  FrCacheGetDrawList(&count);
  EXPECT_EQ(count, 4u);
}

TEST_F(FrameContent, FadesRunToTheirTargetThenDestroyOrStop) {
  FrameId f = Create(0);
  Step();
  // From 1 to 0 over one second, so 0.25 seconds leave 0.75, and 0.75 * 255 = 191.25 gives alpha
  // 191.
  FrameFadeOpacity(f, 1, 0, 1.0f, 0);
  Step(0.25f);
  EXPECT_FLOAT_EQ(FrameGetOpacity(f), 0.75f);
  EXPECT_EQ(GrDouble::Model(Layer(f, 4)[0]).alpha, 191);
  // Setting the opacity moves the fade along to that value.
  FrameSetOpacity(f, 0.5f);
  // The fade now counts as half done: 0.25 seconds more lead from 0.5 to 0.25, where the untouched
  // fade would only be at 0.5.
  Step(0.25f);
  EXPECT_FLOAT_EQ(FrameGetOpacity(f), 0.25f);
  Step(1.0f);
  EXPECT_FLOAT_EQ(FrameGetOpacity(f), 0);
  EXPECT_FALSE(FrameGetRecord(f)->contentFadeLink.IsLinked());

  // From the source; a fade of no time ends in the next step, and a
  // destroying fade takes the frame in the step after.
  FrameFadeOpacity(f, 0.2f, 0.2f, 5.0f, FRAME_FADE_FROM_SOURCE);
  EXPECT_FLOAT_EQ(FrameGetOpacity(f), 0.2f);
  // Both ends are 0.2, so the fade is over after 0.01 of its 5 seconds.
  Step(0.01f);
  EXPECT_FALSE(FrameGetRecord(f)->contentFadeLink.IsLinked());
  FrameFadeOpacity(f, 1, 1, 0, FRAME_FADE_DESTROY | FRAME_FADE_FROM_SOURCE);
  Step();
  EXPECT_TRUE(FrameIsValid(f));
  EXPECT_FLOAT_EQ(FrameGetOpacity(f), 1);
  Step();
  EXPECT_FALSE(FrameIsValid(f));
}

TEST_F(FrameContent, CaretLayerShowsOnlyWhileFocusedAndBlinks) {
  FrameId f = Create(0);
  Step();
  ASSERT_EQ(Layer(f, 7).Count(), 1u);
  EXPECT_EQ(GrDouble::Model(Layer(f, 7)[0]).submodelFlags, 0u);
  IFrame::ChangeState(FrameGetRecord(f), FRAME_STATE_FOCUSED, 0, 0);
  EXPECT_EQ(GrDouble::Model(Layer(f, 7)[0]).submodelFlags, 1u);
  FrameInvalidateLayers(f, 1u << 7);
  Step(0.1f);
  EXPECT_EQ(GrDouble::Model(Layer(f, 7)[0]).submodelFlags, 1u);
  // Counted from the rebuild, the checks fall at 0.1, 0.55 and 1.1 seconds: on, off, on.
  Step(0.45f);
  EXPECT_EQ(GrDouble::Model(Layer(f, 7)[0]).submodelFlags, 0u);
  Step(0.55f);
  EXPECT_EQ(GrDouble::Model(Layer(f, 7)[0]).submodelFlags, 1u);
  IFrame::ChangeState(FrameGetRecord(f), 0, FRAME_STATE_FOCUSED, 0);
  EXPECT_EQ(GrDouble::Model(Layer(f, 7)[0]).submodelFlags, 0u);
  FrameInvalidateLayers(f, 1u << 7);
  Step(0.6f);
  EXPECT_EQ(GrDouble::Model(Layer(f, 7)[0]).submodelFlags, 0u);
}

TEST_F(FrameContent, ModalDimmingFadesInOverAQuarterSecond) {
  FrameId modal = Create(0, FRAME_STYLE_MODAL);
  // A step of no time builds the dimming model with the fade still at its start, hence alpha 0
  // below.
  Step(0);
  IFrame::DimRecord* dim = FrameGetRecord(modal)->content.dim;
  ASSERT_TRUE(dim && dim->m_model);
  GrDouble::MaterialInfo& m = GrDouble::Material(GrDouble::Model(dim->m_model).materials[0]);
  EXPECT_EQ(m.sortOrder, 10u);
  EXPECT_EQ(m.textureOps[0], 7u);
  EXPECT_EQ(GrDouble::Model(dim->m_model).alpha, 0);
  // The end value 51 is a fifth of 255. Half of the quarter second gives 38, about three quarters
  // of 51, so the fade is not linear, and time past its end changes nothing.
  const struct {
    float   step;
    uint8_t alpha;
  } steps[] = {{0.125f, 38}, {0.125f, 51}, {0.75f, 51}};
  for (const auto& s : steps) {
    Step(s.step);
    EXPECT_EQ(GrDouble::Model(dim->m_model).alpha, s.alpha);
  }
  EXPECT_EQ(GrDouble::Live("material"), 2u);  // the test's and the dimming one
  FrameDestroy(modal);
  EXPECT_EQ(GrDouble::Live("material"), 1u);
}

TEST_F(FrameContent, SelfInvalidationEndsTheStepWithOneLogLine) {
  LogCapture log;
  FrameId    a = Create(0), b = Create(0);
  Step();
  builds.clear();
  // a invalidates itself while it builds; b and c invalidate each other.
  FrameId c = Create(0);
  Step();
  onBuild = [&](FrameId f) {
    if (f == a)
      FrameInvalidateLayers(a, 0x10);
    else if (f == b)
      FrameInvalidateLayers(c, 0x10);
    else if (f == c)
      FrameInvalidateLayers(b, 0x10);
  };
  builds.clear();
  FrameInvalidateLayers(a, 0x10);
  FrameInvalidateLayers(b, 0x10);
  Step();
  // The bound is four builds of a frame in one step. The test itself did not invalidate c, which
  // gets its four from b's builds.
  EXPECT_EQ(BuildsOf(a), 4u);
  EXPECT_EQ(BuildsOf(b), 4u);
  EXPECT_EQ(BuildsOf(c), 4u);
  // a and b are held back at the bound; c's last build was asked for.
  EXPECT_EQ(log.Count(L"Frame: Cyclical model invalidation detected (layers:16)"), 2u);
  Step();
  EXPECT_EQ(BuildsOf(a), 8u);
  EXPECT_LE(log.lines.size(), 3u);  // at most once per frame
  onBuild = nullptr;
  // The request left over from the bound is built once, 8 + 1 = 9, and the second step finds
  // nothing to do.
  Step();
  Step();
  EXPECT_EQ(BuildsOf(a), 9u);
}

using FrameContentDeathTest = FrameContent;

// GoogleTest runs suites whose name ends in DeathTest before the others, and the alias gives the
// fixture such a name. EXPECT_DEATH runs its statement in a child process, so f stays usable from
// one check to the next.
TEST_F(FrameContentDeathTest, ContentOnlyWhileTheLayerIsRebuilt) {
  FrameId f = Create(0);
  EXPECT_DEATH(FrameAddMaterial(f, MathRect{0, 0, 1, 1}, material, FramePoint{1, 1}, FramePoint{0, 0}, 4, nullptr),
               "s_layerInvalid & 1 << layer");
  EXPECT_DEATH(FrameInvalidateLayers(f, 0), "flags");
  EXPECT_DEATH(FrameSetOpacity(f, 1.5f), "opacity <= 1");
  EXPECT_DEATH(FrameFadeOpacity(f, 0, 1, -1, 0), "seconds >= 0");
  EXPECT_DEATH(IFrame::ContentGeometry(FrameGetRecord(f), 5, 0), "switch variable 'element'");
}

}  // namespace
