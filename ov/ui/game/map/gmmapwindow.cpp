// The map window: the floating "MapWindow" of the game view and the mission
// map that the world map screen embeds. It follows the focused agent (or
// marker), pans by a drag, zooms by the wheel or a middle drag, and hands
// per-frame work, input and UI messages to its layers.
#include <cmath>
#include <limits>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/map/path.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charrequest.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/map/gmmap.h"
#include "ov/ui/game/map/gmmapwndint.h"

namespace {
enum : uint32_t {
  FILE_ARROW          = 23867,
  FILE_ARROW_OBSERVER = 158487,
  FILE_GRAB_CURSOR    = 89821,
  TEXT_MAP            = 699,
  TEXT_MAP_OF         = 55784,
  ARROW_LOAD_FLAGS    = 16,
  ARROW_VERTEX_FORMAT = GR_FVF_POSITION | GR_FVF_TEXCOORDS(1),  // 257
  CALLOUT_VERTEX_FORMAT = GR_FVF_POSITION,
  NOTIFY_DROP         = 6,
  CLEAR_DEPTH         = 2,
  BUTTON_LEFT         = 0x1,
  BUTTON_MIDDLE       = 0x2,
  MOUSE_WHEEL_MIDDLE  = 34,  // wheel and middle button
  MOUSE_DROP          = 8,
};

// Registered at creation (the layers add their own).
const uint32_t kUiMessages[] = {0x1000008E, 0x1000009E, 0x1000009F, 0x100000CB, 0x10000149, 0x1000014B,
                                0x1000014C, 0x1000014E, 0x1000014D, 0x1000014F};

// State of one map window, reached through the frame's param from Create to Destroy. It owns the
// layers, the view and both models.
struct Window {
  FrameId                frame = 0;
  bool                   dragging = false;
  // The normalised mouse point of the last drag step, not of the press: Move advances it after
  // each event.
  FramePoint             anchor{0, 0};
  GmMapFollow            follow{{0, 0}, 0};
  CArray<CGmMapLayer*>   layers{64};
  float                  opacityFactor = 1;
  HGrModel               arrow         = nullptr;
  GmMapPoint             arrowDir{0, 1};
  CGmMapWindowView*      view = nullptr;
  // The point the tail aims at, in the parent frame's coordinates; BuildCallout maps it into this
  // frame.
  FramePoint             callout{0, 0};
  HGrModel               calloutModel = nullptr;
};

// Gives null before Create has stored the window and after Destroy has zeroed the param, so
// callers must check.
Window* Get(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Window*>(*hdr->param) : nullptr; }

bool AllZero(const GmMapRect& r) { return !(r.x0 | r.y0 | r.x1 | r.y1); }

// Null when the mission id is outside the table; callers then fall back to no world, no image and
// the plain title.
const ConstMission* CurrentRow() {
  const uint32_t mission = MissionCliGetMissionId();
  return mission < MISSIONS ? ConstMissionGetClientData(mission) : nullptr;
}

// Create takes this snapshot once, so a later change of party or heroes does not add or remove
// layers.
GmMapLayerInputs LayerInputs() {
  GmMapLayerInputs    in{};
  const ConstMission* row = CurrentRow();
  in.observer             = MissionCliIsObserver();
  in.imageFileId          = row ? row->imageFileId : 0;
  in.missionFlags         = MissionCliGetMissionFlags();
  in.mapKind              = MissionCliGetMap();
  in.leaderWithHenchmen   = PartyCliIsLeader() && PartyCliGetHenchmanCount(PartyCliGetOwnPartyId()) != 0;
  in.activeHeroes         = CharCliGetActiveHeroCount();
  return in;
}

// The view's rectangles from the current mission.
void SetUpView(CGmMapWindowView* v, const GmMapLayerInputs& in) {
  const ConstMission* row = CurrentRow();
  // WORLDS stands for "no world"; Create tests for it before it adds the continent layer.
  v->world                = row ? row->world : WORLDS;
  v->imageMap             = GmMapWinIsImageMap(in);
  GmMapViewRects rects{};
  if (v->imageMap) {
    MathRect map;
    MapGetRect(&map);
    rects = GmMapWinImageRects(map);
  } else if (row) {
    GmMapRect continent{0, 0, 0, 0};
    if (const ConstWorld* w = ConstWorldFind(row->world))
      continent = {w->originX, w->originY, w->width, w->height};
    rects = GmMapWinContinentRects(GmMapGetMissionRect(MissionCliGetMissionId()), row->iconX, row->iconY, continent);
  }
  // Both rectangles must be set before SetCenter, which clamps against one and, when embedded,
  // takes its centre from the other.
  v->origin = rects.origin;
  v->clamp  = rects.clamp;
  // The corners are widened to 64 bits before the addition so that the sum cannot wrap. Corners
  // 100 and 340 give 220.
  v->follow = {(float)(((uint64_t)v->origin.x0 + v->origin.x1) / 2.0),
               (float)(((uint64_t)v->origin.y0 + v->origin.y1) / 2.0)};
  v->SetCenter(v->follow, true);
}

// The caller owns the returned model. A texture that fails to load gives a null material and so a
// null model, which PlaceArrow, Render and Destroy all accept.
HGrModel CreateArrow(bool observer) {
  struct Vertex {
    float x, y, z, u, v;
  };
  static const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
  const float           a = 1.0f / 64, b = 63.0f / 64;
  // The quad is 32 x 32 but not centred on its origin: it reaches 20.5 up and 11.5 down, so the
  // arrow turns about a point 4.5 below its middle.
  const Vertex          v[4] = {{-16, 20.5f, 0, a, a}, {16, 20.5f, 0, b, a}, {-16, -11.5f, 0, a, b}, {16, -11.5f, 0, b, b}};
  HGrTexture  t = GmMapLoadTexture(observer ? FILE_ARROW_OBSERVER : FILE_ARROW, ARROW_LOAD_FLAGS);
  HGrMaterial m = GmMapOneLayerMaterial(t, 7, 402, 0);
  if (t)
    HandleRelease(t);
  HGrGeoset g     = GrGeosetCreate(4, ARROW_VERTEX_FORMAT, v, 6, kQuad, 0);
  HGrModel  model = g && m ? GrModelCreateSimple(1, &g, &m, nullptr, nullptr) : nullptr;
  if (g)
    HandleClose(g);
  if (m)
    HandleRelease(m);
  return model;
}

// Update calls this each frame, and Create once so that the arrow has a transform before the first
// update. Position, direction, zoom and opacity are all read afresh.
void PlaceArrow(Window* w) {
  if (!w->arrow)
    return;
  CGmMapWindowView* v        = w->view;
  const bool        observer = MissionCliIsObserver();
  GmMapPoint        p        = v->follow;
  // An observer's arrow marks the camera's own position; otherwise it sits on the followed target.
  if (observer) {
    GrPoint3 eye, target;
    float    fov;
    GmCamGetView(&eye, &target, &fov);
    p = v->WorldToMap(eye.x, eye.y);
  }
  GrPoint3 look{0, 0, 0};
  GmCamGetLookVector(&look, observer);
  // The result is stored back because it is the fallback for the next frame. The angle below is
  // counter-clockwise from up: a look of (1, 0) gives atan2(-1, 0), a quarter turn clockwise, so
  // the arrow points right.
  w->arrowDir       = GmMapWinArrowDirection(w->arrowDir, look.x, look.y);
  // The arrow points up (+y); turn it to the look direction.
  const float angle = std::atan2(-w->arrowDir.x, w->arrowDir.y);
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{p.x, -p.y, 0});
  GrTransformRotate(GR_TRANSFORM_WORLD, angle, GrPoint3{0, 0, 1});
  // The projection enlarges map units by the zoom, so the inverse scale keeps the arrow the same
  // size at any zoom.
  GrTransformScaleUniform(GR_TRANSFORM_WORLD, 1.0f / v->GetZoom());
  GrModelSetTransform(w->arrow, 0);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
  // Opacity becomes a whole alpha held to 0..255, since a larger value would lose bits in the
  // shift by 24. An opacity of 0.5 gives floor(127.5) = 127, and the colour bits stay white.
  const float    a     = std::floor(FrameGetOpacity(w->frame) * w->opacityFactor * 255.0f);
  const uint32_t alpha = a <= 0 ? 0 : a >= 255 ? 255 : (uint32_t)a;
  GrModelSetSubmodelColor(w->arrow, alpha << 24 | 0x00FFFFFF);
}

void SetTitle(FrameId frame) {
  const ConstMission* row = CurrentRow();
  if (row && row->name) {
    // These buffers must stay alive until TextEncodeF has returned, because it is given pointers
    // into them.
    CArray<wchar_t> map, name;
    TextEncodeTo(&map, TEXT_MAP);
    TextEncodeTo(&name, row->name);
    FrameSetTitle(frame, TextEncodeF(TEXT_MAP_OF, 10, map.Ptr(), 11, name.Ptr(), 0));
  } else {
    FrameSetTitle(frame, TextEncode(TEXT_MAP));
  }
}

// Builds the window in a fixed order: the view first, as every layer is created with a pointer to
// it, then its rectangles, then the layers. The order of the Add calls is both the drawing order
// and, reversed, the order in which presses are offered.
void Create(const FrameMsgHdr* hdr) {
  ASSERTMSG(!*hdr->param, "!*hdr.param");
  Window* w   = new Window;
  w->frame    = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(w);
  w->view     = new CGmMapWindowView(hdr->frameId, (hdr->styles & GM_MAP_WIN_EMBEDDED) != 0);
  const GmMapLayerInputs in = LayerInputs();
  SetUpView(w->view, in);
  const uint32_t layers = GmMapWinChooseLayers(in);
  if (layers & GM_MAP_LAYER_IMAGE) {
    // This writes the zoom shared through the game context, so opening an image map also changes
    // the zoom that other map views read.
    w->view->SetZoom(GM_MAP_ZOOM_IMAGE);
    w->layers.Add(GmMapCreateImageLayer(w->view));
  } else if (w->view->world < WORLDS) {
    w->layers.Add(GmMapCreateWorldViewLayer(w->view));
  } else {
    // Such a window still opens, with its marker layer and arrow but no continent behind them.
    LogMsg(1, "Map: mission %u lies on no world map: no continent", MissionCliGetMissionId());
  }
  if (layers & GM_MAP_LAYER_FLAGS)
    w->layers.Add(GmMapCreateFlagLayer(w->view));
  w->layers.Add(GmMapCreateMarkerLayer(w->view));
  if (layers & GM_MAP_LAYER_AGENTS)
    w->layers.Add(GmMapCreateAgentLayer(w->view));
  FrameSetMouseFlags(w->frame, MOUSE_WHEEL_MIDDLE, 0);
  FrameEnableClientRender(w->frame, true);
  SetTitle(w->frame);
  FrameSetMouseFlags(w->frame, MOUSE_DROP, 0);
  FrameRegisterMessage(w->frame, FRAME_MSG_RENDER);
  for (uint32_t id : kUiMessages)
    FrameRegisterMessage(w->frame, id);
  w->arrow = CreateArrow(in.observer);
  PlaceArrow(w);
  w->view->SetCenter(w->view->follow, true);
}

void Destroy(const FrameMsgHdr* hdr) {
  Window* w = Get(hdr);
  if (!w)
    return;
  if (w->arrow)
    HandleRelease(w->arrow);
  // The layers go before the view because they were created with a pointer to it.
  for (CGmMapLayer* l : w->layers)
    delete l;
  delete w->view;
  if (w->calloutModel)
    HandleRelease(w->calloutModel);
  delete w;
  *hdr->param = 0;
}

// One frame of work. The target is chosen first, the spring moves next, and only then is the
// follow rule asked, since it judges the rectangle visible after the step. Layers and arrow come
// last so that they see the new state.
void Update(Window* w, float elapsed) {
  // The negated comparison also catches NaN, which would otherwise get into the spring and stay
  // there.
  if (!(elapsed >= 0) || !std::isfinite(elapsed))
    elapsed = 0;
  CGmMapWindowView* v = w->view;
  // The focused agent, else the followed marker; else the last place.
  GmMapPoint        target = v->follow;
  float             pos[3];
  const uint32_t    agent  = AvGetFocusAgent();
  CharCliMarkerInfo marker;
  if (agent && AvValidate(agent) && AvGetPosition(pos, agent))
    target = v->WorldToMap(pos[0], pos[1]);
  else if (const uint32_t id = AvGetFocusMarker(); id && CharCliGetMarker(id, &marker))
    target = v->WorldToMap(marker.position.x, marker.position.y);
  // Stored even while a drag or hold keeps the view still, so the arrow goes on moving with the
  // agent.
  v->follow = target;
  v->Step(elapsed);
  // Not immediate: only the spring's target changes, and later steps glide towards it.
  if (GmMapWinFollowStep(&w->follow, target, elapsed, w->dragging, MissionCliIsObserver(), v->VisibleRect()))
    v->SetCenter(target, false);
  for (CGmMapLayer* l : w->layers)
    l->Update(elapsed);
  PlaceArrow(w);
}

void Render(Window* w, const MathRect* viewport) {
  GmMapBeginFlatRender(viewport, CLEAR_DEPTH);
  // Two passes put every layer's overlay above the normal content of all layers; the arrow is
  // drawn over both.
  for (CGmMapLayer* l : w->layers)
    l->Render();
  for (CGmMapLayer* l : w->layers)
    l->RenderOverlay();
  // With an all-zero origin there is no mission rectangle to place the arrow in, so it is left
  // out.
  if (w->arrow && !AllZero(w->view->origin)) {
    w->view->PushTransforms();
    GrModelCaptureTransforms(w->arrow);
    GrDeviceRenderModels(nullptr, 1, &w->arrow, 0);
    w->view->PopTransforms();
  }
  GmMapEndFlatRender();
}

// Carries the window and the message through the plain function pointer. It lives on Press's
// stack, so it is valid only while GmMapWinPress runs.
struct PressCtx {
  Window*              w;
  const FrameMouseMsg* msg;
};
bool OfferPress(void* ctx, uint32_t layer) {
  const PressCtx* p = static_cast<const PressCtx*>(ctx);
  return p->w->layers[layer]->OnMouseDown(*p->msg);
}

// Any result other than the two named values is the index of a layer that has already handled the
// press, so nothing more is done.
void Press(Window* w, const FrameMouseMsg& m) {
  PressCtx       ctx{w, &m};
  const uint32_t r = GmMapWinPress(MissionCliIsPrivileged(), m.modifiers, w->layers.Count(), OfferPress, &ctx);
  if (r == GM_MAP_PRESS_MOVE) {
    const GmMapPoint world = w->view->MapToWorld(w->view->NormToMap(m.x, m.y));
    CharCliMoveToPoint(PathPoint{world.x, world.y, 0, 0});
  } else if (r == GM_MAP_PRESS_DRAG) {
    w->dragging = true;
    w->anchor   = {m.x, m.y};
    wchar_t name[3];
    FileIdToName(FILE_GRAB_CURSOR, name);
    FrameSetCursorArt(w->frame, name, FrameHotSpot{6, 6});
  }
}

void Move(Window* w, const FrameMouseMsg& m) {
  CGmMapWindowView* v = w->view;
  // Layers hear mouse moves only outside a drag, so hover does not change while the map is being
  // panned or zoomed.
  if (!w->dragging) {
    for (CGmMapLayer* l : w->layers)
      l->OnMouseMove(m);
    return;
  }
  if (m.buttonState & BUTTON_LEFT) {
    // Both points are converted with the same centre and zoom, so their difference is the distance
    // moved in map units. Adding a - b shifts the centre against the mouse: 10 units to the right
    // lowers the centre's x by 10, and the grabbed point stays under the cursor.
    const GmMapPoint a = v->NormToMap(w->anchor.x, w->anchor.y), b = v->NormToMap(m.x, m.y);
    const GmMapPoint c = v->Center();
    // Immediate, because a gliding centre would lag behind the mouse.
    v->SetCenter({c.x + a.x - b.x, c.y + a.y - b.y}, true);
  } else if (m.buttonState & BUTTON_MIDDLE) {
    v->SetZoom(GmMapWinDragZoom(v->GetZoom(), m.y - w->anchor.y));
    for (CGmMapLayer* l : w->layers)
      l->OnZoomChanged();
  }
  // Moving the anchor makes each event apply only its own motion; without this, earlier motion
  // would be added again.
  w->anchor = {m.x, m.y};
}

void Wheel(Window* w, int32_t delta) {
  GmContext* c = GmContextGet();
  if (!c)
    return;
  // The embedded view keeps 1 but the context's zoom still follows the wheel.
  c->worldMapZoom = GmMapWinWheelZoom(c->worldMapZoom, delta);
  // A new zoom changes the visible size and with it the range allowed for the centre, so the
  // target is clamped again.
  w->view->SetCenter(w->view->Target(), true);
  for (CGmMapLayer* l : w->layers)
    l->OnZoomChanged();
}

// The world point under a drag or drop, and whether it lies on the map.
bool DropPoint(Window* w, const FrameDragMsg& m, GmMapPoint* world) {
  *world = w->view->MapToWorld(w->view->NormToMap(m.x, m.y));
  MathRect r;
  MapGetRect(&r);
  // All four edges count as on the map.
  return world->x >= r.x0 && world->x <= r.x1 && world->y >= r.y0 && world->y <= r.y1;
}

// Rebuilds the tail from the stored anchor and the new client rectangle. The previous model is
// released before the early return, so neither path leaves an old tail behind.
void BuildCallout(Window* w, const FrameBuildRecord& rec) {
  FramePoint a;
  FrameMapPoint(&a, FrameGetParent(w->frame), w->callout, w->frame);
  GmMapCallout   tail;
  const uint32_t n = GmMapCalloutTail(rec.clientRect, a.x, a.y, &tail);
  if (w->calloutModel) {
    HandleRelease(w->calloutModel);
    w->calloutModel = nullptr;
  }
  if (!n) {
    FrameSetLayerModels(w->frame, 0, nullptr, 1);
    return;
  }
  GrPoint3 v[4];
  for (int i = 0; i < 4; ++i)
    v[i] = {tail.xy[i][0], tail.xy[i][1], 0};
  // Black with alpha 0x60, which is 96 of 255 or about 38 percent opaque.
  HGrTexture  t = GrTextureCreateSolidColor(0x60000000, 0);
  HGrMaterial m = GmMapOneLayerMaterial(t, 7, 0, 0);
  if (t)
    HandleRelease(t);
  HGrGeoset g     = GrGeosetCreate(4, CALLOUT_VERTEX_FORMAT, v, n, tail.indices, 0);
  w->calloutModel = g && m ? GrModelCreateSimple(1, &g, &m, nullptr, nullptr) : nullptr;
  if (g)
    HandleClose(g);
  if (m)
    HandleRelease(m);
  // If the model could not be made the count is 0, so the null handle is not offered as a model.
  FrameSetLayerModels(w->frame, w->calloutModel ? 1 : 0, &w->calloutModel, 1);
}

// Declared here because Message calls it; the definition follows in the second unnamed namespace,
// which is the same namespace within this file.
void Probe(const Window* w, GmMapWindowProbe* out);

// Handles messages for a window that exists. Most payloads are checked for null first, and
// GmMapWindowProc passes each message on to the next procedure afterwards.
void Message(Window* w, const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* rec = static_cast<const FrameBuildRecord*>(data);
      // Only the embedded map has a tail, and only a rebuild that includes the first layer needs
      // it made again.
      if (rec && !w->view->IsFloating() && (rec->layers & 1))
        BuildCallout(w, *rec);
      break;
    }
    case FRAME_MSG_MOUSE_DOWN:
      if (data)
        Press(w, *static_cast<const FrameMouseMsg*>(data));
      break;
    case FRAME_MSG_DROP: {
      const FrameDragMsg* m = static_cast<const FrameDragMsg*>(data);
      GmMapPoint          p;
      // The receiver gets a pointer to a local point, valid only for the duration of this call.
      // Drops off the map are not reported.
      if (m && DropPoint(w, *m, &p))
        FrameNotify(w->frame, NOTIFY_DROP, 0, &p);
      break;
    }
    case FRAME_MSG_DRAG_OVER: {
      const FrameDragMsg* m = static_cast<const FrameDragMsg*>(data);
      GmMapPoint          p;
      // The result field holds the address of the answer. A drag with a non-zero user value leaves
      // that answer untouched.
      if (m && m->userValue == 0 && m->result)
        *reinterpret_cast<uint32_t*>(m->result) = DropPoint(w, *m, &p) ? 1 : 0;
      break;
    }
    case FRAME_MSG_MOUSE_MOVE:
      if (data)
        Move(w, *static_cast<const FrameMouseMsg*>(data));
      break;
    case FRAME_MSG_MOUSE_UP:
      if (w->dragging) {
        w->dragging = false;
        FrameClearCursor(w->frame);
      }
      break;
    case FRAME_MSG_MOUSE_WHEEL:
      if (data)
        Wheel(w, (int32_t) static_cast<const FrameMouseMsg*>(data)->button);
      break;
    case FRAME_MSG_RENDER_CLIENT: {
      // Mirrors the layout of the message's payload; the order and types of the fields must match
      // the sender's.
      struct Record {
        float    elapsed;
        MathRect viewport;
      };
      Render(w, data ? &static_cast<const Record*>(data)->viewport : nullptr);
      break;
    }
    case FRAME_MSG_ARRANGE:
      if (const FrameArrangeRecord* r = static_cast<const FrameArrangeRecord*>(data)) {
        // The size must be stored before SetCenter, which derives the visible extent from it.
        w->view->frameW = r->clientWidth;
        w->view->frameH = r->clientHeight;
        w->view->SetCenter(w->view->Target(), true);
      }
      break;
    case FRAME_MSG_RENDER:
      Update(w, data ? static_cast<const FrameRenderRecord*>(data)->elapsed : 0.0f);
      break;
    case FRAME_MSG_EX:
      // Only records the anchor; the tail's shape follows when the content is next built.
      if (const float* p = static_cast<const float*>(data))
        w->callout = {p[0], p[1]};
      break;
    case GM_MAP_MSG_PROBE:
      if (data)
        Probe(w, static_cast<GmMapWindowProbe*>(data));
      break;
    default:
      if (GmMapWinForwards(hdr->msgId))
        for (CGmMapLayer* l : w->layers)
          l->OnUiMessage(hdr->msgId, data);
      break;
  }
  (void)result;
}
}  // namespace

// ---------------------------------------------------------------------------
// The view.

CGmMapWindowView::CGmMapWindowView(FrameId frame_, bool embedded) : frame(frame_), m_embedded(embedded) {
  m_spring.T = 1.0f;
}

// The zoom is clamped on reading too, as the context's value is shared and may be set elsewhere.
// The embedded view is fixed at 1.
float CGmMapWindowView::GetZoom() const {
  if (m_embedded)
    return 1.0f;
  const GmContext* c = GmContextGet();
  return c ? GmMapWinClampZoom(c->worldMapZoom) : 1.0f;
}

// An embedded view writes the shared zoom as well, although its own GetZoom stays at 1.
void CGmMapWindowView::SetZoom(float zoom) {
  if (GmContext* c = GmContextGet())
    c->worldMapZoom = GmMapWinClampZoom(zoom);
  SetCenter(Target(), true);
}

// Sets where the view is heading and, if immediate, puts it there at once. An embedded view
// ignores both arguments and stays on the middle of its origin rectangle.
void CGmMapWindowView::SetCenter(GmMapPoint p, bool immediate) {
  const float zoom = GetZoom();
  if (m_embedded) {
    p = {(float)(((uint64_t)origin.x0 + origin.x1) / 2.0), (float)(((uint64_t)origin.y0 + origin.y1) / 2.0)};
    immediate = true;
  }
  // Clamping uses the visible size in map units: a frame 300 wide at zoom 2.5 shows 120. The
  // spring therefore gets only clamped targets.
  const GmMapPoint c = GmMapWinClampCenter(clamp, frameW / zoom, frameH / zoom, p.x, p.y);
  m_spring.target[0] = c.x;
  m_spring.target[1] = c.y;
  if (immediate) {
    m_spring.value[0]    = c.x;
    m_spring.value[1]    = c.y;
    // Leftover velocity would carry the view away from the point it was just placed on.
    m_spring.velocity[0] = m_spring.velocity[1] = 0;
  }
}

// Changes the four values in place for an embedded view and leaves them alone for a floating one.
// VisibleRect and PushTransforms both use it, so the reported area matches the drawn one.
void CGmMapWindowView::FitToClient(float* w, float* h, float* cx, float* cy) const {
  if (!m_embedded)
    return;
  MathRect client;
  FrameGetClientRect(&client, frame);
  const GmMapFit f = GmMapWinFitToClient(*w, *h, *cx, *cy, client);
  *w               = f.w;
  *h               = f.h;
  *cx              = f.cx;
  *cy              = f.cy;
}

MathRect CGmMapWindowView::VisibleRect() const {
  const float zoom = GetZoom();
  float       w = frameW / zoom, h = frameH / zoom, cx = m_spring.value[0], cy = m_spring.value[1];
  FitToClient(&w, &h, &cx, &cy);
  return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

// Sets up drawing in (x, -y) map units; each call needs a matching PopTransforms.
void CGmMapWindowView::PushTransforms() const {
  const float zoom = GetZoom();
  float       w = frameW / zoom, h = frameH / zoom, cx = m_spring.value[0], cy = m_spring.value[1];
  FitToClient(&w, &h, &cx, &cy);
  GrTransformPush(GR_TRANSFORM_PROJECTION);
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{0, 0, w, h}, 1);
  GrTransformPush(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  // Brings the centre to the middle of the projection: the drawn point (cx, -cy) lands on (w / 2,
  // h / 2).
  GrTransformTranslate(GR_TRANSFORM_VIEW, GrPoint3{w / 2 - cx, cy + h / 2, 0});
}

void CGmMapWindowView::PopTransforms() const {
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
  GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
}

GmMapPoint CGmMapWindowView::NormToMap(float nx, float ny) const {
  return GmMapWinNormToMap(frameW, frameH, GetZoom(), m_spring.value[0], m_spring.value[1], nx, ny);
}

GmMapPoint CGmMapWindowView::WorldToMap(float wx, float wy) const {
  return GmMapWorldToMap(MathRect{(float)origin.x0, (float)origin.y0, (float)origin.x1, (float)origin.y1}, wx, wy);
}

GmMapPoint CGmMapWindowView::MapToWorld(GmMapPoint p) const {
  MathRect map;
  MapGetRect(&map);
  return GmMapWinMapToWorld(origin, map, p.x, p.y);
}

// ---------------------------------------------------------------------------
// Helpers of the layers.

void GmMapBeginFlatRender(const MathRect* viewport, uint32_t clearFlags) {
  // The flat map in the client's viewport: no haze.
  if (viewport)
    GrDeviceSetViewport(nullptr, *viewport);
  GrDeviceClear(nullptr, clearFlags, 0xFF000000);
  GrDevicePushHaze(nullptr);
  GrDeviceSetHaze(nullptr, 0, 0, 0);
  GrDeviceSetFadeRange(nullptr, 0, 0);
}

// Must follow every GmMapBeginFlatRender, which pushes the haze state that this restores.
void GmMapEndFlatRender() { GrDevicePopHaze(nullptr); }

// The caller must release the returned texture.
HGrTexture GmMapLoadTexture(uint32_t fileId, uint32_t flags) {
  wchar_t name[3];
  FileIdToName(fileId, name);
  return GrTextureLoad(name, flags);
}

// Passing on a null texture as a null material lets callers test once, after the whole chain. The
// caller still releases its own texture handle.
HGrMaterial GmMapOneLayerMaterial(HGrTexture texture, unsigned op, uint32_t flags, uint32_t sortOrder) {
  if (!texture)
    return nullptr;
  const int32_t set = 0, transform = 0;
  return GrMaterialCreate(1, &texture, &op, &flags, &set, &transform, 992, sortOrder);
}

// The y is a drawing coordinate, so callers must already have negated the map's y.
void GmMapPlaceModel(HGrModel model, float x, float y, float scale) {
  if (!model)
    return;
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{x, y, 0});
  GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
  GrModelSetTransform(model, 0);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// The output is cleared first, so a valid frame that does not answer the probe leaves the view
// null and gives false.
bool GmMapWindowGetProbe(FrameId frame, GmMapWindowProbe* out) {
  *out = {};
  if (!FrameIsValid(frame))
    return false;
  FrameSendMessage(frame, GM_MAP_MSG_PROBE, out, nullptr);
  return out->view != nullptr;
}

namespace {
// The view, layer list and arrow are lent, not handed over: they end with the window.
void Probe(const Window* w, GmMapWindowProbe* out) {
  out->view           = w->view;
  out->layers         = &w->layers;
  out->arrow          = w->arrow;
  out->arrowDirection = w->arrowDir;
  out->hold           = w->follow.hold;
  out->dragging       = w->dragging;
  out->calloutAnchor  = {w->callout.x, w->callout.y, 0, 0};
  for (const CGmMapLayer* l : w->layers)
    l->Probe(out);
}
}  // namespace

// The frame's entry point. Creation and destruction are handled apart because the state does not
// exist before one or after the other; messages outside that span go straight to the next
// procedure.
int GmMapWindowProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* q = static_cast<FrameBaseQuery*>(data);
      // Or-ing the flag in keeps the styles already requested.
      if (q && q->styles)
        *q->styles |= FRAME_STYLE_VIEWPORT;
      break;
    }
    case FRAME_MSG_CREATE:
      Create(hdr);
      break;
    case FRAME_MSG_DESTROY:
      Destroy(hdr);
      break;
    default:
      if (Window* w = Get(hdr))
        Message(w, hdr, data, result);
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
