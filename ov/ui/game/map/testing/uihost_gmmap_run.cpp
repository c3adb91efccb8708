// uihost_run's world map case ("gmmap-world"), started once the root exists:
// over the login screen, with the world-map pack served, the character
// client gets an exploration bitmap of world 0 with a disc explored around
// the chunks (4..6, 2..3), and a frame draws the continent of world 0
// through CGmMapView (world-map mode, a travel marker beside the player)
// at the zoom blends 1, 0.5 and 0. The log gets:
//   gmmap chunks N models M materials F   the cache after the first pass
//   gmmap batches A B                     the batches drawn at amount A
// Pictures: "gmmap-world-detail" (amount 1: parchment and detail chunks),
// "gmmap-world-blend" (0.5: chunks over the fading satellite),
// "gmmap-world-overview" (0: parchment and satellite).
#include <windows.h>

#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "ov/char/cli/charmap.h"
#include "ov/ui/game/map/gmmapview.h"
#include "ov/ui/testing/uihost_cases.h"

namespace {

enum : int32_t { CODE_MAP = 230 };
enum : uint32_t { CHUNK_FILE = 3300013, CLEAR_DEPTH = 2 };  // world 0's chunk (4, 3)
constexpr MathRect kFrameRect = {80, 120, 720, 600};       // 640 x 480 of the root's units
constexpr MathRect kViewRect  = {2048, 1024, 3584, 2176};  // 1,536 x 1,152 world-map units

constexpr float kViewTime = 0.5f;  // seconds: the chunks' fade-ins (0.25 s) are over

CGmMapView* s_view;
float       s_viewTime;
FrameId     s_frame;
bool        s_started, s_done;
float       s_amount = 1;
unsigned    s_waits;

void Explore() {
  // World 0's bitmap: 256 blocks across, 512 down; a disc of blocks around
  // (88, 48) explored (each message marks the 3 x 3 around its cell).
  const uint32_t dims[2] = {256, 512};
  CharCliOnMapBitsStart(dims, 0);
  for (int y = 30; y <= 66; y += 2)
    for (int x = 66; x <= 110; x += 2)
      if ((x - 88) * (x - 88) + (y - 48) * (y - 48) <= 16 * 16) {
        const uint32_t cell[2] = {(uint32_t)x, (uint32_t)y};
        CharCliOnMapExplore(cell);
      }
}

// The window's part: the viewport and a clear depth for the flat map, no
// haze, then the view's frame.
int MapProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_RENDER_CLIENT && s_view && data) {
    struct Record {
      float    elapsed;
      MathRect viewport;
    };
    const Record* r = static_cast<const Record*>(data);
    // The view's clock stops at kViewTime: the drifting overlays stand
    // still for the pictures, whatever the machine's frame times.
    const float left = kViewTime - s_viewTime;
    const float step = r->elapsed > 0 ? (r->elapsed < left ? r->elapsed : left) : 0;
    s_viewTime += step;
    s_view->Update(step);
    s_view->SetRenderRect(kViewRect);
    GrDeviceSetViewport(nullptr, r->viewport);
    GrDeviceClear(nullptr, CLEAR_DEPTH, 0xFF000000);
    GrDevicePushHaze(nullptr);
    GrDeviceSetHaze(nullptr, 0, 0, 0);
    GrDeviceSetFadeRange(nullptr, 0, 0);
    s_view->Render();
    s_view->RenderMarker();
    GrDevicePopHaze(nullptr);
  }
  return FrameCallNextProc(hdr, data, result);
}

void Start() {
  Explore();
  s_view = new CGmMapView(0, GM_MAP_VIEW_WORLD_MAP);
  s_view->SetTransparency(1);
  s_view->SetAmount(1);
  s_view->SetMissionRect(2400, 1300, 3100, 1800);
  s_view->SetPlayerPosition(2700, 1500);
  s_view->SetMarkers(3, 3300, 1700, INFINITY, INFINITY);
  s_view->SetRenderRect(kViewRect);
  s_view->SetViewRect(kViewRect);
  uint32_t models = 0;
  for (int32_t y = 2; y < 6; ++y)
    for (int32_t x = 4; x < 8; ++x)
      if (const CGmMapChunk* c = s_view->Chunks().Find(x, y))
        models += c->model != nullptr;
  LogMsg(1, "uihost: gmmap chunks %u models %u materials %u", s_view->Chunks().Count(), models,
         s_view->Chunks().MaterialFlags());
  s_frame = FrameCreate(FrameGetChild(0, 0), FRAME_STYLE_VIEWPORT | FRAME_STYLE_POPUP, CODE_MAP, MapProc, 0,
                        L"UiHostMap");
  FrameSetRectOrigin(s_frame, FramePoint{kFrameRect.x0, kFrameRect.y0},
                     FramePoint{kFrameRect.x1 - kFrameRect.x0, kFrameRect.y1 - kFrameRect.y0});
  FrameEnableClientRender(s_frame, true);
}

void Shoot(const char* name);

void Pictures() {
  Shoot("gmmap-world-detail");
  UiHostAfter(0.5f, [] {
    s_amount = 0.5f;
    s_view->SetAmount(s_amount);
    UiHostAfter(0.5f, [] {
      Shoot("gmmap-world-blend");
      UiHostAfter(0.5f, [] {
        s_amount = 0;
        s_view->SetAmount(s_amount);
        UiHostAfter(0.5f, [] {
          Shoot("gmmap-world-overview");
          UiHostAfter(0.5f, [] { s_done = true; });
        });
      });
    });
  });
}

void WaitForTextures() {
  if (GrTextureFilesWaiting() && ++s_waits < 40) {
    UiHostAfter(0.5f, WaitForTextures);
    return;
  }
  UiHostAfter(0.5f, Pictures);
}

void Shoot(const char* name) {
  LogMsg(1, "uihost: gmmap batches %g %u", s_amount, s_view->LastBatchStarts().Count());
  UiHostPicture(name, &kFrameRect, 1);
}

}  // namespace

UiHostCaseStep UiHostGmMapCase(const char* name, unsigned tick) {
  if (strcmp(name, "gmmap-world"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done) {
    FrameDestroy(s_frame);
    delete s_view;
    s_view = nullptr;
    return UIHOST_CASE_DONE;
  }
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (!s_started) {
    s_started = true;
    UiHostWhenArtReady([] {
      Start();
      // The layers' texture files are taken up over the following frames
      // (and the satellite tiles' alpha written): the pictures wait for them.
      UiHostAfter(0.5f, WaitForTextures);
    }, CHUNK_FILE);
  }
  if (tick > 80) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
