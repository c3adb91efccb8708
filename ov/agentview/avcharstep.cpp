// Character views' footsteps: the triggers at the sequence's foot events
// and what a step does (the splash, the footstep and armour sounds, the
// footprint); and wading: the water flags, the splash and the ripple.
#include <cmath>
#include <iterator>

#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avcharanim.h"
#include "ov/agentview/avcharmodel.h"
#include "ov/agentview/avfootprint.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avsound.h"
#include "ov/char/charcli.h"
#include "ov/composite/composite.h"
#include "ov/mission/missioncli.h"

namespace {
// The sequence's event keys of the two feet, the feet's bones.
constexpr uint32_t FOOT_EVENT[2] = {2, 6};
constexpr uint32_t FOOT_BONE[2]  = {0x932A411, 0x5F19F6F2};
constexpr uint32_t SLOT_ARMOUR[2] = {3, 2};  // the armour kinds' composite slots (kind 0, kind 1)
constexpr uint32_t FOOTSTEP_ROWS  = 12;
bool               s_silentLogged = false;

// The splash of the focus's steps on the wet surfaces.
uint32_t SplashFile(uint32_t surface) {
  switch (surface) {
    case 4: return 9167;
    case 44: return 51367;
    case 24: return 74041;
    case 48: return 153614;
    default: return 0;
  }
}
// The splash and ripple files by the environment's water kind (0: none).
constexpr uint32_t WATER_FILES[4][2] = {{0, 0}, {43043, 42631}, {74047, 74046}, {0, 143790}};
constexpr uint32_t RIPPLE_MOVING = 0x58ef8db8, RIPPLE_STILL = 0xc45a93e0;
constexpr float    DEEP_WATER    = 24;  // units below the level
}  // namespace

void AvCharView::UpdateWater() {
  // z runs down: the feet are below the level when their z is greater.
  float depth = Position().z - MapGetWaterLevel();
  if (!std::isfinite(depth))
    depth = 0;
  SetViewFlags(AV_CHAR_VIEW_DEEP_WATER, depth > DEEP_WATER);
  bool focus = (m_viewFlags & AV_CHAR_VIEW_FOCUS) && Agent();
  if (depth <= 0) {
    if (m_viewFlags & AV_CHAR_VIEW_IN_WATER) {
      m_viewFlags &= ~AV_CHAR_VIEW_IN_WATER;
      if (CGhost* g = Agent() ? AvGhostFindWaterEffect(Agent()) : nullptr)
        AvGhostEnd(g, 0);
    }
    return;
  }
  bool entering = !(m_viewFlags & AV_CHAR_VIEW_IN_WATER);
  m_viewFlags |= AV_CHAR_VIEW_IN_WATER;
  if (!focus || (!entering && AvGhostFindWaterEffect(Agent())))
    return;
  // The kind comes from the map's file.
  uint32_t kind = MapEnvGetValue();
  if (kind >= std::size(WATER_FILES)) {
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(2, "Character view: water kind %u of the map is not 0..3; no splash or ripple", kind);
    }
    return;
  }
  const GrPoint3 at{Position().x, Position().y, MapGetWaterLevel()};
  if (entering && WATER_FILES[kind][0])
    AvGhostCreate(WATER_FILES[kind][0], 0, 0, at, 0);
  if (WATER_FILES[kind][1] && !AvGhostFindWaterEffect(Agent()))
    if (CGhost* g = AvGhostCreate(WATER_FILES[kind][1], (m_animFlags & 0x8) ? RIPPLE_MOVING : RIPPLE_STILL,
                                  INFINITY, at, GHOST_FLAG_WATER_EFFECT))
      AvGhostFollowAgent(g, Agent());
}

void AvCharView::SetRippleAction(bool moving) {
  if (!(m_viewFlags & AV_CHAR_VIEW_IN_WATER) || !Agent())
    return;
  if (CGhost* g = AvGhostFindWaterEffect(Agent()))
    AvGhostSetAction(g, moving ? RIPPLE_MOVING : RIPPLE_STILL);
}

void AvCharView::ScheduleFootsteps() {
  ActCancelTriggers(CT_FOOTSTEP, false);
  if (!m_model || m_sequenceIndex < 0)
    return;
  // On a game map the party's steps; elsewhere the own character's.
  bool game = AvMapGetKind() == AV_MAP_GAME;
  if (!(m_viewFlags & (game ? AV_CHAR_VIEW_PARTY : AV_CHAR_VIEW_OWN)))
    return;
  float scale = m_timeScale > 0 && std::isfinite(m_timeScale) ? m_timeScale : 1.0f;
  for (uint32_t foot = 0; foot < 2; ++foot) {
    float at = AvSeqEventTime(m_model, (uint32_t)m_sequenceIndex, FOOT_EVENT[foot]);
    if (std::isfinite(at) && at >= 0)
      ActAddTrigger(at / scale, CT_FOOTSTEP, foot, 0);
  }
}

void AvCharView::Footstep(uint32_t foot) {
  if (!m_model || foot > 1)
    return;
  bool           focus = (m_viewFlags & AV_CHAR_VIEW_FOCUS) != 0;
  const GrPoint3 at    = Position();
  PathPoint      point{at.x, at.y, Plane(), 0};
  bool           water = (m_viewFlags & AV_CHAR_VIEW_IN_WATER) != 0;
  uint32_t       ground = water ? 0 : MapGetSurfaceType(point);
  if (focus && !water)
    if (uint32_t file = SplashFile(ground))
      AvGhostCreate(file, 0, 0,
                    {at.x + 0.06f * m_velocity.x, at.y + 0.06f * m_velocity.y, at.z + 0.06f * m_velocity.z}, 0);
  uint32_t surface = AvCharFootSurface(water, (m_viewFlags & AV_CHAR_VIEW_DEEP_WATER) != 0, MissionCliGetMissionId(),
                                       ground, Plane());
  const CharCliClassRecord* c = CharCliGetClassRecordById(m_classId);
  uint32_t profession = m_dataVisible.m_professions[0] ? m_dataVisible.m_professions[0] : (c ? c->defaultProfession : 0);
  // Surfaces past the footstep table's twelve rows (a map's own types)
  // step silently, logged once.
  uint32_t row = surface / 4;
  if (row >= 1 && row <= FOOTSTEP_ROWS) {
    AvSoundFootstep(m_model, foot, AvCharFootType(profession), row, at, focus);
  } else if (!s_silentLogged) {
    s_silentLogged = true;
    LogMsg(2, "Character view: surface %u has no footsteps; steps on it are silent", surface);
  }
  for (uint32_t kind = 0; kind < 2; ++kind)
    AvSoundArmour(kind, AvCharMaterialBits(m_composite ? CompositeGetItemClassFlags(m_composite, SLOT_ARMOUR[kind]) : 0),
                  at, focus);
  // The print at the foot's bone (the view's position before the view is
  // drawn, or without the bone).
  GrPoint3 print = at;
  if (!m_renderCount || !AvGetActionPoints(m_model, FOOT_BONE[foot], 1, &print))
    print = at;
  uint32_t kind = (m_viewFlags & AV_CHAR_VIEW_APPEARANCE6) ? foot : foot ? 3 : 2;
  AvFootprintAdd(point, print, Facing(), ModelGetScale(m_model), kind);
}
