#pragma once
// The path's data model: path maps (trapezoids, their point-location graph
// and portals), the static data that the import fills and the per-path
// scratch of the queries. Shared by the path's own modules and tests.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/math.h"
#include "base/rtl/pool.h"
#include "base/services/idcache.h"
#include "engine/map/path.h"

// A trapezoid of a path map: horizontal top and bottom edges, sides from the
// top corners down to the bottom corners. Top and bottom may be points.
struct PathTrapezoid {
  uint32_t       index;     // within the whole path, path map by path map
  PathTrapezoid* above[2];  // trapezoids whose bottom edges touch this top edge
  PathTrapezoid* below[2];  // trapezoids whose top edges touch this bottom edge
  uint16_t       portalLeft;   // portal of the left side, PATH_NO_PORTAL for a wall
  uint16_t       portalRight;
  float          topLeftX, topRightX, topY;
  float          bottomLeftX, bottomRightX, bottomY;
};

constexpr uint16_t PATH_NO_PORTAL = 0xFFFF;
// Portal flag: closed to path searches (direction walks still cross).
constexpr uint8_t PATH_PORTAL_SEARCH_CLOSED = 4;
// Map flag: the path map is entered through no portal.
constexpr uint32_t PATH_MAP_BLOCKED = 1;

// Point-location graph nodes. Ids are unique within the path, from 1.
enum : uint32_t { X_NODE = 0, Y_NODE = 1, SINK_NODE = 2 };

struct PathQueryNode {
  uint32_t type;
  uint32_t id;
};
// Splits by a segment from its upper end (x, y) along (dx, dy): with
// c = (p.y - y) dx - (p.x - x) dy, c < 0 is left, c > 0 right.
struct PathXNode : PathQueryNode {
  float          x, y, dx, dy;
  PathQueryNode* left;  // on or left
  PathQueryNode* right;
};
// Splits by a point's y (ties broken by x).
struct PathYNode : PathQueryNode {
  float          x, y;
  PathQueryNode* above;
  PathQueryNode* below;
};
struct PathSinkNode : PathQueryNode {
  PathTrapezoid* trapezoid;
};

// One side of a connection between two path maps.
struct PathPortal {
  uint16_t        map;
  uint16_t        targetMap;
  uint8_t         flags;
  PathPortal*     pair;  // the portal leading back; null while unpaired
  uint32_t        trapezoidCount;
  PathTrapezoid** trapezoids;  // into the path map's references
};

struct PathSeed {
  float x, y;
};

// One walkable plane: path map 0 is the terrain, the others props' planes.
struct PathMap {
  int32_t         propIndex;  // -1 for path map 0
  int32_t         propLayer;
  void*           block;      // holds every array below
  uint32_t        seedCount;
  PathSeed*       seeds;
  uint32_t        trapezoidCount;
  PathTrapezoid*  trapezoids;
  uint32_t        sinkNodeCount;
  PathSinkNode*   sinkNodes;
  uint32_t        xNodeCount;
  PathXNode*      xNodes;
  uint32_t        yNodeCount;
  PathYNode*      yNodes;
  uint32_t        referenceCount;
  PathTrapezoid** references;
  uint32_t        portalCount;
  PathPortal*     portals;
  PathQueryNode*  root;
};

struct PathObstacle {
  float x, y, radius;
};
struct PathObstacleCell {
  uint32_t      count;
  PathObstacle* first;
};
// Circular obstacles in square cells of PATH_OBSTACLE_CELL units over the
// map rectangle, row 0 at its top (largest y).
constexpr float PATH_OBSTACLE_CELL = 1024.0f;
struct PathObstacleGrid {
  uint32_t                 columns = 0;
  uint32_t                 rows    = 0;
  CArray<PathObstacleCell> cells;
  CArray<PathObstacle>     obstacles;
};

struct PathPropLayerEntry {
  uint32_t key;  // propLayer | propIndex << 16
  uint32_t map;
};

class PathStaticData : public CHandleObject {
 public:
  ~PathStaticData() override;

  uint32_t         guid[4] = {};
  CArray<PathMap>  map;
  PathObstacleGrid obstacles;
  // Sorted by key: looked up by binary search.
  CArray<PathPropLayerEntry> propLayers;
  CArray<PathSeed>           startPoints;
  uint32_t                   trapezoidCount = 0;
  uint8_t                    outOfSync      = 0;
};

// A search node: the trapezoid `point.trapezoid` entered at `point`.
struct PathSearchNode {
  uint32_t        closed;
  float           cost;
  float           key;        // -(cost + estimate); the largest key comes first
  int32_t         heapIndex;  // -1 when not in the open queue
  PathPoint       point;
  PathTrapezoid*  trapezoid;
  PathSearchNode* parent;
  PathSearchNode* next;  // forward chain, set before smoothing
};

// A portal side the smoothed path crosses: the side from A along v, the path
// map and trapezoid entered.
struct PathCrossing {
  float          ax, ay, vx, vy;
  uint32_t       map;
  PathTrapezoid* trapezoid;
};

struct PathState {
  PathStaticData*         staticData = nullptr;
  CArray<uint32_t>        mapFlags;
  CArray<PathSearchNode*> nodeTable;  // by trapezoid index; null between searches
  IdCache                 nodeCache;
  CArray<PathQueryNode*>  nodeStack{64};
  CArray<PathSearchNode*> openQueue;  // binary heap, the largest key on top
  TPool<PathSearchNode>   nodePool{"IPath::PathNode"};
  CArray<PathSearchNode*> liveNodes{64};
  CArray<PathCrossing>    crossings{10};
  HGrModel                debugModel = nullptr;  // the debug view, when shown
};

// Point-location limits.
constexpr uint32_t PATH_LOCATE_MAX_STEPS = 50000;
constexpr float    PATH_BUFFER_DISTANCE  = 50.0f;

// Stored records of the expanded chunk, decoded field by field. Indices
// count within their path map.
constexpr uint32_t PATH_INDEX_NONE       = 0xFFFFFFFF;
constexpr uint32_t FIRST_X_NODE_INDEX    = 0;
constexpr uint32_t FIRST_Y_NODE_INDEX    = 0x40000000;
constexpr uint32_t FIRST_SINK_NODE_INDEX = 0x80000000;
struct PathStoredTrapezoid {
  uint32_t above[2], below[2];
  uint16_t portalLeft, portalRight;
  float    topY, bottomY, topLeftX, topRightX, bottomLeftX, bottomRightX;
};
struct PathStoredXNode {
  uint32_t a, b, left, right;
};
struct PathStoredYNode {
  uint32_t vertex, above, below;
};
struct PathStoredPortal {
  uint16_t trapezoidCount, firstReference, targetMap, id;
  uint8_t  flags;
};
// Their sizes on disk (no padding).
constexpr uint32_t PATH_HEADER_BYTES    = 12;
constexpr uint32_t PATH_TRAPEZOID_BYTES = 44;
constexpr uint32_t PATH_XNODE_BYTES     = 16;
constexpr uint32_t PATH_YNODE_BYTES     = 12;
constexpr uint32_t PATH_SINK_BYTES      = 4;
constexpr uint32_t PATH_PORTAL_BYTES    = 9;
constexpr uint32_t PATH_PORTAL_MAX_TRAPEZOIDS = 1024;

// One path map's decoded records.
struct PathMapRecords {
  uint32_t                   seedCount, vertexCount, trapezoidCount, xNodeCount, yNodeCount, sinkNodeCount,
                             portalCount, referenceCount;
  const PathSeed*            seeds;
  const PathSeed*            vertices;
  const PathStoredTrapezoid* trapezoids;
  const PathStoredXNode*     xNodes;
  const PathStoredYNode*     yNodes;
  const uint32_t*            sinkNodes;
  const uint32_t*            references;
  const PathStoredPortal*    portals;
  uint8_t                    rootKind;
};

namespace IPath {
// Portal pairing across path maps while they are read: key map << 16 | id.
struct PortalTable {
  CArray<uint32_t>    keys;
  CArray<PathPortal*> portals;
  uint32_t            count = 0;
};
// Links path map `mapIndex` (already in data->map) from its records: node
// ids continue from *nextNodeId, trapezoid indices from data->trapezoidCount.
// Every index, reference range and trapezoid is checked before anything is
// linked; false (logged) when any is out of range or a portal key repeats,
// and the caller then destroys the path.
bool LinkPathMap(PathStaticData* data, uint32_t mapIndex, const PathMapRecords& records, uint32_t* nextNodeId,
                 PortalTable* table);
// Sets every path map's prop index and layer from the prop list (entry i for
// path map i; entry 0 unused) and builds the prop layer index. The list has
// at most as many entries as there are path maps.
void SetPropList(PathStaticData* data, uint32_t count, const uint16_t* props);
// Sizes the path's scratch after its path maps are read.
void PrepareScratch(PathState* path);

PathTrapezoid* FindTrapezoid(PathState* path, const PathPoint& point);
// The trapezoid a point names (its path map and PathPoint::trapezoid), or none.
PathTrapezoid* TrapezoidOf(PathState* path, const PathPoint& point);
// Pulls a taut path through the search's forward chain from the start's
// trapezoid to the end point's; writes at most maxCount points.
void PathFind(PathState* path, const PathPoint& start, PathTrapezoid* startTrapezoid, const PathPoint& end,
              PathTrapezoid* endTrapezoid, uint32_t maxCount, uint32_t* count, PathPoint* points);
// The portal on a trapezoid's side (left when `right` is false), or none for
// a wall or a portal that never found its partner.
PathPortal* SidePortal(PathState* path, uint32_t map, const PathTrapezoid& t, bool right);
PathTrapezoid* FindBufferTrapezoid(PathState* path, const PathPoint& point);
}  // namespace IPath

// The trapezoid holding a located point (0 in PathPoint::trapezoid is none).
inline uint32_t PathTrapezoidRef(const PathTrapezoid* t) { return t ? t->index + 1 : 0; }

int32_t PathTrapezoidContains(const PathPoint& point, const PathTrapezoid& trapezoid);
float   PathTrapezoidDistanceSq(const PathPoint& point, const PathTrapezoid& trapezoid);
// Builds the obstacle grid over the map rectangle from ground-cover
// placements ({x, y, radius} each, in placement order): each obstacle goes
// to every cell its square with a 100-unit margin, clipped to the rectangle,
// touches. Placements with radius 0, a negative or non-finite radius or
// position, or a square outside the rectangle are skipped. False (logged)
// when the rectangle is not finite and ordered or needs more than 65,535
// columns or rows.
bool    PathObstacleGridBuild(const MathRect& mapRect, uint32_t count, const PathObstacle* placements,
                              PathObstacleGrid* grid);
// Appends the grid's stored form (the payload of field 13). A cell keeps at
// most 255 obstacles and the grid 65,535, the first ones in cell order; any
// dropped are logged.
void    PathObstacleGridWrite(const PathObstacleGrid& grid, CArray<uint8_t>* out);
int32_t PathPointInObstacle(const PathObstacleGrid& grid, const MathRect& mapRect, const PathPoint& point);
