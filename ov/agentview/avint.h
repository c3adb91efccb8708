#pragma once
// The agent view's modules as they call each other: the view manager, the
// map context, utilities, sequences, triggers, ghosts, selection, decals.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"
#include "engine/map/map.h"
#include "engine/map/path.h"
#include "engine/model/model.h"
#include "ov/agentview/avview.h"

// ---- manager (avmgr) ----
enum : uint32_t {
  AV_STATE_SUSPENDED     = 1,
  AV_STATE_NO_PICKING    = 2,
  AV_STATE_FOREIGN_FOCUS = 4,
};
// The item client's data of an item it knows; null for 0 or an item it does
// not (server ids: asking the item client about those would stop it).
struct ItemCliData;
const ItemCliData* AvItemData(uint32_t item);

void         ManagerInit();
void         ManagerShutdown();
AvAgentView* ManagerFindAgent(uint32_t agent);
AvAgentView* ManagerFindKind(uint32_t agent, uint32_t kind);
void         ManagerAddView(AvAgentView* view);
void         ManagerRemoveView(uint32_t agent);
uint32_t     ManagerTableCount();
void         ManagerEnumAgents(uint32_t mask, CArray<uint32_t>* out);
void         ManagerRegionQuery(const MathRect& rect, uint32_t mask, CArray<uint32_t>* out);
// Picks along the ray (unit direction, at most length units).
uint32_t     ManagerPick(const GrPoint3& origin, const GrPoint3& direction, float length, uint32_t mask);
void         ManagerUpdate(float seconds);
// Returns the number of models added to *out.
uint32_t     ManagerCollectModels(float seconds, const GrPoint3& camera, CArray<HGrModel>* out);
uint32_t     ManagerGetFocusAgent();
uint32_t     ManagerGetFocusMarker();
// The focus agent's view position, else the focus marker's point; false
// with neither.
bool         ManagerGetFocusPosition(GrPoint3* out);
void         ManagerSetFocusAgent(uint32_t agent);
bool         ManagerSetFocusMarker(uint32_t marker);
void         ManagerSetAlwaysNamed(uint32_t mask);
void         ManagerSetNearNamed(uint32_t mask);
void         ManagerRefreshNameFlags(AvAgentView* view);
void         ManagerActivate();
void         ManagerDeactivate();
bool         ManagerIsActive();
void         ManagerSetState(uint32_t bits, bool on);
bool         ManagerTestState(uint32_t bits);
uint32_t     ManagerGetOptions();
void         ManagerSetOptions(uint32_t options);  // bit 1: full alpha for every view without its own
void         ManagerAlertRaise();
void         ManagerAlertLower();
bool         ManagerAlertIsSet();
bool         ManagerIsObserverOrForeign();
void         ManagerSetFloaterContext(void* context);
void*        ManagerGetFloaterContext();
void         ManagerReleaseLater(HModel model);
// Target cycling; each returns the chosen agent or 0.
uint32_t     ManagerTargetNearest(uint32_t mask);
uint32_t     ManagerTargetNext(uint32_t mask);
uint32_t     ManagerTargetPrevious(uint32_t mask);
uint32_t     ManagerTargetRight(uint32_t mask);
uint32_t     ManagerTargetLeft(uint32_t mask);
void         ManagerTargetReset();
// Cost of a view for target cycling (negative: it does not qualify).
float        ManagerTargetCost(AvAgentView* view, uint32_t mask);

// ---- camera (avapi) ----
const GrPoint3& AvCameraEye();
// The unit horizontal view direction.
const GrPoint2& AvCameraDirection2d();
float           AvCameraDistance(const GrPoint3& point);
// The agent view's copy of the game view's flag preference 17 (skill
// floaters).
bool            AvGetFloaterPref();

// ---- map context (avmap) ----
enum : uint32_t { AV_MAP_OUTPOST = 0, AV_MAP_GAME = 1, AV_MAP_NONE = 2 };
void     AvMapInit();
void     AvMapShutdown();
uint32_t AvMapGetKind();
uint32_t AvMapGetMissionFlags();
uint32_t AvMapGetMissionType();
float    AvMapGroundPoint(float x, float y, uint32_t plane);

// ---- utilities (avutil) ----
float AvWrapAngle(float angle);
// A ray (origin, direction) against a vertical cylinder whose z runs from
// zTop to zBottom (z down); *best is lowered to the nearer root on a hit.
bool  AvCylinderRayTest(const GrPoint3& origin, const GrPoint3& direction, float cx, float cy, float radius,
                        float zTop, float zBottom, float* best);
// The first count action points of the key; false (nothing written) when
// fewer exist.
bool  AvGetActionPoints(HModel model, uint32_t key, uint32_t count, GrPoint3* out);
void  AvUtilShutdown();

// ---- sequences (avseq) ----
enum : uint32_t { SEQ_FALLBACKS = 2, AV_SEQ_ROWS_MAX = 57 };
struct AvSeqRow {
  uint32_t index;  // row number in the animation set's table
  uint32_t id, fallback1, fallback2, styleKey;  // 0xFFFFFFFF: none
};
void     AvSeqInit();
// Attempt 0: the id; 1 and 2: the row's fallbacks (0xFFFFFFFF without).
uint32_t AvSeqFallback(uint32_t id, uint32_t attempt);
const AvSeqRow* AvSeqFindRow(uint32_t id);
float    AvSeqLength(HModel model, uint32_t sequence);
uint32_t AvSeqVariant(HModel model, uint32_t action, uint32_t b);
float    AvSeqEventTime(HModel model, uint32_t sequence, uint32_t key);
void     AvLog(int severity, const char* format, ...);

// ---- decals and preferences (avdecal) ----
void     AvDecalInit();
void     AvDecalShutdown();
void     AvDecalUpdate(float seconds);
// Adds a decal of the class (0 or 1) on the overlay; the list owns it.
void     AvDecalAdd(uint32_t decalClass, HMapOverlay overlay);
uint32_t AvDecalCount();

// ---- selection (avselect) ----
void        AvSelectInit();
void        AvSelectShutdown();
HMapOverlay AvSelectCreateMarker(float radius, uint32_t art);
void        AvSetTarget(uint32_t manual, uint32_t automatic);
void        AvSetManualTarget(uint32_t agent);
void        AvSetHoverAgent(uint32_t agent);
void        AvSelectUpdate(float seconds);
void        AvSelectOnViewCreated(uint32_t agent);
void        AvSelectOnViewRemoved(uint32_t agent, bool isCharacter);
void        AvSelectRefresh(uint32_t agent);
void        AvSelectSuspend(bool suspend);
uint32_t    AvSelectGetAuto();
uint32_t    AvSelectGetManual();
uint32_t    AvSelectGetHover();
uint32_t    AvSelectGetRemembered();
void        AvSelectSetModes(bool byScore, bool byNearness);
void        AvSelectSetOption(uint32_t index, void* value);
// The automatic-target score of a candidate at (x, y) with the focus at p
// and the unit horizontal camera direction v.
float       AvSelectScore(const GrPoint3& p, const GrPoint2& v, float x, float y);
struct CGhost;
void        AvSelectSetTargetCursor(CGhost* ghost);
CGhost*     AvSelectGetTargetCursor();
void        AvSelectOnGhostEnded(CGhost* ghost);

// ---- the character rows: declared here, filled by the character views ----
struct AvCharRows {
  // The allegiance of a character view's agent (7 without one).
  uint32_t (*allegiance)(uint32_t agent);
  // The colour (ARGB) of a character view's name and its team colour byte.
  uint32_t (*nameColor)(uint32_t agent);
  uint32_t (*teamColor)(uint32_t agent);
  // Whether the character class of the agent has the flag.
  bool (*classFlag)(uint32_t agent, uint32_t flag);
  // The point of a map marker known to the character client.
  bool (*markerFind)(uint32_t marker, PathPoint* point);
  // The character views' per-frame parts.
  void (*retryPendingGhosts)();
  void (*advanceCharData)(float seconds);
};
AvCharRows& AvCharRowsGet();
void        AvCharRowsReset();
