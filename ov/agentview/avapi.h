#pragma once
// The agent view's API: start-up, shut-down and the per-frame order, the
// creation and removal of views, focus, targets and picking, and the view
// queries. The views themselves: avview.h.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"
#include "ov/agentview/avview.h"

enum : uint32_t {
  AV_MSG_CHAR_CREATED  = 0x10000007,
  AV_MSG_CHAR_REMOVED  = 0x10000008,
  AV_MSG_TARGET        = 0x10000020,  // {shown, changed, automatic, changed, manual, changed}
  AV_MSG_FOCUS_AGENT   = 0x10000022,
  AV_MSG_FOCUS_MARKER  = 0x1000006F,  // {marker, x, y, plane, trapezoid}
};

void     AvInit();
void     AvShutdown();
void     AvUpdate(float seconds);
// The drawing pass; returns the number of models the views added.
uint32_t AvRenderCollect(float seconds, const GrPoint3& camera, CArray<HGrModel>* out);
void     AvLogSaved();

// Adds a view made by a view module (its agent must have none) and tells
// the selection and, for characters, the UI.
void AvAddView(AvAgentView* view);
// Adds a view replacing the agent's view of any kind (logged with its
// kind), as the dropped-item views do.
void AvReplaceView(AvAgentView* view);
void AvRemoveCharView(uint32_t agent);
void AvRemoveView(uint32_t agent);

uint32_t AvGetFocusAgent();
uint32_t AvGetFocusMarker();
void     AvSetFocusAgent(uint32_t agent);
void     AvSetFocusMarker(uint32_t marker);
// Picking at a screen point (-1..1 across the view) or along a ray.
uint32_t AvPick(float x, float y, uint32_t mask);
uint32_t AvPickRay(const GrPoint3& origin, const GrPoint3& direction, float length, uint32_t mask);
uint32_t AvTargetNearest(uint32_t mask);
uint32_t AvTargetNext(uint32_t mask);
uint32_t AvTargetPrevious(uint32_t mask);
uint32_t AvTargetRight(uint32_t mask);
uint32_t AvTargetLeft(uint32_t mask);
void     AvTargetReset();
// Whether the agent's view matches the kind mask (false without a view).
bool     AvMatchKind(uint32_t agent, uint32_t mask);
uint32_t AvGetTarget();
uint32_t AvGetAutoTarget();
uint32_t AvGetManualTarget();
uint32_t AvGetHoverAgent();
void     AvSelectTarget(uint32_t agent);
void     AvSetHover(uint32_t agent);
void     AvSetSelectOption(uint32_t index, void* value);
void     AvSetTargetCursor(const GrPoint3& point);
void     AvSetAlwaysNamed(uint32_t mask);
void     AvSetNearNamed(uint32_t mask);
void     AvActivate();
void     AvDeactivate();
bool     AvValidate(uint32_t agent);
void     AvSetCamera(const GrPoint3& eye, const GrPoint3& lookAt);
const GrPoint3& AvGetCameraEye();
void     AvSetFloaterContext(void* context);
// The game view's flag preference 17, copied for the skill floaters.
void     AvSetFloaterPref(bool on);

// View queries of any kind.
float    AvGetHeight(uint32_t agent);
bool     AvGetPosition(float position[3], uint32_t agent);
// The view's motion: its smoothed velocity and vertical value, zero while
// it rests on its place. The agent must have a view.
void     AvGetAgentOffset(float offset[3], uint32_t agent);
uint32_t AvGetKind(uint32_t agent);
// The facing vector ((1, 0) without a view) and the maximum alpha (nothing
// without a view).
GrPoint2 AvGetFacing(uint32_t agent);
void     AvSetMaxAlpha(uint32_t agent, uint8_t alpha);
void     AvEnumAgents(uint32_t mask, CArray<uint32_t>* out);
void     AvRegionQuery(const MathRect& rect, uint32_t mask, CArray<uint32_t>* out);

// ---- the character rows: declared here, filled by the character views;
// until then they answer their defaults (engine/agent/absent.cpp for the
// commands) ----
uint32_t AvGetLevel(uint32_t agent);       // 255 when none was reported
uint32_t AvGetAllegiance(uint32_t agent);  // 7 without a character view
// The colour (ARGB) of a character's name (white without a character view)
// and its team colour byte (7 without a character view).
uint32_t AvGetNameColor(uint32_t agent);
uint32_t AvGetTeamColorIndex(uint32_t agent);
// A pool of a character (health or energy).
struct AvCharStat {
  float    fraction, maximum, regeneration, value;
  uint32_t flags;
};
// False, with fraction 1 and the rest 0, without a character record.
bool     AvGetHealth(uint32_t agent, AvCharStat* out);
bool     AvGetEnergy(uint32_t agent, AvCharStat* out);
uint32_t AvGetPlayerId(uint32_t agent);  // 0 without a character view
// False, with 0 and 0, without a character record.
bool     AvGetProfessions(uint32_t agent, uint32_t* primary, uint32_t* secondary);
uint32_t AvGetCharFlags(uint32_t agent);  // 0 without a character record
uint32_t AvGetComboState(uint32_t agent);  // 0 without a character record
uint32_t AvGetCharViewFlags(uint32_t agent);  // 0 without a character view
// True with a character view (or, later, a character record).
bool     AvIsCharacter(uint32_t agent);
// Character views, broadcasting 0x10000007 when made.
void AvCreateMonsterView(uint32_t agent, uint32_t classId);
void AvCreatePlayerView(uint32_t agent, uint32_t classId, uint32_t playerId);
void AvReleasePlayerAgent(uint32_t agent);
void AvSetRelation(uint32_t agent, uint32_t relation);
// A player's agent was assigned: two words of the player's class data.
void AvSetPlayerData(uint32_t agent, uint32_t word5, uint32_t word6);
// The agent is shown as another class; 0 restores its own class.
void AvSetDisplayClass(uint32_t agent, uint32_t displayClassId);
// Runs the function in order with the character views' queued actions (at
// once when none are queued).
void DeferCall(void (*function)());
// Refreshes an agent's character view, or every character view (a party's
// members changed).
void AvRefreshAgentView(uint32_t agent);
void AvRefreshAllCharViews();
// Cinematic mode (shadows, managed agents) and a scene's calls on a
// character: animate once or in a loop from an offset, end the loop, three
// further animation calls (with a flag, plain, with a speed), a factor
// setting (factor 1 resets it) and a value setting.
bool AvIsCinematic();
void AvCinematicBegin();
void AvCinematicEnd();
void AvAnimate(uint32_t agent, uint32_t animation, bool loop, uint32_t offset);
void AvAnimateEndLoop(uint32_t agent);
void AvAnimateFlagged(uint32_t agent, uint32_t value, uint32_t flag);
void AvAnimatePlain(uint32_t agent, uint32_t value);
void AvAnimateSpeed(uint32_t agent, uint32_t value, float speed);
void AvSetFactor(uint32_t agent, float factor, uint32_t value);
void AvSetValue(uint32_t agent, uint32_t value);

// ---- the gadget rows (gadget views) ----
// The agent must have no view yet; a further call of remove takes it away.
void AvCreateGadgetView(uint32_t agent, uint32_t gadget);
void AvRemoveAgentView(uint32_t agent);
// State calls (flag bit 0 set or clear), bit 5 (hidden), team, value and
// activation.
void AvGadgetSetActive(uint32_t agent, uint32_t flags);
void AvGadgetSetIdle(uint32_t agent, uint32_t flags);
void AvGadgetSetHidden(uint32_t agent, bool hidden);
void AvGadgetSetTeam(uint32_t agent, uint32_t teamToken);
void AvGadgetSetValue(uint32_t agent, uint32_t value);
void AvGadgetActivate(uint32_t agent);

// ---- the item rows (dropped-item views) ----
// An existing view of the agent is replaced (logged with its kind).
void AvCreateItemView(uint32_t agent, uint32_t item);
void AvItemRelease(uint32_t agent);
void AvItemRefresh(uint32_t agent);
void AvItemMoveToAgent(uint32_t itemAgent, uint32_t agent);
void AvSetItemState(uint32_t agent, uint32_t state);
// The item an agent's dropped-item view shows; 0 for none (no view, or a
// view of another kind).
uint32_t AvGetItemAgentItem(uint32_t agent);
void AvAttachToAgent(uint32_t agentA, uint32_t agentB);

void     AvSetShadowPref(uint32_t pref, uint32_t value);
uint32_t AvGetShadowPref(uint32_t pref);

void AvSuspend();
void AvResume();
bool AvIsSuspended();

// The footprint grid of the current map: one 16-bit value per 1,152-unit
// cell, row-major (0: none; bits 0-5 and 6-11 the print's place in the cell
// in 63rds); null with 0 x 0 when there is none. Not built yet (absent.cpp).
const uint16_t* AvGetFootprintGrid(uint32_t* width, uint32_t* height);
