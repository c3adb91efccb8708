// The expanded path chunk's path maps: records checked and linked into
// trapezoids, query graphs and portals paired across path maps.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/event/event.h"
#include "engine/map/path/pathint.h"

namespace {
void Fail(const char* what, uint32_t map) {
  if (!EventIsPlayback())
    LogMsg(1, "Path: Bad path map %u: %s", map, what);
}

bool Finite(float v) { return std::isfinite(v); }

bool ValidChild(uint32_t ref, const PathMapRecords& r) {
  if (ref == PATH_INDEX_NONE)
    return true;
  if (ref >= FIRST_SINK_NODE_INDEX)
    return ref - FIRST_SINK_NODE_INDEX < r.sinkNodeCount;
  if (ref >= FIRST_Y_NODE_INDEX)
    return ref - FIRST_Y_NODE_INDEX < r.yNodeCount;
  return ref - FIRST_X_NODE_INDEX < r.xNodeCount;
}

PathQueryNode* Child(uint32_t ref, const PathMap& m) {
  if (ref == PATH_INDEX_NONE)
    return nullptr;
  if (ref >= FIRST_SINK_NODE_INDEX)
    return &m.sinkNodes[ref - FIRST_SINK_NODE_INDEX];
  if (ref >= FIRST_Y_NODE_INDEX)
    return &m.yNodes[ref - FIRST_Y_NODE_INDEX];
  return &m.xNodes[ref];
}

bool ValidTrapezoid(const PathStoredTrapezoid& t, const PathMapRecords& r) {
  for (int k = 0; k < 2; ++k)
    if ((t.above[k] != PATH_INDEX_NONE && t.above[k] >= r.trapezoidCount) ||
        (t.below[k] != PATH_INDEX_NONE && t.below[k] >= r.trapezoidCount))
      return false;
  if ((t.portalLeft != PATH_NO_PORTAL && t.portalLeft >= r.portalCount) ||
      (t.portalRight != PATH_NO_PORTAL && t.portalRight >= r.portalCount))
    return false;
  // The queries rely on the shape: finite, top over bottom, right of left.
  if (!Finite(t.topY) || !Finite(t.bottomY) || !Finite(t.topLeftX) || !Finite(t.topRightX) ||
      !Finite(t.bottomLeftX) || !Finite(t.bottomRightX))
    return false;
  return t.topY >= t.bottomY && t.topRightX >= t.topLeftX && t.bottomRightX >= t.bottomLeftX;
}

// Checks every record of a path map; null when all are sound, else the fault.
const char* Check(const PathMapRecords& r, uint32_t mapCount) {
  for (uint32_t i = 0; i < r.vertexCount; ++i)
    if (!Finite(r.vertices[i].x) || !Finite(r.vertices[i].y))
      return "vertex";
  for (uint32_t i = 0; i < r.trapezoidCount; ++i)
    if (!ValidTrapezoid(r.trapezoids[i], r))
      return "trapezoid";
  if (r.rootKind > SINK_NODE)
    return "root kind";
  const uint32_t rootCount = r.rootKind == X_NODE ? r.xNodeCount : r.rootKind == Y_NODE ? r.yNodeCount
                                                                                        : r.sinkNodeCount;
  if (!rootCount)
    return "root";
  for (uint32_t i = 0; i < r.xNodeCount; ++i) {
    const PathStoredXNode& n = r.xNodes[i];
    if (n.a >= r.vertexCount || n.b >= r.vertexCount || !ValidChild(n.left, r) || !ValidChild(n.right, r))
      return "X node";
  }
  for (uint32_t i = 0; i < r.yNodeCount; ++i) {
    const PathStoredYNode& n = r.yNodes[i];
    if (n.vertex >= r.vertexCount || !ValidChild(n.above, r) || !ValidChild(n.below, r))
      return "Y node";
  }
  for (uint32_t i = 0; i < r.sinkNodeCount; ++i)
    if (r.sinkNodes[i] >= r.trapezoidCount)
      return "sink node";
  for (uint32_t i = 0; i < r.referenceCount; ++i)
    if (r.references[i] >= r.trapezoidCount)
      return "reference";
  for (uint32_t i = 0; i < r.portalCount; ++i) {
    const PathStoredPortal& p = r.portals[i];
    if (p.trapezoidCount >= PATH_PORTAL_MAX_TRAPEZOIDS ||
        (uint64_t)p.firstReference + p.trapezoidCount > r.referenceCount || p.targetMap >= mapCount)
      return "portal";
  }
  return nullptr;
}

size_t Align(size_t n) { return (n + 7) & ~(size_t)7; }

uint32_t Hash(uint32_t key) { return key * 0x9E3779B1u; }

PathPortal** FindSlot(IPath::PortalTable* t, uint32_t key) {
  const uint32_t mask = t->keys.Count() - 1;
  for (uint32_t i = Hash(key) & mask;; i = (i + 1) & mask)
    if (!t->portals[i] || t->keys[i] == key)
      return &t->portals[i];
}

void Grow(IPath::PortalTable* t) {
  const uint32_t      size = t->keys.Count() ? t->keys.Count() * 2 : 8;
  CArray<uint32_t>    keys;
  CArray<PathPortal*> portals;
  keys.Swap(&t->keys);
  portals.Swap(&t->portals);
  t->keys.SetCount(size);
  t->portals.SetCount(size);
  for (uint32_t i = 0; i < size; ++i) {
    t->keys[i]    = 0;
    t->portals[i] = nullptr;
  }
  for (uint32_t i = 0; i < keys.Count(); ++i)
    if (portals[i]) {
      PathPortal** slot = FindSlot(t, keys[i]);
      t->keys[(uint32_t)(slot - t->portals.Ptr())] = keys[i];
      *slot                                        = portals[i];
    }
}

// Pairs a portal with an earlier one that leads back; false when its key was
// met before (a connection has two sides only).
bool Pair(IPath::PortalTable* t, uint32_t key, uint32_t backKey, PathPortal* portal) {
  if ((t->count + 1) * 3 >= t->keys.Count() * 2)
    Grow(t);
  PathPortal** back = FindSlot(t, backKey);
  if (*back) {
    if ((*back)->pair)
      return false;
    (*back)->pair = portal;
    portal->pair  = *back;
  }
  PathPortal** own = FindSlot(t, key);
  if (*own)
    return false;
  t->keys[(uint32_t)(own - t->portals.Ptr())] = key;
  *own                                        = portal;
  ++t->count;
  return true;
}
}  // namespace

bool IPath::LinkPathMap(PathStaticData* data, uint32_t mapIndex, const PathMapRecords& r, uint32_t* nextNodeId,
                        PortalTable* table) {
  ASSERT(mapIndex < data->map.Count() && mapIndex <= 0xFFFF);
  if (const char* fault = Check(r, data->map.Count())) {
    Fail(fault, mapIndex);
    return false;
  }
  PathMap& m = data->map[mapIndex];
  // One block for every array; the counts are bounded by the data read, the
  // sizes are summed in size_t.
  const size_t seeds = Align(sizeof(PathSeed) * (size_t)r.seedCount);
  const size_t traps = Align(sizeof(PathTrapezoid) * (size_t)r.trapezoidCount);
  const size_t xs    = Align(sizeof(PathXNode) * (size_t)r.xNodeCount);
  const size_t ys    = Align(sizeof(PathYNode) * (size_t)r.yNodeCount);
  const size_t sinks = Align(sizeof(PathSinkNode) * (size_t)r.sinkNodeCount);
  const size_t refs  = Align(sizeof(PathTrapezoid*) * (size_t)r.referenceCount);
  const size_t ports = Align(sizeof(PathPortal) * (size_t)r.portalCount);
  uint8_t*     block = (uint8_t*)ALLOCZERO(seeds + traps + xs + ys + sinks + refs + ports + 8);
  m.block            = block;
  m.seeds            = (PathSeed*)block;
  m.trapezoids       = (PathTrapezoid*)(block + seeds);
  m.xNodes           = (PathXNode*)(block + seeds + traps);
  m.yNodes           = (PathYNode*)(block + seeds + traps + xs);
  m.sinkNodes        = (PathSinkNode*)(block + seeds + traps + xs + ys);
  m.references       = (PathTrapezoid**)(block + seeds + traps + xs + ys + sinks);
  m.portals          = (PathPortal*)(block + seeds + traps + xs + ys + sinks + refs);
  m.seedCount        = r.seedCount;
  m.trapezoidCount   = r.trapezoidCount;
  m.xNodeCount       = r.xNodeCount;
  m.yNodeCount       = r.yNodeCount;
  m.sinkNodeCount    = r.sinkNodeCount;
  m.referenceCount   = r.referenceCount;
  m.portalCount      = r.portalCount;

  for (uint32_t i = 0; i < r.seedCount; ++i)
    m.seeds[i] = r.seeds[i];
  for (uint32_t i = 0; i < r.trapezoidCount; ++i) {
    const PathStoredTrapezoid& s = r.trapezoids[i];
    PathTrapezoid&             t = m.trapezoids[i];
    t.index                      = data->trapezoidCount + i;
    for (int k = 0; k < 2; ++k) {
      t.above[k] = s.above[k] == PATH_INDEX_NONE ? nullptr : &m.trapezoids[s.above[k]];
      t.below[k] = s.below[k] == PATH_INDEX_NONE ? nullptr : &m.trapezoids[s.below[k]];
    }
    t.portalLeft   = s.portalLeft;
    t.portalRight  = s.portalRight;
    t.topLeftX     = s.topLeftX;
    t.topRightX    = s.topRightX;
    t.topY         = s.topY;
    t.bottomLeftX  = s.bottomLeftX;
    t.bottomRightX = s.bottomRightX;
    t.bottomY      = s.bottomY;
  }
  m.root = r.rootKind == X_NODE ? (PathQueryNode*)&m.xNodes[0]
           : r.rootKind == Y_NODE ? (PathQueryNode*)&m.yNodes[0]
                                  : (PathQueryNode*)&m.sinkNodes[0];
  for (uint32_t i = 0; i < r.xNodeCount; ++i) {
    const PathStoredXNode& s = r.xNodes[i];
    PathXNode&             n = m.xNodes[i];
    n.type                   = X_NODE;
    n.id                     = (*nextNodeId)++;
    n.x                      = r.vertices[s.a].x;
    n.y                      = r.vertices[s.a].y;
    n.dx                     = r.vertices[s.b].x - r.vertices[s.a].x;
    n.dy                     = r.vertices[s.b].y - r.vertices[s.a].y;
    n.left                   = Child(s.left, m);
    n.right                  = Child(s.right, m);
  }
  for (uint32_t i = 0; i < r.yNodeCount; ++i) {
    const PathStoredYNode& s = r.yNodes[i];
    PathYNode&             n = m.yNodes[i];
    n.type                   = Y_NODE;
    n.id                     = (*nextNodeId)++;
    n.x                      = r.vertices[s.vertex].x;
    n.y                      = r.vertices[s.vertex].y;
    n.above                  = Child(s.above, m);
    n.below                  = Child(s.below, m);
  }
  for (uint32_t i = 0; i < r.sinkNodeCount; ++i) {
    m.sinkNodes[i].type      = SINK_NODE;
    m.sinkNodes[i].id        = (*nextNodeId)++;
    m.sinkNodes[i].trapezoid = &m.trapezoids[r.sinkNodes[i]];
  }
  for (uint32_t i = 0; i < r.referenceCount; ++i)
    m.references[i] = &m.trapezoids[r.references[i]];
  for (uint32_t i = 0; i < r.portalCount; ++i) {
    const PathStoredPortal& s = r.portals[i];
    PathPortal&             p = m.portals[i];
    p.map                     = (uint16_t)mapIndex;
    p.targetMap               = s.targetMap;
    p.flags                   = s.flags;
    p.trapezoidCount          = s.trapezoidCount;
    p.trapezoids              = m.references + s.firstReference;
    if (!Pair(table, mapIndex << 16 | s.id, (uint32_t)s.targetMap << 16 | s.id, &p)) {
      Fail("portal met a third time", mapIndex);
      return false;
    }
  }
  data->trapezoidCount += r.trapezoidCount;
  return true;
}
