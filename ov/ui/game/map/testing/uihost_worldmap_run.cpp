// uihost_run's world map case ("worldmap"), against the realm in the test's
// process with its "travel" world (the outpost; the character knows some
// missions of worlds 0 and 3): the test account logs in and character
// select plays Bram; in the outpost the game view opens the world map. Then,
// with the system's mouse: a right drag pans, a held left press zooms out to
// the overview, a click on mission 156's place zooms in on it, a click on its
// tag opens the travel panel, and Travel sends the request; the map closes.
// The log gets:
//   worldmap opened state S large L world W tags T    after the fade
//   worldmap dragged DX DY          the target's move by the right drag
//   worldmap overview state S blend B                 after the held press
//   worldmap zoomed state S tag T   after the click on mission 156's place
//   worldmap panel DX DY            the panel's corner from the tag's pixel
//   worldmap destination M T L D    the panel's destination
//   worldmap closed C               1 once the game view has no map shown
// Pictures of the screen: "worldmap-outpost" (opened), "worldmap-overview",
// "worldmap-panel" (the tag's travel panel).
// The double click's case ("worldmap-double"): the same way to mission 156's
// tag, pictures left out, and a double click on the tag travels at once
// (its first press opens the panel, as a click does); the log gets
// "worldmap zoomed ..." and "worldmap closed C".
// The refused travel's case ("worldmap-refused"): the same way to the
// panel, pictures left out; the district chooser's choice of district 4094
// (which the realm does not know) and Travel: the realm refuses it, the map
// closes; opened again it stays. The log gets "worldmap closed C", then
// "worldmap reopened S" with S 1 while it is still shown 3 s later.
// The guild hall's case ("worldmap-hall"): the realm gives the character's
// guild its hall, mission 191 ("!guildhall"); the same way to the hall's tag,
// pictures left out, and its panel's Travel sends the guild's key. The log
// gets "worldmap guild key K0 K1 K2 K3" (the guild client's) and "worldmap
// closed C".
#include <windows.h>

#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charmap.h"
#include "ov/comm/commcli.h"
#include "ov/guild/guildcli.h"
#include "ov/const/const.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/map/gmmaptagint.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 400, PLAYER = 100 };

unsigned   s_inGameAt;
bool       s_done, s_opened, s_double, s_refused, s_hall, s_hallAsked;
uint32_t   s_target = 156;
constexpr uint32_t kHall = 191;
constexpr int32_t kUnknownDistrict = 4094;
FrameId    s_map;
GmMapPoint s_before;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}

GmMapWorldProbe Probe() {
  GmMapWorldProbe p{};
  GmMapWorldGetProbe(s_map, &p);
  return p;
}

void Picture(const char* name) {
  if (s_double || s_refused || s_hall)
    return;
  MathRect r;
  FrameGetRect(&r, s_map);
  UiHostPicture(name, &r, 1);
}

void Finish() {
  UiHostPointerRestore();
  s_done = true;
}

MathRect Rect(FrameId f) {
  MathRect r{0, 0, 0, 0};
  FrameGetRect(&r, f);
  return r;
}

// A pixel of the screen (from its lower-left corner) as a screen point.
POINT At(float px, float py) {
  const MathRect r = Rect(s_map);
  return UiHostScreenPoint(s_map, px / (r.x1 - r.x0), py / (r.y1 - r.y0));
}

uint32_t TagCount() {
  uint32_t n = 0;
  for (uint32_t m = 0; m < MISSIONS; ++m)
    n += FrameGetChild(s_map, (int32_t)(GM_MAP_TAG_CHILD_FIRST + m)) != 0;
  return n;
}

void Closed() {
  const FrameId view = View();
  LogMsg(1, "uihost: worldmap closed %d", view && GmViewWorldMapShown(view) ? 0 : 1);
  if (!s_refused || !view) {
    Finish();
    return;
  }
  // After the refusal the player opens the map again: it stays.
  s_map = GmViewOpenWorldMap(view, true);
  UiHostAfter(3.0f, [] {
    const FrameId v = View();
    LogMsg(1, "uihost: worldmap reopened %d", s_map && v && GmViewWorldMapShown(v) ? 1 : 0);
    Finish();
  });
}

void Travel() {
  const FrameId panel  = FrameGetChild(s_map, 5);
  const FrameId travel = panel ? FrameGetChild(panel, 2) : 0;
  if (!travel) {
    LogMsg(1, "uihost: worldmap no travel button");
    Finish();
    return;
  }
  if (s_refused) {
    // The chooser's choice of a district the realm does not know.
    GmMapTravelDestination before{};
    FrameSendMessage(panel, GM_MAP_INFO_MSG_DESTINATION, nullptr, &before);
    UiDistrict chosen{before.mission, before.territory, (uint32_t)before.language, (uint32_t)kUnknownDistrict};
    FrameNotify(FrameGetChild(panel, 3), UI_DISTRICT_NOTIFY_CHOSEN, 0, &chosen);
  }
  if (s_hall) {
    uint32_t key[4] = {};
    GuildCliGetOwnKey(key);
    LogMsg(1, "uihost: worldmap guild key %08x %08x %08x %08x", key[0], key[1], key[2], key[3]);
  }
  GmMapTravelDestination d{};
  FrameSendMessage(panel, GM_MAP_INFO_MSG_DESTINATION, nullptr, &d);
  LogMsg(1, "uihost: worldmap destination %u %d %d %d", d.mission, d.territory, d.language, d.district);
  const POINT p = UiHostScreenPoint(travel, 0.5f, 0.5f);
  UiHostMouse(0, p);
  UiHostAfter(0.2f, [] {
    const FrameId pnl = FrameGetChild(s_map, 5);
    const POINT   q   = UiHostScreenPoint(pnl ? FrameGetChild(pnl, 2) : s_map, 0.5f, 0.5f);
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, q);
    UiHostMouse(MOUSEEVENTF_LEFTUP, q);
    // The map closes 0.5 s after the request, then fades for 0.3 s.
    UiHostAfter(1.5f, Closed);
  });
}

void ClickTag() {
  const GmMapWorldProbe p   = Probe();
  const FrameId         tag = FrameGetChild(s_map, (int32_t)(GM_MAP_TAG_CHILD_FIRST + s_target));
  LogMsg(1, "uihost: worldmap zoomed state %d tag %d", p.state, tag ? 1 : 0);
  if (!tag) {
    Finish();
    return;
  }
  const POINT q = UiHostScreenPoint(tag, 0.5f, 0.5f);
  UiHostMouse(0, q);
  if (s_double) {
    UiHostAfter(0.3f, [] {
      const FrameId t = FrameGetChild(s_map, (int32_t)(GM_MAP_TAG_CHILD_FIRST + s_target));
      const POINT   c = UiHostScreenPoint(t, 0.5f, 0.5f);
      for (int i = 0; i < 2; ++i) {
        UiHostMouse(MOUSEEVENTF_LEFTDOWN, c);
        UiHostMouse(MOUSEEVENTF_LEFTUP, c);
      }
      // The travel takes the game view (and the map) away soon.
      UiHostAfter(1.5f, Closed);
    });
    return;
  }
  UiHostAfter(0.3f, [] {
    const FrameId t = FrameGetChild(s_map, (int32_t)(GM_MAP_TAG_CHILD_FIRST + s_target));
    const POINT   c = UiHostScreenPoint(t, 0.5f, 0.5f);
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, c);
    UiHostMouse(MOUSEEVENTF_LEFTUP, c);
    UiHostAfter(0.5f, [] {
      const FrameId panel = FrameGetChild(s_map, 5);
      if (!panel) {
        LogMsg(1, "uihost: worldmap no panel");
        Finish();
        return;
      }
      // The panel's near corner from the location's pixel.
      const ConstMission*   row  = ConstMissionFind(s_target);
      const GmMapWorldProbe q2   = Probe();
      const MathRect        m    = Rect(s_map);
      const MathRect        r    = Rect(panel);
      const GmMapPoint      px   = GmMapWorldToPixel(q2.rect, m.x1 - m.x0, m.y1 - m.y0, (float)row->iconX,
                                                     (float)row->iconY);
      const float           w    = m.x1 - m.x0, h = m.y1 - m.y0;
      const float           dx   = w / 2 > px.x ? (r.x0 - m.x0) - px.x : px.x - (r.x1 - m.x0);
      const float           dy   = h / 2 > px.y ? (r.y0 - m.y0) - px.y : px.y - (r.y1 - m.y0);
      LogMsg(1, "uihost: worldmap panel %d %d", (int)std::lround(dx), (int)std::lround(dy));
      // The chunks around the new place stream in first.
      UiHostAfter(1.5f, [] {
        UiHostWhenArtReady([] {
          Picture("worldmap-panel");
          UiHostAfter(0.3f, Travel);
        });
      });
    });
  });
}

// In the overview: a click on the target's place zooms in on it.
void ZoomIn() {
  const GmMapWorldProbe p   = Probe();
  const ConstMission*   row = ConstMissionFind(s_target);
  const MathRect        m   = Rect(s_map);
  const GmMapPoint      px =
      GmMapWorldToPixel(p.rect, m.x1 - m.x0, m.y1 - m.y0, (float)row->iconX, (float)row->iconY);
  const POINT a = At(px.x, px.y);
  UiHostMouse(0, a);
  UiHostAfter(0.2f, [] {
    const GmMapWorldProbe p2  = Probe();
    const ConstMission*   r2  = ConstMissionFind(s_target);
    const MathRect        m2  = Rect(s_map);
    const GmMapPoint      px2 = GmMapWorldToPixel(p2.rect, m2.x1 - m2.x0, m2.y1 - m2.y0, (float)r2->iconX,
                                                  (float)r2->iconY);
    const POINT b = At(px2.x, px2.y);
    UiHostMouse(MOUSEEVENTF_LEFTDOWN, b);
    UiHostMouse(MOUSEEVENTF_LEFTUP, b);
    UiHostAfter(1.0f, ClickTag);
  });
}

// A held left press zooms out (0.2 s, then 0.4 s of transition).
void Hold() {
  const POINT c = UiHostScreenPoint(s_map, 0.5f, 0.5f);
  UiHostMouse(0, c);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, c);
  UiHostAfter(0.4f, [] {
    UiHostMouse(MOUSEEVENTF_LEFTUP, UiHostScreenPoint(s_map, 0.5f, 0.5f));
    UiHostAfter(0.8f, [] {
      const GmMapWorldProbe p = Probe();
      LogMsg(1, "uihost: worldmap overview state %d blend %.2f", p.state, p.blend);
      UiHostAfter(1.0f, [] {
        UiHostWhenArtReady([] {
          Picture("worldmap-overview");
          UiHostAfter(0.3f, ZoomIn);
        });
      });
    });
  });
}

// A right drag of 200 pixels right and 100 down: the map follows.
void Drag() {
  s_before      = Probe().target;
  const POINT a = UiHostScreenPoint(s_map, 0.4f, 0.6f);
  UiHostMouse(0, a);
  UiHostMouse(MOUSEEVENTF_RIGHTDOWN, a);
  UiHostAfter(0.2f, [] {
    const POINT a2 = UiHostScreenPoint(s_map, 0.4f, 0.6f);
    UiHostMouse(0, POINT{a2.x + 100, a2.y + 50});
    UiHostAfter(0.1f, [] {
      const POINT a3 = UiHostScreenPoint(s_map, 0.4f, 0.6f);
      UiHostMouse(0, POINT{a3.x + 200, a3.y + 100});
      UiHostAfter(0.2f, [] {
        const POINT a4 = UiHostScreenPoint(s_map, 0.4f, 0.6f);
        UiHostMouse(MOUSEEVENTF_RIGHTUP, POINT{a4.x + 200, a4.y + 100});
        UiHostAfter(0.5f, [] {
          const GmMapPoint t = Probe().target;
          LogMsg(1, "uihost: worldmap dragged %d %d", (int)std::lround(t.x - s_before.x),
                 (int)std::lround(t.y - s_before.y));
          UiHostAfter(0.3f, Hold);
        });
      });
    });
  });
}

void Opened() {
  const GmMapWorldProbe p = Probe();
  LogMsg(1, "uihost: worldmap opened state %d large %d world %u tags %u", p.state, p.large ? 1 : 0, p.world,
         TagCount());
  const MathRect r = Rect(s_map);
  LogMsg(1, "uihost: worldmap frame %.0f %.0f %.0f %.0f camera %.0f %.0f %.0f %.0f drawn %u opacity %.2f", r.x0, r.y0,
         r.x1, r.y1, p.rect.x0, p.rect.y0, p.rect.x1, p.rect.y1, p.drawn, FrameGetOpacity(s_map));
  UiHostPointerKeep();
  UiHostAfter(1.0f, [] {
    UiHostWhenArtReady([] {
      Picture("worldmap-outpost");
      UiHostAfter(0.3f, Drag);
    });
  });
}

}  // namespace

UiHostCaseStep UiHostWorldMapCase(const char* name, unsigned tick) {
  if (strcmp(name, "worldmap") && strcmp(name, "worldmap-double") && strcmp(name, "worldmap-refused") &&
      strcmp(name, "worldmap-hall"))
    return UIHOST_CASE_NOT_MINE;
  s_double  = !strcmp(name, "worldmap-double");
  s_refused = !strcmp(name, "worldmap-refused");
  s_hall    = !strcmp(name, "worldmap-hall");
  s_target  = s_hall ? kHall : 156;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    UiHostLogin(L"UiHostWorldMap");
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!UiHostPlay(L"Bram", tick))
    return UIHOST_CASE_GOES_ON;
  if (!s_inGameAt) {
    if (View() && CharCliAgentGetControlled() == PLAYER && CharCliGetMissionsUnlocked().Get(s_target)) {
      if (s_hall && !s_hallAsked) {
        s_hallAsked = true;
        CommCliSendChat(L"!guildhall", 0);
      }
      if (!s_hall || GuildCliGetGuildHallMission() == kHall)
        s_inGameAt = tick;
    }
    return UIHOST_CASE_GOES_ON;
  }
  if (!s_opened && tick >= s_inGameAt + 2) {
    s_opened = true;
    // The drifting overlays and the zooms move with the clock: alike on every run.
    UiHostSteadyClock(16);
    s_map = GmViewOpenWorldMap(View(), true);
    if (!s_map) {
      LogMsg(1, "uihost: worldmap not opened");
      s_done = true;
      return UIHOST_CASE_DONE;
    }
    UiHostAfter(1.0f, Opened);
  }
  return UIHOST_CASE_GOES_ON;
}
