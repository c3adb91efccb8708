// The gathering of a map's walkable outlines for the path map builder: the
// terrain's traced outline, the start points as seeds, and the collision
// points of the map and its props as segments, portals and seeds, in map
// order.
#include <cmath>

#include "base/rtl/log.h"
#include "engine/map/path/pathbuildint.h"

// Gathers what the path map builder needs into shared output arrays: segments, portals, seeds and
// the prop list. Start points become seeds of path map 0, snapped to multiples of 4, while
// collision points are read as runs in which each point may open a segment to its successor.
// PathCollectFromData fixes the order, with the terrain's outline first, then start seeds, then
// collision points, and gives up if the terrain yields nothing.
void PathAddStartSeeds(uint32_t count, const PathStartPoint* starts, CArray<PathBuildSeed>* seeds) {
  for (uint32_t i = 0; i < count; ++i) {
    const float x = starts[i].x, y = starts[i].y;
    // Written as a negated "inside" test so that NaN, which fails every comparison, is left out
    // too. The bounds also keep the quotient below within 16 bits: 131071 / 4 is 32767.
    if (!(x < 131071.0f && x > -131071.0f && y < 131071.0f && y > -131071.0f)) {
      LogMsg(1, "Path: start point %u at (%g, %g) lies outside the map's coordinate range; left out", i, (double)x,
             (double)y);
      continue;
    }
    // Integer division drops toward zero, so -9 gives -2 and the seed lands on -8.
    const int16_t qx = (int16_t)(MathFloatToFixed22S(x) / 4), qy = (int16_t)(MathFloatToFixed22S(y) / 4);
    seeds->Add(PathBuildSeed{(double)(qx * 4), (double)(qy * 4), 0});
  }
}

namespace {
void AddSegment(const PropCollisionPoint& p, const PropCollisionPoint& q, uint32_t firstPortal,
                CArray<PathSegment>* segments, CArray<PathPortalDef>* portals) {
  PathSegment s;
  const bool  swapped = PathOrderSegment(p.x, p.y, q.x, q.y, &s);
  // Returning before the portal is added keeps a dropped segment from leaving a portal that no
  // segment refers to.
  if (s.vectorX == 0.0 && s.vectorY == 0.0) {
    LogMsgW(0, L"Degenerate pathing segment at (%g, %g)", s.startX, s.startY);
    return;
  }
  s.map = (uint16_t)p.plane;
  if (p.flags & 4) {
    // Numbered from the start of the path map's own run, not from the start of the shared array.
    s.portal = (int16_t)(portals->Count() - firstPortal);
    uint8_t bits = 0;
    // Flags 8 and 0x10 are relative to the order of the points, so a swap exchanges their bits:
    // flag 8 gives 1 from (10, 5) to (2, 5), but 2 from (2, 5) to (10, 5).
    if (p.flags & 8)
      bits |= swapped ? 2 : 1;
    if (p.flags & 0x10)
      bits |= swapped ? 1 : 2;
    portals->Add(PathPortalDef{(uint16_t)p.plane, p.otherPlane, p.portal, bits, {0.0f, 0.0f}});
  }
  segments->Add(s);
}
}  // namespace

void PathAddCollisionPoints(uint32_t count, const PropCollisionPoint* points, CArray<PathSegment>* segments,
                            CArray<PathPortalDef>* portals, CArray<PathBuildSeed>* seeds) {
  uint32_t firstPortal = portals->Count();
  for (uint32_t i = 0; i < count; ++i) {
    const PropCollisionPoint& p = points[i];
    if (p.plane > 0xFFFF) {
      LogMsg(2, "Path: collision point %u names path map %u; left out", i, p.plane);
      continue;
    }
    // A change of plane restarts portal numbering, so the points of one plane must stand together.
    // If plane 0 added one portal, plane 1 starts at 1 and its first portal is 1 - 1 = 0.
    if (i == 0 || p.plane != points[i - 1].plane)
      firstPortal = portals->Count();
    if (p.flags & 1) {
      seeds->Add(PathBuildSeed{p.x, p.y, p.plane});
      continue;
    }
    // The list's last point ends its outline whatever its flags.
    if ((p.flags & 2) || i + 1 == count)
      continue;
    // The successor's flags and plane are not looked at, so an outline's closing point needs flag
    // 2 to keep it from being joined to the next outline.
    AddSegment(p, points[i + 1], firstPortal, segments, portals);
  }
}

bool PathCollectFromData(uint32_t mapKind, const MathRect& mapRect, uint32_t mapFlags, uint32_t startCount,
                         const PathStartPoint* startPoints, uint32_t samplesX, uint32_t samplesY,
                         const float* heights, uint32_t pointCount, const PropCollisionPoint* points,
                         uint32_t portalPointCount, const float* portalPoints, uint32_t ownerCount,
                         const uint16_t* owners, CArray<PathSegment>* segments, CArray<PathPortalDef>* portals,
                         CArray<PathBuildSeed>* seeds, CArray<uint16_t>* propList) {
  if (!PathTraceTerrain(mapKind, samplesX, samplesY, heights, mapRect.x0, mapRect.y1, mapFlags, startCount,
                        startPoints, portalPointCount, portalPoints, segments))
    return false;
  // Tested before the collision points go in, so that prop outlines cannot hide a missing terrain
  // outline. This relies on the caller passing an empty array.
  if (!segments->Count()) {
    LogMsg(2, "Path: the terrain has no walkable outline around its start points");
    return false;
  }
  PathAddStartSeeds(startCount, startPoints, seeds);
  PathAddCollisionPoints(pointCount, points, segments, portals, seeds);
  for (uint32_t i = 0; i < ownerCount; ++i)
    propList->Add(owners[i]);
  return true;
}
