// The path debug view's walls. Horizontal pieces lie at a trapezoid's top
// edge: where its bottom meets trapezoids below, they draw the rest.
#include "engine/map/path/pathdebug.h"

namespace {

// Only a side whose two ends coincide in both x and y is dropped, so a vertical side, with equal
// x, is kept.
void Add(std::vector<PathDebugSegment>* out, float x0, float y0, float x1, float y1) {
  if (x0 == x1 && y0 == y1)
    return;
  out->push_back({x0, y0, x1, y1});
}

// A horizontal piece at y; none when its two x are equal.
void Piece(std::vector<PathDebugSegment>* out, float xa, float xb, float y) {
  if (xa != xb)
    out->push_back({xa, y, xb, y});
}

uint32_t Count(PathTrapezoid* const pair[2]) { return (pair[0] ? 1u : 0u) + (pair[1] ? 1u : 0u); }

}  // namespace

// Each trapezoid contributes its own portal-free sides, then settles its top edge by comparing it
// with the bottoms of its upper neighbours. Links are followed one step in each direction, so
// above and below must already be set for the whole map.
void PathDebugCollectWalls(const PathMap& map, std::vector<PathDebugSegment>* out) {
  for (uint32_t i = 0; i < map.trapezoidCount; ++i) {
    const PathTrapezoid& t      = map.trapezoids[i];
    const bool           wallL  = t.portalLeft == PATH_NO_PORTAL;
    const bool           wallR  = t.portalRight == PATH_NO_PORTAL;
    const float          y      = t.topY;
    if (wallL)
      Add(out, t.topLeftX, t.topY, t.bottomLeftX, t.bottomY);
    if (wallR)
      Add(out, t.topRightX, t.topY, t.bottomRightX, t.bottomY);
    const uint32_t above = Count(t.above), below = Count(t.below);
    if (!above) {
      if (t.topLeftX != t.topRightX)
        Piece(out, t.topLeftX, t.topRightX, t.topY);
      else if (!wallL && !wallR)
        Piece(out, t.bottomLeftX, t.bottomRightX, t.bottomY);
    }
    if (!below) {
      if (t.bottomLeftX != t.bottomRightX)
        Piece(out, t.bottomLeftX, t.bottomRightX, t.bottomY);
      else if (!wallL && !wallR)
        Piece(out, t.topLeftX, t.topRightX, t.topY);
    }
    // One neighbour above leaves up to two open ends. With a top from 0 to 1000 under a bottom
    // from 800 to 1000, the left piece runs from 0 to 800 and the right one has no length, so
    // Piece drops it.
    if (above == 1) {
      const PathTrapezoid* n = t.above[0] ? t.above[0] : t.above[1];
      if (Count(n->below) < 2) {
        Piece(out, t.topLeftX, n->bottomLeftX, y);
        Piece(out, t.topRightX, n->bottomRightX, y);
      } else if (n->below[0] == &t) {
        // When the neighbour rests on two trapezoids, the left one draws the gap up to its
        // sibling, and the right one below draws just its own right end, so the gap appears once.
        // The test compares addresses, which is why t must be a reference into the map's array and
        // not a copy.
        Piece(out, t.topLeftX, n->bottomLeftX, y);
        Piece(out, t.topRightX, n->below[1]->topLeftX, y);
      } else {
        Piece(out, t.topRightX, n->bottomRightX, y);
      }
    } else if (above == 2) {
      // Two neighbours above leave three possible openings: the left end, the gap between them and
      // the right end. The last stops at the sibling's top left corner if the right neighbour also
      // rests on a second trapezoid.
      const PathTrapezoid *n1 = t.above[0], *n2 = t.above[1];
      Piece(out, t.topLeftX, n1->bottomLeftX, y);
      Piece(out, n1->bottomRightX, n2->bottomLeftX, y);
      Piece(out, t.topRightX, Count(n2->below) == 2 ? n2->below[1]->topLeftX : n2->bottomRightX, y);
    }
  }
}

// The debug model.

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/map/mapquery.h"

namespace {

constexpr uint32_t DEBUG_MATERIAL_FLAGS = 0x80;
constexpr float    WALL_HALF_HEIGHT     = 100.0f;
constexpr float    OBSTACLE_DEPTH       = 100.0f;
constexpr unsigned OBSTACLE_SIDES       = 16;
constexpr float    ALTITUDE_Z           = 10.0f;
// A multiple of 6, so full batches hold exactly 10,000 quads. Their 40,000 vertices stay within
// the range of 16-bit indices.
constexpr uint32_t MAX_INDICES          = 60000;
constexpr uint32_t WALL_FVF             = GR_FVF_POSITION;

float Ground(float x, float y) { return MapQueryAltitudeSimple(PathPoint{x, y, 0, 0}, ALTITUDE_Z); }

// Reads path map 0 unconditionally, so the caller must have checked that there is one. A geoset
// that can't be created is skipped, and with none at all debugModel stays null.
void Build(PathState* path, HGrMaterial material) {
  const PathStaticData* data = path->staticData;
  std::vector<PathDebugSegment> walls;
  PathDebugCollectWalls(data->map[0], &walls);
  std::vector<PathDebugBatch> batches;
  PathDebugWallGeometry(walls, Ground, &batches);
  std::vector<HGrGeoset> geosets;
  for (const PathDebugBatch& q : batches) {
    HGrGeoset g = GrGeosetCreate((unsigned)(q.vertices.size() / 3), WALL_FVF, q.vertices.data(),
                                 (unsigned)q.indices.size(), q.indices.data(), 0);
    if (g)
      geosets.push_back(g);
  }
  for (uint32_t i = 0; i < data->obstacles.obstacles.Count(); ++i) {
    const PathObstacle& o = data->obstacles.obstacles[i];
    const float         a = Ground(o.x, o.y);
    HGrGeoset g = GrBuildCylinderGeoset(GrPoint2{o.x, o.y}, o.radius, a - OBSTACLE_DEPTH, a, OBSTACLE_SIDES);
    if (g)
      geosets.push_back(g);
  }
  if (!geosets.empty()) {
    std::vector<HGrMaterial> materials(geosets.size(), material);
    path->debugModel = GrModelCreateSimple((unsigned)geosets.size(), geosets.data(), materials.data(), nullptr,
                                           nullptr);
    if (path->debugModel) {
      // The world transform is identity while the model's transform is set, because the vertices
      // are already in map coordinates; the pop then restores the caller's.
      GrTransformPush(GR_TRANSFORM_WORLD);
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrModelSetTransform(path->debugModel, 0);
      GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
  }
  // Build's own geoset handles are released whether or not a model came of them.
  for (HGrGeoset g : geosets)
    HandleRelease(g);
}

}  // namespace

void PathDebugWallGeometry(const std::vector<PathDebugSegment>& walls, float (*ground)(float x, float y),
                           std::vector<PathDebugBatch>* out) {
  PathDebugBatch* batch = nullptr;
  for (const PathDebugSegment& s : walls) {
    // At 59,994 indices one more quad still fits; at 60,000 the next wall opens a new batch. The
    // pointer is taken again after emplace_back, which may move the earlier batches.
    if (!batch || batch->indices.size() + 6 > MAX_INDICES) {
      out->emplace_back();
      batch = &out->back();
    }
    const float    a = ground(s.x0, s.y0), b = ground(s.x1, s.y1);
    // Indices count from the start of the batch, so the second wall's begin at 4.
    const uint16_t base = (uint16_t)(batch->vertices.size() / 3);
    const float    v[12] = {s.x0, s.y0, a + WALL_HALF_HEIGHT, s.x0, s.y0, a - WALL_HALF_HEIGHT,
                            s.x1, s.y1, b - WALL_HALF_HEIGHT, s.x1, s.y1, b + WALL_HALF_HEIGHT};
    batch->vertices.insert(batch->vertices.end(), v, v + 12);
    for (uint16_t k : {0, 1, 2, 0, 2, 3})
      batch->indices.push_back((uint16_t)(base + k));
  }
}

void PathDebugRender(PathState* path, uint32_t enable, uint32_t colour) {
  ASSERT(path);
  if (!enable) {
    if (path->debugModel)
      HandleRelease(path->debugModel);
    // Clearing the pointer matters beyond the release: it is also the shown or hidden state that
    // PathToggleDebugRender reads.
    path->debugModel = nullptr;
    return;
  }
  if (!path->staticData->map.Count())
    return;
  HGrMaterial material = GrMaterialCreateFromColorEx(colour, DEBUG_MATERIAL_FLAGS, 0);
  // An existing model is only recoloured; its geometry is not rebuilt.
  if (path->debugModel)
    GrModelSetAllMaterials(path->debugModel, material);
  else
    Build(path, material);
  if (material)
    HandleRelease(material);
}

void PathToggleDebugRender(PathState* path, uint32_t colour) {
  ASSERT(path);
  PathDebugRender(path, path->debugModel ? 0 : 1, colour);
}

HGrModel PathDebugCollectModel(PathState* path, CArray<HGrModel>* models) {
  ASSERT(path && models);
  if (path->debugModel)
    models->Add(path->debugModel);
  return path->debugModel;
}
