// The agent view's API and its per-frame order.
#include "ov/agentview/avapi.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/mapquery.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avcharanim.h"
#include "ov/agentview/avflag.h"
#include "ov/agentview/avfootprint.h"
#include "ov/agentview/avgadget.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avitem.h"
#include "ov/agentview/avmusic.h"
#include "ov/agentview/avprojectile.h"
#include "ov/agentview/avshadow.h"
#include "ov/agentview/avsound.h"
#include "ov/agentview/avstreak.h"
#include "ov/agentview/mannequin.h"

namespace {

// Gives the rest of the program one set of calls over the view manager, the selection and the
// effect modules. Most queries look up the agent's view through the manager and forward to it,
// with a default answer when there is none. The camera set by AvSetCamera and the table of
// character functions are static state shared by these calls. AvUpdate advances agent time and the
// modules, while AvRenderCollect advances the drawn effects and gathers their models. AvInit must
// come before this work and AvShutdown after it.
GrPoint3    s_eye{}, s_lookAt{}, s_dir{1, 0, 0};
// Starts as a unit vector so that readers get a usable heading before the first AvSetCamera.
GrPoint2    s_dir2{1, 0};
// Written by AvSuspend and read back by AvResume.
uint32_t    s_savedShadow;
bool        s_floaterPref;
AvCharRows  s_rows;

}  // namespace

AvCharRows& AvCharRowsGet() { return s_rows; }
// After this the allegiance, name colour and team colour queries answer their defaults again.
void        AvCharRowsReset() { s_rows = {}; }

const GrPoint3& AvCameraEye() { return s_eye; }
const GrPoint2& AvCameraDirection2d() { return s_dir2; }
float           AvCameraDistance(const GrPoint3& p) {
  float dx = p.x - s_eye.x, dy = p.y - s_eye.y, dz = p.z - s_eye.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void AvInit() {
  ManagerInit();
  AvSeqInit();
  AvMapInit();
  AvDecalInit();
  AvFootprintInit();
  AvShadowInit();
  AvCharInit();
  AvGadgetInit();
  MannequinInit();
  AvSelectInit();
  AvSoundInit();
  AvMusicInit();
  AvTriggerClockReset();
}

// Agents are cleared first, while the view modules are still up, and the manager goes last, as it
// came first in AvInit.
void AvShutdown() {
  AgentsClear(true);
  AvUtilShutdown();
  AvGhostShutdown();
  AvStreakShutdown();
  AvProjectileShutdown();
  AvMusicShutdown();
  AvSoundShutdown();
  // The ghosts' second step: their triggers.
  AvTriggerShutdown();
  AvSelectShutdown();
  AvFlagShutdown();
  AvGadgetShutdown();
  AvCharShutdown();
  MannequinShutdown();
  // Frees only records that nobody holds, so it has to follow the modules that release theirs.
  AvCharAnimShutdown();
  AvItemShutdown();
  AvShadowShutdown();
  AvFootprintShutdown();
  AvDecalShutdown();
  AvMapShutdown();
  AvProjectileShutdown();
  ManagerShutdown();
}

void AvUpdate(float seconds) {
  // Lets only positive finite steps through. A negative one would turn into a huge unsigned time
  // below: -0.016 s would become 0xFFFFFFF0 ms.
  if (seconds == 0 || !std::isfinite(seconds) || seconds < 0)
    return;
  // Agent time moves in whole milliseconds, rounded to nearest: 0.0167 s advances it by 17, and a
  // step under half a millisecond by 0, while the modules still get the exact seconds.
  AgentAdvanceTime((uint32_t)std::lround(seconds * 1000.0f));
  if (s_rows.retryPendingGhosts)
    s_rows.retryPendingGhosts();
  AvDecalUpdate(seconds);
  AvMusicUpdate(seconds);
  AvTriggerUpdate(seconds);
  ManagerUpdate(seconds);
  AvSelectUpdate(seconds);
  AvShadowFinishTransitions();
}

// The returned count is the manager's alone; footprints, ghosts, projectiles and streaks are added
// to the list without being counted.
uint32_t AvRenderCollect(float seconds, const GrPoint3& camera, CArray<HGrModel>* out) {
  CompositeUpdate(seconds);
  AvShadowUpdateProximity(ManagerGetFocusAgent());
  // The footprints', ghosts', projectiles' and streaks' models: the caller
  // gets a reference of its own on each.
  CArray<HGrModel> extra;
  auto             give = [&] {
    for (HGrModel m : extra)
      out->Add(HandleDuplicate(m));
    // Emptied so that the second give() does not hand out the footprints and ghosts again.
    extra.SetCount(0);
  };
  AvFootprintCollect(camera, &extra);
  AvGhostUpdateAll(seconds, &extra);
  give();
  uint32_t count = ManagerCollectModels(seconds, camera, out);
  AvProjectileUpdateAll(seconds, &extra);
  AvStreakUpdateAll(seconds, &extra);
  give();
  return count;
}

void AvLogSaved() { LogMsg(2, "AgentView log saved to disk"); }

// The manager gets the view before the selection and the UI are told, so that they can look it up
// when they react.
void AvAddView(AvAgentView* view) {
  uint32_t agent = view->Agent();
  ManagerAddView(view);
  AvSelectOnViewCreated(agent);
  if (view->Kind() == AV_KIND_CHAR)
    FrameBroadcastMessage(AV_MSG_CHAR_CREATED, &agent, nullptr);
}

// The old view's kind is logged before its removal, and the new view then takes the normal
// AvAddView path with its notices.
void AvReplaceView(AvAgentView* view) {
  if (AvAgentView* old = ManagerFindAgent(view->Agent())) {
    LogMsg(2, "Agentview type %d replaced by item", (int)old->Kind());
    ManagerRemoveView(view->Agent());
  }
  AvAddView(view);
}

// A view of another kind stays in place, but the removal message goes out either way.
void AvRemoveCharView(uint32_t agent) {
  if (ManagerFindKind(agent, AV_KIND_CHAR))
    ManagerRemoveView(agent);
  FrameBroadcastMessage(AV_MSG_CHAR_REMOVED, &agent, nullptr);
}

void AvRemoveView(uint32_t agent) {
  if (ManagerFindAgent(agent))
    ManagerRemoveView(agent);
}

uint32_t AvGetFocusAgent() { return ManagerGetFocusAgent(); }
uint32_t AvGetFocusMarker() { return ManagerGetFocusMarker(); }

void AvSetFocusAgent(uint32_t agent) {
  ManagerSetFocusAgent(agent);
  FrameBroadcastMessage(AV_MSG_FOCUS_AGENT, &agent, nullptr);
}

void AvSetFocusMarker(uint32_t marker) {
  // A marker the manager does not take is not announced.
  if (!ManagerSetFocusMarker(marker))
    return;
  PathPoint p{};
  s_rows.markerFind(marker, &p);
  // Receivers read this as five 32-bit words in this order, so the layout must match the one noted
  // at AV_MSG_FOCUS_MARKER.
  struct {
    uint32_t marker;
    float    x, y;
    uint32_t plane, trapezoid;
  } msg{marker, p.x, p.y, p.map, p.trapezoid};
  FrameBroadcastMessage(AV_MSG_FOCUS_MARKER, &msg, nullptr);
}

uint32_t AvPickRay(const GrPoint3& origin, const GrPoint3& direction, float length, uint32_t mask) {
  return ManagerPick(origin, direction, length, mask);
}

// Unprojects the screen point at both depth ends to get a ray, then shortens the ray to the
// terrain so that agents behind a hill are not picked.
uint32_t AvPick(float x, float y, uint32_t mask) {
  GrPoint3 a, b;
  GrTransformUnprojectPoint(&a, x, y, false);
  GrTransformUnprojectPoint(&b, x, y, true);
  GrPoint3 d{b.x - a.x, b.y - a.y, b.z - a.z};
  float    len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Written as a negation so that a NaN length is turned away along with zero.
  if (!(len > 0))
    return 0;
  d      = {d.x / len, d.y / len, d.z / len};
  len    = std::min(len, 5000.0f);
  float hit = len;
  // The hit is a fraction of the ray: with a length of 5000 and a hit of 0.25, agents are sought
  // within 1250 units.
  if (MapIntersectTerrain(a, {d.x * len, d.y * len, d.z * len}, &hit) && hit >= 0 && hit <= 1)
    len *= hit;
  return ManagerPick(a, d, len, mask);
}

// A search that finds nothing passes its 0 on, so the manual target becomes 0 too.
static uint32_t Manual(uint32_t agent) {
  AvSetManualTarget(agent);
  return agent;
}
uint32_t AvTargetNearest(uint32_t mask) { return Manual(ManagerTargetNearest(mask)); }
uint32_t AvTargetNext(uint32_t mask) { return Manual(ManagerTargetNext(mask)); }
uint32_t AvTargetPrevious(uint32_t mask) { return Manual(ManagerTargetPrevious(mask)); }
uint32_t AvTargetRight(uint32_t mask) { return Manual(ManagerTargetRight(mask)); }
uint32_t AvTargetLeft(uint32_t mask) { return Manual(ManagerTargetLeft(mask)); }
// Clears the hover and manual targets along with the manager's own targeting state; the automatic
// target is not set here.
void     AvTargetReset() {
  ManagerTargetReset();
  AvSetHoverAgent(0);
  AvSetManualTarget(0);
}
bool AvMatchKind(uint32_t agent, uint32_t mask) {
  AvAgentView* view = agent ? ManagerFindAgent(agent) : nullptr;
  float        weight = 0.0f;
  return view && view->MatchKind(mask, &weight);
}
// A manual target wins over the automatic one; 0 means neither is set.
uint32_t AvGetTarget() { return AvSelectGetManual() ? AvSelectGetManual() : AvSelectGetAuto(); }
uint32_t AvGetAutoTarget() { return AvSelectGetAuto(); }
uint32_t AvGetManualTarget() { return AvSelectGetManual(); }
uint32_t AvGetHoverAgent() { return AvSelectGetHover(); }
void     AvSelectTarget(uint32_t agent) { AvSetManualTarget(agent); }
void     AvSetHover(uint32_t agent) { AvSetHoverAgent(agent); }
void     AvSetSelectOption(uint32_t index, void* value) { AvSelectSetOption(index, value); }

void AvSetTargetCursor(const GrPoint3& point) {
  if (CGhost* old = AvSelectGetTargetCursor()) {
    // The selection lets go of the ghost before it is destroyed, so it is not left with a dangling
    // pointer.
    AvSelectSetTargetCursor(nullptr);
    AvGhostDestroy(old);
  }
  if (!ManagerIsActive())
    return;
  // The cursor's effect model comes with the game view's data; without it
  // there is no cursor.
  (void)point;
}

void AvSetAlwaysNamed(uint32_t mask) { ManagerSetAlwaysNamed(mask); }
void AvSetNearNamed(uint32_t mask) { ManagerSetNearNamed(mask); }
void AvActivate() { ManagerActivate(); }
void AvDeactivate() { ManagerDeactivate(); }
bool AvValidate(uint32_t agent) { return ManagerFindAgent(agent) && AgentIsValid(agent); }

// An eye at the origin looking at (3, 4, 12) has length 13 and horizontal length 5, so the 2D
// direction is (0.6, 0.8). When the eye and the target coincide, both directions keep their last
// values.
void AvSetCamera(const GrPoint3& eye, const GrPoint3& lookAt) {
  s_eye    = eye;
  s_lookAt = lookAt;
  GrPoint3 d{lookAt.x - eye.x, lookAt.y - eye.y, lookAt.z - eye.z};
  float    len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (len > 0)
    s_dir = {d.x / len, d.y / len, d.z / len};
  float h = std::sqrt(d.x * d.x + d.y * d.y);
  // Looking straight up or down has no horizontal part, so the last heading stays.
  if (h > 0)
    s_dir2 = {d.x / h, d.y / h};
}
const GrPoint3& AvGetCameraEye() { return s_eye; }
void            AvSetFloaterContext(void* context) { ManagerSetFloaterContext(context); }
void            AvSetFloaterPref(bool on) { s_floaterPref = on; }
bool            AvGetFloaterPref() { return s_floaterPref; }

float AvGetHeight(uint32_t agent) {
  AvAgentView* v = ManagerFindAgent(agent);
  return v ? v->Height() : 0;
}

GrPoint2 AvGetFacing(uint32_t agent) {
  AvAgentView* v = ManagerFindAgent(agent);
  return v ? v->Facing() : GrPoint2{1, 0};
}

void AvSetMaxAlpha(uint32_t agent, uint8_t alpha) {
  if (AvAgentView* v = ManagerFindAgent(agent))
    v->SetMaxAlpha(alpha);
}

// Copies out the view's velocity. Unlike the other queries it has no answer for an agent without a
// view, so check for one first.
void AvGetAgentOffset(float offset[3], uint32_t agent) {
  AvAgentView* v = ManagerFindAgent(agent);
  ASSERTMSG(v, "view");
  GrPoint3 motion;
  v->GetVelocity(&motion);
  offset[0] = motion.x;
  offset[1] = motion.y;
  offset[2] = motion.z;
}

// Without a view the array is left untouched, so test the result before reading it.
bool AvGetPosition(float position[3], uint32_t agent) {
  AvAgentView* v = ManagerFindAgent(agent);
  if (!v)
    return false;
  position[0] = v->Position().x;
  position[1] = v->Position().y;
  position[2] = v->Position().z;
  return true;
}

uint32_t AvGetKind(uint32_t agent) {
  AvAgentView* v = ManagerFindAgent(agent);
  return v ? v->Kind() : 0;
}

void AvEnumAgents(uint32_t mask, CArray<uint32_t>* out) { ManagerEnumAgents(mask, out); }
void AvRegionQuery(const MathRect& rect, uint32_t mask, CArray<uint32_t>* out) {
  ManagerRegionQuery(rect, mask, out);
}

// The character records' readers are the character views' (avchar.cpp).
uint32_t AvGetComboState(uint32_t) { return 0; }
bool     AvIsCharacter(uint32_t agent) { return ManagerFindKind(agent, AV_KIND_CHAR) != nullptr; }
// The row is asked only for agents with a character view; everyone else is 7.
uint32_t AvGetAllegiance(uint32_t agent) {
  if (s_rows.allegiance && ManagerFindKind(agent, AV_KIND_CHAR))
    return s_rows.allegiance(agent);
  return 7;
}

// The row gets the agent unchecked, so it has to deal with agents that have no character view
// itself.
uint32_t AvGetNameColor(uint32_t agent) {
  return s_rows.nameColor ? s_rows.nameColor(agent) : 0xFFFFFFFF;
}
uint32_t AvGetTeamColorIndex(uint32_t agent) { return s_rows.teamColor ? s_rows.teamColor(agent) : 7; }

// Pair each call with AvResume: a second suspend in a row would save the lowered quality 1 over
// the real one.
void AvSuspend() {
  ManagerSetState(AV_STATE_SUSPENDED, true);
  AvDeactivate();
  s_savedShadow = AvShadowGetQuality();
  AvShadowSetQuality(1);
}

// Needs an earlier AvSuspend, since the shadow quality comes from what that call saved.
void AvResume() {
  ManagerSetState(AV_STATE_SUSPENDED, false);
  AvActivate();
  AvShadowSetQuality(s_savedShadow);
}

bool AvIsSuspended() { return ManagerTestState(AV_STATE_SUSPENDED); }
