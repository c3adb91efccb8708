// Cursors: the built-in arrow, the choice between hover, frame and system
// cursors, showing and hiding (also for mouse look), the hardware cursor
// sent only when it changed, the software cursor and the drag frame.
#include <cmath>

#include "base/os/input.h"
#include "engine/frame/inputtest.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/img/img.h"

using namespace FrameTest;

namespace {

typedef std::vector<std::string> Lines;

class FrameCursor : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    FrameGetScreenSize(&screen);
    g_hooks[0] = [this](const FrameMsgHdr* hdr, void* data, void* result) {
      if (hdr->msgId == FRAME_MSG_HIT_TEST && hdr->frameId == nonclient && *((FrameHitTestMsg*)data)->code)
        *((FrameHitTestMsg*)data)->code = 4;  // a resize corner: system cursor 5
      if (hdr->msgId == FRAME_MSG_QUERY_CLOSE)
        *(uint32_t*)result = 1;  // every close is vetoed
      return 0;
    };
    // System cursor i: hot spot (i, 10 + i), so that each shows by its hot spot.
    // The system textures, as the copies a frame takes of them tell.
    FrameId probe = FrameCreate(0, 0, 0, ProcB, 0, nullptr);
    for (uint32_t i = 0; i < FRAME_CURSORS; ++i) {
      FrameSetSystemCursorArt(i, (L"cursor" + std::to_wstring(i)).c_str(), FrameHotSpot{i, 10 + i});
      FrameClearCursor(probe);
      FrameSetCursor(probe, i);
      sys[i] = GrDouble::Texture(FrameGetRecord(probe)->cursor->texture).copyOf;
    }
    FrameDestroy(probe);
    GrDouble::CursorCalls().clear();
    // Outside the test's frames nothing is hovered.
    FrameSetMouseFlags(IFrame::Root()->msg.frameId, 0, FRAME_MOUSE_HOVER);
  }
  FrameId Box(float x, float y, float w, float h) {
    FrameId f = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
    FrameSetRectOrigin(f, FramePoint{x, y}, FramePoint{w, h});
    FrameLayoutPass();
    return f;
  }
  void Move(float x, float y) {
    EventMouse e = {5, 0, x / screen.x, y / screen.y, 0, 0};
    Dispatch(EVENT_MOUSE_MOVE, &e, sizeof(e));
  }
  void CursorEvent(uint32_t shown) { Dispatch(EVENT_CURSOR, &shown, sizeof(shown)); }
  // Runs a rendered frame; the hardware cursor calls it made.
  Lines Frame() {
    GrDouble::CursorCalls().clear();
    FrameOnUpdateEvent(16);
    FrameOnFrameEvent(&sample);
    return GrDouble::CursorCalls();
  }
  // The call that shows system cursor i, or a frame record.
  std::string Sys(uint32_t i) const { return Shows(SysSerial(i), i, 10 + i); }
  static std::string Shows(unsigned serial, uint32_t hx, uint32_t hy) {
    return "cursor " + std::to_string(serial) + " " + std::to_string(hx) + " " + std::to_string(hy);
  }
  unsigned SysSerial(uint32_t i) const { return sys[i]; }
  // The hardware cursor calls since the last look.
  Lines Calls() {
    Lines out;
    out.swap(GrDouble::CursorCalls());
    return out;
  }

  FramePoint screen = {0, 0};
  FrameId    nonclient = 0;
  uint32_t   sample    = 0;
  unsigned   sys[FRAME_CURSORS] = {};
};

// The built-in pointer as the platform's DXT1 decoder reads it.
using FrameCursorArrow = Fixture;
TEST_F(FrameCursorArrow, TheBuiltInArrowIsBlackWhiteAndClearWithItsTipOpaque) {
  FrameId f = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
  unsigned sys0 = 0;
  for (uint32_t i = 0; i < FRAME_CURSORS; ++i) {
    FrameSetCursor(f, i);
    const IFrame::CursorArt* art = FrameGetRecord(f)->cursor;
    EXPECT_EQ(art->hotX, 0u);
    EXPECT_EQ(art->hotY, 0u);
    const GrDouble::TextureInfo& tex = GrDouble::Texture(art->texture);
    if (!i)
      sys0 = tex.copyOf;
    EXPECT_EQ(tex.format, (unsigned)GR_FORMAT_DXT1);
    EXPECT_EQ(tex.dims.width, 32u);
    EXPECT_EQ(tex.dims.height, 32u);
    EXPECT_EQ(tex.flags, IGrTextureNormalizeFlags(68));
    ASSERT_EQ(tex.dxt1.size(), 512u);
    uint32_t pixels[32][32];
    for (unsigned b = 0; b < 64; ++b) {
      uint32_t texels[16];
      ImgDxtDecodeBlock(texels, &tex.dxt1[b * 8], DXT_ALPHA_NONE, DXT_COLOR_STRAIGHT);
      for (unsigned t = 0; t < 16; ++t)
        pixels[b / 8 * 4 + t / 4][b % 8 * 4 + t % 4] = texels[t];
    }
    unsigned black = 0, white = 0, right = 0, bottom = 0;
    for (unsigned y = 0; y < 32; ++y)
      for (unsigned x = 0; x < 32; ++x) {
        uint32_t p = pixels[y][x];
        if (p >> 24 == 0)
          continue;
        ASSERT_TRUE(p == 0xFF000000u || p == 0xFFFFFFFFu) << x << "," << y << ": " << std::hex << p;
        (p == 0xFF000000u ? black : white)++;
        right  = std::max(right, x);
        bottom = std::max(bottom, y);
      }
    EXPECT_EQ(pixels[0][0], 0xFF000000u);
    EXPECT_GT(black, 20u);
    EXPECT_GT(white, 60u);
    EXPECT_LT(right, 20u);  // about 16 x 24
    EXPECT_LT(bottom, 28u);
  }
  // Before any art is set the cursor shows the arrow at (0, 0).
  uint32_t sample = 0;
  FrameOnUpdateEvent(16);
  FrameOnFrameEvent(&sample);
  EXPECT_EQ(GrDouble::CursorCalls(), (Lines{"cursor " + std::to_string(sys0) + " 0 0"}));
}

TEST_F(FrameCursor, TheHoverFrameOrTheSystemIndexChoosesTheCursor) {
  FrameId plain = Box(0, 0, 100, 100);
  nonclient     = Box(200, 0, 100, 100);
  FrameId own   = Box(400, 0, 100, 100);
  FrameSetCursor(own, 1);
  unsigned ownRecord = GrDouble::Texture(FrameGetRecord(own)->cursor->texture).serial;
  EXPECT_EQ(Frame(), (Lines{Sys(0)}));
  // Nothing changed: nothing is sent.
  EXPECT_EQ(Frame(), Lines{});
  // A resize corner chooses system cursor 5; hovering a frame without its own
  // cursor shows system cursor 0 whatever the system index; nothing hovered
  // shows the system index.
  Move(250, 50);
  EXPECT_EQ(Frame(), (Lines{Sys(5)}));
  Move(50, 50);
  EXPECT_EQ(FrameGetMouseOver(), plain);
  EXPECT_EQ(Frame(), (Lines{Sys(0)}));
  IFrame::CursorSetSystemIndex(3);
  EXPECT_EQ(Frame(), Lines{});
  Move(800, 800);
  EXPECT_EQ(Frame(), (Lines{Sys(3)}));
  Move(450, 50);
  EXPECT_EQ(Frame(), (Lines{Shows(ownRecord, 1, 11)}));
  // A frame given art shows it at once, hovered or not; a move to another
  // frame replaces it.
  FrameSetCursorArt(plain, L"sword", FrameHotSpot{7, 7});
  unsigned plainRecord = GrDouble::Texture(FrameGetRecord(plain)->cursor->texture).serial;
  EXPECT_EQ(Frame(), (Lines{Shows(plainRecord, 7, 7)}));
  Move(460, 50);
  EXPECT_EQ(Frame(), Lines{});
  Move(250, 50);
  EXPECT_EQ(Frame(), (Lines{Sys(5)}));
  // Clearing the hovered frame's cursor, and destroying the hovered frame,
  // fall back to the system cursors.
  Move(450, 50);
  Frame();
  FrameClearCursor(own);
  EXPECT_EQ(Frame(), (Lines{Sys(0)}));
  FrameSetCursorArt(own, L"sword", FrameHotSpot{7, 7});
  IFrame::CursorSetSystemIndex(2);
  FrameDestroy(own);
  EXPECT_EQ(Frame(), (Lines{Sys(2)}));
  // Art files load once.
  EXPECT_EQ(GrDouble::TextureLoads(L"sword"), 1u);
}

TEST_F(FrameCursor, OverlaysAndCopiesShowOnAHoveredFrameWithoutARecord) {
  FrameId f = Box(0, 0, 100, 100);
  Move(50, 50);
  Frame();
  FrameSetCursorOverlay(f, L"ban");
  const GrDouble::TextureInfo& tex = GrDouble::Texture(FrameGetRecord(f)->cursor->texture);
  // A copy of system cursor 0 with the overlay blended over it.
  EXPECT_EQ(tex.copyOf, SysSerial(0));
  ASSERT_FALSE(tex.blits.empty());
  EXPECT_EQ(tex.blits.back().flags, 1u);
  EXPECT_EQ(Frame(), (Lines{Shows(tex.serial, 0, 10)}));
  // A changed record that is active shows through its dirty flag.
  FrameSetCursor(f, 4);
  EXPECT_EQ(tex.blits.back().flags, 0u);
  EXPECT_EQ(Frame(), (Lines{Shows(tex.serial, 4, 14)}));
  HGrTexture extra = GrDouble::MakeTexture(32, 32);
  FrameSetCursorOverlayTexture(f, extra);
  EXPECT_EQ(tex.blits.back().source, GrDouble::Texture(extra).serial);
  EXPECT_EQ(Frame(), (Lines{Shows(tex.serial, 4, 14)}));
  HandleRelease(extra);
}

TEST_F(FrameCursor, HidesCountAndMouseLookHidesOnce) {
  Frame();
  GrDouble::CursorCalls().clear();
  FrameShowCursor(false);
  FrameShowCursor(false);
  EXPECT_EQ(Calls(), (Lines{"cursor none"}));
  FrameShowCursor(true);
  EXPECT_EQ(Frame(), Lines{});
  FrameShowCursor(true);
  EXPECT_EQ(Frame(), (Lines{Sys(0)}));
  // Two buttons of mouse look hide it twice, a capture loss shows it once:
  // shown.
  GrDouble::CursorCalls().clear();
  CursorEvent(0);
  CursorEvent(0);
  EXPECT_EQ(Calls(), (Lines{"cursor none"}));
  CursorEvent(1);
  EXPECT_EQ(Frame(), (Lines{Sys(0)}));
  // A show without a hide changes nothing: one hide still hides.
  GrDouble::CursorCalls().clear();
  CursorEvent(1);
  FrameShowCursor(false);
  EXPECT_EQ(Calls(), (Lines{"cursor none"}));
  EXPECT_EQ(Frame(), Lines{});
  FrameShowCursor(true);
  // A damaged record is dropped.
  uint8_t odd[2] = {};
  Dispatch(EVENT_CURSOR, odd, sizeof(odd));
  EXPECT_EQ(Frame(), (Lines{Sys(0)}));
}

#ifndef _WIN32
// The platform's input as the event system translates it: two buttons of
// mouse look hide the cursor twice, the lost capture shows it once.
TEST_F(FrameCursor, CaptureLossDuringTwoButtonMouseLookLeavesTheCursorShown) {
  auto tick = [this] {
    FakeEnv::ms += 16;
    EventContextTick(ctx, FakeEnv::ms);
    EvtPropSet(ctx->prop);
  };
  Frame();
  GrDouble::CursorCalls().clear();
  OsInputHostPush({OS_INPUT_SIZE, 200, 100, 0, 0, nullptr});
  OsInputHostPush({OS_INPUT_BUTTON_DOWN, 50, 49, BUTTON_LEFT, 0, nullptr});
  OsInputHostPush({OS_INPUT_BUTTON_DOWN, 50, 49, BUTTON_RIGHT, 0, nullptr});
  tick();
  EventBeginMouseLook(BUTTON_LEFT);
  EventBeginMouseLook(BUTTON_RIGHT);
  tick();
  EXPECT_EQ(Calls(), (Lines{"cursor none"}));
  OsInputHostPush({OS_INPUT_CAPTURE_LOST, 0, 0, 0, 0, nullptr});
  tick();
  EXPECT_EQ(Calls(), (Lines{Sys(0)}));  // sent by the tick's frame
}
#endif

TEST_F(FrameCursor, TheDragFrameFollowsTheMouseAndIsDestroyedDespiteAVeto) {
  FrameId below = Box(0, 0, 500, 500);
  Move(100, 100);
  FrameId drag = FrameDragCreate(0, ProcA, 0, FramePoint{5, 10}, FramePoint{40, 30});
  ASSERT_TRUE(drag);
  EXPECT_TRUE(FrameIsDragFrame(drag));
  EXPECT_FALSE(FrameIsDragFrame(below));
  EXPECT_EQ(FrameGetChild(0, FRAME_CODE_DRAG), drag);
  FrameLayoutPass();
  MathRect r;
  FrameGetRect(&r, drag);
  EXPECT_NEAR(r.x0, 95, 0.01);
  EXPECT_NEAR(r.y0, 90, 0.01);
  EXPECT_NEAR(r.x1, 135, 0.01);
  Move(200, 150);
  FrameLayoutPass();
  FrameGetRect(&r, drag);
  EXPECT_NEAR(r.x0, 195, 0.01);
  EXPECT_NEAR(r.y0, 140, 0.01);
  // It never takes the mouse.
  EXPECT_EQ(FrameGetMouseOver(), below);
  FrameDragDestroy();
  EXPECT_FALSE(FrameIsValid(drag));
  FrameDragDestroy();
  // Ending a drag destroys it too.
  drag = FrameDragCreate(0, ProcA, 0, FramePoint{0, 0}, FramePoint{10, 10});
  FrameDragBegin(below, 0, 0, 0, nullptr, 0);
  FrameDragEnd();
  EXPECT_FALSE(FrameIsValid(drag));
}

// A device without a hardware cursor: a 32-pixel quad drawn last.
class FrameSoftwareCursor : public FrameCursor {
 protected:
  void SetUp() override {
    GrDouble::SetAdapterFlags(0);
    FrameCursor::SetUp();
  }
  void TearDown() override {
    FrameCursor::TearDown();
    GrDouble::SetAdapterFlags(GR_ADAPTER_HW_CURSOR);
  }
  // The cursor model, when a frame drew one after the render cache (whose
  // replay ends with the whole-screen viewport).
  const GrDouble::ModelInfo* Drawn() {
    GrDouble::ClearLog();
    Frame();
    const Lines& log = GrDouble::Log();
    size_t       n   = log.size();
    if (n < 3 || log[n - 1] != "endframe" || log[n - 2] != "render 1 1" || log[n - 3] != "viewport 0 0 1 1")
      return nullptr;
    return GrDouble::RenderCalls().back()[0];
  }
  static unsigned TextureOf(const GrDouble::ModelInfo* model) {
    return GrDouble::Texture(GrDouble::Material(model->materials[0]).textures[0]).serial;
  }
  static float Width(const GrDouble::ModelInfo* model) {
    const std::vector<float>& v = GrDouble::Geoset(model->geosets[0]).vertices;
    float lo = v[0], hi = v[0];
    for (size_t i = 0; i < v.size(); i += 5) {
      lo = std::min(lo, v[i]);
      hi = std::max(hi, v[i]);
    }
    return hi - lo;
  }
  bool Logged(const std::string& line) {
    const Lines& log = GrDouble::Log();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
};

TEST_F(FrameSoftwareCursor, IsDrawnAsAModelThatFollowsTheMouse) {
  const GrDouble::ModelInfo* model = Drawn();
  ASSERT_TRUE(model);
  EXPECT_EQ(TextureOf(model), SysSerial(0));
  const GrDouble::MaterialInfo& material = GrDouble::Material(model->materials[0]);
  EXPECT_EQ(material.materialFlags, 992u);
  EXPECT_EQ(material.sortOrder, 11u);
  float s = FrameGetUiScale();
  EXPECT_NEAR(Width(model), 32 * s, 1e-4);
  EXPECT_TRUE(GrDouble::CursorCalls().empty());
  // Each move places it again; the hot spot's pixel centre sits on the mouse.
  unsigned captures = model->captures;
  GrDouble::ClearLog();
  FrameId f = Box(0, 0, 100, 100);
  FrameSetCursorArt(f, L"sword", FrameHotSpot{8, 0});
  Move(50, 60);
  EXPECT_GT(model->captures, captures);
  model = Drawn();
  ASSERT_TRUE(model);
  EXPECT_NEAR(model->world.m[0][3], -8.5f * s, 1e-4);
  EXPECT_NEAR(model->world.m[1][3], -31.5f * s, 1e-4);
  EXPECT_NEAR(model->view.m[0][3], 50.0f / screen.x * screen.x, 1e-4);
  EXPECT_NEAR(model->view.m[1][3], 60.0f / screen.y * screen.y, 1e-4);
  EXPECT_NEAR(model->view.m[2][3], 1, 1e-6);
  ASSERT_TRUE(model);
  EXPECT_EQ(TextureOf(model), GrDouble::Texture(FrameGetRecord(f)->cursor->texture).serial);
  // Hidden: not drawn.
  FrameShowCursor(false);
  EXPECT_FALSE(Drawn());
  FrameShowCursor(true);
  // A new window size keeps it 32 pixels with the active image.
  FrameOnSizeEvent(800, 600);
  FrameGetScreenSize(&screen);
  model = Drawn();
  ASSERT_TRUE(model);
  EXPECT_NE(FrameGetUiScale(), s);
  EXPECT_NEAR(Width(model), 32 * FrameGetUiScale(), 1e-4);
  EXPECT_EQ(TextureOf(model), GrDouble::Texture(FrameGetRecord(f)->cursor->texture).serial);
  EXPECT_TRUE(GrDouble::CursorCalls().empty());
}

}  // namespace
