#pragma once
// The zone set of a map: what its chunk gives, the zones filed in a spatial
// partition by their bounding rectangles, and the zone map's five level
// windows sized from the detail factor.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/map/partition.h"
#include "engine/map/zones.h"
#include "engine/map/zones/zonesint.h"
#include "engine/model/model.h"

namespace IZones {

// The zones' partition chunks: 16 tiles (1,536 units).
constexpr uint32_t ZONE_PARTITION_TILES = 16;

// A level's window of cells (level cells: floor(world / (96 << L))).
struct ZoneLevel {
  int32_t               window[4]   = {};  // x0, y0, x1, y1 held (half-open); empty at first
  int32_t               mapCells[4] = {};  // the map rectangle in level cells, rounded to nearest
  uint32_t              w = 0, h = 0;      // 2 n(L) each
  int32_t               origin[2] = {};
  uint32_t              ring[2]   = {};
  std::vector<uint32_t> cells;  // w x h cell words, 0 empty
};

// A zone's place in the partition (the entry first, so that a found entry
// is its zone's).
struct ZoneEntry {
  IPartitionEntry entry;
  uint32_t        zone = 0;  // index in ZoneData::zones
};

// A cell holds at most one prop per candidate position.
constexpr uint32_t SLOTS_PER_CHUNK = 5;

// Cell word: bits 29..31 the prop count, 24..28 the candidates that gave a
// prop, 0..23 the index of the first prop in the pool of its count.
constexpr uint32_t CELL_INDEX_MASK = 0xFFFFFF;
inline uint32_t    CellCount(uint32_t word) { return word >> 29; }
inline uint32_t    CellCandidates(uint32_t word) { return (word >> 24) & 0x1F; }
inline uint32_t    CellIndex(uint32_t word) { return word & CELL_INDEX_MASK; }

// A placed prop.
struct ZoneProp {
  HModel           model;     // levels 1..4 (null while exporting)
  uint32_t         cluster;   // level 0: the 1-based cluster model index; a free block's first: the next free block
  uint8_t          mipLevel;  // the layer's level
  uint8_t          modelIndex;  // in its layer
  float            position[3], forward[3], up[3];
  float            fadeTimer;  // occlusion hysteresis, 1.5 at first
  float            opacity;
  const ZoneLayer* layer;
  uint32_t         animatedFrame;  // ~0u at first
  const ZoneModelInfo* modelInfo;  // levels 1..4: the model's facts (occlusion)
};

// A level-0 model's cluster record: its geoset, where its texture lies in
// the atlas (u' = u0 u + u2, v' = v1 v + v2) and its cluster flags.
struct ClusterModel {
  HGrGeoset geoset = nullptr;
  float     u[3]   = {}, v[3] = {};
  uint32_t  flags  = 0;
};
// The level-0 props of a 4 x 4 block of level-0 cells as one model.
struct ZoneCluster {
  float    centre[2] = {}, z = 0;
  HGrModel model     = nullptr;
  uint32_t opacity   = 255;
};
// The atlas's size and each texture's offset in it; over budget (more than
// 2,048 x 2,048) every texture lies at (0, 0), logged.
struct AtlasPack {
  uint32_t                                   width = 0, height = 0;
  std::vector<std::pair<uint32_t, uint32_t>> offsets;
  bool                                       overBudget = false;
};

struct ZoneMap {
  float     mapRect[4] = {};
  float     camera[3]  = {};  // the last camera position (outside the map at first)
  float     target[3]  = {};  // the last view target taken
  float     viewDir[3] = {};  // unit vector from the camera to the target
  float     viewDistance = 0;
  bool      occlusionOff = false;
  float     swayPhase    = 0;  // radians, 0..2 pi
  uint32_t  swayConstant = ~0u;  // "znAfs", looked up on first use
  // Props and clusters to draw in the main pass and in the reflection pass.
  std::vector<ZoneProp*>    visible[2];
  std::vector<ZoneCluster*> visibleClusters[2];
  // Level 0: one record per level-0 model (entry 0 empty), the atlas, the
  // clusters by block.
  std::vector<ClusterModel>                    clusterModels;
  HGrTexture                                   atlas           = nullptr;
  HGrMaterial                                  clusterMaterial = nullptr;
  uint32_t                                     atlasWidth = 0, atlasHeight = 0;
  std::unordered_map<uint64_t, ZoneCluster>    clusters;
  // Each level-0 name's record (lower-case name), whatever the model list.
  std::unordered_map<std::wstring, uint32_t>   clusterIndex;
  uint32_t  mapFlags   = 0;
  uint32_t  detail     = 1;
  ZoneLevel levels[ZONE_LEVEL_COUNT];
  bool      propsInvalid = true;
  // Pool c - 1 holds blocks of c props; its free blocks form a list.
  CArray<ZoneProp> pools[SLOTS_PER_CHUNK];
  uint32_t         freeHeads[SLOTS_PER_CHUNK] = {~0u, ~0u, ~0u, ~0u, ~0u};
};

// Clusters (zonecluster.cpp). A texture's size class: log2(w h) - 6 (8 x 8
// for a size outside 8..512, taller than wide or more than twice as wide).
uint32_t  TextureClass(uint32_t w, uint32_t h);
AtlasPack PackAtlas(const std::vector<std::pair<uint32_t, uint32_t>>& sizes);
// The level-0 props of block (bx, by) (in its cells' order); false for none.
bool      ClusterGather(const ZoneMap& map, int32_t bx, int32_t by, std::vector<const ZoneProp*>* props);
// (Re)builds or releases the clusters of the blocks a rectangle of level-0
// cells touches.
void      ClustersForRect(ZoneMap* map, const int32_t rect[4], bool build);
// The cluster record of a level-0 model name; 0 (none) when no atlas was built.
uint32_t  ClusterIndexOf(const ZoneMap& map, const std::wstring& name);
// Every cluster, the cluster model records and the atlas.
void      ClustersRelease(ZoneMap* map);

// Sizes the five levels from the detail factor over the map rectangle.
void ZoneMapInit(ZoneMap* map, const float mapRect[4], uint32_t mapFlags, uint32_t detail);
// The word of cell (x, y) of a level's window, null outside the window.
uint32_t* CellWord(ZoneLevel* level, int32_t x, int32_t y);
// Stores a cell's props (1..SLOTS_PER_CHUNK) in a block of their pool;
// candidate bit i is set when candidate i gave a prop.
void      CellFill(ZoneMap* map, uint32_t level, int32_t x, int32_t y, uint32_t propCount, uint32_t candidates,
                   const ZoneProp* props);
// The props of a cell word (none for an empty cell).
const ZoneProp* CellProps(const ZoneMap* map, uint32_t word);
// Empties the cells of the rectangle (x0, y0, x1, y1, half-open, clipped to
// the window): the models of props above level 0 released, the blocks
// freed, the words 0.
void      CellsEmpty(ZoneMap* map, uint32_t level, const int32_t rect[4]);
// Empties every cell of every level.
void      ZoneMapEmpty(ZoneMap* map);

// Fills the cells of a rectangle (x0, y0, x1, y1, half-open) of a level's
// window.
using CellsFillFn = void (*)(void* context, uint32_t level, const int32_t rect[4]);
// Re-centres a level's window on cell (cx, cy): the window is cx +- n,
// cy +- n clipped to the map cells. Overlapping windows keep their common
// cells (origin and ring position move with the corner), empty the cells
// that leave and fill those that enter; otherwise the whole old window is
// emptied and the whole new one filled. False when the window is unchanged.
bool WindowRecentre(ZoneMap* map, uint32_t level, int32_t cx, int32_t cy, CellsFillFn fill, void* context);

}  // namespace IZones

struct ZoneSet {
  ZoneSet() = default;
  ~ZoneSet() {
    IZones::ZoneMapEmpty(&map);
    IZones::ClustersRelease(&map);
  }
  ZoneSet(const ZoneSet&)            = delete;
  ZoneSet& operator=(const ZoneSet&) = delete;
  IZones::ZoneData               data;
  IZones::ZoneMap                map;
  // The entries outlive the partition that links them (members are
  // destroyed in reverse order).
  std::vector<IZones::ZoneEntry> entries;  // one per zone, in chunk order
  IPartition                     partition;
  TrnTerrain*                    terrain     = nullptr;
  Environment*                   environment = nullptr;
  // The model facts of levels 1..4, by lower-case name.
  std::unordered_map<std::wstring, std::unique_ptr<IZones::ZoneModelInfo>> modelInfos;
  // The running export: its array (null when none runs), whether zero radii
  // are skipped, and the cells already exported (level, x, y).
  CArray<ZonePlacement>*       sink           = nullptr;
  bool                         skipZeroRadius = false;
  std::unordered_set<uint64_t> exported;
  // Scratch of one cell's population.
  std::vector<uint32_t>        zoneScratch;
};

namespace IZones {
// Creates the partition over the map rectangle and files every zone by the
// bounds of its vertices.
void ZoneSetFileZones(ZoneSet* set, const MathRect& mapRect);
// The indices of the zones whose partition chunks meet the rectangle, each
// once, in ascending order.
void ZoneSetFindZones(ZoneSet* set, const MathRect& rect, std::vector<uint32_t>* zones);
// The atlas and the cluster model records of the set's level-0 models.
void ClustersBuildAtlas(ZoneSet* set);

// Population (zonefill.cpp). The class of a level cell against a zone's
// coverage grid: 0 outside, 1 needs the exact test, 3 inside.
uint32_t CellClass(const ZoneData& data, const Zone& zone, uint32_t level, int32_t cx, int32_t cy);
// Fills cell (cx, cy) of a level's window (coarser levels filled first);
// nothing until the set has a terrain.
void     FillCell(ZoneSet* set, uint32_t level, int32_t cx, int32_t cy);
// The window callback: fills every cell of the rectangle.
void     FillRect(void* set, uint32_t level, const int32_t rect[4]);
// The terrain test of a candidate: 2 rejects, 1 accepts on fully dark
// ground (spacing up to 76.8), 0 accepts; normal gets the terrain normal
// when the flags ask for the slope.
uint32_t TerrainTest(ZoneSet* set, float px, float py, float sp, float altitude, uint32_t flags, float normal[3]);
// The view (zoneview.cpp): the windows scrolled from the old camera cell to
// the new one (a jump of more than 32 cells re-centres every level), the
// visible lists rebuilt from the map's visibility bits, and the occlusion
// fade of a prop by the step dt (a prop keeps its opacity while its fade
// timer, 1.5 s after it last became opaque, runs down).
void Scroll(ZoneSet* set, int32_t oldCx, int32_t oldCy, int32_t cx, int32_t cy);
void RebuildVisible(ZoneSet* set);
void OcclusionFade(ZoneProp* prop, bool occluding, float dt);
// A cluster's opacity byte: 255 inside its radius less 768, 0 beyond it.
uint32_t ClusterFade(const ZoneMap& map, const ZoneCluster& cluster);
// The full-shadow query the terrain test asks (tests count its calls).
using DarkQueryFn = bool (*)(TrnTerrain* terrain, const GrPoint2& point);
void     SetDarkQuery(DarkQueryFn fn);
// The terrain test population asks (the benchmark answers it at once to
// show the terrain's share); null restores TerrainTest.
using TerrainTestFn = uint32_t (*)(ZoneSet* set, float px, float py, float sp, float altitude, uint32_t flags,
                                   float normal[3]);
void     SetTerrainTest(TerrainTestFn fn);
}  // namespace IZones
