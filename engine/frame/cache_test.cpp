#include "engine/frame/frametest.h"

using namespace FrameTest;

namespace {

// Frames of ProcA draw one quad in each layer of their user data's mask;
// ProcB's answer message 49 through `onRender`.
class FrameCache : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    g_hooks[0] = [](const FrameMsgHdr* hdr, void* data, void*) {
      if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
        auto*    rec  = (FrameBuildRecord*)data;
        uint32_t mask = FrameGetUserData(hdr->frameId) & rec->layers;
        for (uint32_t layer = 0; layer < FRAME_CONTENT_LAYERS; ++layer)
          if (mask & 1u << layer)
            FrameAddBorder(FrameBorderRecord{hdr->frameId, {0, 0, 10, 10}, 0xFFFFFFFF, ~0u, layer, nullptr});
      }
      return 0;
    };
    g_hooks[1] = [this](const FrameMsgHdr* hdr, void*, void*) {
      if (hdr->msgId == FRAME_MSG_RENDER_CLIENT) {
        GrDouble::Log().push_back("49");
        if (onRender)
          onRender(hdr->frameId);
      }
      return 0;
    };
  }
  void TearDown() override {
    onRender = nullptr;
    Fixture::TearDown();
  }
  FrameId Create(FrameId parent, uint32_t layers, float x, float y, uint32_t styles = 0, FrameProc proc = ProcA) {
    FrameId f = FrameCreate(parent, styles, 0, proc, 0, nullptr);
    FrameSetUserData(f, layers);
    FrameSetRectOrigin(f, FramePoint{x, y}, FramePoint{100, 100});
    return f;
  }
  void Frame(bool clear = true) {
    if (clear)
      GrDouble::ClearLog();
    FrameLayoutPass();
    IFrame::ContentStep(0.02f);
    FrCacheRender(0.02f);
    GrDouble::EndFrame();
  }
  static const GrDouble::ModelInfo* M(FrameId f, uint32_t layer, uint32_t i = 0) {
    return &GrDouble::Model(FrameGetRecord(f)->content.layers[layer][i]);
  }
  using Calls = std::vector<std::vector<const GrDouble::ModelInfo*>>;
  std::function<void(FrameId)> onRender;
};

TEST_F(FrameCache, SiblingsOfOneLayerShareADepthAndTheirLayersBatch) {
  FrameId p = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  FrameSetRectOrigin(p, FramePoint{0, 0}, FramePoint{500, 500});
  FrameId a = Create(p, 0x3, 0, 0);
  FrameId b = Create(p, 0x3, 200, 0);
  FrameId c = Create(p, 0x1, 0, 200);
  FrameSetLayer(c, 1);  // above both
  Frame();
  EXPECT_EQ(FrameGetRecord(a)->depth, FrameGetRecord(b)->depth);
  EXPECT_GT(FrameGetRecord(c)->depth, FrameGetRecord(a)->depth);
  EXPECT_EQ(GrDouble::RenderCalls(), (Calls{{M(a, 0), M(b, 0)}, {M(a, 1), M(b, 1)}, {M(c, 0)}}));
  // Replays reuse the commands; the list holds each model queued once.
  Frame();
  EXPECT_EQ(GrDouble::RenderCalls().size(), 3u);
  EXPECT_EQ(M(a, 0)->cachedCount, 1u);
  FrameInvalidateLayers(a, 0x2);
  Frame();
  EXPECT_EQ(M(b, 0)->cachedCount, 1u);
  EXPECT_EQ(GrDouble::RenderCalls(), (Calls{{M(a, 0), M(b, 0)}, {M(a, 1), M(b, 1)}, {M(c, 0)}}));
}

TEST_F(FrameCache, DimmingIsDrawnBeforeTheModalFramesOwnLayerZero) {
  FrameId modal = Create(0, 0x3, 100, 100, FRAME_STYLE_MODAL);
  Frame();
  const IFrame::DimRecord* dim = FrameGetRecord(modal)->content.dim;
  ASSERT_TRUE(dim && dim->m_model);
  EXPECT_EQ(GrDouble::RenderCalls(), (Calls{{&GrDouble::Model(dim->m_model), M(modal, 0)}, {M(modal, 1)}}));
}

TEST_F(FrameCache, ClientRenderComesAfterTheClientViewportAndBeforeClientLayers) {
  FrameId v = Create(0, 0, 0, 0, FRAME_STYLE_VIEWPORT, ProcB);
  FrameSubclass(v, ProcA, 0);  // ProcA draws, then passes message 49 on
  g_hooks[0] = [h = g_hooks[0]](const FrameMsgHdr* hdr, void* data, void* result) {
    h(hdr, data, result);
    return FrameCallNextProc(hdr, data, result);
  };
  FrameSetUserData(v, 0x21);  // layers 0 and 5
  Frame();
  std::vector<std::string> log = GrDouble::Log();
  std::vector<std::string> expected = {"viewport 0 0 1 1", "render 1 1", "viewport 0 0 0.0520833 0.0925926",
                                       "49", "render 1 1", "viewport 0 0 1 1"};
  EXPECT_EQ(log, expected);
  FrameEnableClientRender(v, false);
  Frame();
  EXPECT_EQ(std::count(GrDouble::Log().begin(), GrDouble::Log().end(), "49"), 0);
}

TEST_F(FrameCache, FramesOffScreenDrawNothingAndAreLoggedOnce) {
  FrameId a = Create(0, 0x11, 0, 0, FRAME_STYLE_VIEWPORT);
  FrameId b = Create(0, 0x11, 300, 0);
  Frame();
  // The viewport frame's clip splits the batches.
  EXPECT_EQ(GrDouble::RenderCalls(), (Calls{{M(a, 0)}, {M(a, 4)}, {M(b, 0)}, {M(b, 4)}}));
  // Moved off screen by the layout: clipped, out of the draw order.
  FrameSetRectOrigin(b, FramePoint{5000, 0}, FramePoint{100, 100});
  Frame();
  EXPECT_EQ(GrDouble::RenderCalls(), (Calls{{M(a, 0)}, {M(a, 4)}}));

  // A kept command whose clip has left the screen since the build: its
  // models are skipped, not drawn into the previous viewport, and the log
  // line comes once per build.
  LogCapture log;
  FrameGetRecord(a)->m_clipRect = MathRect{3000, 0, 3100, 100};
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_EQ(GrDouble::RenderCalls(), (Calls{{M(a, 0)}}));
  }
  EXPECT_EQ(log.Count(L"FrCache: ignored invalid client viewport rect (1.562500,0.000000,1.000000,0.092593)"),
            1u);
  // A new build leaves the empty viewport out altogether.
  FrameInvalidateLayers(a, 0x10);
  Frame();
  EXPECT_EQ(GrDouble::RenderCalls(), (Calls{{M(a, 0)}}));
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(FrameCache, ClientRenderHandlersMayDestroyFramesMidReplay) {
  FrameId v     = Create(0, 0x11, 0, 0, FRAME_STYLE_VIEWPORT, ProcB);
  FrameId later = Create(0, 0x11, 300, 0);
  FrameId child = Create(v, 0x11, 10, 10);
  Frame();
  onRender = [&](FrameId self) {
    FrameDestroy(later);
    FrameDestroy(child);
    FrameDestroy(self);
  };
  Frame();
  EXPECT_FALSE(FrameIsValid(v));
  EXPECT_FALSE(FrameIsValid(later));
  EXPECT_EQ(GrDouble::RenderCalls().size(), 0u);  // v has no layer 0: nothing was drawn before 49
  EXPECT_EQ(GrDouble::Live("model"), 0u);         // the list let go of the released models
  Frame();
  EXPECT_EQ(GrDouble::RenderCalls().size(), 0u);
}

}  // namespace
