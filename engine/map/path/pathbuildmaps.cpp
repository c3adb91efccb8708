// The per-map build loop of the path chunk's conversion: each path map's
// runs of segments, portals and seeds (the lists come in map order) built in
// index order, sharing one portal extent table.
#include <unordered_map>

#include "base/rtl/log.h"
#include "engine/map/path/pathbuildint.h"

namespace {
void Patch32(CArray<uint8_t>* out, uint32_t at, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i)
    (*out)[at + i] = (uint8_t)(v >> (8 * i));
}
}  // namespace

bool PathBuildMaps(uint32_t stage, uint32_t propListCount, uint32_t segmentCount, const PathSegment* segments,
                   uint32_t portalCount, const PathPortalDef* portals, uint32_t seedCount, const PathBuildSeed* seeds,
                   CMsProgress* progress, CArray<uint8_t>* buffer) {
  // Every connection has two sides at most, one on each end; a portal
  // repeating one could not be read back.
  std::unordered_map<uint32_t, bool> sides;  // key: map << 16 | id; paired
  for (uint32_t i = 0; i < portalCount; ++i) {
    const uint32_t own  = (uint32_t)portals[i].map << 16 | portals[i].id;
    const uint32_t back = (uint32_t)portals[i].targetMap << 16 | portals[i].id;
    auto           it   = sides.find(back);
    bool           bad  = sides.count(own) > 0;
    if (it != sides.end() && !bad) {
      bad        = it->second;
      it->second = true;
    }
    if (bad) {
      LogMsg(2, "Path: portal %u of path map %u repeats a connection (id %u)", i, (uint32_t)portals[i].map,
             (uint32_t)portals[i].id);
      return false;
    }
    sides.emplace(own, it != sides.end());
  }
  const uint32_t countAt = buffer->Count();
  const uint8_t  zero[4] = {};
  buffer->Add(4, zero);
  PathPortalExtentTable* extents = PathPortalExtentTableCreate();
  uint32_t built = 0, seg = 0, por = 0, see = 0;
  bool     ok    = segmentCount > 0;
  if (!ok)
    LogMsg(2, "Failed to build path map for map index %d", 0);
  for (uint32_t map = 0; ok && seg < segmentCount; ++map) {
    if (segments[seg].map != map) {
      // A path map in the middle without segments: the maps after it would
      // be numbered wrongly.
      LogMsg(2, "Path map %u has no segments (the next segment's is %u)", map, (uint32_t)segments[seg].map);
      ok = false;
      break;
    }
    const uint32_t s0 = seg, p0 = por, d0 = see;
    while (seg < segmentCount && segments[seg].map == map)
      ++seg;
    while (por < portalCount && portals[por].map == map)
      ++por;
    while (see < seedCount && seeds[see].map == map)
      ++see;
    if (progress)
      MsProgressPushTask(progress, map == 0 ? 1.0f : 0.0f);
    const bool mapOk = PathBuildMap(stage, map, seg - s0, segments + s0, por - p0, portals + p0, see - d0,
                                    seeds + d0, progress, extents, buffer);
    if (progress)
      MsProgressPopTask(progress);
    if (!mapOk) {
      LogMsg(2, "Failed to build path map for map index %d", (int)map);
      ok = false;
      break;
    }
    ++built;
    if (seg < segmentCount && segments[seg].map != map + 1) {
      LogMsg(2, "Path map %u has no segments (the next segment's is %u)", map + 1, (uint32_t)segments[seg].map);
      ok = false;
    }
  }
  // A portal into a path map that was never built could not be read back.
  for (uint32_t i = 0; ok && i < por; ++i)
    if (portals[i].targetMap >= built) {
      LogMsg(2, "Path: a portal of path map %u leads to path map %u of %u", (uint32_t)portals[i].map,
             (uint32_t)portals[i].targetMap, built);
      ok = false;
    }
  if (ok)
    Patch32(buffer, countAt, built);
  if (ok && built < propListCount) {
    LogMsg(2,
           "This map has %u pathable props but only %u pathing maps were built. This can happen when there are props "
           "that have nothing but degenerate pathing segments. Check for props that have been placed in ways that "
           "would invalidate their pathing.  For example a horizontal walkable plane that has been rotated making it "
           "vertical would cause this error.Check MapEdit.log for the locations of the degenerate pathing data.",
           propListCount, built);
    ok = false;
  }
  PathPortalExtentTableDestroy(extents);
  return ok;
}
