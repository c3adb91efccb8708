#pragma once
// The map windows' shared answers (gmmaphelpers.cpp): which rectangle and
// position a mission has on the continent, how a world point maps to
// continent units (1 unit = 96 world units, y grows the other way), which
// locations the player may see or travel to, the ports to sail from, which
// faction holds a contested location, and whether a continent block is
// explored. No state of its own: it reads the mission table and the
// character, mission, guild and map clients.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"

struct GmMapRect {
  uint32_t x0, y0, x1, y1;
};
struct GmMapPoint {
  float x, y;
};

enum : uint32_t {
  GM_MAP_TRAVEL     = 1u << 0,  // the player may travel there
  GM_MAP_SHOWN1     = 1u << 1,  // its tag is shown
  GM_MAP_SHOWN2     = 1u << 2,
  GM_MAP_NO_FACTION = 4,
  GM_MAP_PORT_EXTRA = 857,  // appended to a port list that reaches its world
};

// The mission's game-map or outpost rectangle, chosen by the kind of map the
// player is in; all zero for an unknown mission.
GmMapRect GmMapGetMissionRect(uint32_t mission);
// A world point of the current map in the continent units of rect; the
// rectangle's corner when rect is empty.
GmMapPoint GmMapWorldToMap(const MathRect& rect, float worldX, float worldY);
// The mission's marker on the continent; infinities when it has none here.
GmMapPoint GmMapGetMissionMarkerPos(const MathRect& rect, uint32_t mission);
bool       GmMapShowFootprints(uint32_t mapKind, uint32_t rowFlags);
uint32_t   GmMapGetActiveQuestMission();  // MISSIONS when none
uint32_t   GmMapGetTravelFlags(uint32_t mission);  // GM_MAP_TRAVEL, GM_MAP_SHOWN1, GM_MAP_SHOWN2
void       GmMapGetPortList(uint32_t sourceWorld, CArray<uint32_t>* list);
uint32_t   GmMapGetFactionControl(uint32_t mission);  // 0, 1 or GM_MAP_NO_FACTION
uint32_t   GmMapFactionColorId(uint32_t faction);
// Whether the continent block under the point is explored; a point off the
// exploration bitmap (markers lie anywhere) is not.
bool       GmMapIsBlockExplored(float x, float y);
bool       GmMapAllMarkersVisible();
// Appends one element, growing the array by exactly one.
void       GmMapArrayAppend(CArray<uint32_t>* list, uint32_t value);
