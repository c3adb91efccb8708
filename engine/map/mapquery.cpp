// The world queries of the current map: the terrain combined with the path,
// props and sight data. A map without path data (no path object, or one
// with no path maps) answers as open ground: no barrier, every point
// walkable, straight lengths and moves.
#include "engine/map/mapquery.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "engine/gr/img/img.h"
#include "engine/map/mapdata.h"
#include "engine/map/pathengine.h"
#include "engine/map/props.h"
#include "engine/map/sight.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnmap.h"
#include "engine/map/terrain/trnterrain.h"
#include "engine/model/model.h"

namespace {

// Answers questions about altitude, picking, sight and walking on the current map by combining its
// separate parts. Walks and altitudes go first to the external engine if it holds a mesh, then to
// the map's path data. A PathPoint with map 0 lies on the terrain; another value names a plane on
// a prop, which PathGetProp turns into a prop index and layer. Up is negative z, so the smaller of
// two altitudes is the higher surface. Most queries fetch the map themselves and give a neutral
// answer when there is none.
constexpr float    MAP_PATH_REACHED   = 1.1920929e-7f;  // squared horizontal distance
constexpr uint32_t MAP_LENGTH_POINTS  = 20;
// Added to the caller's limit for the path search in MapGetPathLength; the result is still capped
// just above the limit.
constexpr float    MAP_LENGTH_SLACK   = 500.0f;
// 15 << 11, the same value MapBlitToPow2 computes for a pixel wholly covered by walkable tiles.
constexpr uint16_t MAP_WALKABLE_PIXEL = 0x7800;  // red 15 of 31


float Distance2(const PathPoint& a, const PathPoint& b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy;
}

// The map's path when it has path data.
PathState* PathData(MapData* map) { return map && map->path && !PathIsEmpty(map->path) ? map->path : nullptr; }
// The external path engine, while it holds the map's mesh, answers walks,
// paths and altitudes instead of the map's own path data.
PeObject* PathEngine(MapData* map) { return map && PeHasMesh(map->pathEngine) ? map->pathEngine : nullptr; }

// 5 gives 8, and 0 gives 1. v must not exceed 2^31: beyond that p shifts to 0 and the loop never
// ends.
uint32_t Pow2AtLeast(uint32_t v) {
  uint32_t p = 1;
  while (p < v)
    p <<= 1;
  return p;
}

// The terrain's altitude at a point (the smallest circle); 0 (flat ground)
// when it has none.
bool TerrainAltitude(MapData* map, float x, float y, float, float* altitude, GrPoint3* normal) {
  bool found = map->terrain && TerrainQueryAltitude(map->terrain, TrnCircle{x, y, 0}, altitude, normal);
  if (!found) {
    *altitude = 0;
    if (normal)
      *normal = {0, 0, -1};
  }
  return found;
}

}  // namespace

// Returns whether a surface was found, but writes the altitude in either case. altitude may be
// null when only the normal is wanted, and normal may be null too.
bool MapQueryAltitude(const PathPoint& point, float z, float* altitude, GrPoint3* normal) {
  float    ignored;
  float*   out = altitude ? altitude : &ignored;
  MapData* map = MapDataRequired("MapQueryAltitude");
  if (!map) {
    *out = 0;
    if (normal)
      *normal = {0, 0, -1};
    return false;
  }
  const MathRect& r = map->params.rect;
  float           x = point.x, y = point.y;
  // Outside the rect (NaN included): logged and clamped; fmaxf/fminf put a
  // NaN on the low edge.
  if (!(x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1)) {
    LogMsg(2, "MapQueryAltitude() invalid params point=(%f,%f,%u) mapRect=(%f,%f,%f,%f)", x, y, point.map, r.x0,
           r.y0, r.x1, r.y1);
    // Points outside are pulled up to one unit inside the edge: on a side from 0 to 100, 150
    // becomes 99 and -5 becomes 1. A side shorter than one unit ends on its low edge.
    float mx = fminf(1.0f, r.x1 - r.x0), my = fminf(1.0f, r.y1 - r.y0);
    x = fminf(fmaxf(x, r.x0 + mx), r.x1 - mx);
    y = fminf(fmaxf(y, r.y0 + my), r.y1 - my);
  }
  if (PeObject* engine = PathEngine(map)) {
    if (normal)
      *normal = {0, 0, -1};
    return PeQueryAltitude(engine, PathPoint{x, y, point.map, point.trapezoid}, out);
  }
  // Asked for prop points as well: it is the fallback when the prop cannot be resolved, and takes
  // part in the comparison below.
  bool found = TerrainAltitude(map, x, y, z, out, normal);
  if (point.map == 0)
    return found;
  // On a prop's plane the normal is straight up, whatever the slope of the terrain beneath.
  if (normal)
    *normal = {0, 0, -1};
  if (!altitude)
    return found;
  uint32_t prop = 0, layer = 0;
  if (!PathData(map) || !map->props || !PathGetProp(map->path, point.map, &prop, &layer))
    return found;
  // The higher surface wins: terrain at -100 and prop at -250 give -250. If the prop has no
  // altitude here the result is false, with the terrain's altitude left in the output.
  float propAltitude = 0;
  if (!PropsQueryAltitude(map->props, prop, layer, GrPoint3{x, y, *out}, z, &propAltitude))
    return false;
  *out = fminf(*out, propAltitude);
  return true;
}

// Drops the found flag, so an altitude of 0 can mean flat ground or no surface.
float MapQueryAltitudeSimple(const PathPoint& point, float z) {
  float altitude = 0;
  MapQueryAltitude(point, z, &altitude, nullptr);
  return altitude;
}

float MapQueryTerrainAltitude(const GrPoint2& point, float z) {
  MapData* map      = MapDataRequired("MapQueryTerrainAltitude");
  float    altitude = 0;
  if (map)
    TerrainAltitude(map, point.x, point.y, z, &altitude, nullptr);
  return altitude;
}

void MapGetGroundNormal(const PathPoint& point, float z, GrPoint3* normal) {
  *normal      = {0, 0, -1};
  MapData* map = MapDataRequired("MapGetGroundNormal");
  if (!map || point.map != 0)
    return;
  float altitude;
  TerrainAltitude(map, point.x, point.y, z, &altitude, normal);
}

bool MapIntersectSegment(const GrPoint3& start, const GrPoint3& direction, GrPoint3* hit, uint32_t* portal) {
  *hit         = {0, 0, 0};
  *portal      = 0;
  MapData* map = MapDataRequired("MapIntersectSegment");
  if (!map)
    return false;
  // t goes into both tests as the reach and comes back as the hit, so the terrain replaces a
  // prop's hit only when it is nearer, and then clears the portal.
  float    t   = MAP_INTERSECT_RANGE;
  bool     any = false;
  uint32_t prop = 0, layer = 0;
  if (map->props && PropsIntersectSegment(map->props, start, direction, &t, &prop, &layer)) {
    // The prop's hit counts layers from 1, with 0 for none, while the path counts from 0: a hit on
    // layer 2 looks up path layer 1.
    any     = true;
    *portal = map->path && layer ? PathFindPortal(map->path, prop, layer - 1) : 0;
  }
  if (map->terrain && TerrainIntersectRay(map->terrain, start, direction, &t)) {
    any     = true;
    *portal = 0;
  }
  // t counts lengths of direction, so the range is in world units only for a unit vector.
  if (any)
    *hit = {start.x + t * direction.x, start.y + t * direction.y, start.z + t * direction.z};
  return any;
}

// distance is both input and output: the caller sets the reach and gets the nearest hit back.
// Without a hit propIndex is not written.
bool MapIntersectProps(const GrPoint3& start, const GrPoint3& direction, float* distance, uint32_t* propIndex) {
  MapData* map = MapDataRequired("MapIntersectProps");
  if (!map || !map->props)
    return false;
  bool     hit   = false;
  uint32_t count = PropsGetCount(map->props);
  for (uint32_t i = 0; i < count; ++i) {
    // The bounds test works on a copy, since hitting a prop's bounds must not shorten the reach
    // for models behind them.
    float bounds = *distance;
    if (!PropsPickBounds(map->props, i, start, direction, &bounds))
      continue;
    // Each hit shortens distance, so a later prop has to be nearer to replace propIndex.
    if (PropsPickModel(map->props, i, start, direction, distance)) {
      hit        = true;
      *propIndex = i;
    }
  }
  return hit;
}

bool MapIntersectTerrain(const GrPoint3& start, const GrPoint3& direction, float* distance) {
  MapData* map = MapDataRequired("MapIntersectTerrain");
  return map && map->terrain && TerrainIntersectRay(map->terrain, start, direction, distance);
}

void MapTerrainFollowLine(const GrPoint2& start, const GrPoint2& end, CArray<GrPoint3>* points) {
  MapData* map = MapDataRequired("MapTerrainFollowLine");
  if (map && map->terrain) {
    TerrainFollowLine(map->terrain, start, end, points);
    return;
  }
  // Without terrain, a list that already holds a line is kept; otherwise it becomes a flat line at
  // altitude 0.
  if (points->Count() >= 2)
    return;
  points->Clear();
  points->Add(GrPoint3{start.x, start.y, 0});
  points->Add(GrPoint3{end.x, end.y, 0});
}

void MapGetTerrainBounds(uint32_t rect[4]) {
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  MapData* map = MapDataRequired("MapGetTerrainBounds");
  if (map && map->terrain) {
    // Every vertex, the border included.
    rect[2] = map->terrain->dims.x + 1;
    rect[3] = map->terrain->dims.y + 1;
  }
}

// cellRect is only checked, not cut out: the result is the terrain's whole height array, to be
// indexed with the same coordinates. It belongs to the terrain, so it must not be freed or kept
// beyond the terrain's life.
CTiled2d<float>* MapGetTerrainRect(const uint32_t cellRect[4]) {
  MapData* map = MapDataRequired("MapGetTerrainRect");
  if (!map || !map->terrain)
    return nullptr;
  const Tiled2dDims& dims = map->terrain->dims;
  if (cellRect[0] > cellRect[2] || cellRect[1] > cellRect[3] || cellRect[2] > dims.x || cellRect[3] > dims.y)
    return nullptr;
  return &map->terrain->mapMgr.heights;
}

bool MapSightTest(const GrPoint3& from, const GrPoint3& to, uint32_t flags, float* distance, float limit) {
  MapData* map = MapDataRequired("MapSightTest");
  // A segment of no length is never blocked, and distance is not written.
  if (!map || (from.x == to.x && from.y == to.y && from.z == to.z))
    return false;
  bool blocked = map->sight && SightTest(map->sight, from, to, flags, distance, limit);
  // The terrain's hit as a fraction of the segment, as the sight data's is
  // (the camera and the sound compare it with fractions).
  float t = 1;
  // Bit 0x10 asks for the terrain too. The nearer hit wins: sight data at 0.6 and terrain at 0.4
  // give 0.4. blocked is tested first because distance holds a result only if the sight test found
  // one.
  if ((flags & 0x10) && map->terrain && TerrainIntersectSegment(map->terrain, from, to, &t) &&
      (!blocked || t < *distance)) {
    *distance = t;
    return true;
  }
  return blocked;
}

void MapSightSetFlags(uint32_t a, uint32_t b) {
  MapData* map = MapDataRequired("MapSightSetFlags");
  if (map && map->sight)
    SightSetFlags(map->sight, a, b);
}

uint32_t MapGetSurfaceType(const PathPoint& point) {
  MapData* map = MapDataRequired("MapGetSurfaceType");
  if (!map)
    return 0;
  if (point.map != 0) {
    uint32_t prop = 0, layer = 0;
    if (!PathData(map) || !map->props || !PathGetProp(map->path, point.map, &prop, &layer))
      return 0;
    HModel model = PropsGetModel(map->props, prop);
    if (!model)
      return 0;
    uint32_t flags = ModelGetFlags(model);
    HandleClose(model);
    // The first matching flag decides, in the order 0x100, 0x10, 0x80: a model with 0x90 gives 40.
    return flags & 0x100 ? 28 : flags & 0x10 ? 40 : flags & 0x80 ? 12 : 0;
  }
  uint32_t sample[2];
  if (!map->terrain || !TrnQueryPointToSample(map->terrain, GrPoint2{point.x, point.y}, sample))
    return 0;
  // The mask keeps bits 2 to 5, so codes are multiples of 4 up to 60. A sample with none becomes
  // 4, which keeps 0 for "no surface known".
  uint32_t code = TrnMapGetSurfaceType(map->terrain, sample[0], sample[1]) & 0x3C;
  return code ? code : 4;
}

void MapPathMoveDir(const PathPoint& start, const GrPoint2& displacement, uint32_t mode, uint32_t maxCount,
                    uint32_t* count, PathPoint* points) {
  ASSERTMSG(maxCount, "maxCount");
  ASSERTMSG(count, "pathCount");
  ASSERTMSG(points, "pathArray");
  *count       = 0;
  MapData* map = MapDataRequired("MapPathMoveDir");
  if (PeObject* engine = PathEngine(map)) {
    const float move[2] = {displacement.x, displacement.y};
    PeMoveDir(engine, start, move, mode != 0, maxCount, count, points);
    ASSERTMSG(*count <= maxCount, "*pathCount <= maxCount");
    return;
  }
  float    l   = std::sqrt(displacement.x * displacement.x + displacement.y * displacement.y);
  // Written as !(l > 0) so that a NaN displacement also stays at the start and never reaches the
  // division by l.
  if (!map || !(l > 0)) {
    points[0] = start;
    *count    = 1;
    return;
  }
  if (!PathData(map)) {
    // Open ground: the whole move.
    points[0] = {start.x + displacement.x, start.y + displacement.y, start.map, start.trapezoid};
    *count    = 1;
    return;
  }
  // The path takes a unit direction and a length, here with half a unit to spare.
  PathMoveDir(map->path, start, GrPoint2{displacement.x / l, displacement.y / l}, l + 0.5f, mode, maxCount, count,
              points);
  ASSERTMSG(*count <= maxCount, "*pathCount <= maxCount");
}

// Tries the straight walk first and searches for a path only if that fails. Without path data, or
// without a map, the answer is the target itself.
void MapPathMoveTo(const PathPoint& start, const PathPoint& target, float maxLength, uint32_t maxCount,
                   uint32_t* count, PathPoint* points) {
  ASSERTMSG(maxCount, "maxCount");
  ASSERTMSG(count, "pathCount");
  ASSERTMSG(points, "pathArray");
  MapData* map = MapDataRequired("MapPathMoveTo");
  // Compares horizontal distance only, so a target on another plane at the same x and y counts as
  // reached.
  if (Distance2(start, target) <= MAP_PATH_REACHED) {
    points[0] = target;
    *count    = 1;
    return;
  }
  if (PeObject* engine = PathEngine(map)) {
    PeFindPath(engine, start, target, maxCount, count, points);
    ASSERTMSG(*count <= maxCount, "*pathCount <= maxCount");
    return;
  }
  if (!PathData(map)) {
    points[0] = target;
    *count    = 1;
    return;
  }
  float    l = std::sqrt(Distance2(start, target));
  uint32_t n = 0;
  // The extra half unit lets a free walk cover at least l despite rounding, which the next check
  // requires.
  PathMoveDir(map->path, start, GrPoint2{(target.x - start.x) / l, (target.y - start.y) / l}, l + 0.5f, 1, maxCount,
              &n, points);
  ASSERTMSG(n <= maxCount, "*pathCount <= maxCount");
  // The straight walk counts only if it got the full distance, ended on the target's plane and the
  // target itself is walkable.
  if (n && std::sqrt(Distance2(start, points[n - 1])) >= l && points[n - 1].map == target.map &&
      PathIsWalkable(map->path, map->params.rect, target)) {
    // Puts the end, which may overshoot by the spare half unit, exactly on the target. Earlier
    // points at the same place are then dropped (A, T, T becomes A, T), and the one that remains
    // takes the target's plane.
    points[n - 1] = target;
    while (n >= 2 && points[n - 2].x == target.x && points[n - 2].y == target.y) {
      --n;
      points[n - 1].map = target.map;
    }
    *count = n;
    return;
  }
  // Overwrites the points left by the failed straight walk.
  PathFindPath(map->path, start, target, maxLength, maxCount, count, points);
  ASSERTMSG(*count <= maxCount, "*pathCount <= maxCount");
}

float MapGetPathLength(const PathPoint& a, const PathPoint& b, float limit, bool straight) {
  // One order for both directions: the higher plane, then y, then x starts.
  bool             aFirst = a.map != b.map ? a.map > b.map : a.y != b.y ? a.y > b.y : a.x >= b.x;
  // With a fixed start the search runs the same way for (a, b) and (b, a), so both orders give one
  // length.
  const PathPoint& start  = aFirst ? a : b;
  const PathPoint& end    = aFirst ? b : a;
  float            d      = std::sqrt(Distance2(start, end));
  MapData*         map    = MapDataRequired("MapGetPathLength");
  float            length = d;
  // Points on one plane within a unit of each other skip the search and keep the straight
  // distance.
  if (PathData(map) && !straight && !(start.map == end.map && d <= 1.0f)) {
    PathPoint points[MAP_LENGTH_POINTS];
    uint32_t  n = 0;
    PathFindPath(map->path, start, end, limit + MAP_LENGTH_SLACK, MAP_LENGTH_POINTS, &n, points);
    // No path is reported as limit + 1, just like one that is too long.
    if (!n || n > MAP_LENGTH_POINTS) {
      length = limit + 1;
    } else {
      length          = 0;
      PathPoint from  = start;
      for (uint32_t i = 0; i < n; ++i) {
        length += std::sqrt(Distance2(from, points[i]));
        from = points[i];
      }
      // Covers the gap if the path stops short of the end; it adds 0 when the last point is the
      // end.
      length += std::sqrt(Distance2(from, end));
    }
  }
  // Any result above limit means out of reach: with limit 1000, a path of 1400 returns 1001.
  return fminf(length, limit + 1);
}

bool MapPathIsWalkable(const PathPoint& point) {
  MapData* map = MapDataRequired("MapPathIsWalkable");
  return !PathData(map) || PathIsWalkable(map->path, map->params.rect, point);
}

float MapPathFindObstacle(const PathPoint& position, const GrPoint2& velocity, float radius, const MathRect& searchRect,
                          GrPoint2* obstacleCentre, float* obstacleRadius) {
  MapData* map = MapDataRequired("MapPathFindObstacle");
  if (!PathData(map)) {
    // Open ground: no obstacle.
    *obstacleCentre = GrPoint2{HUGE_VALF, HUGE_VALF};
    *obstacleRadius = 0;
    return HUGE_VALF;
  }
  return PathFindObstacle(map->path, map->params.rect, position, velocity, radius, searchRect, obstacleCentre,
                          obstacleRadius);
}

bool MapPathFixPoint(PathPoint* point) {
  MapData* map = MapDataRequired("MapPathFixPoint");
  if (!PathData(map))
    return true;
  // Located into a separate point, so that a failure leaves the caller's point as it was.
  PathPoint located;
  if (!PathLocatePoint(map->path, *point, &located))
    return false;
  *point = located;
  return true;
}

void MapPropSetBlocking(uint32_t propId, uint32_t layer, bool block) {
  MapData* map = MapDataRequired("MapPropSetBlocking");
  if (!map || !map->props || !map->path)
    return;
  int32_t index = PropsFindById(map->props, propId);
  if (index < 0)
    return;
  // layer counts from 0 here and goes to the path unshifted; portal 0 means the path has none for
  // it.
  uint32_t portal = PathFindPortal(map->path, (uint32_t)index, layer);
  if (!portal)
    return;
  if (block)
    PathBlockPortal(map->path, portal);
  else
    PathUnblockPortal(map->path, portal);
}

void MapGetElementSize(GrPoint2* out, uint32_t element) {
  *out = {0, 0};
  ASSERTMSG(element < MAP_ELEMENTS, "element < MAP_ELEMENTS");
  TrnQueryElementSize(out, element);
}

void MapTileMapTextureDims(uint32_t w, uint32_t h, uint32_t out[2]) {
  out[0] = out[1] = 0;
  // Sizes come from the path chunk: a huge one would overflow the rounding
  // and allocate without limit.
  if (!w || !h || w > MAP_TILE_MAP_MAX || h > MAP_TILE_MAP_MAX)
    return;
  uint32_t pw = Pow2AtLeast(w), ph = Pow2AtLeast(h);
  // The width is raised to the height but never the reverse, so the texture is at least as wide as
  // it is tall: 3 x 10 gives 16 x 16, 100 x 10 gives 128 x 16. Zeros tell the caller the size was
  // refused.
  out[0]      = pw > ph ? pw : ph;
  out[1]      = ph;
}

void MapBlitToPow2(const uint32_t srcDims[2], const uint8_t* tiles, const uint32_t dstDims[2], uint16_t* pixels) {
  uint32_t w = srcDims[0], h = srcDims[1], W = dstDims[0], H = dstDims[1];
  ASSERTMSG(W >= w && H >= h, "dstDims.x >= srcDims.x && dstDims.y >= srcDims.y");
  ASSERTMSG(MathIsPow2(W) && MathIsPow2(H), "MathIsPow2(dstDims.x) && MathIsPow2(dstDims.y)");
  // At equal sizes each pixel covers exactly one tile, so no averaging is needed.
  if (W == w && H == h) {
    for (uint32_t i = 0; i < w * h; ++i)
      pixels[i] = tiles[i] ? MAP_WALKABLE_PIXEL : 0;
    return;
  }
  // Positions in units of 1 / W (x) and 1 / H (y) of a tile: destination
  // pixel X spans [X w, (X + 1) w), tile i spans [i W, (i + 1) W).
  for (uint32_t Y = 0; Y < H; ++Y)
    for (uint32_t X = 0; X < W; ++X) {
      uint64_t sum = 0;
      uint64_t y0 = (uint64_t)Y * h, y1 = y0 + h;
      for (uint64_t ty = y0 / H; ty < h && ty * H < y1; ++ty) {
        uint64_t wy = (y1 < (ty + 1) * H ? y1 : (ty + 1) * H) - (y0 > ty * H ? y0 : ty * H);
        uint64_t x0 = (uint64_t)X * w, x1 = x0 + w;
        for (uint64_t tx = x0 / W; tx < w && tx * W < x1; ++tx) {
          // The overlap of pixel and tile in those units. With w 3 and W 4, pixel 1 spans [3, 6):
          // it takes 1 from tile 0 and 2 from tile 1. If only tile 1 is walkable in a one-row map,
          // red is (2 * 15 + 1) / 3 = 10.
          uint64_t wx = (x1 < (tx + 1) * W ? x1 : (tx + 1) * W) - (x0 > tx * W ? x0 : tx * W);
          if (tiles[ty * w + tx])
            sum += wx * wy;
        }
      }
      // Mean over the pixel's w x h area, times 15, rounded.
      uint64_t area  = (uint64_t)w * h;
      uint64_t red   = (sum * 15 + area / 2) / area;
      pixels[Y * W + X] = (uint16_t)(red << 11);
    }
}

// A toggle: walkableShown remembers the state, and a second call only switches the display back.
void MapShowWalkableArea() {
  MapData* map = MapDataRequired("MapShowWalkableArea");
  if (!map || !map->terrain)
    return;
  if (map->walkableShown) {
    TerrainSetDisplayMode(map->terrain, 0);
    map->walkableShown = false;
    return;
  }
  if (!PathData(map)) {
    LogMsg(2, "MapShowWalkableArea: the map has no path data");
    return;
  }
  uint32_t dims[2] = {0, 0};
  uint8_t* bytes   = nullptr;
  PathGetTileMap(map->path, dims, &bytes);
  uint32_t tex[2];
  MapTileMapTextureDims(dims[0], dims[1], tex);
  if (!bytes || !tex[0]) {
    LogMsg(2, "MapShowWalkableArea: tile map %u x %u refused", dims[0], dims[1]);
    MemFree(bytes);
    return;
  }
  GrDims dims2 = {tex[0], tex[1]};
  // The result is an array of level pointers; the pixels go into its first entry.
  void*  bits  = GrImageAlloc(GR_FORMAT_RGB_565, dims2, 1, nullptr);
  ASSERTMSG(bits, "bits");
  MapBlitToPow2(dims, bytes, tex, static_cast<uint16_t*>(static_cast<void**>(bits)[0]));
  // The tile map is this function's to free, here and on the refusal above.
  MemFree(bytes);
  // The texture takes over bits, so they must not be freed here.
  HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_RGB_565, dims2, 1, GR_TEXTURE_TRANSFER_OWNERSHIP);
  TerrainSetOverlayTexture(map->terrain, texture);
  TerrainSetDisplayMode(map->terrain, 1);
  HandleRelease(texture);
  // Set last, so that a refused attempt leaves the toggle off and the next call tries again.
  map->walkableShown = true;
}
