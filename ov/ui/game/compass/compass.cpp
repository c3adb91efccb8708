// The compass window ("Compass", child 13 of the game view's HUD): its
// rectangle and measure, the per-frame centre (the focus agent, else the
// focused marker; damped when observing) and direction (the camera's, or
// north up), and the dispatch of its messages to the parts.
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/agent/agent.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avflag.h"
#include "engine/map/mapquery.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charmap.h"
#include "ov/party/partycli.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/compass/compassint.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uispring.h"
#include "ov/ui/ui.h"
#include "ov/ui/uitip.h"

namespace {

// TIMER_PENDING is the id of the one timer this window sets, for telling a single press from a
// double one.
enum : uint32_t {
  PREF_NORTH_UP = 92,
  ART_BUTTONS = 256681, ART_FLAGS = 256682, SOUND_FLAG = 50466, ART_NO_DROP = 89820,
  MOUSE_FLAGS = 8,
  TIMER_PENDING = 0,
};
constexpr float kDoublePress = 0.2f;
// Registered on creation and handled in OnUiMessage. Those without a case of their own there only
// cause a redraw.
const uint32_t kUiMessages[] = {0x1000009C, 0x1000009D, 0x10000113, 0x10000119, 0x1000011A, 0x1000011C,
                                0x1000011D, 0x10000120, 0x1000013F, 0x1000008E, 0x1000008F, 0x1000009E,
                                0x1000009F, 0x10000149, 0x1000014B, 0x1000014C, 0x1000014D, 0x1000014E,
                                0x1000014F};

// The state of one compass, owned by its frame from create to destroy. The parts are null until
// the first Layout, and ai stays null for as long as commands are not wanted, so handlers test
// them before use. A command press is first pending, and becomes armed when its timer runs out; an
// armed command waits for a place to put its flag.
struct Compass {
  FrameId         frame = 0;
  uint32_t        armed = COMPASS_COMMAND_NONE, pending = COMPASS_COMMAND_NONE;
  // A request only: RenderStep begins the drag on its next run and clears this.
  bool            startDrag = false;
  bool            dragging  = false;  // a command drag of this compass is on
  std::unique_ptr<CCompassAi>      ai;
  float           dx = 0, dy = 1;
  MathSpring2     centre{0.5f, {0, 0}, {0, 0}, {0, 0}};
  // False until a first centre is known, so that one is taken at once and not approached from 0,
  // 0.
  bool            centreSet = false;
  MathRect        rect{0, 0, 0, 0};
  HFrameImageList buttons = nullptr, flags = nullptr;
  std::unique_ptr<CCompassMarkers> markers;
  std::unique_ptr<CCompassFace>    face;
  std::unique_ptr<CCompassMapPart> map;
  std::unique_ptr<CCompassTarget>  target;
  std::unique_ptr<CCompassCanvas>  canvas;
  // The counts last handed to the layers; RenderStep compares them to see when a layer must be
  // rebuilt.
  uint32_t        pingModels = 0, atlases = 0;
};

// Null before creation and after destruction, which is why the handlers check it.
Compass* Get(const FrameMsgHdr* hdr) { return reinterpret_cast<Compass*>(*hdr->param); }

// Finds a compass by frame id for CompassGetParts, which has no message header to read the param
// from.
std::unordered_map<FrameId, Compass*>& Live() {
  static std::unordered_map<FrameId, Compass*> live;
  return live;
}

HFrameImageList ArtList(uint32_t id, const GrDims& image, const GrDims& art, uint32_t count) {
  wchar_t name[3];
  FileIdToName(id, name);
  // FileIdToName fills three characters, so the terminating null is added here.
  const wchar_t z[4] = {name[0], name[1], name[2], 0};
  return FrameImageListCreateFromArt(2, 7, 0, image, art, z, count);
}

CompassView View(const Compass* c) {
  CompassView v{c->centre.value[0], c->centre.value[1], c->dx, c->dy};
  // North up replaces the direction only in this copy. c->dx and c->dy go on following the camera,
  // so switching the preference off shows the right heading at once.
  if (PrefGetFlag(PREF_NORTH_UP)) {
    v.dx = 0;
    v.dy = 1;
  }
  return v;
}

// The world point the compass centres on; false when none is known.
bool TargetCentre(float* x, float* y) {
  // A valid focus agent decides alone: if its position is not finite the answer is false, and the
  // marker is not tried.
  const uint32_t focus = AvGetFocusAgent();
  if (focus && AvValidate(focus)) {
    AgentGetPosition2d(x, y, focus);
    return std::isfinite(*x) && std::isfinite(*y);
  }
  if (const uint32_t marker = AvGetFocusMarker()) {
    CharCliMarkerInfo info;
    if (CharCliGetMarker(marker, &info) && std::isfinite(info.position.x) && std::isfinite(info.position.y)) {
      *x = info.position.x;
      *y = info.position.y;
      return true;
    }
  }
  return false;
}

// Runs on each render message, and once with 0 seconds after a build. The centre and direction are
// settled first because the view given to the parts is made from them. When no centre is known the
// last one stays.
void RenderStep(Compass* c, float seconds) {
  if (c->startDrag) {
    c->startDrag = false;
    FrameDragBegin(c->frame, 0, 1, 0, nullptr, 0);
    c->dragging = true;
    FrameInvalidate(c->frame);
  }
  float x = 0, y = 0;
  if (TargetCentre(&x, &y)) {
    c->centre.target[0] = x;
    c->centre.target[1] = y;
    // Only an observer who already has a centre glides to the new one. Otherwise the centre jumps
    // there, and the velocity is zeroed so that a later glide starts from rest.
    if (MissionCliIsObserver() && c->centreSet) {
      MathSpringStep2(&c->centre, seconds);
    } else {
      c->centre.value[0] = x;
      c->centre.value[1] = y;
      c->centre.velocity[0] = c->centre.velocity[1] = 0;
    }
    c->centreSet = true;
  }
  GrPoint3 look{0, 0, 0};
  GmCamGetLookVector(&look, false);
  const float len2 = look.x * look.x + look.y * look.y;
  // A camera looking almost straight down has no usable heading, so the last one is kept. A look
  // of (0.02, 0.02, -1) gives 0.0008 and is skipped, while (3, 4, 0) gives 25 and the direction
  // (0.6, 0.8).
  if (std::isfinite(len2) && len2 > 0.001f) {
    const float len = std::sqrt(len2);
    c->dx = look.x / len;
    c->dy = look.y / len;
  }
  const CompassView v = View(c);
  if (c->canvas) {
    c->canvas->Update(v, TimeGetMs());
    std::vector<HGrModel> disc, over;
    c->canvas->Models(&disc, &over);
    // A change in the number of models means the layer holds an outdated list, so SetLayers has to
    // run again for it.
    if (over.size() != c->pingModels) {
      c->pingModels = (uint32_t)over.size();
      FrameInvalidateLayers(c->frame, 1u << COMPASS_LAYER_OVER);
    }
  }
  if (c->face)
    c->face->Update(v);
  if (c->map)
    c->map->Update(v);
  if (c->target)
    c->target->Update(v, seconds);
  if (c->markers) {
    c->markers->Update(v);
    // Same check as for the pings, with the number of marker atlases.
    if (c->markers->AtlasCount() != c->atlases) {
      c->atlases = c->markers->AtlasCount();
      FrameInvalidateLayers(c->frame, 1u << COMPASS_LAYER_MARKERS);
    }
  }
}

// True for a party leader with henchmen or heroes, or for anyone with an active hero, but not on
// an outpost map.
bool CommandsWanted() {
  if (MissionCliGetMap() == MISSION_MAP_OUTPOST)
    return false;
  const uint32_t party = PartyCliGetOwnPartyId();
  return (PartyCliIsLeader() && (PartyCliGetHenchmanCount(party) || PartyCliGetHeroCount(party))) ||
         CharCliGetActiveHeroCount() > 0;
}

// The slot's flag with the marker under its position picking the image.
void SetFlagSlot(Compass* c, uint32_t slot, float x, float y, uint32_t plane) {
  bool onMarker = false;
  if (c->markers && std::isfinite(x) && std::isfinite(y)) {
    const CompassPoint p = CompassMapPoint(View(c), x, y);
    float fx = 0, fy = 0;
    CompassToFrame(c->rect, p.u, p.v, &fx, &fy);
    onMarker = c->markers->Pick(fx, fy) != 0;
  }
  c->canvas->SetFlag(slot, x, y, plane, c->flags, onMarker);
}

// Creates missing parts and resizes the others, so it can run for every build. The canvas comes
// last because placing its first flags uses the rectangle and the markers set up above it.
void Layout(Compass* c, const FrameBuildRecord* b) {
  c->rect = CompassGetRect(b->clientWidth, b->clientHeight);
  // Once made, the command control stays, even if commands are no longer wanted later.
  if (!c->ai && CommandsWanted())
    c->ai.reset(new CCompassAi);
  if (c->ai)
    c->ai->Layout(b->clientWidth, b->clientHeight);
  if (!c->markers)
    c->markers.reset(new CCompassMarkers(c->rect));
  else
    c->markers->Layout(c->rect);
  if (!c->face)
    c->face.reset(new CCompassFace);
  c->face->Layout(c->rect);
  if (!c->map)
    c->map.reset(new CCompassMapPart);
  c->map->Layout(c->rect);
  if (!c->target)
    c->target.reset(new CCompassTarget(c->frame, c->rect));
  else
    c->target->Layout(c->rect);
  if (!c->canvas) {
    c->canvas.reset(new CCompassCanvas(c->rect));
    // The flags the character client already has.
    PathPoint all{INFINITY, INFINITY, 0, 0};
    if (CharCliGetAllHeroesFlag(&all) && std::isfinite(all.x) && std::isfinite(all.y))
      SetFlagSlot(c, 0, all.x, all.y, all.map);
    // Slot 0 is the flag for all heroes, so k is raised before use and the first active hero gets
    // slot 1. The last slot filled is COMPASS_COMMANDS - 1.
    uint32_t index = 0, k = 0;
    while (const CharCliActiveHero* h = CharCliEnumActiveHeroes(&index)) {
      if (++k >= COMPASS_COMMANDS)
        break;
      if (std::isfinite(h->movePoint.x) && std::isfinite(h->movePoint.y))
        SetFlagSlot(c, k, h->movePoint.x, h->movePoint.y, h->movePoint.map);
    }
  } else {
    c->canvas->Layout(c->rect);
  }
}

// Models are gathered for all four sets, but only layers whose bit is in the mask are set. Within
// the disc the list runs map, command ring, canvas, target.
void SetLayers(Compass* c, uint32_t layers) {
  std::vector<HGrModel> disc, face, over, markers;
  if (c->map && c->map->Model())
    disc.push_back(c->map->Model());
  if (c->ai && c->ai->Ring())
    disc.push_back(c->ai->Ring());
  if (c->ai)
    c->ai->AddImages(c->frame, layers, c->buttons, c->armed);
  if (c->face && c->face->Model())
    face.push_back(c->face->Model());
  if (c->canvas)
    c->canvas->Models(&disc, &over);
  if (c->target)
    c->target->Models(&disc, &over);
  if (c->markers)
    c->markers->Models(&markers);
  c->pingModels = 0;
  // The canvas is asked again because over now holds the target's models too, while RenderStep
  // compares the canvas's share alone.
  if (c->canvas) {
    std::vector<HGrModel> d, o;
    c->canvas->Models(&d, &o);
    c->pingModels = (uint32_t)o.size();
  }
  c->atlases = c->markers ? c->markers->AtlasCount() : 0;
  const struct {
    uint32_t                     layer;
    const std::vector<HGrModel>* models;
  } sets[] = {{COMPASS_LAYER_DISC, &disc}, {COMPASS_LAYER_FACE, &face}, {COMPASS_LAYER_OVER, &over},
              {COMPASS_LAYER_MARKERS, &markers}};
  // An empty set is still handed over, with a count of 0, so models that are gone leave the layer.
  for (const auto& s : sets)
    if (layers & (1u << s.layer))
      FrameSetLayerModels(c->frame, (uint32_t)s.models->size(), s.models->empty() ? nullptr : s.models->data(),
                          s.layer);
}

bool OnDisc(const Compass* c, float x, float y) {
  const float side = CompassMinSide(c->rect);
  const float dx = x - (c->rect.x0 + c->rect.x1) / 2, dy = y - (c->rect.y0 + c->rect.y1) / 2;
  const float r = kCompassRadius * side;
  // The test on side keeps an empty rectangle from claiming its own centre point, where both sides
  // of the comparison would be 0.
  return side > 0 && dx * dx + dy * dy <= r * r;
}

bool WorldUnder(const Compass* c, float x, float y, float* wx, float* wy) {
  return CompassFromFrame(View(c), c->rect, x, y, wx, wy);
}

// Ends the compass's own command drag, if one is on.
void EndDrag(Compass* c) {
  if (!c->dragging)
    return;
  // Cleared before the call, so that entering here again finds no drag to end.
  c->dragging = false;
  FrameDragEnd();
}

// The command is cleared before the drag ends, because the drag-end message disarms only while
// something is armed.
void Disarm(Compass* c) {
  c->armed = COMPASS_COMMAND_NONE;
  FrameInvalidate(c->frame);
  EndDrag(c);
}

// The armed command's flag placed at a world point, then disarmed; a hero
// gone since the arming places nothing.
void PlaceArmed(Compass* c, float x, float y, uint32_t plane) {
  // Command 0 addresses all heroes and needs no single hero behind it; the others do.
  if (c->armed < COMPASS_COMMANDS && CompassCommandAvailable(c->armed) &&
      (c->armed == 0 || CompassCommandHero(c->armed)))
    CompassSendFlag(c->armed, x, y, plane);
  Disarm(c);
}

// One press arms and a quick second press takes the flag back. Press 2 at 0 s makes it pending,
// and the timer arms it at 0.2 s. A second press of 2 at 0.1 s finds it pending and clears its
// flag instead. At 0.3 s it is pending afresh, and OnTimer then finds it already armed and disarms
// it.
void Arm(Compass* c, uint32_t k) {
  if (k >= COMPASS_COMMANDS) {  // cancels
    FrameKillTimer(c->frame, TIMER_PENDING);
    if (c->armed != COMPASS_COMMAND_NONE)
      Disarm(c);
    c->pending = COMPASS_COMMAND_NONE;
    return;
  }
  if (!CompassCommandAvailable(k))
    return;
  FrameKillTimer(c->frame, TIMER_PENDING);
  if (k == c->pending) {  // a second press within 0.2 s
    // Without a placed flag the double press only cancels the pending one. An infinite point
    // stands for no flag.
    if (CompassFlagPlaced(k)) {
      CompassSendFlag(k, INFINITY, INFINITY, 0);
      Disarm(c);
    }
    c->pending = COMPASS_COMMAND_NONE;
    return;
  }
  // A different command pressed inside the 0.2 s ends up here as well: it replaces the pending one
  // and starts the time again.
  FrameSetTimer(c->frame, TIMER_PENDING, kDoublePress);
  c->pending = k;
}

void OnTimer(Compass* c) {
  // The armed command was pressed again, which switches it off.
  if (c->pending == c->armed) {
    Disarm(c);
  } else {
    // With a command already armed its drag goes on, and only the command it carries changes.
    if (c->armed == COMPASS_COMMAND_NONE)
      c->startDrag = true;
    c->armed = c->pending;
    FrameInvalidate(c->frame);
  }
  c->pending = COMPASS_COMMAND_NONE;
}

// The world point under a view point (-1..1 each way): the camera's ray
// through it met with the world.
bool WorldUnderScreen(float sx, float sy, PathPoint* out) {
  GrPoint3 nearPt{}, farPt{};
  GrTransformUnprojectPoint(&nearPt, sx, sy, false);
  GrTransformUnprojectPoint(&farPt, sx, sy, true);
  GrPoint3    dir{farPt.x - nearPt.x, farPt.y - nearPt.y, farPt.z - nearPt.z};
  const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
  // Guards the division below; the negated comparison also turns away a length that is not a
  // number.
  if (!std::isfinite(len) || !(len > 1e-6f))
    return false;
  dir = GrPoint3{dir.x / len, dir.y / len, dir.z / len};
  GrPoint3 hit{};
  uint32_t plane = 0;
  if (!MapIntersectSegment(nearPt, dir, &hit, &plane))
    return false;
  *out = PathPoint{hit.x, hit.y, plane, 0};
  return true;
}

// Null data reads as no command.
uint32_t Word(const void* data) { return data ? *static_cast<const uint32_t*>(data) : COMPASS_COMMAND_NONE; }
void     Answer(void* result, uint32_t value) {
  if (result)
    *static_cast<uint32_t*>(result) = value;
}

// Control messages 70 to 77 (73 is the game's path).
void OnControl(Compass* c, uint32_t msg, const void* data, void* result) {
  switch (msg) {
    case 70: {
      // Answered before anything is placed, as both ways out below disarm and the caller would
      // then read false.
      Answer(result, c->armed != COMPASS_COMMAND_NONE);
      if (c->armed == COMPASS_COMMAND_NONE)
        return;
      // The data is a view point. If it meets no ground, or is missing or not finite, the command
      // is dropped.
      const float* p = static_cast<const float*>(data);
      PathPoint    at{};
      if (p && std::isfinite(p[0]) && std::isfinite(p[1]) && WorldUnderScreen(p[0], p[1], &at))
        PlaceArmed(c, at.x, at.y, at.map);
      else
        Disarm(c);
      return;
    }
    case 71: {
      // The data is a world point here. A bad one is ignored and the command stays armed.
      const float* p = static_cast<const float*>(data);
      if (c->armed != COMPASS_COMMAND_NONE && p && std::isfinite(p[0]) && std::isfinite(p[1]))
        PlaceArmed(c, p[0], p[1], 0);
      return;
    }
    case 72: Answer(result, c->armed != COMPASS_COMMAND_NONE); return;
    case 74: Arm(c, Word(data)); return;
    case 75:
      // No command together with an infinite point clears every flag.
      CompassSendFlag(COMPASS_COMMAND_NONE, INFINITY, INFINITY, 0);
      Disarm(c);
      return;
    case 76: Answer(result, c->armed); return;
    case 77: Answer(result, CompassFlagPlaced(Word(data))); return;
    default: return;
  }
}

// A release over the command control.
void OnCommandRelease(Compass* c, float x, float y) {
  FrameKillTimer(c->frame, TIMER_PENDING);
  c->pending = COMPASS_COMMAND_NONE;
  const uint32_t picked = CompassPickButton(x, y, c->ai->Side(), CompassAnyFlagPlaced(true));
  // A button whose command is not available leaves the armed command as it was.
  if (picked < COMPASS_BUTTONS && !CompassCommandAvailable(picked))
    return;
  if (picked == COMPASS_BUTTON_CLEAR) {
    CompassSendFlag(COMPASS_COMMAND_NONE, INFINITY, INFINITY, 0);
    Disarm(c);
    return;
  }
  // Off the buttons the drag ends and the command is dropped below. On a button a drag is asked
  // for only if none was armed, which must be tested before armed is overwritten.
  if (picked == COMPASS_BUTTON_NONE)
    EndDrag(c);
  else if (c->armed == COMPASS_COMMAND_NONE)
    c->startDrag = true;
  c->armed = picked < COMPASS_BUTTONS ? picked : COMPASS_COMMAND_NONE;
  FrameInvalidate(c->frame);
}

// A drop of the armed command on the compass.
void OnCommandDrop(Compass* c, const FrameDragMsg* m) {
  // The tests run from the most specific target outward: command button, marker, disc, then
  // nothing. Side 0 is used when there is no command control.
  const uint32_t picked = CompassPickButton(m->x, m->y, c->ai ? c->ai->Side() : 0, CompassAnyFlagPlaced(true));
  if (picked < COMPASS_BUTTONS && !CompassCommandAvailable(picked)) {
    Disarm(c);
    return;
  }
  if (m->modifiers & 1) {  // clears the button's flag (every one without)
    CompassSendFlag(picked < COMPASS_BUTTONS ? picked : COMPASS_COMMAND_NONE, INFINITY, INFINITY, 0);
    Disarm(c);
    return;
  }
  if (picked == COMPASS_BUTTON_CLEAR) {
    CompassSendFlag(COMPASS_COMMAND_NONE, INFINITY, INFINITY, 0);
    Disarm(c);
    return;
  }
  if (picked < COMPASS_BUTTONS) {
    // Dropping a command back on its own button cancels it. Another button arms that command
    // instead and asks for a new drag to carry it.
    if (picked == c->armed) {
      Disarm(c);
    } else {
      c->armed     = picked;
      c->startDrag = true;
      FrameInvalidate(c->frame);
    }
    return;
  }
  // A marker comes before the disc, so the flag lands exactly on the marker's position and not on
  // the point under the cursor.
  const uint32_t marker = c->markers ? c->markers->Pick(m->x, m->y) : 0;
  CharCliMarkerInfo info;
  if (marker && CharCliGetMarker(marker, &info)) {
    PlaceArmed(c, info.position.x, info.position.y, 0);
    return;
  }
  const float side = CompassMinSide(c->rect);
  const float dx = m->x - (c->rect.x0 + c->rect.x1) / 2, dy = m->y - (c->rect.y0 + c->rect.y1) / 2;
  float       wx = 0, wy = 0;
  if (dx * dx + dy * dy <= kCompassRadius * side * kCompassRadius * side &&
      CompassFromFrame(View(c), c->rect, m->x, m->y, &wx, &wy)) {
    PlaceArmed(c, wx, wy, 0);
    return;
  }
  Disarm(c);
}

// Commands 2 and 3 have cursors of their own, 1 and those from 4 up share one, and 0 keeps the
// first. The overlay is shown only while the spot under the cursor does not accept the drop.
void CursorFor(Compass* c, bool accepted) {
  uint32_t art = 265536;
  if (c->armed == 2)
    art = 265540;
  else if (c->armed == 3)
    art = 265542;
  else if (c->armed == 1 || (c->armed >= 4 && c->armed < COMPASS_COMMANDS))
    art = 265538;
  wchar_t name[3];
  FileIdToName(art, name);
  const wchar_t z[4] = {name[0], name[1], name[2], 0};
  FrameSetCursorArt(c->frame, z, FrameHotSpot{});
  if (accepted) {
    FrameSetCursorOverlay(c->frame, nullptr);
  } else {
    FileIdToName(ART_NO_DROP, name);
    const wchar_t o[4] = {name[0], name[1], name[2], 0};
    FrameSetCursorOverlay(c->frame, o);
  }
}

// A flag message from the server: the hero's slot among the active ones.
void OnFlagMessage(Compass* c, uint32_t msg, const void* data) {
  if (!c->canvas || !data)
    return;
  uint32_t slot = 0;
  float    x, y;
  uint32_t plane;
  // This message names a hero by agent, and the slot comes from the hero's place in the active
  // list. The other one concerns all heroes and keeps slot 0.
  if (msg == 0x1000009E) {
    const CharCliHeroMovePointMsg* m = static_cast<const CharCliHeroMovePointMsg*>(data);
    uint32_t agents[COMPASS_COMMANDS] = {};
    uint32_t index = 0, n = 0;
    // Heroes past the array's size are passed over, while the enumeration still runs to its end.
    while (const CharCliActiveHero* h = CharCliEnumActiveHeroes(&index))
      if (n < COMPASS_COMMANDS)
        agents[n++] = h->agent;
    slot = CompassFlagSlotOf(agents, n, m->agent);
    if (slot >= COMPASS_COMMANDS)
      return;  // not an active hero, or beyond the seventh
    x = m->x, y = m->y, plane = m->plane;
  } else {
    const float* p = static_cast<const float*>(data);
    x = p[0], y = p[1];
    // The third word is an integer among floats, so its bits are copied and not converted.
    std::memcpy(&plane, p + 2, 4);
  }
  const bool finite = std::isfinite(x) && std::isfinite(y);
  SetFlagSlot(c, slot, x, y, plane);
  // Only a point that is not finite on plane 0 counts as a removal: (INFINITY, INFINITY, 0) clears
  // the flag without a sound.
  if (finite || plane) {
    wchar_t name[3];
    FileIdToName(SOUND_FLAG, name);
    const wchar_t z[4] = {name[0], name[1], name[2], 0};
    UiPlaySound(z, false);
    AvFlagSet(slot, x, y, plane);
  } else {
    AvFlagClear(slot);
  }
  FrameInvalidate(c->frame);
}

// The hovered marker's tip, 12 units beside it on the side away from the
// nearer screen edge; none when no marker is hovered.
void SetMarkerTip(Compass* c, uint32_t hovered) {
  CharCliMarkerInfo info;
  float             mx = 0, my = 0;
  if (!hovered || !c->markers->Point(hovered, &mx, &my) || !CharCliGetMarker(hovered, &info) || !info.text) {
    FrameClearTip(c->frame);
    return;
  }
  MathRect   r;
  FramePoint screen{0, 0};
  FrameGetRect(&r, c->frame);
  FrameGetScreenSize(&screen);
  // On a screen 1600 wide with the frame at 1300, a marker at mx = 100 lies at 1400, past the
  // middle at 800. Its tip is anchored by its right side at 88, to the left of the marker. In the
  // left half it goes to mx + 12.
  const bool right = r.x0 + mx > screen.x / 2;
  size_t     n     = 0;
  while (info.text[n] && n < 4096)
    ++n;
  // The size is in bytes and counts the terminating null.
  FrameSetTip(c->frame, 0, UiTipTextProc, info.text, (uint32_t)((n + 1) * sizeof(wchar_t)));
  FrameSetTipParams(c->frame, TIP_ANCHOR_BOTTOM | TIP_ANCHOR_LEFT, right ? TIP_ANCHOR_RIGHT : TIP_ANCHOR_LEFT,
                    FramePoint{right ? mx - 12 : mx + 12, my});
}

// Turns presses, moves and releases into hover changes, strokes on the canvas and command picks.
// Points that are not finite are dropped here, so the code below need not check them.
void OnMouse(Compass* c, uint32_t msg, const FrameMouseMsg* m) {
  if (!m || !std::isfinite(m->x) || !std::isfinite(m->y))
    return;
  float wx = 0, wy = 0;
  switch (msg) {
    case FRAME_MSG_MOUSE_DOWN:
      // The command control is asked first, so a press on a button never starts a stroke on the
      // disc beneath.
      if (c->ai && CompassPickCommand(c->ai.get(), m->x, m->y) != COMPASS_BUTTON_NONE)
        break;  // on the command buttons
      if (m->button == 0 && c->canvas && OnDisc(c, m->x, m->y) && WorldUnder(c, m->x, m->y, &wx, &wy))
        c->canvas->State().Start(wx, wy, TimeGetMs());
      break;
    case FRAME_MSG_MOUSE_MOVE:
      if (c->ai && c->ai->SetHovered(CompassPickCommand(c->ai.get(), m->x, m->y)))
        FrameInvalidate(c->frame);
      if (c->markers) {
        const uint32_t hovered = c->markers->Pick(m->x, m->y);
        // Compared first so that the tip is set once for each marker and not on every move.
        if (hovered != c->markers->Hovered()) {
          c->markers->SetHovered(hovered);
          SetMarkerTip(c, hovered);
          FrameInvalidate(c->frame);
        }
      }
      // A point with no world position is left out of the stroke, which goes on with the next one
      // that has one.
      if (c->canvas && c->canvas->State().Drawing() && WorldUnder(c, m->x, m->y, &wx, &wy))
        c->canvas->State().Move(wx, wy, TimeGetMs());
      break;
    case FRAME_MSG_MOUSE_UP:
      // Tested before Finish, while the stroke still counts as being drawn, so a release that ends
      // a stroke is not also taken for a button.
      if (c->ai && !(c->canvas && c->canvas->State().Drawing()))
        OnCommandRelease(c, m->x, m->y);
      if (c->canvas && c->canvas->State().Drawing() && WorldUnder(c, m->x, m->y, &wx, &wy))
        c->canvas->State().Finish(wx, wy, TimeGetMs());
      break;
    default:
      break;
  }
}

void OnUiMessage(Compass* c, uint32_t msg, const void* data) {
  switch (msg) {
    case 0x1000009C:
      if (c->canvas && data) {
        const CharCliMinimapDrawMsg* d = static_cast<const CharCliMinimapDrawMsg*>(data);
        // Limits the count taken from the message to the points a stroke can hold.
        const uint32_t count = d->knotCount <= COMPASS_STROKE_POINTS ? d->knotCount : COMPASS_STROKE_POINTS;
        c->canvas->State().OnNetStroke((int32_t)d->a, (int32_t)d->b, count, d->knots, TimeGetMs());
      }
      break;
    case 0x1000009D:
      if (c->canvas && data) {
        const CharCliMinimapPointMsg* p = static_cast<const CharCliMinimapPointMsg*>(data);
        c->canvas->State().OnNetPing(p->x, p->y, p->value);
      }
      break;
    case 0x10000113:
      if (c->canvas && data)
        c->canvas->State().OnAgentPing(static_cast<const uint32_t*>(data)[1]);
      break;
    case 0x1000008E:
      if (c->markers)
        c->markers->Refresh();
      FrameInvalidate(c->frame);
      break;
    // Here the data pointer is itself the marker's number and must not be dereferenced.
    case 0x1000008F:
      if (c->markers)
        c->markers->AddOrUpdate((uint32_t)reinterpret_cast<uintptr_t>(data));
      FrameInvalidate(c->frame);
      break;
    case 0x10000149:
    case 0x1000014B:
    case 0x1000014C:
    case 0x1000014D:
    case 0x1000014E:
    case 0x1000014F:
      if (c->target)
        c->target->OnQuestMessage(msg, data);
      break;
    // Both flag messages go on with their id, as their data is laid out differently.
    case 0x1000009E:
    case 0x1000009F:
      OnFlagMessage(c, msg, data);
      break;
    default:
      FrameInvalidate(c->frame);
      break;
  }
}

}  // namespace

// The pointers handed out still belong to the compass and end with its frame; a part not yet built
// is null. On false, out is left untouched.
bool CompassGetParts(FrameId frame, CompassParts* out) {
  auto it = Live().find(frame);
  if (it == Live().end())
    return false;
  const Compass* c = it->second;
  *out = CompassParts{View(c), c->rect, c->armed, c->pending, c->ai.get(), c->map.get(), c->target.get(),
                      c->markers.get(), c->canvas.get()};
  return true;
}

// Returning 1 ends a message here, while break passes it on to the next proc.
int CompassProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      Compass* c = new Compass;
      c->frame   = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(c);
      // Entered here and erased on destroy, so Live never leads to a deleted compass.
      Live()[hdr->frameId] = c;
      c->buttons = ArtList(ART_BUTTONS, GrDims{64, 64}, GrDims{256, 512}, 27);
      c->flags   = ArtList(ART_FLAGS, GrDims{32, 32}, GrDims{128, 64}, 8);
      FrameRegisterMessage(hdr->frameId, FRAME_MSG_RENDER);
      for (uint32_t m : kUiMessages)
        FrameRegisterMessage(hdr->frameId, m);
      FrameSetMouseFlags(hdr->frameId, MOUSE_FLAGS, 0);
      break;
    }
    case FRAME_MSG_DESTROY: {
      Compass* c = Get(hdr);
      if (c) {
        // The image lists are plain handles that the destructor does not release, unlike the parts
        // held by unique_ptr.
        CompassRelease(c->buttons);
        CompassRelease(c->flags);
        Live().erase(hdr->frameId);
        delete c;
        *hdr->param = 0;
      }
      break;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      Compass* c = Get(hdr);
      if (!c || !data)
        break;
      // The order matters: Layout creates the parts, SetLayers collects their models, and a step
      // of 0 seconds then brings them to the current view.
      Layout(c, static_cast<const FrameBuildRecord*>(data));
      SetLayers(c, static_cast<const FrameBuildRecord*>(data)->layers);
      RenderStep(c, 0);
      break;
    }
    case FRAME_MSG_HIT_TEST_CLIENT: {
      Compass* c = Get(hdr);
      const auto* m = static_cast<const FrameHitTestMsg*>(data);
      if (!c || !m || !m->code)
        break;
      // The whole button band is claimed, not just the buttons, along with the disc and any marker
      // that can be picked outside it.
      const bool claimed = c->ai && (c->ai->Hovered() != COMPASS_BUTTON_NONE ||
                                     CompassInButtonBand(m->point.x, m->point.y, c->ai->Side()));
      const bool hit = claimed || OnDisc(c, m->point.x, m->point.y) ||
                       (c->markers && c->markers->Pick(m->point.x, m->point.y));
      *m->code = hit ? 1 : 0;
      return 1;
    }
    case FRAME_MSG_MOUSE_DOWN:
    case FRAME_MSG_MOUSE_MOVE:
    case FRAME_MSG_MOUSE_UP:
      if (Compass* c = Get(hdr))
        OnMouse(c, hdr->msgId, static_cast<const FrameMouseMsg*>(data));
      return 1;
    case FRAME_MSG_MOUSE_HOVER: {
      // Data: non-null on entering, null on leaving.
      Compass* c = Get(hdr);
      if (c && !data && c->ai && c->ai->SetHovered(COMPASS_BUTTON_NONE))
        FrameInvalidate(c->frame);
      if (c && !data && c->markers && c->markers->Hovered()) {
        c->markers->SetHovered(0);
        FrameClearTip(c->frame);
        FrameInvalidate(c->frame);
      }
      break;
    }
    case FRAME_MSG_MEASURE: {
      auto* m = static_cast<FrameMeasureRecord*>(data);
      if (!m || !m->size)
        break;
      // The size is written into the record's two floats, and 1 tells the frame it has been
      // answered.
      CompassMeasure(m->availWidth, m->availHeight, &m->size[0], &m->size[1]);
      return 1;
    }
    case FRAME_MSG_TIMER: {
      Compass* c = Get(hdr);
      const auto* t = static_cast<const FrameTimerMsg*>(data);
      if (c && t && t->timerId == TIMER_PENDING)
        OnTimer(c);
      return 1;
    }
    case FRAME_MSG_DRAG_FEEDBACK: {
      Compass* c = Get(hdr);
      const auto* m = static_cast<const FrameDragMsg*>(data);
      if (c && m && c->armed != COMPASS_COMMAND_NONE)
        CursorFor(c, m->result != 0);
      return 1;
    }
    case FRAME_MSG_DRAG_OVER: {
      Compass* c = Get(hdr);
      const auto* m = static_cast<const FrameDragMsg*>(data);
      if (!c || !m || !std::isfinite(m->x) || !std::isfinite(m->y) || c->armed == COMPASS_COMMAND_NONE)
        return 1;
      // The result field carries the address of the answer; 1 accepts a drop at this point.
      if (m->result)
        *reinterpret_cast<uint32_t*>(m->result) = 1;
      if (c->ai && c->ai->SetHovered(CompassPickCommand(c->ai.get(), m->x, m->y)))
        FrameInvalidate(c->frame);
      if (c->markers) {
        const uint32_t hovered = c->markers->Pick(m->x, m->y);
        // As in OnMouse, so markers show their tips during a drag too.
        if (hovered != c->markers->Hovered()) {
          c->markers->SetHovered(hovered);
          SetMarkerTip(c, hovered);
        }
      }
      return 1;
    }
    case FRAME_MSG_DROP: {
      Compass* c = Get(hdr);
      const auto* m = static_cast<const FrameDragMsg*>(data);
      if (c && m && std::isfinite(m->x) && std::isfinite(m->y) && c->armed != COMPASS_COMMAND_NONE)
        OnCommandDrop(c, m);
      return 1;
    }
    case FRAME_MSG_DRAG_END:
    case FRAME_MSG_DRAG_HOVER: {
      Compass* c = Get(hdr);
      if (!c)
        return 1;
      FrameClearTip(c->frame);
      const auto* m = static_cast<const FrameDragMsg*>(data);
      if (hdr->msgId == FRAME_MSG_DRAG_END) {
        // The drag is already over, so this is cleared before Disarm, which would otherwise end it
        // a second time.
        c->dragging = false;
        // A drag that ended without a result gives the command up. With one, the drop has already
        // dealt with it.
        if (c->armed != COMPASS_COMMAND_NONE && !(m && m->result))
          Disarm(c);
      }
      return 1;
    }
    case 70:
    case 71:
    case 72:
    case 74:
    case 75:
    case 76:
    case 77:
      if (Compass* c = Get(hdr))
        OnControl(c, hdr->msgId, data, result);
      return 1;
    case 73: {  // the game's path
      Compass* c = Get(hdr);
      const auto* path = static_cast<const CompassPathMsg*>(data);
      // A path without points is passed as count 0, whatever count the message holds.
      if (c && c->canvas && path)
        c->canvas->State().SetPath(path->points ? path->count : 0, path->points, TimeGetMs());
      return 1;
    }
    case FRAME_MSG_RENDER: {
      Compass* c = Get(hdr);
      if (c && data) {
        const float t = static_cast<const FrameRenderRecord*>(data)->elapsed;
        // A negative or non-finite time becomes 0, so the springs never step backwards.
        RenderStep(c, std::isfinite(t) && t > 0 ? t : 0);
      }
      return 1;
    }
    default:
      // Ids from here up are the registered interface messages. They end here even when the
      // compass is gone.
      if (hdr->msgId >= 0x10000000u) {
        if (Compass* c = Get(hdr))
          OnUiMessage(c, hdr->msgId, data);
        return 1;
      }
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
