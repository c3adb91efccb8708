// Missions (all maps), per-chapter map data and the maps of each world.
#include <cstddef>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/const/constdata.h"

// Gives out map rows, chapter rows and the map list of a world. The asserting lookups expect a
// valid index; the Find versions return null, and ConstMissionFindWorldMissions checks the world
// before passing it to its asserting twin. The size and offset checks stop the build if a row's
// layout moves.
static_assert(sizeof(ConstMission) == 124, "mission rows are 31 words");
// Word n is at byte n x 4: mapFileId, word 5, is at byte 20.
static_assert(offsetof(ConstMission, mapFileId) == 5 * 4 && offsetof(ConstMission, successor) == 15 * 4 &&
              offsetof(ConstMission, area) == 18 * 4 && offsetof(ConstMission, imageFileId) == 26 * 4 &&
              offsetof(ConstMission, name) == 29 * 4 && offsetof(ConstMission, description) == 30 * 4,
              "callers read mission words at these places");

const ConstMission* ConstMissionGetClientData(uint32_t mission) {
  ASSERTMSG(mission < arrsize(kMissions), "index < arrsize(s_missionClientData)");
  return &kMissions[mission];
}

const ConstMission* ConstMissionFind(uint32_t mission) {
  static bool s_logged;
  if (mission < arrsize(kMissions))
    return &kMissions[mission];
  // MISSIONS itself is refused without a log line, and of the other bad ids just the first is
  // reported.
  if (mission != MISSIONS && !s_logged) {
    s_logged = true;
    LogMsg(2, "Map %u is not in the game data", mission);
  }
  return nullptr;
}

const ConstMissionChapter* ConstMissionGetChapterData(uint32_t chapter) {
  ASSERTMSG(chapter < arrsize(kMissionChapters), "index < arrsize(s_missionChapterData)");
  return &kMissionChapters[chapter];
}

const ConstMissionChapter* ConstMissionFindChapterData(uint32_t chapter) {
  return chapter < arrsize(kMissionChapters) ? &kMissionChapters[chapter] : nullptr;
}

const uint32_t* ConstMissionGetWorldMissions(uint32_t world, uint32_t* count) {
  ASSERTMSG(world < arrsize(kWorldMissions), "index < arrsize(s_worldMissions)");
  *count = kWorldMissions[world].count;
  return kWorldMissions[world].missions;
}

// count is written on either path; a refused world sets it to 0.
const uint32_t* ConstMissionFindWorldMissions(uint32_t world, uint32_t* count) {
  if (world >= arrsize(kWorldMissions)) {
    *count = 0;
    return nullptr;
  }
  return ConstMissionGetWorldMissions(world, count);
}
