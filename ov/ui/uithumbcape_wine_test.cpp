// The mission thumbnail and guild capes placed in a window on a real
// Direct3D 9 device: the frame system draws them, the frame is read back
// before it is presented and compared with the picture their rules give
// (a magenta square for a mission row without picture; capes half as wide
// as high, centred, at both texture resolutions), within a pixel at edges.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/gr/dx9/testing/dxwindow.h"
#include "ov/const/const.h"
#include "ov/download/dnapi.h"
#include "ov/guild/guildcli.h"
#include "ov/ui/uimissionthumb.h"
#include "ov/ui/uitabard.h"

// The test drives the frame system's events itself.
void EvtGrAttachDevice(HGrDevice) {}

// Mission 12's row names no picture; the others are not read.
const ConstMission* ConstMissionGetClientData(uint32_t mission) {
  static ConstMission row;
  row           = {};
  row.mapFileId = mission == 12 ? 0 : 164483;
  return &row;
}
uint32_t DownloadRequestFiles(uint32_t, const uint32_t*, uint32_t) { return 1; }
const ConstTabard* GuildCliGetGuildTabard(uint32_t) { return nullptr; }

namespace {

constexpr uint32_t CAPE = 0xFF20C040;  // the composite double's cloth, opaque once unpacked
constexpr uint32_t LOWER = 0xFFC04020;  // its lower half when striped
bool s_striped;

}  // namespace

// The composite layer's stand-in: cloth of one colour, its alpha in the
// lower half as the layer leaves it.
HGrTexture CompositeCreateTabardTexture(uint32_t resolution) {
  const GrDims          dims = resolution ? GrDims{128, 64} : GrDims{256, 128};
  std::vector<uint32_t> texels(dims.width * dims.height, 0);
  const void*           levels[1] = {texels.data()};
  return GrTextureCreate(levels, GR_FORMAT_ARGB_8888, dims, 1, GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_NO_MIPS);
}
void CompositeDrawTabard(HGrTexture texture, uint32_t resolution, const uint32_t*, uint32_t) {
  const uint32_t        w = resolution ? 128 : 256, h = resolution ? 64 : 128;
  std::vector<uint32_t> texels(w * h, (CAPE & 0x00FFFFFF) | 0x7F000000);
  if (s_striped)
    std::fill(texels.begin() + w * h / 2, texels.end(), (LOWER & 0x00FFFFFF) | 0x7F000000);
  const void*           levels[1] = {texels.data()};
  HGrTexture            cloth     = GrTextureCreate(levels, GR_FORMAT_ARGB_8888, GrDims{w, h}, 1, GR_TEXTURE_NO_MIPS);
  GrTextureBltAll(texture, GrPoint2{0, 0}, cloth, 0);
  HandleRelease(cloth);
}

namespace {

struct Rect {
  int x0, y0, x1, y1;
  uint32_t argb;
};

std::vector<uint32_t> s_frame;
int RootProc(const FrameMsgHdr* hdr, void*, void*) {
  if (hdr->msgId == FRAME_MSG_RENDER_DONE) {
    s_frame.assign(640 * 480, 0);
    GrDeviceReadFrame(nullptr, GR_FORMAT_ARGB_8888, GrDims{640, 480}, s_frame.data());
  }
  return 0;
}

// Red, green and blue within 3 of each other (the cape's alpha is 254 once
// unpacked).
bool Near(uint32_t a, uint32_t b) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs((int)(a >> s & 0xFF) - (int)(b >> s & 0xFF)) > 3)
      return false;
  return true;
}

struct UiThumbCapeWine : DxWindowFixture {
  PropContext* prop = nullptr;

  void SetUp() override {
    prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(prop);
    DxWindowFixture::SetUp();
    FrameInit(device);
    FrameOnSizeEvent(640, 480);
  }
  void TearDown() override {
    FrameShutdown();
    DxWindowFixture::TearDown();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
  }
  // A window-sized frame that reads each frame back before it is presented.
  static FrameId Root() {
    FrameId root = FrameCreate(0, 0, 0, RootProc, 0, nullptr);
    FrameSetRectOrigin(root, FramePoint{0, 0}, FramePoint{640, 480});
    FrameRegisterMessage(root, FRAME_MSG_RENDER_DONE);
    return root;
  }
  // Pixels per frame unit: the screen's size in units over its pixels.
  static float Scale() {
    FramePoint screen;
    FrameGetScreenSize(&screen);
    return 640 / screen.x;
  }
  // Frames until the texture changes have run; the last one read back.
  void Draw() {
    uint32_t sample[2] = {};
    for (int i = 0; i < 4; ++i) {
      FrameOnUpdateEvent(16);
      FrameOnFrameEvent(sample);
    }
  }
};

TEST_F(UiThumbCapeWine, ThumbnailAndCapesDrawWhereTheirRulesPlaceThem) {
  s_striped = false;
  FrameId root = Root();
  FrameId thumb = FrameCreate(root, UI_THUMB_STYLE_NO_HIGHLIGHT | UI_THUMB_STYLE_NO_TEXT, 1, UiMissionThumbProc, 12,
                              nullptr);
  FrameSetRectOrigin(thumb, FramePoint{20, 20}, FramePoint{100, 100});
  const UiTabardRequest colour = {5, nullptr};
  FrameId cape = FrameCreate(root, 0, 2, UiTabardProc, (uintptr_t)&colour, nullptr);
  FrameSetRectOrigin(cape, FramePoint{200, 20}, FramePoint{100, 100});
  FrameId full = FrameCreate(root, UI_TABARD_STYLE_FULL_RES, 3, UiTabardProc, (uintptr_t)&colour, nullptr);
  FrameSetRectOrigin(full, FramePoint{360, 40}, FramePoint{160, 80});
  Draw();
  ASSERT_EQ(640u * 480u, s_frame.size());

  // Frame rectangles run from the bottom left, the read-back's rows from the top.
  const float k = Scale();
  std::vector<Rect> expect;
  auto add = [&](float x0, float y0, float x1, float y1, uint32_t argb) {
    expect.push_back({(int)std::lround(x0 * k), (int)std::lround(480 - y1 * k), (int)std::lround(x1 * k),
                      (int)std::lround(480 - y0 * k), argb});
  };
  add(20, 20, 120, 120, UI_THUMB_NONE_COLOR);
  add(225, 20, 275, 120, CAPE);  // 100 x 100: 50 x 100, centred
  add(420, 40, 460, 120, CAPE);  // 160 x 80: 40 x 80, centred
  // Pixels within one of an edge may fall either way.
  int wrong = 0, checked = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint32_t want   = 0xFF000000;
      bool     onEdge = false;
      for (const Rect& r : expect) {
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1)
          want = r.argb;
        const bool inX = x >= r.x0 - 1 && x <= r.x1, inY = y >= r.y0 - 1 && y <= r.y1;
        onEdge = onEdge || (inX && inY && (x <= r.x0 || x >= r.x1 - 1 || y <= r.y0 || y >= r.y1 - 1));
      }
      if (onEdge)
        continue;
      ++checked;
      if (!Near(s_frame[y * 640 + x], want) && wrong++ < 5)
        ADD_FAILURE() << "at " << x << ", " << y << ": " << std::hex << s_frame[y * 640 + x] << " for " << want;
    }
  EXPECT_EQ(0, wrong);
  EXPECT_GT(checked, 640 * 480 * 9 / 10);
  FrameDestroy(root);
}

// The cloth lies on its side in the texture: its rows turn into the cape's
// columns.
TEST_F(UiThumbCapeWine, TheCapeTextureIsTurnedByAQuarter) {
  s_striped = true;
  FrameId root = Root();
  const UiTabardRequest colour = {6, nullptr};
  FrameId cape = FrameCreate(root, 0, 1, UiTabardProc, (uintptr_t)&colour, nullptr);
  FrameSetRectOrigin(cape, FramePoint{100, 100}, FramePoint{200, 400});
  Draw();
  ASSERT_EQ(640u * 480u, s_frame.size());
  const float k = Scale();
  auto at = [&](float x, float y) { return s_frame[(int)(480 - y * k) * 640 + (int)(x * k)]; };
  // Quarters of the 200 x 400 cape: left and right differ, top and bottom agree.
  const uint32_t left = at(150, 300), right = at(250, 300), top = at(200, 400), bottom = at(200, 200);
  EXPECT_TRUE((Near(left, CAPE) && Near(right, LOWER)) || (Near(left, LOWER) && Near(right, CAPE)))
      << std::hex << left << " " << right;
  EXPECT_TRUE(Near(top, bottom)) << std::hex << top << " " << bottom;
  FrameDestroy(root);
}

}  // namespace
