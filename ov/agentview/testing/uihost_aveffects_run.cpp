// uihost_run's effects case ("aveffects-terrain"), against the realm's
// outpost world with the world pack: the test account plays Bram into the
// outpost, and over the generated terrain in front of the camera the case
// drives the effect modules themselves (no character asks for them):
// footprints up the steepest slope ahead, an arrow (the pack's arrow model,
// streak class 10) shot over the highest ridge ahead, and a blade (a ghost
// of the pack's raised blade, turned by the case each frame) trailing a
// class-4 streak. Once the screen's art is in it runs on the steady clock
// and counts its frames, so the picture shows the same moment on every run.
// The log gets:
//   aveffects footprints N of M rise R    N prints laid of the M steps on
//                                         surfaces that take them, the
//                                         slope's rise over the path (units)
//   aveffects footprint form F            shader or fixed (the device's)
//   aveffects arrow launched L            1 when the launch was taken
//   aveffects arrow ridge H clear C       the ridge's height above the
//                                         straight line, and the least height
//                                         of the arc above the terrain
//   aveffects blade streak S              1 when the streak was made
//   aveffects blade tip moved D           how far the tip moved since the
//                                         streak began (units)
//   aveffects streaks K segments G        the streaks alive and the most
//                                         segments one made
// the picture "aveffects" (the screen, the arrow at mid-flight), then
//   aveffects chunks C                    the footprint chunks
// and it ends.
#include <algorithm>
#include <cmath>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/event/event.h"
#include "engine/map/mapquery.h"
#include "engine/model/model.h"
#include "gadgetitem.inc"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avfootprint.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avprojectile.h"
#include "ov/agentview/avstreak.h"
#include "ov/char/charcli.h"
#include "ov/ui/testing/uihost_cases.h"

namespace {

enum : uint32_t { TICKS_MAX = 120, PLAYER = 100, STEPS = 24 };
constexpr float kPi = 3.14159265f;
// The arrow's flight; the launch, the blade's streak and the picture in
// frames of the steady clock after the art (timers keep the real clock's
// pace, frames the steady one's 16 ms).
constexpr float    kFlight = 0.8f;
constexpr uint32_t kLaunchAt = 69, kSwingAt = 62, kPictureAt = 94;

bool     s_asked, s_pictured, s_done;
GrPoint2 s_at, s_forward;
float    s_angle;
GrPoint3 s_from, s_to;
CGhost*  s_blade;
HStreak  s_trail;
uint32_t s_start;

float Ground(float x, float y) { return MapQueryTerrainAltitude({x, y}, 0); }

GrPoint2 Turned(float degrees) {
  const float a = s_angle + degrees * kPi / 180.0f;
  return {std::cos(a), std::sin(a)};
}

bool Preloaded(uint32_t file) {
  wchar_t name[3];
  FileIdToName(file, name);
  return ModelPreload(name);
}

// Footprints from 150 units ahead up (or down) the steepest of the
// directions within 40 degrees of the camera's, a step of 30 units, the
// feet 12 units either side of the path, twice a character's size.
void LayFootprints() {
  float    best = -1;
  GrPoint2 dir  = s_forward;
  for (int d = -40; d <= 40; d += 10) {
    const GrPoint2 t = Turned((float)d);
    const float    x = s_at.x + 150 * t.x, y = s_at.y + 150 * t.y;
    const float    rise = std::fabs(Ground(x + 600 * t.x, y + 600 * t.y) - Ground(x, y));
    if (rise > best)
      best = rise, dir = t;
  }
  uint32_t laid = 0, taking = 0;
  float    zMin = 1e9f, zMax = -1e9f;
  for (uint32_t i = 0; i < STEPS; ++i) {
    const float side = (i & 1) ? 12.0f : -12.0f, along = 150.0f + 30.0f * (float)i;
    const float x = s_at.x + along * dir.x - side * dir.y, y = s_at.y + along * dir.y + side * dir.x;
    const float z = Ground(x, y);
    zMin = std::min(zMin, z), zMax = std::max(zMax, z);
    // The terrain's surfaces 8, 12, 28 and 40 take no prints.
    const uint32_t surface = MapGetSurfaceType({x, y, 0, 0});
    taking += (surface != 8 && surface != 12 && surface != 28 && surface != 40) ? 1 : 0;
    if (AvFootprintAdd({x, y, 0, 0}, {x, y, z}, dir, 2.0f, (i & 1) ? 3 : 2))
      ++laid;
  }
  LogMsg(1, "uihost: aveffects footprints %u of %u rise %.0f", laid, taking, (double)(zMax - zMin));
  LogMsg(1, "uihost: aveffects footprint form %s", AvFootprintShaderForm() ? "shader" : "fixed");
}

// The arrow: from 300 units ahead and 150 left of the player to 900
// beyond, over the direction within 30 degrees whose terrain rises highest
// above the straight line (up is -z).
void Launch() {
  float best = -1e9f;
  for (int d = -30; d <= 30; d += 5) {
    const GrPoint2 t    = Turned((float)d);
    const GrPoint3 from = {s_at.x + 300 * s_forward.x - 150 * s_forward.y,
                           s_at.y + 300 * s_forward.y + 150 * s_forward.x, 0};
    const GrPoint3 to   = {from.x + 900 * t.x, from.y + 900 * t.y, 0};
    const float    z0 = Ground(from.x, from.y) - 60, z1 = Ground(to.x, to.y) - 40;
    float          ridge = -1e9f;
    for (int k = 1; k < 40; ++k) {
      const float f = (float)k / 40;
      ridge = std::max(ridge, z0 + f * (z1 - z0) - Ground(from.x + f * (to.x - from.x), from.y + f * (to.y - from.y)));
    }
    if (ridge > best)
      best = ridge, s_from = {from.x, from.y, z0}, s_to = {to.x, to.y, z1};
  }
  const bool launched = AvProjectileLaunch(PLAYER, kEffectArrow, s_from, s_to, kFlight, 10);
  LogMsg(1, "uihost: aveffects arrow launched %d", launched ? 1 : 0);
  AvProjectileInfo info{};
  if (!launched || !AvProjectileGetInfo(AvProjectileCount() - 1, &info))
    return;
  float clear = 1e9f;
  for (int k = 1; k < 40; ++k) {
    const float t = info.flight * (float)k / 40;
    const float x = info.start.x + info.vx * t, y = info.start.y + info.vy * t;
    clear = std::min(clear, Ground(x, y) - (info.start.z + t * (info.vz + info.a * t)));
  }
  LogMsg(1, "uihost: aveffects arrow ridge %.0f clear %.0f", (double)best, (double)clear);
}

// The blade's tip (its second trail point).
GrPoint3 s_tip;
float    TipMoved() {
  GrPoint3 p[2]{};
  if (!s_blade || !s_blade->model || ModelGetAttachPoints(s_blade->model, STREAK_TRAIL_KEY, p, nullptr, 2) != 2)
    return -1;
  const float d = std::hypot(p[1].x - s_tip.x, p[1].y - s_tip.y, p[1].z - s_tip.z);
  s_tip         = p[1];
  return d;
}

// The blade's streak, kept by the case until its end.
void Swing() {
  TipMoved();
  s_trail = s_blade && s_blade->model ? AvStreakCreate(4, s_blade->model, 0.6f, 0) : nullptr;
  LogMsg(1, "uihost: aveffects blade streak %d", s_trail ? 1 : 0);
}

void Picture() {
  LogMsg(1, "uihost: aveffects blade tip moved %.0f", (double)TipMoved());
  AvStreakInfo info{};
  uint32_t     segments = 0;
  for (uint32_t i = 0; i < AvStreakCount(); ++i)
    if (AvStreakGetInfo(i, &info))
      segments = std::max(segments, info.created);
  LogMsg(1, "uihost: aveffects streaks %u segments %u", AvStreakCount(), segments);
  UiHostPicture("aveffects", nullptr, 2);
  s_pictured = true;
}

// Where the camera looks from the player; the blade's axis 160 units ahead
// and 220 to the right.
void Place() {
  PathPoint p;
  AgentGetPosition(&p, PLAYER);
  const GrPoint3& eye = AvGetCameraEye();
  s_at                = {p.x, p.y};
  s_angle             = std::atan2(p.y - eye.y, p.x - eye.x);
  s_forward           = Turned(0);
  const float bx = s_at.x + 160 * s_forward.x + 220 * s_forward.y, by = s_at.y + 160 * s_forward.y - 220 * s_forward.x;
  s_blade = AvGhostCreate(kEffectBlade, kEffectBladeStill, INFINITY, {bx, by, Ground(bx, by)}, 0);
  if (s_blade)
    AvGhostSetScale(s_blade, 1.0f);
}

// Every frame until the picture: the steps at their frames.
void OnFrame(const EventHdr*, const void*) {
  const uint32_t frame = UiHostSteadyTicks() - s_start;
  // The blade turns 6 degrees a frame about its axis.
  if (s_blade) {
    const GrPoint2 d = Turned(6.0f * (float)frame);
    AvGhostSetDirection(s_blade, d.x, d.y);
  }
  if (frame == kLaunchAt)
    Launch();
  if (frame == kSwingAt)
    Swing();
  if (frame == kPictureAt) {
    Picture();
    return;
  }
  EventSetTimer(0.001f, OnFrame, 0);
}

void OnArtIn() {
  UiHostSteadyClock(16);
  LayFootprints();
  s_start = UiHostSteadyTicks();
  EventSetTimer(0.001f, OnFrame, 0);
}

}  // namespace

UiHostCaseStep UiHostAvEffectsCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start =
      UiHostPlayCaseStart(name, "aveffects-terrain", tick, TICKS_MAX, L"UiHostAvEffects", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_asked) {
    if (!UiHostGameFrame() || CharCliAgentGetControlled() != PLAYER || !ManagerFindKind(PLAYER, AV_KIND_CHAR))
      return UIHOST_CASE_GOES_ON;
    // The pack's models asked for first, so that the art's wait takes them in.
    if (!Preloaded(kEffectBlade) || !Preloaded(kEffectArrow))
      return UIHOST_CASE_GOES_ON;
    s_asked = true;
    Place();
    UiHostWhenArtReady(OnArtIn);
    return UIHOST_CASE_GOES_ON;
  }
  if (!s_pictured || UiHostArtWaitPending() || UiHostPicturePending())
    return UIHOST_CASE_GOES_ON;
  if (!s_done) {
    LogMsg(1, "uihost: aveffects chunks %u", AvFootprintChunkCount());
    HandleRelease(s_trail);
    s_trail = nullptr;
    s_done  = true;
    return UIHOST_CASE_GOES_ON;
  }
  LogMsg(1, "uihost: aveffects case done");
  return UIHOST_CASE_DONE;
}
