// The map windows' shared answers. See gmmap.h.
#include <cmath>
#include <limits>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charquest.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/map/gmmap.h"

namespace {
// Answers questions the map windows share: where a mission lies, whether it may be shown or
// travelled to, which ports are open, who controls it and which blocks are explored. The functions
// keep no state of their own; they combine mission rows with the client's current character,
// mission and guild data, so an answer holds only for the moment of the call. Bad input gives a
// neutral answer such as an empty rectangle, an infinite point or MISSIONS.
enum : uint32_t {
  FLAG_NEVER_SHOWN = 0x20,
  FLAG_PORT_LIST   = 0x10000,
  FLAG_OWN_IMAGE   = 0x40000,
  FLAG_SUCCESSOR   = 0x8000000,
  CONTESTED_WORLD  = 2,
  PVP_NO_PORT_WORLD = 3,
};

const ConstMission* Row(uint32_t mission) {
  if (mission >= MISSIONS) {
    LogMsg(1, "Map: mission %u out of range", mission);
    return nullptr;
  }
  return ConstMissionGetClientData(mission);
}

bool AllZero(const uint32_t r[4]) { return !(r[0] | r[1] | r[2] | r[3]); }

GmMapRect RowRect(const ConstMission& row) {
  // Rectangle A is the outpost's, B the game map's; each stands in for the
  // other when it is all zero.
  const bool      game  = MissionCliGetMap() != MISSION_MAP_OUTPOST;
  const uint32_t* first = row.area[game ? 1 : 0];
  const uint32_t* r     = AllZero(first) ? row.area[game ? 0 : 1] : first;
  return GmMapRect{r[0], r[1], r[2], r[3]};
}

bool Known(uint32_t mission) { return CharCliGetMissionsUnlocked().Get(mission); }

constexpr double kBlockUnits = 32;
constexpr float  kInf = std::numeric_limits<float>::infinity();
}  // namespace

// The write relies on ReserveExact raising the count by one, which makes the last slot the new
// one.
void GmMapArrayAppend(CArray<uint32_t>* list, uint32_t value) {
  ASSERT(list);
  list->ReserveExact(list->Count() + 1, list->Count() + 1);
  (*list)[list->Count() - 1] = value;
}

GmMapRect GmMapGetMissionRect(uint32_t mission) {
  const ConstMission* row = Row(mission);
  return row ? RowRect(*row) : GmMapRect{};
}

// One map unit is 96 world units and y flips. With map.x0 = 0, map.y1 = 9600 and a rect starting
// at (100, 200), world (960, 8640) gives (110, 210).
GmMapPoint GmMapWorldToMap(const MathRect& rect, float worldX, float worldY) {
  if (!(rect.x0 < rect.x1 && rect.y0 < rect.y1))
    return GmMapPoint{rect.x0, rect.y0};
  MathRect map;
  MapGetRect(&map);
  return GmMapPoint{(worldX - map.x0) / 96.0f + rect.x0, (map.y1 - worldY) / 96.0f + rect.y0};
}

// Prefers the row's icon position and falls back to the middle of its rectangle. An infinite point
// means no marker: a bad mission or rect, another world, or an all-zero rectangle.
GmMapPoint GmMapGetMissionMarkerPos(const MathRect& rect, uint32_t mission) {
  const GmMapPoint none{kInf, kInf};
  if (mission >= MISSIONS || !(rect.x0 < rect.x1 && rect.y0 < rect.y1))
    return none;
  const ConstMission* row = ConstMissionGetClientData(mission);
  if (row->world != MissionCliGetWorld())
    return none;
  // Signed: a position row above 35 units would wrap as an unsigned word.
  if (row->iconX || row->iconY)
    return GmMapPoint{(float)row->iconX, (float)((int64_t)row->iconY - 35)};
  const GmMapRect r = RowRect(*row);
  if (!(r.x0 | r.y0 | r.x1 | r.y1))
    return none;
  // The sum is taken in 64 bits so that large coordinates cannot wrap; halving drops the fraction,
  // so 101 and 204 give 152.
  return GmMapPoint{(float)(uint32_t)(((uint64_t)r.x0 + r.x1) / 2), (float)(uint32_t)(((uint64_t)r.y0 + r.y1) / 2)};
}

bool GmMapShowFootprints(uint32_t mapKind, uint32_t rowFlags) {
  return mapKind != MISSION_MAP_OUTPOST && !(rowFlags & FLAG_OWN_IMAGE);
}

uint32_t GmMapGetActiveQuestMission() {
  uint32_t mission = MISSIONS;
  if (!CharCliGetActiveQuestMarker(nullptr, nullptr, &mission))
    return MISSIONS;
  return mission;
}

// The row's type decides which flags are possible, then hiding removes them. The active quest's
// mission keeps GM_MAP_SHOWN2 even when hidden, if its type allows that flag.
uint32_t GmMapGetTravelFlags(uint32_t mission) {
  const ConstMission* row = Row(mission);
  if (!row)
    return 0;
  // From here on the successor replaces the mission in every test, the quest comparison included.
  // Only one step is followed.
  if (row->flags & FLAG_SUCCESSOR) {
    ASSERT(MISSIONS != row->successor);
    mission = row->successor;
    row     = Row(mission);
    if (!row)
      return 0;
  }
  bool travel = true, shown1 = true, shown2 = true;
  switch (row->type) {
    case 2: travel = shown1 = false; break;
    case 14: travel = shown1 = shown2 = false; break;
    case 17:
    case 18: travel = shown2 = false; break;
    default: break;
  }
  const uint32_t quest      = GmMapGetActiveQuestMission();
  const bool     locked     = !(row->flags & FLAG_PORT_LIST) && !Known(mission);
  // A missing position hides a mission only while shown1 is possible, so a type 2 row is not
  // hidden for it.
  const bool     noPosition = shown1 && !row->iconX && !row->iconY;
  const bool     hidden     = (row->flags & FLAG_NEVER_SHOWN) || locked || noPosition;
  uint32_t       result     = 0;
  if (travel && !hidden)
    result |= GM_MAP_TRAVEL;
  if (shown1 && !hidden)
    result |= GM_MAP_SHOWN1;
  if (shown2 && (mission == quest || !hidden))
    result |= GM_MAP_SHOWN2;
  return result;
}

// Order of the list: chapters 5 down to 1, then chapter 0, then the extra port. Observers get an
// empty list.
void GmMapGetPortList(uint32_t sourceWorld, CArray<uint32_t>* list) {
  ASSERT(sourceWorld < WORLDS);
  ASSERT(list);
  list->Clear();
  if (MissionCliIsObserver())
    return;
  const uint32_t port0 = ConstMissionGetChapterData(0)->port;
  if (!CharCliIsPvpCharacter()) {
    const uint32_t mask = MissionCliGetChapterMask();
    for (uint32_t chapter = 5; chapter >= 1; --chapter) {
      const uint32_t port = ConstMissionGetChapterData(chapter)->port;
      // Bit n of the mask admits chapter n: 0x22 admits chapters 5 and 1.
      if ((mask >> chapter) & 1 && port < MISSIONS && Known(port))
        GmMapArrayAppend(list, port);
    }
    // Chapter 0's port joins only when another chapter's port was found.
    if (list->Count() && port0 < MISSIONS)
      GmMapArrayAppend(list, port0);
  } else if (sourceWorld != PVP_NO_PORT_WORLD && port0 < MISSIONS) {
    GmMapArrayAppend(list, port0);
  }
  if (!Known(GM_MAP_PORT_EXTRA))
    return;
  const uint32_t extraWorld = ConstMissionGetClientData(GM_MAP_PORT_EXTRA)->world;
  // The extra port needs a listed port in its own world, and is added at most once.
  for (uint32_t i = list->Count(); i-- > 0;)
    if (ConstMissionGetClientData((*list)[i])->world == extraWorld) {
      GmMapArrayAppend(list, GM_MAP_PORT_EXTRA);
      return;
    }
}

// A state set in the row wins over the guild value. Otherwise, with a threshold of 100, a value of
// 99 gives faction 1 and 100 gives faction 0.
uint32_t GmMapGetFactionControl(uint32_t mission) {
  const ConstMission* row = Row(mission);
  if (!row || row->world != CONTESTED_WORLD)
    return GM_MAP_NO_FACTION;
  if (row->state != GM_MAP_NO_FACTION)
    return row->state;
  if (!row->threshold)
    return GM_MAP_NO_FACTION;
  return GuildCliGetFactionValue() < row->threshold ? 1 : 0;
}

uint32_t GmMapFactionColorId(uint32_t faction) {
  return faction == 0 ? 1 : faction == 1 ? 2 : 5;
}

// Finds the bit of the 32-unit block around the point. On a map 10 blocks wide, (70, 40) lies in
// block (2, 1), which is bit 12 of word 0. Without map dimensions everything counts as explored.
bool GmMapIsBlockExplored(float x, float y) {
  const CharCliMapDims dims = CharCliGetMapDims();
  if (!dims.width)
    return true;
  // A NaN has no block; negative coordinates count as block 0.
  if (std::isnan(x) || std::isnan(y))
    return false;
  const double bx = x < 0 ? 0.0 : std::floor((double)x / kBlockUnits);
  const double by = y < 0 ? 0.0 : std::floor((double)y / kBlockUnits);
  // Compared as doubles before the conversion, so huge or infinite values do not reach the integer
  // cast.
  if (bx >= dims.width || by >= dims.height)
    return false;
  const uint64_t bit  = (uint64_t)bx + (uint64_t)by * dims.width;
  const CArray<uint32_t>& words = CharCliGetMapBits();
  // The bit array may be shorter than the dimensions suggest; blocks beyond its end count as
  // unexplored.
  if (bit / 32 >= words.Count())
    return false;
  return (words[(uint32_t)(bit / 32)] >> (bit % 32)) & 1;
}

bool GmMapAllMarkersVisible() {
  if (MissionCliIsObserver())
    return true;
  const uint32_t mission = MissionCliGetMissionId();
  if (mission >= MISSIONS)
    return false;
  const ConstMission* row = ConstMissionGetClientData(mission);
  return row->imageFileId && (row->flags & FLAG_OWN_IMAGE) && MissionCliGetMap() != MISSION_MAP_OUTPOST;
}
