// uihost_run's compass case ("compass"), against the realm's "compass"
// world (the outpost with two map markers and a second scripted player):
// the test account logs in and character select plays Bram. In the outpost
// the HUD's compass shows the ground around the player (the map's default
// picture: the outpost's world picture holds no 512-texel chunks), the
// agents as dots, the realm's two map markers (one near, one far: pinned
// to the rim) and the realm's active quest's marker. The camera's direction
// and north up; then a line drawn across the disc with the system's mouse,
// which the realm's second player answers with a stroke and a ping of its
// own (and the realm moves the quest's marker). The log gets:
//   compass shown S W H               the compass frame and its size
//   compass rect X0 Y0 X1 Y1          the disc's rectangle
//   compass dots N                    the dots drawn
//   compass markers A V F             atlases, near and far marker visible
//   compass quest Q                   the quest marker shown
//   compass view DX DY                the direction, then with north up
//   compass drawing D                 the gesture started on the disc
//   compass line sent                 the line's release, a second later
//   compass relayed S pings P         the other player's stroke there, pings
//   compass moved quest Q             the quest marker still shown after its move
//   compass case done
// Picture "compass-disc": the compass with its map, dots and markers.
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/path.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charquest.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/compass/compassint.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 200, PLAYER = 100, NEAR_MARKER = 901, FAR_MARKER = 902 };

unsigned s_inGameAt;
bool     s_started, s_done;
float    s_px, s_py;
uint32_t s_step;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Compass() { return View() ? FrameGetChild(View(), GM_CHILD_COMPASS) : 0; }

CompassParts Parts() {
  CompassParts p{};
  if (!CompassGetParts(Compass(), &p))
    std::memset(&p, 0, sizeof p);
  return p;
}

// A point of the disc as a fraction of the compass frame (rows up).
POINT DiscPoint(float u, float v) {
  const CompassParts p = Parts();
  MathRect           r;
  FrameGetRect(&r, Compass());
  const float w = r.x1 - r.x0, h = r.y1 - r.y0;
  float       x = 0, y = 0;
  CompassToFrame(p.rect, u, v, &x, &y);
  return UiHostScreenPoint(Compass(), w > 0 ? x / w : 0, h > 0 ? y / h : 0);
}

void Finish() {
  PrefSetFlag(92, 0);
  UiHostPointerRestore();
  LogMsg(1, "uihost: compass case done");
  s_done = true;
}

void Released() {
  LogMsg(1, "uihost: compass line sent");
  // The realm's second player answered each batch with a stroke (player
  // 2, stroke 5) and a ping.
  const CompassParts p = Parts();
  const CompassStroke* other = p.canvas ? p.canvas->State().Find(2, 5) : nullptr;
  LogMsg(1, "uihost: compass relayed %u pings %u", other ? 1u : 0u,
         p.canvas ? (uint32_t)p.canvas->State().Pings().size() : 0u);
  // The quest's marker moved meanwhile: its arrival effect (the compass's
  // child 0) within its second.
  LogMsg(1, "uihost: compass moved quest %u", p.target && p.target->QuestShown() ? 1u : 0u);
  UiHostAfter(0.5f, Finish);
}

// The line: pressed left of the centre, moved right in steps 80 ms apart.
void DrawStep() {
  ++s_step;
  if (s_step < 10) {
    UiHostMouse(0, DiscPoint(0.3f + 0.04f * (float)s_step, 0.45f + 0.01f * (float)s_step));
    if (s_step == 1)
      LogMsg(1, "uihost: compass drawing %u", Parts().canvas && Parts().canvas->State().Drawing() ? 1u : 0u);
    UiHostAfter(0.08f, DrawStep);
    return;
  }
  UiHostMouse(MOUSEEVENTF_LEFTUP, DiscPoint(0.7f, 0.55f));
  UiHostAfter(1.0f, Released);
}

void Draw() {
  UiHostPointerKeep();
  const POINT start = DiscPoint(0.3f, 0.45f);
  UiHostMouse(0, start);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, start);
  s_step = 0;
  UiHostAfter(0.08f, DrawStep);
}

void Turned() {
  LogMsg(1, "uihost: compass view %.3f %.3f", Parts().view.dx, Parts().view.dy);
  PrefSetFlag(92, 0);
  UiHostAfter(0.3f, Draw);
}

void Shown() {
  const CompassParts p = Parts();
  LogMsg(1, "uihost: compass dots %u", p.target ? p.target->DotCount() : 0u);
  LogMsg(1, "uihost: compass markers %u %u %u", p.markers ? p.markers->AtlasCount() : 0u,
         p.markers && p.markers->Visible(NEAR_MARKER) ? 1u : 0u, p.markers && p.markers->Visible(FAR_MARKER) ? 1u : 0u);
  LogMsg(1, "uihost: compass quest %u", p.target && p.target->QuestShown() ? 1u : 0u);
  LogMsg(1, "uihost: compass view %.3f %.3f", p.view.dx, p.view.dy);
  MathRect r;
  FrameGetRect(&r, Compass());
  UiHostPicture("compass-disc", &r, 1);
  UiHostAfter(0.5f, [] {
    PrefSetFlag(92, 1);
    UiHostAfter(0.3f, Turned);
  });
}

void Start() {
  FrameId c = Compass();
  MathRect r;
  FrameGetRect(&r, c);
  LogMsg(1, "uihost: compass shown %u %.0f %.0f", c && FrameIsVisible(c) ? 1u : 0u, r.x1 - r.x0, r.y1 - r.y0);
  const CompassParts p = Parts();
  LogMsg(1, "uihost: compass rect %.1f %.1f %.1f %.1f", p.rect.x0, p.rect.y0, p.rect.x1, p.rect.y1);
  AgentGetPosition2d(&s_px, &s_py, CharCliAgentGetControlled());
  // The realm's "compass" world sent two markers (near and far) and an
  // active quest with its marker.
  // Past the arrival effect (a second), once the art is there: the ping
  // (3 s) then the picture.
  UiHostAfter(1.5f, [] { UiHostWhenArtReady(Shown); });
}

}  // namespace

UiHostCaseStep UiHostCompassCase(const char* name, unsigned tick) {
  if (strcmp(name, "compass"))
    return UIHOST_CASE_NOT_MINE;
  if (s_done)
    return UIHOST_CASE_DONE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    UiHostLogin(L"UiHostCompass");
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    return UIHOST_CASE_DONE;
  }
  if (!UiHostPlay(L"Bram", tick))
    return UIHOST_CASE_GOES_ON;
  if (!s_inGameAt) {
    if (Compass() && CharCliAgentGetControlled() == PLAYER)
      s_inGameAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  if (!s_started && tick >= s_inGameAt + 4) {
    s_started = true;
    Start();
  }
  return UIHOST_CASE_GOES_ON;
}
