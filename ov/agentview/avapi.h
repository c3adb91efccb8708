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
uint32_t AvGetKind(uint32_t agent);
void     AvEnumAgents(uint32_t mask, CArray<uint32_t>* out);
void     AvRegionQuery(const MathRect& rect, uint32_t mask, CArray<uint32_t>* out);

// The character rows answer their defaults until the character views.
uint32_t AvGetLevel(uint32_t agent);       // 255 when none was reported
uint32_t AvGetAllegiance(uint32_t agent);  // 7 without a character view

void     AvSetShadowPref(uint32_t pref, uint32_t value);
uint32_t AvGetShadowPref(uint32_t pref);

void AvSuspend();
void AvResume();
bool AvIsSuspended();
