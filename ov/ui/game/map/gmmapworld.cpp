// The world map screen (child 133 of the game view): the continent of the
// player's world drawn by one CGmMapView, a camera between the detail view
// (one continent unit a pixel) and the overview of the whole world, a tag
// on every location the player may see, the player's icon, the quest
// marker, the embedded mission map, and travel: a click on a tag opens the
// travel panel, its Travel button or a double click sends the request to
// the game root, and the screen closes half a second later.
#include <cmath>
#include <limits>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/map/map.h"
#include "engine/map/path.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charquest.h"
#include "ov/char/cli/charrequest.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/map/gmmaptagint.h"
#include "ov/ui/game/map/gmmapview.h"
#include "ov/ui/game/map/gmmapwindow.h"
#include "ov/ui/game/map/gmmapwndint.h"
#include "ov/ui/ui.h"
#include "ov/ui/uispring.h"

namespace {
// Marks a point that isn't set: press, lastMouse and the quest marker points start with it, and
// the code asks std::isfinite of x before using one.
constexpr float kInf = std::numeric_limits<float>::infinity();

enum : int32_t {
  CHILD_CLOSE = 0, CHILD_HALL = 1, CHILD_MISSION_MAP_BUTTON = 2, CHILD_DESTINATION = 3, CHILD_ICON = 4,
  CHILD_PANEL = 5, CHILD_MISSION_MAP = 6, CHILD_TITLE = 7,
  // A tag's child code is GM_MAP_TAG_CHILD_FIRST plus its mission id, so the tag codes cover ids 0
  // to MISSIONS - 1.
  CHILD_TAG_LAST = (int32_t)(GM_MAP_TAG_CHILD_FIRST + MISSIONS - 1),
};
enum : uint32_t {
  TEXT_CLOSE = 40, TEXT_HALL = 512, TEXT_MISSION_MAP = 699, TEXT_TITLE = 688, TEXT_TITLE_OBSERVER = 689,
  TEXT_SPACE = 2, TEXT_TITLE_HINT = 698,
  FILE_ICON = 23867, ICON_LOAD = 16,
  UI_MSG_EXPLORED = 0x1000008E, UI_MSG_GUILD_A = 0x100000C9, UI_MSG_GUILD_B = 0x100000CA,
  UI_MSG_GUILD_C = 0x100000D9, UI_MSG_ALLIANCE = 0x100000CB,
  UI_MSG_TRAVEL_KEY = 0x10000177, UI_MSG_TRAVEL_HALL = 0x10000179, UI_MSG_TRAVEL_DISTRICT = 0x1000017A,
  PREF_MISSION_MAP = 70,
  KEY_MOVE = 84, KEY_MOVE_FLAGS = 41, KEY_MISSION_MAP = 182, KEY_MISSION_MAP_FLAGS = 4,
  TIMER_CLOSE = 0, TIMER_HOLD = 1,
  NOTIFY_CLICK = 6, NOTIFY_DOUBLE = 7, NOTIFY_CLOSED = 1, NOTIFY_DESTINATION = 11,
  MSG_OPEN = 70, MSG_DESTINATION = 80,
  // Left and right presses, hover and moves.
  MOUSE_FLAGS = FRAME_MOUSE_LEFT | FRAME_MOUSE_RIGHT | FRAME_MOUSE_HOVER,
  BUTTON_LEFT = 0x1, BUTTON_RIGHT = 0x4,
  CLEAR_COLOR_DEPTH = 3,
};
constexpr float kTravelClose = 0.5f;

// Init registers each of these with the frame and Message handles them, so a new one needs an
// entry here and a case there.
const uint32_t kUiMessages[] = {UI_MSG_EXPLORED,       UI_MSG_GUILD_A,        UI_MSG_GUILD_B,       UI_MSG_GUILD_C,
                                UI_MSG_ALLIANCE,       CHAR_UI_QUEST_UPDATED, CHAR_UI_QUEST_MARKER, CHAR_UI_QUEST_ACTIVE,
                                CHAR_UI_QUEST_CLEARED, CHAR_UI_QUEST_REMOVED};

// The player's continent location while the controlled agent is unknown.
GmMapPoint s_lastLocation{0, 0};

// State of one open screen, owned by its frame: Create allocates it and stores the pointer in the
// frame's param, Destroy frees it. The camera is spring (its centre), blend (1 detail, 0
// overview), fw and fh; rect is a cache derived from them and worldRect.
struct World {
  FrameId         frame = 0;
  uint32_t        world = WORLDS;
  bool            large = false;
  GmMapPoint      press{kInf, kInf};
  MathSpring2     spring{GM_MAP_SPRING_T, {0, 0}, {0, 0}, {0, 0}};
  float           fw = 1, fh = 1;
  float           blend = 1;
  GmMapCameraRect rect{0, 0, 1, 1};
  // Must be cleared after a change to spring.value, blend, fw, fh or worldRect; otherwise Rect
  // hands out the old camera, and tags, icon and mission map are placed by it.
  bool            rectValid = false;
  GmMapRect       worldRect{0, 0, 0, 0};
  GmMapPoint      lastMouse{kInf, kInf};
  CGmMapView*     view    = nullptr;
  bool            outside = false;
  int32_t         state   = GM_MAP_STATE_NEW;
  float           phase   = 1;
  GmMapRect       missionRect{0, 0, 0, 0};
  int32_t         tagPhase = 3;
  GmMapPoint      iconDir{0, 1};
  int32_t         quest = -1;
};

World* Get(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<World*>(*hdr->param) : nullptr; }

bool IsTag(int32_t code) { return code >= (int32_t)GM_MAP_TAG_CHILD_FIRST && code <= CHILD_TAG_LAST; }
bool RectEmpty(const GmMapRect& r) { return !(r.x0 < r.x1 && r.y0 < r.y1); }
bool AllZero(const GmMapRect& r) { return !(r.x0 | r.y0 | r.x1 | r.y1); }
MathRect Math(const GmMapCameraRect& r) { return {r.x0, r.y0, r.x1, r.y1}; }
MathRect Math(const GmMapRect& r) { return {(float)r.x0, (float)r.y0, (float)r.x1, (float)r.y1}; }

void SetCursor(World* w, uint32_t file, uint32_t hot) {
  wchar_t name[3];
  FileIdToName(file, name);
  FrameSetCursorArt(w->frame, name, FrameHotSpot{hot, hot});
}

// Recomputes the camera rectangle only when rectValid is false. The reference points into w, so a
// later call that recomputes changes what an earlier caller still holds.
const GmMapCameraRect& Rect(World* w) {
  if (!w->rectValid) {
    w->rect      = GmMapCameraGetRect(w->blend, w->fw, w->fh, w->worldRect, w->spring.value[0], w->spring.value[1]);
    w->rectValid = true;
  }
  return w->rect;
}

// Limits the spring's target, not its current value, so a gradual move glides to an allowed point.
// An immediate one also copies the target into the value and zeroes the velocity, since leftover
// speed would carry the camera past it.
void Clamp(World* w, bool immediate) {
  const GmMapPoint t = GmMapCameraClamp(w->fw, w->fh, w->worldRect, w->spring.target[0], w->spring.target[1]);
  w->spring.target[0] = t.x, w->spring.target[1] = t.y;
  if (immediate) {
    w->spring.value[0] = t.x, w->spring.value[1] = t.y;
    w->spring.velocity[0] = w->spring.velocity[1] = 0;
  }
  w->rectValid = false;
}

void SetTarget(World* w, GmMapPoint p, bool immediate) {
  w->spring.target[0] = p.x, w->spring.target[1] = p.y;
  Clamp(w, immediate);
}

void SetMarkerScale(World* w) {
  const GmMapCameraRect& r = Rect(w);
  // The ratio is map units per pixel, capped at 1: 800 units across 1600 pixels gives 0.5, 4000
  // units across 1600 pixels gives 1.
  w->view->SetMarkerScale(std::fmin(1.0f, (r.x1 - r.x0) / w->fw));
}

GmMapPoint ToPixel(World* w, float x, float y) { return GmMapWorldToPixel(Rect(w), w->fw, w->fh, x, y); }
GmMapPoint ToWorld(World* w, GmMapPoint px) { return GmMapPixelToWorld(Rect(w), w->fw, w->fh, px.x, px.y); }

// A mission id from the server (a quest's map) beyond the table is none.
uint32_t CheckedMission(uint32_t mission) {
  // MISSIONS itself passes, as it already means no mission.
  if (mission > MISSIONS) {
    LogMsg(2, "World map: mission %u beyond the table, taken as none", mission);
    return MISSIONS;
  }
  return mission;
}

// Prefers the row's icon position and falls back to the middle of the mission's rectangle; an
// unknown mission gives {0, 0}. The sum is taken in 64 bits because two large 32-bit coordinates
// could wrap.
GmMapPoint MissionLocation(uint32_t mission) {
  const ConstMission* row = ConstMissionFind(mission);
  if (!row)
    return {0, 0};
  if (row->iconX || row->iconY)
    return {(float)row->iconX, (float)row->iconY};
  const GmMapRect r = GmMapGetMissionRect(mission);
  return {(float)(((uint64_t)r.x0 + r.x1) / 2), (float)(((uint64_t)r.y0 + r.y1) / 2)};
}

bool HasPresence(const ConstMission& row) {
  if (row.iconX || row.iconY)
    return true;
  for (const auto& a : row.area)
    if (a[0] | a[1] | a[2] | a[3])
      return true;
  return false;
}

// Observers get {0, 0}, which Init reads as unknown. A mission outside the world's rectangle uses
// the mission's own location; otherwise the controlled agent's position is converted to map units
// and remembered, and that memory answers while the agent can't be read. It is static, so it
// outlasts the screen.
GmMapPoint PlayerLocation(World* w) {
  if (MissionCliIsObserver())
    return {0, 0};
  if (w->outside)
    return MissionLocation(MissionCliGetMissionId());
  const uint32_t agent = CharCliAgentGetControlled();
  float          pos[3];
  if (agent && AvValidate(agent) && AvGetPosition(pos, agent))
    s_lastLocation = GmMapWorldToMap(Math(w->missionRect), pos[0], pos[1]);
  return s_lastLocation;
}

// ---- tags -----------------------------------------------------------------------

template <class F>
void ForEachTag(World* w, F f) {
  FrameId next = 0;
  for (FrameId c = FrameGetRelative(w->frame, FRAME_REL_CHILD_FIRST, 0); c; c = next) {
    // The next sibling is fetched before f runs, because f may destroy the tag, as RebuildTags
    // does.
    next = FrameGetRelative(w->frame, FRAME_REL_CHILD_NEXT, c);
    if (IsTag(FrameGetChildCode(c)))
      f(c);
  }
}

// Asks the tag for its mission and centres the tag on that mission's pixel, so it has to run again
// after each camera change. The measured size is halved on both axes: a 40 by 20 tag at pixel
// (100, 50) gets its origin at (80, 40).
void PlaceTag(World* w, FrameId tag) {
  ASSERTMSG(tag, "locationTagFrameId");
  uint32_t mission = MISSIONS;
  FrameSendMessage(tag, GM_MAP_TAG_MSG_MISSION, nullptr, &mission);
  const GmMapPoint l = MissionLocation(mission);
  const GmMapPoint p = ToPixel(w, l.x, l.y);
  FramePoint       size{0, 0};
  FrameMeasureUnbounded(&size, tag);
  FrameSetRectOrigin(tag, FramePoint{p.x - size.x / 2, p.y - size.y / 2}, size);
}

void PlaceTags(World* w) {
  ForEachTag(w, [w](FrameId tag) { PlaceTag(w, tag); });
}

// Style and enabling follow from state and tagPhase, so callers change those first and call this
// after.
void RestyleTags(World* w) {
  uint32_t   style   = GmMapTagsOverviewStyle(w->state, w->tagPhase) ? 1 : 0;
  const bool enabled = GmMapTagsEnabled(w->state);
  ForEachTag(w, [&](FrameId tag) {
    FrameSendMessage(tag, GM_MAP_TAG_MSG_STYLE, &style, nullptr);
    FrameEnable(tag, enabled);
  });
}

void FadeTags(World* w, float from, float to, float seconds) {
  ForEachTag(w, [&](FrameId tag) { FrameFadeOpacity(tag, from, to, seconds, 0); });
}

// Brings the tags in line with what should be shown: works out a wanted flag for each mission of
// the world, destroys tags no longer wanted and creates missing ones. Tags that stay are left
// alone, neither moved nor restyled. With inViewOnly, whether a mission lies in the tag area
// derived from the camera rectangle also counts.
void RebuildTags(World* w, bool inViewOnly) {
  if (w->fw <= 0 || w->fh <= 0 || w->world >= WORLDS)
    return;
  const GmMapCameraRect area = GmMapTagArea(Rect(w), w->fw, w->fh);
  CArray<uint32_t>      ports;
  GmMapGetPortList(w->world, &ports);
  GmMapTagWorld where{};
  where.hasPorts  = ports.Count() != 0;
  where.hallsOnly = GmMapHallsOnly(w->world, CharCliIsPvpCharacter() != 0, where.hasPorts);
  where.ownHall   = GuildCliGetGuildHallMission();
  uint32_t        count    = 0;
  const uint32_t* missions = ConstMissionFindWorldMissions(w->world, &count);
  bool            wanted[MISSIONS] = {};
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t      m   = missions[i];
    const ConstMission* row = ConstMissionFind(m);
    if (!row)
      continue;
    GmMapTagWish wish{HasPresence(*row), row->flags, row->type, GmMapGetTravelFlags(m), true};
    if (inViewOnly) {
      const GmMapPoint l = MissionLocation(m);
      wish.inArea        = l.x >= area.x0 && l.x <= area.x1 && l.y >= area.y0 && l.y <= area.y1;
    }
    wanted[m] = GmMapTagWanted(m, wish, where);
  }
  ForEachTag(w, [&](FrameId tag) {
    const uint32_t m = (uint32_t)(FrameGetChildCode(tag) - (int32_t)GM_MAP_TAG_CHILD_FIRST);
    if (!wanted[m])
      FrameDestroy(tag);
  });
  uint32_t   style   = GmMapTagsOverviewStyle(w->state, w->tagPhase) ? 1 : 0;
  const bool enabled = GmMapTagsEnabled(w->state);
  for (uint32_t m = 0; m < MISSIONS; ++m) {
    if (!wanted[m] || FrameGetChild(w->frame, (int32_t)(GM_MAP_TAG_CHILD_FIRST + m)))
      continue;
    const FrameId tag = FrameCreate(w->frame, 256, (int32_t)(GM_MAP_TAG_CHILD_FIRST + m), GmMapLocationTagProc, m, nullptr);
    if (!tag)
      continue;
    FrameSetLayer(tag, 0);
    // RestyleTags reaches only the tags that exist when it runs, so a new tag gets its style,
    // enabling and place here.
    FrameSendMessage(tag, GM_MAP_TAG_MSG_STYLE, &style, nullptr);
    FrameEnable(tag, enabled);
    PlaceTag(w, tag);
  }
}

// ---- the player icon and the mission map ------------------------------------------

void PlacePlayerIcon(World* w) {
  const GmMapPoint l = PlayerLocation(w);
  w->view->SetPlayerPosition(l.x, l.y);
  const FrameId icon = FrameGetChild(w->frame, CHILD_ICON);
  if (!icon || RectEmpty(w->missionRect))
    return;
  const GmMapPoint p = ToPixel(w, l.x, l.y);
  // Half of the 32 by 32 size given in CreateIcon, which centres the icon on the player.
  FrameSetPosition(icon, FramePoint{p.x - 16, p.y - 16});
  GrPoint3 look{0, 0, 0};
  GmCamGetLookVector(&look, false);
  // Looking straight down the direction is kept.
  w->iconDir = GmMapWinArrowDirection(w->iconDir, look.x, look.y);
  // The image's up turned to the look direction, about its centre.
  const float            c = w->iconDir.y, s = -w->iconDir.x;
  // The third column keeps (0.5, 0.5) fixed. With iconDir {0, 1}, c is 1 and s is 0 and the matrix
  // is the identity; with {1, 0}, c is 0 and s is -1, and (u, v) becomes (v, 1 - u), a quarter
  // turn.
  CtlImgTextureTransform t{0, {{c, -s, 0.5f - 0.5f * c + 0.5f * s, 0}, {s, c, 0.5f - 0.5f * s - 0.5f * c, 0}, {0, 0, 1, 0}}};
  CtlImgTransforms       transforms{1, &t};
  FrameSendMessage(icon, CTL_IMG_MSG_SET_TRANSFORMS, &transforms, nullptr);
}

GmMapCameraRect MissionMapRect() {
  const uint32_t      mission = MissionCliGetMissionId();
  const ConstMission* row     = ConstMissionFind(mission);
  const ConstWorld*   world   = row ? ConstWorldFind(row->world) : nullptr;
  if (!row || !world)
    return {0, 0, 0, 0};
  MathRect map;
  MapGetRect(&map);
  return GmMapMissionMapRect((float)row->iconX, (float)row->iconY,
                             GmMapRect{world->originX, world->originY, world->width, world->height},
                             (map.x1 - map.x0) / 96, (map.y1 - map.y0) / 96);
}

// Gives the embedded map its callout anchor and its rectangle, both in this screen's pixels, so it
// is called again whenever the camera changes. Does nothing while the map is closed.
void PlaceMissionMap(World* w) {
  const FrameId map = FrameGetChild(w->frame, CHILD_MISSION_MAP);
  if (!map)
    return;
  const ConstMission* row = ConstMissionFind(MissionCliGetMissionId());
  if (!row)
    return;
  const GmMapPoint anchor = ToPixel(w, (float)row->iconX, (float)row->iconY);
  float            callout[2] = {anchor.x, anchor.y};
  FrameSendMessage(map, FRAME_MSG_EX, callout, nullptr);
  const GmMapCameraRect r = MissionMapRect();
  const GmMapPoint      a = ToPixel(w, r.x0, r.y1), b = ToPixel(w, r.x1, r.y0);
  FrameSetRectOrigin(map, FramePoint{a.x, a.y}, FramePoint{b.x - a.x, b.y - a.y});
  FrameInvalidate(map);
}

// Swaps the player icon for the embedded map and stores the choice, which Init reads to reopen the
// map next time. If the map's middle is off screen the camera glides there; SetTarget still clamps
// the wish to the world.
void OpenMissionMap(World* w) {
  if (FrameId icon = FrameGetChild(w->frame, CHILD_ICON))
    FrameShow(icon, false);
  const FrameId map = FrameCreate(w->frame, 0x1300, CHILD_MISSION_MAP, GmMapWindowProc, 0, nullptr);
  if (map) {
    FrameSubclass(map, UiCtlDlgProc, 7);
    FrameSetLayer(map, 1);
    PlaceMissionMap(w);
  }
  PrefSetFlag(PREF_MISSION_MAP, 1);
  const GmMapCameraRect r = MissionMapRect();
  const GmMapPoint      mid{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
  const GmMapCameraRect& c = Rect(w);
  const bool inside = mid.x >= c.x0 && mid.x <= c.x1 && mid.y >= c.y0 && mid.y <= c.y1;
  if (!inside && !(mid.x == w->spring.value[0] && mid.y == w->spring.value[1]))
    SetTarget(w, mid, false);
}

// Only undoes what OpenMissionMap changed around the map. The frame itself is destroyed by
// ToggleMissionMap beforehand, or is closing when its notification leads here.
void MissionMapClosed(World* w) {
  if (FrameId icon = FrameGetChild(w->frame, CHILD_ICON))
    FrameShow(icon, true);
  PrefSetFlag(PREF_MISSION_MAP, 0);
}

void ToggleMissionMap(World* w) {
  if (FrameId map = FrameGetChild(w->frame, CHILD_MISSION_MAP)) {
    FrameDestroy(map);
    MissionMapClosed(w);
  } else {
    OpenMissionMap(w);
  }
}

void ShowMissionMap(World* w, bool show) {
  for (int32_t code : {(int32_t)CHILD_MISSION_MAP, (int32_t)CHILD_MISSION_MAP_BUTTON})
    if (FrameId c = FrameGetChild(w->frame, code))
      FrameShow(c, show);
}

// ---- travel -----------------------------------------------------------------------

uint32_t Successor(uint32_t mission) {
  const ConstMission* row = ConstMissionFind(mission);
  // Travel goes to the successor for a row flagged GM_MAP_ROW_SPECIAL and to the mission itself
  // otherwise; an unknown mission is returned unchanged for RequestTravel to refuse.
  if (!row || !(row->flags & GM_MAP_ROW_SPECIAL))
    return mission;
  ASSERTMSG(row->successor != MISSIONS, "MISSIONS != testMissionData.successor");
  return row->successor;
}

// Picks the broadcast by the mission's kind: a guild hall sends the player's own guild key, other
// missions send the district request. Unknown missions, port rows and a hall without a guild
// return before anything is sent and before the close timer starts.
void RequestTravel(World* w, uint32_t mission, int32_t territory, int32_t language, int32_t district) {
  // The game root may take the screen (and its object) away while it travels.
  const FrameId       frame = w->frame;
  const ConstMission* row   = ConstMissionFind(mission);
  if (!row) {
    LogMsg(2, "World map: travel to unknown mission %u refused", mission);
    return;
  }
  if (row->flags & GM_MAP_ROW_PORTS)
    return;  // its travel panel chooses a port instead
  if (row->type == GM_MAP_KIND_GUILD_HALL) {
    // The guild may have been left while the panel was open.
    if (GuildCliGetOwnStatus() < 40) {
      LogMsg(1, "World map: travel to a guild hall without a guild, not sent");
      return;
    }
    uint32_t key[4];
    GuildCliGetOwnKey(key);
    FrameBroadcastMessage(UI_MSG_TRAVEL_KEY, key, nullptr);
  } else {
    GmMapTravelRequest request{mission, territory, language, district};
    FrameBroadcastMessage(UI_MSG_TRAVEL_DISTRICT, &request, nullptr);
  }
  // w may be gone after the broadcast, so only the copied frame id is used from here on. Killing
  // the timer first restarts the half second on a repeated request.
  if (FrameIsValid(frame)) {
    FrameKillTimer(frame, TIMER_CLOSE);
    FrameSetTimer(frame, TIMER_CLOSE, kTravelClose);
  }
}

void OpenMapInfo(World* w, FrameId tag) {
  uint32_t mission = MISSIONS;
  FrameSendMessage(tag, GM_MAP_TAG_MSG_MISSION, nullptr, &mission);
  if (!(GmMapGetTravelFlags(mission) & GM_MAP_TRAVEL))
    return;
  // An older panel goes first, since both would use the same child code.
  if (FrameId panel = FrameGetChild(w->frame, CHILD_PANEL))
    FrameDestroy(panel);
  const ConstMission* row = ConstMissionFind(mission);
  if (!row)
    return;
  const GmMapPoint p = ToPixel(w, (float)row->iconX, (float)row->iconY);
  // Lives on the stack and is passed by address, so the panel has to take what it needs during
  // FrameCreate.
  GmMapInfoParam   param{mission, p.x, p.y};
  const FrameId    panel = FrameCreate(w->frame, 0, CHILD_PANEL, GmMapInfoProc, (uintptr_t)&param, nullptr);
  if (!panel)
    return;
  FrameSetLayer(panel, 3);
  FramePoint size{0, 0};
  FrameMeasureUnbounded(&size, panel);
  const GmMapPoint o = GmMapPanelOrigin(p.x, p.y, size.x, size.y, w->fw, w->fh);
  FrameSetRectOrigin(panel, FramePoint{o.x, o.y}, size);
}

// Turns notifications from the children into actions. Codes that no case names go on to the tag
// handling at the end: a click opens the travel panel, a double click travels at once with the
// default territory and language and district 0.
void OnChildNotify(World* w, const FrameNotifyRecord& n) {
  const FrameId child = n.childId;
  switch (n.childCode) {
    case CHILD_CLOSE:
      if (n.notifyId == NOTIFY_CLICK)
        FrameNotify(w->frame, NOTIFY_CLICK, 0, nullptr);
      return;
    case CHILD_HALL:
      if (n.notifyId == NOTIFY_CLICK)
        FrameBroadcastMessage(UI_MSG_TRAVEL_HALL, nullptr, nullptr);
      return;
    case CHILD_MISSION_MAP_BUTTON:
      if (n.notifyId == NOTIFY_CLICK)
        ToggleMissionMap(w);
      return;
    case CHILD_DESTINATION:
      if (n.notifyId == NOTIFY_DESTINATION) {
        GmMapTravelRequest r{MISSIONS, 0, 0, 0};
        FrameSendMessage(child, MSG_DESTINATION, nullptr, &r);
        ASSERTMSG(r.mission != MISSIONS, "MISSIONS != dialogMission.mission");
        RequestTravel(w, r.mission, r.territory, r.language, r.district);
      }
      return;
    case CHILD_PANEL:
      if (n.notifyId == NOTIFY_CLICK) {
        GmMapTravelDestination d{GM_MAP_LANGUAGE_NONE, -1, MISSIONS, GM_MAP_TERRITORY_NONE};
        FrameSendMessage(child, GM_MAP_INFO_MSG_DESTINATION, nullptr, &d);
        if (d.mission >= MISSIONS) {
          LogMsg(1, "World map: travel panel without a destination");
          return;
        }
        RequestTravel(w, Successor(d.mission), d.territory, d.language, d.district);
        // RequestTravel may have taken the whole screen away, so w isn't touched again and the
        // panel is destroyed only if its id is still valid.
        if (FrameIsValid(child))
          FrameDestroy(child);
      }
      return;
    case CHILD_MISSION_MAP:
      if (n.notifyId == NOTIFY_CLOSED)
        MissionMapClosed(w);
      return;
    default: break;
  }
  if (!IsTag(n.childCode))
    return;
  if (n.notifyId == NOTIFY_CLICK) {
    OpenMapInfo(w, child);
  } else if (n.notifyId == NOTIFY_DOUBLE) {
    uint32_t mission = MISSIONS;
    FrameSendMessage(child, GM_MAP_TAG_MSG_MISSION, nullptr, &mission);
    if (mission >= MISSIONS || !(GmMapGetTravelFlags(mission) & GM_MAP_TRAVEL))
      return;
    int32_t territory = 0, language = 0;
    UiGetDefaultTerritoryLanguage(mission, &territory, &language);
    RequestTravel(w, Successor(mission), territory, language, 0);
  }
}

// Places up to two markers. For a quest without a map, or on the current mission, m1 is the
// quest's position. For another mission, m1 is that mission's marker position and m0 the quest's
// position converted with the current mission's rectangle. Points left infinite are passed on as
// not set.
void SetQuestMarker(World* w, uint32_t quest, uint32_t questMission, const PathPoint& marker) {
  questMission = CheckedMission(questMission);
  GmMapPoint m0{kInf, kInf}, m1{kInf, kInf};
  GmMapPoint converted{kInf, kInf};
  if (std::isfinite(marker.x))
    converted = GmMapWorldToMap(Math(w->missionRect), marker.x, marker.y);
  if (questMission == MISSIONS || questMission == MissionCliGetMissionId()) {
    m1 = converted;
  } else {
    m1 = GmMapGetMissionMarkerPos(Math(w->missionRect), questMission);
    m0 = converted;
  }
  w->quest = (int32_t)quest;
  w->view->SetMarkers((int32_t)quest, m0.x, m0.y, m1.x, m1.y);
  RebuildTags(w, false);
}

// ---- states and input ----------------------------------------------------------------

void ViewRects(World* w) {
  const MathRect r = Math(Rect(w));
  w->view->SetViewRect(r);
  w->view->SetRenderRect(r);
}

// The clicked pixel is converted while the rectangle still shows the overview; SetTarget then
// moves the centre and invalidates it, after which the same pixel would mean another place.
void StartZoomIn(World* w, GmMapPoint pixel) {
  w->phase    = 0;
  w->state    = GM_MAP_STATE_ZOOM_IN;
  w->tagPhase = 2;
  RestyleTags(w);
  const GmMapPoint p = ToWorld(w, pixel);
  SetTarget(w, p, true);
  // The detail view spans one map unit per pixel about the clamped centre: at 1600 by 900 and
  // centre (4000, 3000) it runs from 3200 to 4800 and from 2550 to 3450.
  const MathRect detail{w->spring.value[0] - w->fw / 2, w->spring.value[1] - w->fh / 2,
                        w->spring.value[0] + w->fw / 2, w->spring.value[1] + w->fh / 2};
  w->view->SetViewRect(detail);
  FadeTags(w, 1, 0, 0.16f);
}

void StartZoomOut(World* w) {
  w->state = GM_MAP_STATE_ZOOM_OUT;
  ShowMissionMap(w, false);
  w->phase    = 0;
  w->tagPhase = 0;
  // Without the view limit, so that tags for the whole world exist before the restyle and the
  // fade, which reach only existing tags.
  RebuildTags(w, false);
  RestyleTags(w);
  FadeTags(w, 1, 0, 0.08f);
  if (FrameId icon = FrameGetChild(w->frame, CHILD_ICON))
    FrameFadeOpacity(icon, 1, 0, 0.08f, 0);
  if (FrameId panel = FrameGetChild(w->frame, CHILD_PANEL)) {
    FrameFadeOpacity(panel, 1, 0, 0.08f, 0);
    FrameEnable(panel, false);
  }
}

// The blend has to reach the view and the cached rectangle be dropped first, because the marker
// scale, tags, icon and mission map below are all computed from the new rectangle.
void AfterZoomStep(World* w) {
  w->view->SetAmount(w->blend);
  w->rectValid = false;
  SetMarkerScale(w);
  PlaceTags(w);
  PlacePlayerIcon(w);
  PlaceMissionMap(w);
  w->view->SetRenderRect(Math(Rect(w)));
}

// Advances phase and tagPhase by the elapsed time through the direction's step function and takes
// the blend from it; the events say when to fade tags back in and when the zoom has ended. The
// state changes before RestyleTags and before the camera is applied, so tags get the style of the
// state just reached.
void StepZoom(World* w, float t) {
  const bool          inward = w->state == GM_MAP_STATE_ZOOM_IN;
  const GmMapZoomStep s      = inward ? GmMapZoomInStep(w->phase, w->tagPhase, t) : GmMapZoomOutStep(w->phase, w->tagPhase, t);
  w->phase    = s.phase;
  w->tagPhase = s.tagPhase;
  w->blend    = s.blend;
  if (s.events & GM_MAP_ZOOM_FADE_TAGS) {
    FadeTags(w, 0, 1, inward ? 0.08f : 0.16f);
    if (inward)
      if (FrameId icon = FrameGetChild(w->frame, CHILD_ICON))
        FrameFadeOpacity(icon, 0, 1, 0.08f, 0);
  }
  if (s.events & GM_MAP_ZOOM_DONE) {
    if (inward) {
      w->state = GM_MAP_STATE_DETAIL;
      ShowMissionMap(w, true);
      // blend has just changed, and RebuildTags would otherwise choose tags by the rectangle of
      // the previous step.
      w->rectValid = false;
      RebuildTags(w, true);
      SetCursor(w, GM_MAP_CURSOR_ZOOM_OUT, 11);
    } else {
      w->state = GM_MAP_STATE_OVERVIEW;
      SetCursor(w, GM_MAP_CURSOR_ZOOM_IN, 11);
    }
  }
  if (s.events)
    RestyleTags(w);
  AfterZoomStep(w);
}

void BeginDrag(World* w) {
  if (FrameId panel = FrameGetChild(w->frame, CHILD_PANEL))
    FrameDestroy(panel);
  w->state = GM_MAP_STATE_DRAGGING;
  RestyleTags(w);
  SetCursor(w, GM_MAP_CURSOR_GRAB, 6);
}

// Mouse coordinates run from -1 to 1: on a 1600 pixel wide frame x = 0.5 becomes 1200.
GmMapPoint Pixel(World* w, const FrameMouseMsg& m) { return {(m.x + 1) / 2 * w->fw, (m.y + 1) / 2 * w->fh}; }

// A left press in the overview zooms in at the pointer. In detail a left press on a large world
// only arms the hold timer, which ends in a zoom out (the timer), a drag (Move) or nothing
// (Release); a right press, button 2, starts dragging at once.
void Press(World* w, const FrameMouseMsg& m) {
  const GmMapPoint p = Pixel(w, m);
  if (w->state == GM_MAP_STATE_OVERVIEW && m.button == 0) {
    StartZoomIn(w, p);
  } else if (w->state == GM_MAP_STATE_DETAIL && m.button == 0) {
    if (w->large) {
      FrameKillTimer(w->frame, TIMER_HOLD);
      FrameSetTimer(w->frame, TIMER_HOLD, GM_MAP_HOLD_SECONDS);
      w->press = p;
    }
  } else if (w->state == GM_MAP_STATE_DETAIL && m.button == 2) {
    BeginDrag(w);
  }
}

void Move(World* w, const FrameMouseMsg& m) {
  const GmMapPoint p = Pixel(w, m);
  if (!std::isfinite(w->lastMouse.x)) {
    w->lastMouse = p;
    return;
  }
  if (w->state == GM_MAP_STATE_DETAIL && (m.buttonState & BUTTON_LEFT) && std::isfinite(w->press.x)) {
    const float dx = p.x - w->press.x, dy = p.y - w->press.y;
    // Compared as a squared distance. Small jitter keeps the hold timer running; beyond the limit
    // the timer is killed so that the drag can't turn into a zoom out.
    if (dx * dx + dy * dy >= GM_MAP_DRAG_SQ) {
      FrameKillTimer(w->frame, TIMER_HOLD);
      w->press = {kInf, kInf};
      BeginDrag(w);
    }
  }
  if (w->state == GM_MAP_STATE_DRAGGING) {
    // Both pixels are converted with the same rectangle before the camera moves, so the map point
    // under the pointer stays under it until the clamp stops the camera. At one unit a pixel,
    // moving from x 100 to 110 shifts the target by -10.
    const GmMapPoint a = ToWorld(w, w->lastMouse), b = ToWorld(w, p);
    SetTarget(w, {w->spring.target[0] + a.x - b.x, w->spring.target[1] + a.y - b.y}, true);
    ViewRects(w);
    RebuildTags(w, true);
    PlaceTags(w);
    PlacePlayerIcon(w);
    PlaceMissionMap(w);
  }
  // Kept in every state, as Key uses it for the place to move to.
  w->lastMouse = p;
}

void Release(World* w, const FrameMouseMsg& m) {
  if (w->state == GM_MAP_STATE_DETAIL && m.button == 0) {
    FrameKillTimer(w->frame, TIMER_HOLD);
    w->press = {kInf, kInf};
  }
  // The drag goes on while either the left or the right button is still held.
  if ((w->state == GM_MAP_STATE_DRAGGING || w->state == 1) && !(m.buttonState & (BUTTON_LEFT | BUTTON_RIGHT))) {
    w->state = GM_MAP_STATE_DETAIL;
    RestyleTags(w);
    if (w->large)
      SetCursor(w, GM_MAP_CURSOR_ZOOM_OUT, 11);
    else
      FrameClearCursor(w->frame);
  }
}

void Key(World* w, const FrameKeyRecord& k) {
  if (k.key == KEY_MOVE && (k.modifiers & 2) && (k.modifiers & 4) && MissionCliIsGameMaster()) {
    // Registered at creation: the player may observe since.
    if (MissionCliIsObserver() || !std::isfinite(w->lastMouse.x))
      return;
    const GmMapPoint p = ToWorld(w, w->lastMouse);
    MathRect         map;
    MapGetRect(&map);
    // Reverses the map conversion: 96 world units per map unit from the mission's origin, with y
    // counted down from the map's y1. Ten units right of missionRect.x0 is map.x0 + 960.
    CharCliMoveToPoint(PathPoint{(p.x - (float)w->missionRect.x0) * 96 + map.x0,
                                 map.y1 - (p.y - (float)w->missionRect.y0) * 96, 0, 0});
  } else if (k.key == KEY_MISSION_MAP && w->state == GM_MAP_STATE_DETAIL &&
             FrameGetChild(w->frame, CHILD_MISSION_MAP_BUTTON)) {
    // The button exists only if Init allowed a mission map, so its presence decides whether the
    // key works.
    ToggleMissionMap(w);
  }
}

void Tick(World* w, float t) {
  // The negated test also turns a NaN into 0, which would otherwise spread through the spring for
  // good.
  if (!(t >= 0) || !std::isfinite(t))
    t = 0;
  // Tested before the step: the step may land exactly on the target, and that last movement still
  // needs a new rectangle.
  if (w->spring.value[0] != w->spring.target[0] || w->spring.value[1] != w->spring.target[1])
    w->rectValid = false;
  MathSpringStep2(&w->spring, t);
  // ViewRects recomputes the rectangle, so at rest this block is skipped and tags aren't rebuilt
  // each tick.
  if (!w->rectValid) {
    ViewRects(w);
    SetMarkerScale(w);
    RebuildTags(w, true);
    PlaceTags(w);
  }
  if (w->state == GM_MAP_STATE_DETAIL) {
    PlacePlayerIcon(w);
    PlaceMissionMap(w);
  } else if (w->state == GM_MAP_STATE_ZOOM_IN || w->state == GM_MAP_STATE_ZOOM_OUT) {
    StepZoom(w, t);
  }
  w->view->Update(t);
  w->view->SetTransparency(FrameGetOpacity(w->frame));
}

// A zero size is ignored, which keeps fw and fh usable as divisors. A new size clamps the centre
// again at once, since the limits depend on it; this also replaces the 1 by 1 size Init worked
// with.
void Arrange(World* w, float width, float height) {
  if (width == 0 || height == 0)
    return;
  if (width != w->fw || height != w->fh) {
    w->fw = width, w->fh = height;
    Clamp(w, true);
  }
  w->view->SetRenderRect(Math(Rect(w)));
  SetMarkerScale(w);
  if (w->state <= GM_MAP_STATE_DETAIL) {
    w->view->SetViewRect(Math(Rect(w)));
    RebuildTags(w, true);
  } else {
    RebuildTags(w, false);
  }
  PlaceTags(w);
  MathRect margins{0, 0, width, height};
  FrameMarginsInset(8, 4, &margins);
  float buttons = 0;
  for (int32_t code : {(int32_t)CHILD_CLOSE, (int32_t)CHILD_HALL})
    if (FrameId b = FrameGetChild(w->frame, code)) {
      FrameMarginsParams params{};
      params.inputMask = FrameMarginsParams::INPUT_MIN_WIDTH;
      params.width     = 120;
      FrameMarginsPlace(b, 137, &margins, &params);
      FramePoint s{0, 0};
      FrameMeasureUnbounded(&s, b);
      buttons = std::fmax(buttons, s.y);
    }
  if (FrameId title = FrameGetChild(w->frame, CHILD_TITLE)) {
    FramePoint s{0, 0};
    FrameMeasure(&s, title, FramePoint{width, height});
    const float x = width / 2 - s.x / 2;
    // With width 800 and a title 300 wide, x is 250 and the right end 550; only if margins.x1 is
    // below 550 is the title offset by the taller button's height.
    const float y = x + s.x > margins.x1 ? buttons : 0;
    FrameSetRectOrigin(title, FramePoint{x, y}, s);
  }
  if (FrameId b = FrameGetChild(w->frame, CHILD_MISSION_MAP_BUTTON)) {
    FramePoint s{0, 0};
    FrameMeasureUnbounded(&s, b);
    FrameSetRectOrigin(b, FramePoint{4, 4}, FramePoint{std::fmax(s.x, 120.0f), s.y});
  }
}

// ---- creation -------------------------------------------------------------------------

void CreateIcon(World* w) {
  const FrameId icon = FrameCreate(w->frame, 0, CHILD_ICON, CtlImgProc, 0, nullptr);
  if (!icon)
    return;
  FrameSetLayer(icon, 1);
  FrameSetRectOrigin(icon, FramePoint{0, 0}, FramePoint{32, 32});
  FrameShow(icon, !RectEmpty(w->missionRect));
  HGrTexture texture = GmMapLoadTexture(FILE_ICON, ICON_LOAD);
  if (!texture)
    return;
  const unsigned op = 7;
  const uint32_t flags = 1225;
  const int32_t  set = 0, transform = 0;
  HGrMaterial    material = GrMaterialCreate(1, &texture, &op, &flags, &set, &transform, 992, 0);
  HandleRelease(texture);
  if (!material)
    return;
  CtlImgDescription desc{material, 1, 1, 0, 0, 32, 32};
  FrameSendMessage(icon, CTL_IMG_MSG_SET_IMAGE, &desc, nullptr);
  HandleRelease(material);
}

void CreateTitle(World* w, const ConstMission* row) {
  CArray<wchar_t> text;
  if (MissionCliIsObserver() || !row) {
    TextEncodeTo(&text, TEXT_TITLE_OBSERVER);
  } else {
    CArray<wchar_t> name;
    TextEncodeTo(&name, row->name);
    TextEncodeToF(&text, TEXT_TITLE, TEXT_PARAM_SEG1, name.Ptr(), 0);
  }
  TextAppendTo(&text, TEXT_SPACE);
  TextAppendTo(&text, TEXT_TITLE_HINT);
  if (FrameId title = FrameCreate(w->frame, 0x4100, CHILD_TITLE, CtlTextProc, (uintptr_t)text.Ptr(), nullptr)) {
    FrameSetLayer(title, 2);
    FrameSetTextStyle(title, 8);
  }
}

// Runs once from Create, with the view and worldRect already set. The order matters: missionRect
// and outside come before PlayerLocation, which reads both, and the opening camera comes before
// the tags and quest marker, which are placed through it.
void Init(World* w) {
  FrameSetHideWithUi(w->frame, false);
  FrameEnableClientRender(w->frame, true);
  const bool          observer = MissionCliIsObserver();
  const uint32_t      mission  = MissionCliGetMissionId();
  const ConstMission* row      = observer ? nullptr : ConstMissionFind(mission);
  bool                footprints = false, mapButton = false;
  if (row) {
    GmMapRect r = GmMapGetMissionRect(mission);
    // Falls back to the icon's point. RectEmpty still holds for a point, so CreateIcon keeps the
    // player icon hidden and PlacePlayerIcon returns early.
    if (AllZero(r))
      r = {row->iconX, row->iconY, row->iconX, row->iconY};
    w->missionRect = r;
    footprints     = GmMapShowFootprints(MissionCliGetMap(), row->flags);
    w->outside     = w->missionRect.y0 > w->worldRect.y1;
    mapButton      = w->outside && (row->iconX || row->iconY);
  }
  w->large = GmMapIsLargeWorld(w->worldRect);
  const GmMapPoint l     = PlayerLocation(w);
  // PlayerLocation answers {0, 0} when it knows nothing, so a coordinate near zero on either axis
  // counts as unknown.
  const bool       known = std::fabs(l.x) >= 0.0001f && std::fabs(l.y) >= 0.0001f;
  // Detail is the opening state of a small world in any case, and of a large one if the player's
  // place is known; a small world without a known place is centred.
  if (!w->large || known) {
    w->state = GM_MAP_STATE_DETAIL;
    w->blend = 1;
    w->view->SetAmount(1);
    SetTarget(w, known ? l
                       : GmMapPoint{((float)w->worldRect.x0 + (float)w->worldRect.x1) / 2,
                                    ((float)w->worldRect.y0 + (float)w->worldRect.y1) / 2},
              true);
    if (w->large)
      SetCursor(w, GM_MAP_CURSOR_ZOOM_OUT, 11);
  } else {
    w->state = GM_MAP_STATE_OVERVIEW;
    w->blend = 0;
    w->view->SetAmount(0);
    SetCursor(w, GM_MAP_CURSOR_ZOOM_IN, 11);
  }
  w->tagPhase = 3;
  SetMarkerScale(w);
  const GmMapRect& m = w->missionRect;
  w->view->SetMissionRect((int32_t)m.x0, (int32_t)m.y0, (int32_t)m.x1, (int32_t)m.y1);
  w->view->SetWorldRect(Math(w->worldRect));
  w->view->SetFootprintsEnabled(footprints && !observer);
  uint32_t  quest = 0, questMission = MISSIONS;
  PathPoint marker{kInf, kInf, 0, 0};
  if (CharCliGetActiveQuestMarker(&quest, &marker, &questMission))
    SetQuestMarker(w, quest, questMission, marker);
  CreateIcon(w);
  CreateTitle(w, row);
  if (FrameId close = FrameCreate(w->frame, 0x22100, CHILD_CLOSE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CLOSE), nullptr))
    FrameSetLayer(close, 2);
  if (!observer && MissionCliGetMissionKind() == GM_MAP_KIND_GUILD_HALL)
    if (FrameId hall = FrameCreate(w->frame, 0x20100, CHILD_HALL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_HALL), nullptr))
      FrameSetLayer(hall, 2);
  PlacePlayerIcon(w);
  if (MissionCliIsGameMaster())
    FrameRegisterKey(w->frame, KEY_MOVE, KEY_MOVE_FLAGS);
  FrameRegisterMessage(w->frame, FRAME_MSG_TIME_ELAPSED);
  for (uint32_t id : kUiMessages)
    FrameRegisterMessage(w->frame, id);
  if (mapButton) {
    FrameRegisterKey(w->frame, KEY_MISSION_MAP, KEY_MISSION_MAP_FLAGS);
    if (FrameId b = FrameCreate(w->frame, 0x20100, CHILD_MISSION_MAP_BUTTON, UiCtlBtnProc,
                                (uintptr_t)TextEncode(TEXT_MISSION_MAP), nullptr))
      FrameSetLayer(b, 2);
    // Opened last because it hides the icon that CreateIcon made.
    if (PrefGetFlag(PREF_MISSION_MAP))
      OpenMissionMap(w);
  }
}

// The pointer is stored before Init creates children, since Get finds the object only through the
// frame's param.
void Create(const FrameMsgHdr* hdr, const FrameCreateRecord* create) {
  ASSERTMSG(!*hdr->param, "!*hdr.param");
  World* w    = new World;
  w->frame    = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(w);
  w->world    = create ? (uint32_t)create->createParam : WORLDS;
  const ConstWorld* world = ConstWorldFind(w->world);
  // An unknown world still gets a view, because Init, Tick and rendering use w->view unchecked;
  // world = WORLDS makes RebuildTags return at once.
  if (!world) {
    LogMsg(1, "World map: world %u refused; the screen stays empty", w->world);
    w->world = WORLDS;
    w->view  = new CGmMapView(0, GM_MAP_VIEW_WORLD_MAP);
  } else {
    w->worldRect = {world->originX, world->originY, world->width, world->height};
    w->view      = new CGmMapView(w->world, GM_MAP_VIEW_WORLD_MAP);
  }
  Init(w);
}

// Zeroing the param makes Get return null, so messages that come after this skip the screen's
// handling.
void Destroy(const FrameMsgHdr* hdr) {
  World* w = Get(hdr);
  if (!w)
    return;
  delete w->view;
  delete w;
  *hdr->param = 0;
}

// A null note never applies. With an active quest marker only a note for that quest does; without
// one, any note is accepted.
bool QuestNoteApplies(const CharCliQuestNote* note) {
  uint32_t active = 0;
  return note && (!CharCliGetActiveQuestMarker(&active, nullptr, nullptr) || active == note->questId);
}

void Message(World* w, const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_KEY_DOWN:
      if (data)
        Key(w, *static_cast<const FrameKeyRecord*>(data));
      break;
    case FRAME_MSG_MOUSE_DOWN:
      if (data)
        Press(w, *static_cast<const FrameMouseMsg*>(data));
      break;
    case FRAME_MSG_MOUSE_MOVE:
      if (data)
        Move(w, *static_cast<const FrameMouseMsg*>(data));
      break;
    case FRAME_MSG_MOUSE_UP:
      if (data)
        Release(w, *static_cast<const FrameMouseMsg*>(data));
      break;
    case FRAME_MSG_CHILD_NOTIFY:
      if (data)
        OnChildNotify(w, *static_cast<const FrameNotifyRecord*>(data));
      break;
    case FRAME_MSG_RENDER_CLIENT: {
      struct Record {
        float    elapsed;
        MathRect viewport;
      };
      // The screen covers the game's scene: what the continent leaves is black.
      GmMapBeginFlatRender(data ? &static_cast<const Record*>(data)->viewport : nullptr, CLEAR_COLOR_DEPTH);
      w->view->Render();
      w->view->RenderMarker();
      GmMapEndFlatRender();
      break;
    }
    case FRAME_MSG_ARRANGE:
      if (const FrameArrangeRecord* r = static_cast<const FrameArrangeRecord*>(data))
        Arrange(w, r->clientWidth, r->clientHeight);
      break;
    case FRAME_MSG_MEASURE:
      // Takes all the space offered; GmMapWorldProc returns right after this message so that the
      // next procedure doesn't overwrite the size.
      if (FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data)) {
        m->size[0] = m->availWidth;
        m->size[1] = m->availHeight;
      }
      break;
    case FRAME_MSG_TIMER:
      if (const FrameTimerMsg* t = static_cast<const FrameTimerMsg*>(data)) {
        if (t->timerId == TIMER_CLOSE) {
          if (FrameId close = FrameGetChild(w->frame, CHILD_CLOSE))
            FrameSendMessage(close, MSG_OPEN, nullptr, nullptr);
        } else if (t->timerId == TIMER_HOLD && w->state == GM_MAP_STATE_DETAIL && w->large) {
          w->press = {kInf, kInf};
          StartZoomOut(w);
        }
      }
      break;
    case FRAME_MSG_TIME_ELAPSED:
      Tick(w, data ? static_cast<const FrameElapsedRecord*>(data)->elapsed : 0.0f);
      break;
    case MSG_OPEN:
      if (data && *static_cast<const uint32_t*>(data))
        FrameSetMouseFlags(w->frame, MOUSE_FLAGS, 0);
      else
        FrameSetMouseFlags(w->frame, 0, MOUSE_FLAGS);
      break;
    case UI_MSG_EXPLORED: {
      const GmMapPoint l = PlayerLocation(w);
      w->view->UpdateExploration(MathRect{l.x - GM_MAP_EXPLORE_HALF, l.y - GM_MAP_EXPLORE_HALF,
                                          l.x + GM_MAP_EXPLORE_HALF, l.y + GM_MAP_EXPLORE_HALF});
      break;
    }
    case UI_MSG_GUILD_A:
    case UI_MSG_GUILD_B:
    case UI_MSG_GUILD_C: RebuildTags(w, false); break;
    case UI_MSG_ALLIANCE: w->view->RebuildFrontiers(); break;
    case CHAR_UI_QUEST_UPDATED:
    case CHAR_UI_QUEST_MARKER:
    case CHAR_UI_QUEST_ACTIVE: {
      const CharCliQuestNote* note = static_cast<const CharCliQuestNote*>(data);
      if (QuestNoteApplies(note))
        SetQuestMarker(w, note->questId, note->mapId, note->marker);
      break;
    }
    case CHAR_UI_QUEST_CLEARED: w->view->ClearMarkers(); break;
    case CHAR_UI_QUEST_REMOVED:
      if (data && (int32_t) * static_cast<const uint32_t*>(data) == w->quest)
        w->view->ClearMarkers();
      break;
    case GM_MAP_WORLD_MSG_PROBE:
      if (GmMapWorldProbe* p = static_cast<GmMapWorldProbe*>(data)) {
        *p = {w->state, w->tagPhase, w->phase, w->blend, Rect(w),
              {w->spring.target[0], w->spring.target[1]}, {w->spring.value[0], w->spring.value[1]},
              w->iconDir, w->large, w->world, w->view->LastDrawList().Count()};
      }
      break;
    default: break;
  }
  (void)result;
}
}  // namespace

bool GmMapWorldGetProbe(FrameId frame, GmMapWorldProbe* out) {
  *out = {};
  // A frame of another kind leaves this -1 in place, so the return value tells whether the screen
  // answered.
  out->state = -1;
  if (!FrameIsValid(frame))
    return false;
  FrameSendMessage(frame, GM_MAP_WORLD_MSG_PROBE, out, nullptr);
  return out->state >= 0;
}

int GmMapWorldProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* q = static_cast<FrameBaseQuery*>(data);
      if (q && q->styles)
        *q->styles |= FRAME_STYLE_VIEWPORT;
      break;
    }
    case FRAME_MSG_CREATE:
      Create(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      Destroy(hdr);
      break;
    default:
      // Creation and destruction are handled above, so other messages reach Message only while the
      // object exists. Message may end with the screen destroyed, and so w isn't used after it.
      if (World* w = Get(hdr)) {
        Message(w, hdr, data, result);
        if (hdr->msgId == FRAME_MSG_MEASURE)
          return 1;
      }
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
