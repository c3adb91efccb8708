// The path object: creation and destruction, the prop layer index, blocked
// path maps and the sync flag.
#include <cstdlib>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/event/event.h"
#include "engine/map/map.h"
#include "engine/map/path/pathint.h"

namespace {
constexpr uint32_t NODE_CACHE_IDS = 512;

// The prop index fills the high 16 bits and the layer the low 16, so prop 5, layer 2 gives
// 0x00050002. Both must fit 16 bits, or different pairs could share a key.
uint32_t PropLayerKey(uint32_t propLayer, uint32_t propIndex) { return propLayer | propIndex << 16; }

// Lower-bound search, valid only while propLayers is sorted by key as SetPropList leaves it. An
// absent key or an empty list gives null.
const PathPropLayerEntry* FindPropLayer(const PathStaticData* data, uint32_t key) {
  uint32_t lo = 0, hi = data->propLayers.Count();
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (data->propLayers[mid].key < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < data->propLayers.Count() && data->propLayers[lo].key == key ? &data->propLayers[lo] : nullptr;
}
int CompareEntries(const void* a, const void* b) {
  const PathPropLayerEntry* x = (const PathPropLayerEntry*)a;
  const PathPropLayerEntry* y = (const PathPropLayerEntry*)b;
  if (x->key != y->key)
    return x->key < y->key ? -1 : 1;
  // qsort is not stable, so ties are broken by path map to put the lowest one first among equal
  // keys.
  return x->map < y->map ? -1 : x->map > y->map ? 1 : 0;
}
}  // namespace

PathStaticData::~PathStaticData() {
  for (PathMap& m : map)
    MemFree(m.block);
}

void IPath::SetPropList(PathStaticData* data, uint32_t count, const uint16_t* props) {
  const uint32_t maps = data->map.Count();
  ASSERT(count <= maps);
  // Path map 0 carries no prop and gets no index entry, which lets PathFindPortal use 0 for "not
  // found".
  if (maps) {
    data->map[0].propIndex = -1;
    data->map[0].propLayer = -1;
  }
  data->propLayers.SetCount(0);
  for (uint32_t i = 1; i < count; ++i) {
    PathMap&      m    = data->map[i];
    const int32_t prop = props[i];
    m.propIndex        = prop;
    // Neighbouring path maps with the same prop are stacked as layers: props {0, 7, 7, 9, 7} give
    // maps 1 to 4 the layers 0, 1, 0, 0. Map 4 restarts at 0 and so repeats the key of map 1.
    m.propLayer        = i > 1 && data->map[i - 1].propIndex == prop ? data->map[i - 1].propLayer + 1 : 0;
    data->propLayers.Add(PathPropLayerEntry{PropLayerKey((uint32_t)m.propLayer, (uint32_t)prop), i});
  }
  // Sorted by key, then path map; a repeated key keeps its first path map.
  if (data->propLayers.Count() > 1)
    qsort(data->propLayers.Ptr(), data->propLayers.Count(), sizeof(PathPropLayerEntry), CompareEntries);
  // Compacts in place; kept never passes i, so no entry is overwritten before it is read.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < data->propLayers.Count(); ++i)
    if (!kept || data->propLayers[kept - 1].key != data->propLayers[i].key)
      data->propLayers[kept++] = data->propLayers[i];
  data->propLayers.SetCount(kept);
}

// Sizes the per-path arrays from the static data, so the path maps and trapezoidCount must be set
// first. Running it again also clears every blocked flag.
void IPath::PrepareScratch(PathState* path) {
  path->mapFlags.SetCount(path->staticData->map.Count());
  for (uint32_t& f : path->mapFlags)
    f = 0;
  path->nodeTable.SetCount(path->staticData->trapezoidCount);
  for (PathSearchNode*& n : path->nodeTable)
    n = nullptr;
  IdCacheInit(&path->nodeCache, NODE_CACHE_IDS);
}

PathState* PathCreate(const uint32_t guid[4], uint32_t startCount, const PathStartPoint* startPoints) {
  ASSERT(!startCount || startPoints);
  PathStaticData* data = new PathStaticData;
  if (guid)
    for (int i = 0; i < 4; ++i)
      data->guid[i] = guid[i];
  for (uint32_t i = 0; i < startCount; ++i)
    data->startPoints.Add(PathSeed{startPoints[i].x, startPoints[i].y});
  PathState* path  = new PathState;
  path->staticData = data;
  IdCacheInit(&path->nodeCache, NODE_CACHE_IDS);
  return path;
}

void PathDestroy(PathState* path) {
  ASSERT(path);
  if (path->debugModel)
    HandleRelease(path->debugModel);
  // The path owns its static data, whose destructor frees the map blocks, so two paths must not
  // share one.
  delete path->staticData;
  delete path;
}

bool PathIsInSync(PathState* path) { return !path->staticData->outOfSync; }

bool PathGetProp(PathState* path, uint32_t map, uint32_t* propIndex, uint32_t* layer) {
  ASSERT(propIndex && layer);
  const PathStaticData* data = path->staticData;
  if (map >= data->map.Count()) {
    // The plane comes from elsewhere (the server, an agent): answer "no prop".
    if (!EventIsPlayback()) {
      LogMsgW(1, L"PathGetProp: Map=%d (guid=%08x-%08x-%08x-%08x)", (int)map, data->guid[0], data->guid[1],
              data->guid[2], data->guid[3]);
      LogMsg(1, "PathGetProp: mission=%d map=%d", (int)MapGetMissionId(), (int)map);
    }
    *propIndex = *layer = (uint32_t)-1;
    // Path map 0 also yields -1 for both outputs but returns true; only the result tells the cases
    // apart.
    return false;
  }
  *propIndex = (uint32_t)data->map[map].propIndex;
  *layer     = (uint32_t)data->map[map].propLayer;
  return true;
}

uint32_t PathFindPortal(PathState* path, uint32_t propIndex, uint32_t layer) {
  const PathPropLayerEntry* e = FindPropLayer(path->staticData, PropLayerKey(layer, propIndex));
  return e ? e->map : 0;
}

// Blocking is a single bit, not a count: one unblock undoes repeated blocks. mapFlags must already
// be sized by PrepareScratch.
void PathBlockPortal(PathState* path, uint32_t map) {
  ASSERT(map < path->staticData->map.Count());
  path->mapFlags[map] |= PATH_MAP_BLOCKED;
}

void PathUnblockPortal(PathState* path, uint32_t map) {
  ASSERT(map < path->staticData->map.Count());
  path->mapFlags[map] &= ~PATH_MAP_BLOCKED;
}

bool PathIsEmpty(PathState* path) { return path->staticData->map.Count() == 0; }
