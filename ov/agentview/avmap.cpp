// The agent view's map context: the map kind and mission row of the
// current map.
#include "engine/map/mapquery.h"
#include "ov/agentview/avint.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"

namespace {
const ConstMission* s_mission;
uint32_t            s_kind = AV_MAP_NONE;
}  // namespace

void AvMapInit() {
  // ConstMissionFind: no row (not an assertion) without a mission.
  s_mission = ConstMissionFind(MissionCliGetMissionId());
  s_kind    = MissionCliGetMap();
}

void AvMapShutdown() {
  s_mission = nullptr;
  s_kind    = AV_MAP_NONE;
}

uint32_t AvMapGetKind() { return s_kind; }
uint32_t AvMapGetMissionFlags() { return s_mission ? s_mission->flags : 0; }
uint32_t AvMapGetMissionType() { return s_mission ? s_mission->type : 0; }
float    AvMapGroundPoint(float x, float y, uint32_t plane) { return MapQueryAltitudeSimple({x, y, plane, 0}, 0); }
