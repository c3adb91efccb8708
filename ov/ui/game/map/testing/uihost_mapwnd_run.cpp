// uihost_run's map window case ("mapwnd"), against the realm in the test's
// process with its outpost world: the test account logs in and character
// select plays Bram; in the outpost the case asks the realm for two map
// markers and the party flag ("!mapwnd") and opens the game view's
// "MapWindow". Then, with the system's mouse: the wheel turned up over the
// window, a drag with the left button, the pointer resting on a marker.
// The log gets:
//   mapwnd layers N markers M       the window's layers and markers held
//   mapwnd view ...                 the view's world, rectangles, centre,
//                                   follow position and size
//   mapwnd marker at X Y            marker 21 in map units
//   mapwnd continent parchment P drawn N  the continent view's parchment
//                                   model and the models of its last render
//   mapwnd zoom Z                   the context's map zoom (hundredths) after
//                                   the wheel
//   mapwnd dragged DX DY            the centre's move by the drag (map units,
//                                   rounded)
//   mapwnd tip T                    1 when the marker's tip is set
// Pictures of the window: "mapwnd-outpost" (opened), "mapwnd-zoomed" (after
// the wheel), "mapwnd-dragged" (after the drag).
// The observer's case ("mapwnd-observe", the realm's "observe" world): the
// realm's two markers and party flag ("!mapwnd"), the NPC followed, the
// window opened; the log gets
//   mapwnd observe layers N dots Q focus F   the layers, the dots drawn and
//                                            whether the ring is on
//   mapwnd observe flags S markers M         the flags shown, the markers
//   mapwnd observe image I                   1 when the mission image's
//                                            tiles are drawn
// and the picture "mapwnd-observe".
#include <windows.h>

#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charmap.h"
#include "ov/comm/commcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/map/gmmapwndint.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 400, PLAYER = 100, MARKER_A = 21, MARKER_B = 22 };

unsigned s_inGameAt, s_askedAt;
bool     s_done, s_opened;
FrameId  s_window;
GmMapPoint s_before;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}

uint32_t MapDialog() {
  for (uint32_t i = 0; i < GM_DIALOGS; ++i)
    if (const GmDialogRow* row = GmViewGetDialogRow(i))
      if (row->proc == GmMapWindowProc)
        return i;
  return GM_DIALOGS;
}

void Picture(const char* name) {
  MathRect r;
  FrameGetRect(&r, s_window);
  UiHostPicture(name, &r, 1);
}

GmMapWindowProbe Probe() {
  GmMapWindowProbe p{};
  GmMapWindowGetProbe(s_window, &p);
  return p;
}

void Finish() {
  UiHostPointerRestore();
  s_done = true;
}

// The pointer on marker A: its tip.
void Hover() {
  const GmMapWindowProbe p = Probe();
  CharCliMarkerInfo      info;
  if (!p.view || !CharCliGetMarker(MARKER_A, &info)) {
    LogMsg(1, "uihost: mapwnd no marker to rest on");
    Finish();
    return;
  }
  const GmMapPoint m = p.view->WorldToMap(info.position.x, info.position.y);
  const GmMapPoint c = p.view->Center();
  const float      z = p.view->GetZoom();
  // Fractions of the window's rectangle across and up.
  const float fx = 0.5f + (m.x - c.x) / (p.view->frameW / z);
  const float fy = 0.5f - (m.y - c.y) / (p.view->frameH / z);
  UiHostMouse(0, UiHostScreenPoint(s_window, fx, fy));
  UiHostAfter(0.6f, [] {
    LogMsg(1, "uihost: mapwnd tip %d", FrameHasTip(s_window) ? 1 : 0);
    Finish();
  });
}

void Drag() {
  s_before      = Probe().view->Center();
  const POINT a = UiHostScreenPoint(s_window, 0.5f, 0.5f);
  UiHostMouse(0, a);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, a);
  UiHostAfter(0.2f, [] {
    UiHostMouse(0, UiHostScreenPoint(s_window, 0.3f, 0.4f));  // moved with the button held
    UiHostAfter(0.2f, [] {
      UiHostMouse(MOUSEEVENTF_LEFTUP, UiHostScreenPoint(s_window, 0.3f, 0.4f));
      UiHostAfter(0.3f, [] {
        const GmMapPoint c = Probe().view->Center();
        LogMsg(1, "uihost: mapwnd dragged %d %d", (int)std::lround(c.x - s_before.x), (int)std::lround(c.y - s_before.y));
        UiHostWhenArtReady([] {
          Picture("mapwnd-dragged");
          UiHostAfter(0.5f, Hover);
        });
      });
    });
  });
}

// Three notches up (360: a zoom of 1.5 more) over the window.
void Wheel() {
  UiHostMouse(0, UiHostScreenPoint(s_window, 0.5f, 0.5f));
  UiHostAfter(0.2f, [] {
    INPUT w        = {};
    w.type         = INPUT_MOUSE;
    w.mi.dwFlags   = MOUSEEVENTF_WHEEL;
    w.mi.mouseData = WHEEL_DELTA * 3;
    SendInput(1, &w, sizeof(w));
    UiHostAfter(0.5f, [] {
      const GmContext* c = GmContextGet();
      LogMsg(1, "uihost: mapwnd zoom %d", c ? (int)std::lround(c->worldMapZoom * 100) : 0);
      UiHostWhenArtReady([] {
        Picture("mapwnd-zoomed");
        UiHostAfter(0.5f, Drag);
      });
    });
  });
}

void Opened() {
  const GmMapWindowProbe p = Probe();
  LogMsg(1, "uihost: mapwnd layers %u markers %u", p.layers ? p.layers->Count() : 0, p.markers);
  if (p.view) {
    const GmMapRect& o = p.view->origin;
    const GmMapRect& c = p.view->clamp;
    LogMsg(1, "uihost: mapwnd view world %u origin %u %u %u %u clamp %u %u %u %u centre %.1f %.1f follow %.1f %.1f size %.0f %.0f",
           p.view->world, o.x0, o.y0, o.x1, o.y1, c.x0, c.y0, c.x1, c.y1, p.view->Center().x, p.view->Center().y,
           p.view->follow.x, p.view->follow.y, p.view->frameW, p.view->frameH);
    CharCliMarkerInfo info;
    if (CharCliGetMarker(MARKER_A, &info)) {
      const GmMapPoint m = p.view->WorldToMap(info.position.x, info.position.y);
      LogMsg(1, "uihost: mapwnd marker at %.1f %.1f", m.x, m.y);
    }
  }
  UiHostPointerKeep();
  UiHostWhenArtReady([] {
    const GmMapWindowProbe q = Probe();
    LogMsg(1, "uihost: mapwnd continent parchment %d drawn %u", q.parchment ? 1 : 0, q.worldDrawn);
    Picture("mapwnd-outpost");
    UiHostAfter(0.5f, Wheel);
  });
}

}  // namespace

UiHostCaseStep UiHostMapWndCase(const char* name, unsigned tick) {
  if (strcmp(name, "mapwnd"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    UiHostLogin(L"UiHostMapWnd");
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!UiHostPlay(L"Bram", tick))
    return UIHOST_CASE_GOES_ON;
  if (!s_inGameAt) {
    if (View() && CharCliAgentGetControlled() == PLAYER)
      s_inGameAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_inGameAt + 4) {
    CommCliSendChat(L"!mapwnd", 0);
    s_askedAt = tick;
  }
  CharCliMarkerInfo info;
  if (!s_opened && s_askedAt && CharCliGetMarker(MARKER_A, &info) && CharCliGetMarker(MARKER_B, &info)) {
    s_opened = true;
    GmContext* c = GmContextGet();
    if (c)
      c->worldMapZoom = 1;
    s_window = GmViewOpenDialog(View(), MapDialog(), true, 0);
    if (!s_window) {
      LogMsg(1, "uihost: mapwnd not opened");
      s_done = true;
      return UIHOST_CASE_DONE;
    }
    FrameSetRectOrigin(s_window, FramePoint{60, 80}, FramePoint{400, 300});
    UiHostAfter(1.0f, Opened);
  }
  return UIHOST_CASE_GOES_ON;
}

namespace {
enum : uint32_t { NPC = 101 };
unsigned s_observeAt;
bool     s_observeOpened, s_observeDone;

void ObserveOpened() {
  const GmMapWindowProbe p = Probe();
  LogMsg(1, "uihost: mapwnd observe layers %u dots %u focus %d", p.layers ? p.layers->Count() : 0, p.agentQuads,
         p.agentFocus ? 1 : 0);
  uint32_t shown = 0;
  for (uint32_t i = 0; i < GM_MAP_FLAG_SLOTS; ++i)
    shown += p.flagModels[i] && p.flagShown[i];
  LogMsg(1, "uihost: mapwnd observe flags %u markers %u", shown, p.markers);
  LogMsg(1, "uihost: mapwnd observe image %d", p.imageGrid ? 1 : 0);
  UiHostWhenArtReady([] {
    Picture("mapwnd-observe");
    UiHostAfter(0.5f, [] { s_observeDone = true; });
  });
}
}  // namespace

UiHostCaseStep UiHostMapWndObserveCase(const char* name, unsigned tick) {
  if (strcmp(name, "mapwnd-observe"))
    return UIHOST_CASE_NOT_MINE;
  if (s_observeDone)
    return UIHOST_CASE_DONE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    UiHostLogin(L"UiHostMapWndObserve");
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!UiHostPlay(L"Bram", tick))
    return UIHOST_CASE_GOES_ON;
  if (!s_observeAt) {
    if (View() && MissionCliIsObserver() && AvValidate(NPC) && AvValidate(PLAYER))
      s_observeAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (tick == s_observeAt + 4)
    CommCliSendChat(L"!mapwnd", 0);
  CharCliMarkerInfo info;
  if (!s_observeOpened && tick >= s_observeAt + 4 && CharCliGetMarker(MARKER_A, &info) &&
      CharCliGetMarker(MARKER_B, &info)) {
    s_observeOpened = true;
    AvSetFocusAgent(NPC);
    s_window = GmViewOpenDialog(View(), MapDialog(), true, 0);
    if (!s_window) {
      LogMsg(1, "uihost: mapwnd not opened");
      s_observeDone = true;
      return UIHOST_CASE_DONE;
    }
    FrameSetRectOrigin(s_window, FramePoint{60, 80}, FramePoint{400, 300});
    UiHostAfter(1.0f, ObserveOpened);
  }
  return UIHOST_CASE_GOES_ON;
}
