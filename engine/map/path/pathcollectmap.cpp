// The gathering's map-data side: the terrain's heights, the map's and the
// props' collision points and the props' plane owners, handed to
// PathCollectFromData. Resolved in the programs that link the map core.
#include "engine/map/collision/collision.h"
#include "engine/map/path/pathbuildint.h"
#include "engine/map/terrain/trnmap.h"

// Brings map and prop data into the plain arrays that PathCollectFromData works on. The map's own
// collision vertices go in first as plane 0 and the props' points are appended after them; portal
// points are merged in the same order. Without terrain the sample counts stay 0, and without props
// the owner list is empty.
bool PathCollectSegments(uint32_t mapKind, const MathRect& mapRect, uint32_t mapFlags, uint32_t startCount,
                         const PathStartPoint* startPoints, TrnTerrain* terrain, Props* props,
                         const CollisionSet* collision, CMsProgress*, CArray<PathSegment>* segments,
                         CArray<PathPortalDef>* portals, CArray<PathBuildSeed>* seeds, CArray<uint16_t>* propList) {
  Tiled2dDims   dims = {0, 0};
  CArray<float> heights;
  if (terrain)
    TrnMapCopyHeights(terrain, &dims, &heights);
  CArray<PropCollisionPoint> points(10);
  CArray<GrPoint2>           portalPoints(32);
  CArray<PathBuildVertex>    mapVertices;
  CArray<PathBuildPoint>     mapPortalPoints;
  CollisionAddToPathBuild(collision, &mapVertices, &mapPortalPoints);
  // Map vertices carry no plane of their own, so plane and target plane are set to 0; v.segment
  // becomes the portal id, cut to 16 bits.
  for (const PathBuildVertex& v : mapVertices)
    points.Add(PropCollisionPoint{v.x, v.y, 0.0f, 0, v.flags, (uint16_t)v.segment, 0});
  for (const PathBuildPoint& p : mapPortalPoints)
    portalPoints.Add(GrPoint2{p.x, p.y});
  uint32_t        ownerCount = 0;
  const uint16_t* owners     = nullptr;
  if (props) {
    PropsGetCollisionPoints(props, &points, &portalPoints);
    owners = PropsGetPlaneOwners(props, &ownerCount);
  }
  // Flattened to x, y pairs, but the count passed on is in points, not floats: 4 points mean 8
  // floats.
  std::vector<float> flat;
  for (const GrPoint2& p : portalPoints) {
    flat.push_back(p.x);
    flat.push_back(p.y);
  }
  return PathCollectFromData(mapKind, mapRect, mapFlags, startCount, startPoints, dims.x, dims.y, heights.Ptr(),
                             points.Count(), points.Ptr(), portalPoints.Count(), flat.data(), ownerCount, owners,
                             segments, portals, seeds, propList);
}
