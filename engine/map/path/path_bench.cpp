// Path search with smoothing on the benchmark maze of
// tools/worldgen/chunks/pathsearch.py: 10,000 searches, beside Detour's
// findPath and findStraightPath on the navigation mesh Recast builds from the
// same rectangles (Debian's librecast-dev, where installed), and beside a
// plain A* over the maze's 96-unit tiles. Prints the times and their ratios.
#include <cmath>
#include <cstdio>
#include <queue>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/map/map.h"
#include "engine/map/path/pathint.h"
#include "engine/map/path/pathsearchcases.h"
#include "engine/map/path/pathtest.h"

#ifdef OV_HAVE_RECAST
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>
#endif

// Runs the same start and goal pairs through PathFindPath, a tile A* and, where installed, Detour,
// and prints each time with PathFindPath's time divided by it. main links the maze layout into a
// TestPath, while TileGrid and Detour are built from the matching rectangles, so the searches
// cover the same floor. Building stays outside the timed lambdas. PathFindPath is timed first
// because both ratios need its result.
uint32_t MapGetMissionId() { return 0; }
void     MapGetRect(MathRect* out) { *out = MathRect{-10000, -10000, 10000, 10000}; }

namespace {

constexpr uint32_t kSearches = 10000;
constexpr uint32_t kPairs    = sizeof(kPathBenchPairs) / sizeof(kPathBenchPairs[0]);

// Borders count as inside, so a point on the edge shared by two touching rectangles is in the
// union. The scan over all rectangles runs only while the grid is built, not in a timed search.
bool InUnion(float x, float y) {
  for (uint32_t i = 0; i < kPathBenchRectCount; ++i)
    if (bench_rects[i].x0 <= x && x <= bench_rects[i].x1 && bench_rects[i].y0 <= y && y <= bench_rects[i].y1)
      return true;
  return false;
}

// A* over 96-unit tiles: a tile is open when its centre is walkable, two
// tiles are joined when the middle of their shared border is.
struct TileGrid {
  int               cols = 0, rows = 0;
  std::vector<char> open;
  // Each join is stored once, with the left or lower tile; a move left from t reads joinX[t - 1],
  // a move down joinY[t - cols].
  std::vector<char> joinX, joinY;  // to the right neighbour, to the upper one
  TileGrid() {
    float x1 = 0, y1 = 0;
    for (uint32_t i = 0; i < kPathBenchRectCount; ++i) {
      x1 = fmaxf(x1, bench_rects[i].x1);
      y1 = fmaxf(y1, bench_rects[i].y1);
    }
    // The grid starts at the origin and rounds up, so a partly covered last tile is kept: an
    // extent of 1000 gives 11 columns.
    cols = (int)std::ceil(x1 / 96);
    rows = (int)std::ceil(y1 / 96);
    open.resize(cols * rows);
    joinX.resize(cols * rows);
    joinY.resize(cols * rows);
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < cols; ++i) {
        open[j * cols + i]  = InUnion(i * 96 + 48.0f, j * 96 + 48.0f);
        joinX[j * cols + i] = InUnion((i + 1) * 96.0f, j * 96 + 48.0f);
        joinY[j * cols + i] = InUnion(i * 96 + 48.0f, (j + 1) * 96.0f);
      }
  }
  // Row-major index. The casts truncate, so the point must be non-negative and inside the grid:
  // (200, 100) is column 2, row 1.
  int Tile(float x, float y) const { return (int)(y / 96) * cols + (int)(x / 96); }
  // The number of tiles on the way, or -1.
  int Search(int from, int to, std::vector<float>& g, std::vector<int>& seen, int stamp) const {
    using Item = std::pair<float, int>;
    // std::greater puts the smallest estimated total on top; this queue hides the member of the
    // same name.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    // Manhattan distance, 3 columns and 2 rows giving 480. A step costs 96 and changes one row or
    // column, so this never overestimates and the first pop of the goal has the shortest way.
    auto h = [&](int t) { return 96.0f * (float)(std::abs(t % cols - to % cols) + std::abs(t / cols - to / cols)); };
    g[from]    = 0;
    // g[t] is valid only where seen[t] equals stamp, which spares clearing both arrays for each
    // search. The caller must pass a stamp not used before with these arrays.
    seen[from] = stamp;
    open.push({h(from), from});
    while (!open.empty()) {
      const auto [f, t] = open.top();
      open.pop();
      // Counts steps, so the goal tile is included and the start tile is not; equal start and goal
      // give 0.
      if (t == to)
        return (int)(g[t] / 96);
      // A tile reached again more cheaply is pushed a second time; its older, dearer entry is
      // dropped here.
      if (f > g[t] + h(t))
        continue;
      const int  i = t % cols, j = t / cols;
      const int  next[4] = {t + 1, t - 1, t + cols, t - cols};
      // The edge tests must precede the join lookups: without i > 0 the first tile of a row would
      // read the join of the row below's last tile, and without j > 0 the index would be negative.
      const bool ok[4]   = {i + 1 < cols && joinX[t], i > 0 && joinX[t - 1], j + 1 < rows && joinY[t],
                            j > 0 && joinY[t - cols]};
      for (int k = 0; k < 4; ++k) {
        if (!ok[k])
          continue;
        const int   n    = next[k];
        const float cost = g[t] + 96;
        if (seen[n] != stamp || cost < g[n]) {
          seen[n] = stamp;
          g[n]    = cost;
          open.push({cost + h(n), n});
        }
      }
    }
    return -1;
  }
};

#ifdef OV_HAVE_RECAST
// Detour over the mesh Recast builds from the rectangles (Recast's y is up:
// the maze's (x, y) is its (x, z)).
struct Detour {
  dtNavMesh*      mesh  = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter   filter;
  // Must succeed once before Search. Rectangles become triangles, then a voxel heightfield,
  // regions, contours, polygons and finally Detour's tile data.
  bool Build() {
    std::vector<float> verts;
    std::vector<int>   tris;
    for (uint32_t i = 0; i < kPathBenchRectCount; ++i) {
      const MathRect& r    = bench_rects[i];
      // Taken before the insert, so it indexes this rectangle's first corner: 0, 4, 8 and so on.
      const int       base = (int)verts.size() / 3;
      const float     v[]  = {r.x0, 0, r.y0, r.x1, 0, r.y0, r.x1, 0, r.y1, r.x0, 0, r.y1};
      verts.insert(verts.end(), v, v + 12);
      // This winding points both normals up.
      const int t[] = {base, base + 2, base + 1, base, base + 3, base + 2};
      tris.insert(tris.end(), t, t + 6);
    }
    const int nv = (int)verts.size() / 3, nt = (int)tris.size() / 3;
    rcConfig  cfg = {};
    cfg.cs = 1.0f;
    cfg.ch = 0.5f;
    cfg.walkableSlopeAngle = 45;
    // Recast takes height and climb in voxels of ch, so 4 is 2 units and 1 is half a unit.
    cfg.walkableHeight     = 4;
    cfg.walkableClimb      = 1;
    // No erosion, so the mesh reaches the rectangles' edges.
    cfg.walkableRadius     = 0;
    cfg.maxEdgeLen         = 200;
    cfg.maxSimplificationError = 0.5f;
    cfg.minRegionArea      = 4;
    cfg.mergeRegionArea    = 400;
    cfg.maxVertsPerPoly    = 6;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    // The margin keeps the floor off the heightfield's border, and the added height gives the flat
    // floor's bounds a vertical extent. Both must come before the grid size is derived from the
    // bounds.
    cfg.bmin[0] -= 2;
    cfg.bmin[2] -= 2;
    cfg.bmax[0] += 2;
    cfg.bmax[2] += 2;
    cfg.bmax[1] += 10;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    rcContext                  ctx(false);
    rcHeightfield*             hf = rcAllocHeightfield();
    std::vector<unsigned char> areas(nt, RC_WALKABLE_AREA);
    if (!rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
        !rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb))
      return false;
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf) ||
        !rcBuildDistanceField(&ctx, *chf) || !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
      return false;
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh*   pm   = rcAllocPolyMesh();
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) ||
        !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pm))
      return false;
    // The default dtQueryFilter accepts only polygons with some flag set; left at 0, none would be
    // found.
    for (int i = 0; i < pm->npolys; ++i)
      pm->flags[i] = 1;
    dtNavMeshCreateParams p = {};
    p.verts            = pm->verts;
    p.vertCount        = pm->nverts;
    p.polys            = pm->polys;
    p.polyAreas        = pm->areas;
    p.polyFlags        = pm->flags;
    p.polyCount        = pm->npolys;
    p.nvp              = pm->nvp;
    // A flat floor: Detour triangulates the polygons for the detail.
    p.walkableHeight   = 4;
    p.walkableRadius   = 0;
    p.walkableClimb    = 1;
    rcVcopy(p.bmin, pm->bmin);
    rcVcopy(p.bmax, pm->bmax);
    p.cs          = cfg.cs;
    p.ch          = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int            size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size))
      return false;
    printf("Recast: %d polygons\n", pm->npolys);
    // p points into pm, so these are freed only after dtCreateNavMeshData has written its own
    // buffer.
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pm);
    mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands data to the mesh, which releases it when freed.
    if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA)))
      return false;
    query = dtAllocNavMeshQuery();
    return !dtStatusFailed(query->init(mesh, 4096));
  }
  ~Detour() {
    // The query refers to the mesh, so it goes first.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
  // The number of corners of the straight path, or -1.
  int Search(const float* a, const float* b) {
    const float ext[3] = {4, 4, 4};
    const float s[3] = {a[0], 0, a[1]}, e[3] = {b[0], 0, b[1]};
    dtPolyRef   sr = 0, er = 0;
    float       sp[3], ep[3];
    query->findNearestPoly(s, ext, &filter, &sr, sp);
    query->findNearestPoly(e, ext, &filter, &er, ep);
    // Reference 0 means no polygon lies within 4 units of the point on each axis.
    if (!sr || !er)
      return -1;
    // At most 512 polygons and 64 corners are kept; a longer way is cut short.
    dtPolyRef polys[512];
    int       n = 0;
    query->findPath(sr, er, sp, ep, &filter, polys, &n, 512);
    float         straight[64 * 3];
    unsigned char flags[64];
    dtPolyRef     refs[64];
    int           m = 0;
    query->findStraightPath(sp, ep, polys, n, straight, flags, refs, &m, 64);
    return m;
  }
};
#endif
}  // namespace

int main() {
  setvbuf(stdout, nullptr, _IONBF, 0);
  TestPath path(1);
  if (!path.Link(0, Records(kPathBenchLayout)))
    return 1;
  path.Finish();
  printf("Maze: %u rectangles, %u trapezoids, %u start and goal pairs, %u searches a run\n", kPathBenchRectCount,
         kPathBenchLayout.trapezoidCount, kPairs, kSearches);

  // calls counts the searches actually made, so the average holds however often BenchTime runs the
  // lambda.
  uint64_t  points = 0, calls = 0;
  PathPoint out[64];
  const double ours = BenchTime([&] {
    for (uint32_t i = 0; i < kSearches; ++i) {
      const float* q = kPathBenchPairs[i % kPairs];
      uint32_t     n = 0;
      // The limit is far beyond any way in the maze, so it never cuts one; 64 is the size of out.
      PathFindPath(path.path, PathPoint{q[0], q[1], 0, 0}, PathPoint{q[2], q[3], 0, 0}, 1e9f, 64, &n, out);
      points += n;
      ++calls;
    }
  });
  printf("PathFindPath (search and smoothing): %8.3f ms   %.2f points a way\n", ours * 1e3, (double)points / calls);

  TileGrid           grid;
  std::vector<float> g(grid.cols * grid.rows);
  // Starts at 0 while the first search uses stamp 1, so no tile looks visited.
  std::vector<int>   seen(grid.cols * grid.rows, 0);
  int                stamp = 0;
  uint64_t           tiles = 0;
  const double       astar = BenchTime([&] {
    for (uint32_t i = 0; i < kSearches; ++i) {
      const float* q = kPathBenchPairs[i % kPairs];
      tiles += (uint64_t)grid.Search(grid.Tile(q[0], q[1]), grid.Tile(q[2], q[3]), g, seen, ++stamp);
    }
  });
  printf("A* over 96-unit tiles:               %8.3f ms   ratio %.2f\n", astar * 1e3, ours / astar);

#ifdef OV_HAVE_RECAST
  Detour detour;
  if (!detour.Build()) {
    printf("Recast: the navigation mesh was not built\n");
    return 1;
  }
  uint64_t     corners = 0;
  // Reset because the PathFindPath run counted in it too.
  calls                = 0;
  const double dt      = BenchTime([&] {
    for (uint32_t i = 0; i < kSearches; ++i) {
      const float* q = kPathBenchPairs[i % kPairs];
      corners += (uint64_t)detour.Search(q, q + 2);
      ++calls;
    }
  });
  printf("Detour findPath + findStraightPath:  %8.3f ms   ratio %.2f (aim: 1.5 at most)   %.2f corners a way "
         "(start and end included)\n",
         dt * 1e3, ours / dt, (double)corners / calls);
#else
  printf("Detour: librecast-dev not installed\n");
#endif
  // Fails when PathFindPath returned no point in any search, since its time would then mean
  // nothing.
  return points ? 0 : 1;
}
