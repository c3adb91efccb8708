// The expanded path chunk's path maps: records checked and linked into
// trapezoids, query graphs and portals paired across path maps.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/event/event.h"
#include "engine/map/mapchunk.h"
#include "engine/map/path/pathint.h"

namespace {
void Fail(const char* what, uint32_t map) {
  if (!EventIsPlayback())
    LogMsg(1, "Path: Bad path map %u: %s", map, what);
}

bool Finite(float v) { return std::isfinite(v); }

// The bases are tested from the highest down, because a sink reference also exceeds the Y base.
// The none value comes first, since 0xFFFFFFFF would otherwise be taken for a sink node. For
// example, 0x40000002 means Y node 2 and passes only if the path map has at least three Y nodes.
bool ValidChild(uint32_t ref, const PathMapRecords& r) {
  if (ref == PATH_INDEX_NONE)
    return true;
  if (ref >= FIRST_SINK_NODE_INDEX)
    return ref - FIRST_SINK_NODE_INDEX < r.sinkNodeCount;
  if (ref >= FIRST_Y_NODE_INDEX)
    return ref - FIRST_Y_NODE_INDEX < r.yNodeCount;
  return ref - FIRST_X_NODE_INDEX < r.xNodeCount;
}

// Does no range check of its own: the reference must have passed ValidChild. It only takes an
// address, so the arrays must already be placed but the target node need not be filled yet.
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
  // LinkPathMap takes element 0 of the root kind's array as the root, so that array must not be
  // empty.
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
    // The trapezoid count must stay below the limit, so 1023 is the largest accepted. The
    // reference range may end exactly at the count: first reference 10 with 4 trapezoids needs at
    // least 14 references.
    if (p.trapezoidCount >= PATH_PORTAL_MAX_TRAPEZOIDS ||
        (uint64_t)p.firstReference + p.trapezoidCount > r.referenceCount || p.targetMap >= mapCount)
      return "portal";
  }
  return nullptr;
}

// Rounds up to a multiple of 8, so that each array in the shared block starts aligned: 13 becomes
// 20 and is masked to 16, while 16 becomes 23 and stays 16.
size_t Align(size_t n) { return (n + 7) & ~(size_t)7; }

uint32_t Hash(uint32_t key) { return key * 0x9E3779B1u; }

// Linear probing: returns the slot that holds the key, or the first free one for the caller to
// fill. A null portal marks a free slot, not the key, because key 0 is a real one (path map 0, id
// 0). The slot count must be a power of two for the mask, and one slot must be free or the loop
// would not end for an absent key.
PathPortal** FindSlot(IPath::PortalTable* t, uint32_t key) {
  const uint32_t mask = t->keys.Count() - 1;
  for (uint32_t i = Hash(key) & mask;; i = (i + 1) & mask)
    if (!t->portals[i] || t->keys[i] == key)
      return &t->portals[i];
}

// Starts at 8 slots and doubles, which keeps the count a power of two. Entries are placed anew
// because the mask changes, so slot pointers obtained before the call are stale afterwards.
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
  // Grows before any slot is looked up, once the entry to come would fill two thirds of the table.
  // With 8 slots the sixth entry triggers it (18 >= 16) and the fifth does not (15 < 16). An empty
  // table grows at once, so FindSlot never sees a zero count.
  if ((t->count + 1) * 3 >= t->keys.Count() * 2)
    Grow(t);
  // For path map 1 leading to 2 with id 7, the key is 0x10007 and the back key 0x20007. The first
  // side read finds no partner and stays unpaired until the other, whose two keys are the reverse,
  // arrives and sets both pointers.
  PathPortal** back = FindSlot(t, backKey);
  if (*back) {
    if ((*back)->pair)
      return false;
    (*back)->pair = portal;
    portal->pair  = *back;
  }
  // A key already held by a portal other than the new partner is a repeat and fails. Without a
  // partner portal->pair is null and cannot equal an occupied slot.
  PathPortal** own = FindSlot(t, key);
  // The two sides of a connection within one path map share their key: the
  // second was paired with the first just now.
  if (*own)
    return *own == portal->pair;
  t->keys[(uint32_t)(own - t->portals.Ptr())] = key;
  *own                                        = portal;
  ++t->count;
  return true;
}
}  // namespace

bool IPath::LinkPathMap(PathStaticData* data, uint32_t mapIndex, const PathMapRecords& r, uint32_t* nextNodeId,
                        PortalTable* table) {
  // The index goes into the upper half of the portal keys and into PathPortal::map, so it must fit
  // 16 bits.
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
  // The zero fill matters: the portal loop does not set PathPortal::pair, and Pair relies on null
  // for an unpaired portal. The order of the sizes must match the pointers set next.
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
    // Indices run on across path maps: after a first path map with 10 trapezoids the next starts
    // at 10. The base is advanced only at the end of the function, so it stays fixed during this
    // loop.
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
    // One counter serves all three node kinds and all path maps. Starting from 1, a path map with
    // 3 X nodes and 2 Y nodes gives its sinks ids from 6.
    n.id                     = (*nextNodeId)++;
    n.x                      = r.vertices[s.a].x;
    n.y                      = r.vertices[s.a].y;
    // Keeps end a and the vector to b, as the side test needs. With a = (2, 5) and b = (4, 1) the
    // vector is (2, -4); for the point (2, 1) the test gives (1 - 5) * 2 - 0 * -4 = -8, which is
    // left.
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
    // The table keeps &p, and portals of other path maps may come to point at it, so the portal
    // array must not move. A failure here can leave earlier path maps linked to this one, so the
    // path has to be dropped as a whole.
    if (!Pair(table, mapIndex << 16 | s.id, (uint32_t)s.targetMap << 16 | s.id, &p)) {
      Fail("portal met a third time", mapIndex);
      return false;
    }
  }
  data->trapezoidCount += r.trapezoidCount;
  return true;
}

// The expanded chunk's reader.
namespace {
constexpr uint32_t PATH_MAGIC                = 0xEEFE704C;
constexpr uint32_t PATH_VERSION              = 12;
constexpr uint32_t PATH_SEQUENCE_FAST_SAVE   = 0xFFFFFFFF;
constexpr uint32_t PATH_FIELD_HEADER         = 5;  // tag byte, 32-bit length
// A path map's least bytes: ten sub-field headers and the eight counts.
constexpr uint32_t PATH_MAP_MIN_BYTES        = 10 * PATH_FIELD_HEADER + 32;
constexpr uint32_t PATH_MAX_MAPS             = 0x10000;  // portals name path maps in 16 bits

// A cursor over the bytes from p up to end. The value readers advance without a bounds check, so a
// caller must first compare the size with Left(), or use Field(), which covers a whole payload at
// once.
struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  size_t         Left() const { return (size_t)(end - p); }
  uint32_t       U8() { return *p++; }
  uint32_t       U16() {
    const uint32_t v = MapGet16(p);
    p += 2;
    return v;
  }
  uint32_t U32() {
    const uint32_t v = MapGet32(p);
    p += 4;
    return v;
  }
  float F32() {
    const float v = MapGetFloat(p);
    p += 4;
    return v;
  }
  // A field header with the given tag; *length is the declared payload length
  // (not checked against what is left).
  bool Header(uint32_t tag, uint32_t* length) {
    // On a mismatch the cursor stays put, and as nothing searches ahead, fields must appear in
    // exactly the order they are asked for.
    if (Left() < PATH_FIELD_HEADER || p[0] != tag)
      return false;
    *length = MapGet32(p + 1);
    p += PATH_FIELD_HEADER;
    return true;
  }
  // A field whose declared length is `bytes` and fits.
  bool Field(uint32_t tag, uint64_t bytes) {
    uint32_t length;
    // Header runs first because it sets the length compared next. If only the length is wrong, the
    // header is already consumed, so the caller must give up rather than retry.
    return Header(tag, &length) && length == bytes && bytes <= Left();
  }
};

// One path map's sub-fields, decoded, then linked.
bool ReadPathMap(Reader* r, PathStaticData* data, uint32_t index, uint32_t* nextNodeId, IPath::PortalTable* table) {
  // Eight 32-bit counts. The arrays below are sized only after their count was tested against the
  // bytes left, so a huge count fails before it can cause an allocation.
  if (!r->Field(0, 32))
    return false;
  uint32_t counts[8];
  for (uint32_t& c : counts)
    c = r->U32();
  PathMapRecords rec = {};
  rec.seedCount      = counts[0];
  rec.vertexCount    = counts[1];
  rec.trapezoidCount = counts[2];
  rec.xNodeCount     = counts[3];
  rec.yNodeCount     = counts[4];
  rec.sinkNodeCount  = counts[5];
  rec.portalCount    = counts[6];
  rec.referenceCount = counts[7];

  // Seeds: the length field holds 16 or 8 bytes a seed; the payload is 8.
  uint32_t length;
  // Three seeds may declare 24 or 48 bytes; 24 are read either way, and the next header is
  // expected right after them. Field() cannot serve here because it insists on one length.
  const uint64_t seedBytes = 8 * (uint64_t)rec.seedCount;
  if (!r->Header(11, &length) || (length != seedBytes && length != 2 * seedBytes) || seedBytes > r->Left())
    return false;
  CArray<PathSeed> seeds, vertices;
  seeds.SetCount(rec.seedCount);
  for (PathSeed& s : seeds) {
    s.x = r->F32();
    s.y = r->F32();
  }
  if (!r->Field(1, 8 * (uint64_t)rec.vertexCount))
    return false;
  vertices.SetCount(rec.vertexCount);
  for (PathSeed& v : vertices) {
    v.x = r->F32();
    v.y = r->F32();
  }
  if (!r->Field(2, (uint64_t)PATH_TRAPEZOID_BYTES * rec.trapezoidCount))
    return false;
  CArray<PathStoredTrapezoid> traps;
  traps.SetCount(rec.trapezoidCount);
  for (PathStoredTrapezoid& t : traps) {
    t.above[0]     = r->U32();
    t.above[1]     = r->U32();
    t.below[0]     = r->U32();
    t.below[1]     = r->U32();
    t.portalLeft   = (uint16_t)r->U16();
    t.portalRight  = (uint16_t)r->U16();
    t.topY         = r->F32();
    t.bottomY      = r->F32();
    t.topLeftX     = r->F32();
    t.topRightX    = r->F32();
    t.bottomLeftX  = r->F32();
    t.bottomRightX = r->F32();
  }
  if (!r->Field(3, 1))
    return false;
  rec.rootKind = (uint8_t)r->U8();
  if (!r->Field(4, (uint64_t)PATH_XNODE_BYTES * rec.xNodeCount))
    return false;
  CArray<PathStoredXNode> xs;
  xs.SetCount(rec.xNodeCount);
  for (PathStoredXNode& n : xs) {
    n.a     = r->U32();
    n.b     = r->U32();
    n.left  = r->U32();
    n.right = r->U32();
  }
  if (!r->Field(5, (uint64_t)PATH_YNODE_BYTES * rec.yNodeCount))
    return false;
  CArray<PathStoredYNode> ys;
  ys.SetCount(rec.yNodeCount);
  for (PathStoredYNode& n : ys) {
    n.vertex = r->U32();
    n.above  = r->U32();
    n.below  = r->U32();
  }
  if (!r->Field(6, (uint64_t)PATH_SINK_BYTES * rec.sinkNodeCount))
    return false;
  CArray<uint32_t> sinks, refs;
  sinks.SetCount(rec.sinkNodeCount);
  for (uint32_t& s : sinks)
    s = r->U32();
  // The references, tag 10, come before the portals, tag 9: the sub-fields do not follow the order
  // of their tags.
  if (!r->Field(10, 4 * (uint64_t)rec.referenceCount))
    return false;
  refs.SetCount(rec.referenceCount);
  for (uint32_t& s : refs)
    s = r->U32();
  if (!r->Field(9, (uint64_t)PATH_PORTAL_BYTES * rec.portalCount))
    return false;
  CArray<PathStoredPortal> portals;
  portals.SetCount(rec.portalCount);
  for (PathStoredPortal& q : portals) {
    q.trapezoidCount = (uint16_t)r->U16();
    q.firstReference = (uint16_t)r->U16();
    q.targetMap      = (uint16_t)r->U16();
    q.id             = (uint16_t)r->U16();
    q.flags          = (uint8_t)r->U8();
  }
  // The records only borrow the local arrays, which suffices because LinkPathMap copies or
  // resolves what it keeps before this function returns.
  rec.seeds      = seeds.Ptr();
  rec.vertices   = vertices.Ptr();
  rec.trapezoids = traps.Ptr();
  rec.xNodes     = xs.Ptr();
  rec.yNodes     = ys.Ptr();
  rec.sinkNodes  = sinks.Ptr();
  rec.references = refs.Ptr();
  rec.portals    = portals.Ptr();
  return IPath::LinkPathMap(data, index, rec, nextNodeId, table);
}

bool ReadPathMaps(Reader* r, PathStaticData* data) {
  uint32_t length;
  if (!r->Header(8, &length) || length > r->Left() || length < 4)
    return false;
  Reader         field = {r->p, r->p + length};
  const uint32_t count = field.U32();
  // Every path map takes at least its headers and counts: the count cannot
  // ask for more records than the field could hold.
  if (count < 1 || count > PATH_MAX_MAPS || (uint64_t)count * PATH_MAP_MIN_BYTES > field.Left())
    return false;
  // Sized in full before the first path map is read, because a portal may name a later one and
  // Check compares its target with this count.
  data->map.NewZero(count);
  // Shared by all path maps, since the two sides of a connection can lie in different ones. A
  // portal still without a partner at the end keeps a null pair.
  IPath::PortalTable table;
  uint32_t           nextNodeId = 1;
  for (uint32_t i = 0; i < count; ++i)
    if (!ReadPathMap(&field, data, i, &nextNodeId, &table))
      return false;
  r->p = field.p;
  return true;
}

bool ReadPropList(Reader* r, PathStaticData* data) {
  uint32_t length;
  if (!r->Header(12, &length) || length > r->Left() || length < 2)
    return false;
  const uint32_t count = r->U16();
  // Two bytes for the count and two an entry: 3 entries need 8 bytes. The second test keeps
  // SetPropList's precondition, so the path maps must have been read already.
  if (2 + 2 * (uint64_t)count > length || count > data->map.Count())
    return false;
  CArray<uint16_t> props;
  props.SetCount(count);
  for (uint16_t& p : props)
    p = (uint16_t)r->U16();
  IPath::SetPropList(data, count, props.Ptr());
  return true;
}

bool ReadObstacles(Reader* r, PathStaticData* data) {
  uint32_t length;
  if (!r->Header(13, &length) || length > r->Left() || length < 6)
    return false;
  PathObstacleGrid& g        = data->obstacles;
  g.columns                  = r->U16();
  g.rows                     = r->U16();
  const uint32_t count       = r->U16();
  const uint64_t cells       = (uint64_t)g.columns * g.rows;
  // Checked before the arrays are sized: three 16-bit values, 3 bytes a cell and 12 an obstacle. A
  // grid of 2 by 3 cells with 4 obstacles needs 6 + 18 + 48 = 72 bytes.
  if (6 + 3 * cells + 12 * (uint64_t)count > length)
    return false;
  g.obstacles.SetCount(count);
  CArray<uint32_t> firsts;
  g.cells.SetCount((uint32_t)cells);
  firsts.SetCount((uint32_t)cells);
  for (uint32_t i = 0; i < (uint32_t)cells; ++i) {
    g.cells[i].count = r->U8();
    firsts[i]        = r->U16();
    // A range may end exactly at the obstacle count: of 5 obstacles, first 3 with count 2 passes
    // and first 4 with count 2 fails.
    if (firsts[i] + g.cells[i].count > count)
      return false;
  }
  for (PathObstacle& o : g.obstacles) {
    o.x      = r->F32();
    o.y      = r->F32();
    o.radius = r->F32();
    if (!Finite(o.x) || !Finite(o.y) || !Finite(o.radius) || o.radius < 0.0f)
      return false;
  }
  // The cells point into the obstacle array, so it must not be resized after this.
  for (uint32_t i = 0; i < (uint32_t)cells; ++i)
    g.cells[i].first = g.obstacles.Ptr() + firsts[i];
  return true;
}

// Runs one step as a progress sub-task of the given weight.
bool Step(CMsProgress* progress, float weight, bool ok) {
  // The argument was evaluated before the call, so the step's reading is already over here. A
  // failed step and those after it still push and pop their tasks, which keeps the sequence of
  // weights the same.
  if (progress) {
    MsProgressPushTask(progress, weight);
    MsProgressPopTask(progress);
  }
  return ok;
}
}  // namespace

PathState* PathCreateFromBloat(const uint32_t guid[4], uint32_t bloatDataLength, const void* bloatData,
                               CMsProgress* progress) {
  ASSERT(bloatData || !bloatDataLength);
  PathState*      path = PathCreate(guid, 0, nullptr);
  PathStaticData* data = path->staticData;
  Reader          r    = {(const uint8_t*)bloatData, (const uint8_t*)bloatData + bloatDataLength};
  uint32_t        length;
  bool ok = r.Left() >= PATH_HEADER_BYTES && r.U32() == PATH_MAGIC && r.U32() == PATH_VERSION &&
            r.U32() != PATH_SEQUENCE_FAST_SAVE;
  ok = Step(progress, 0, ok);
  // Field 7 is skipped unread. Header must come first, since length has no value until it
  // succeeds; the comma expression then advances the cursor and yields true.
  ok = Step(progress, 0, ok && r.Header(7, &length) && length <= r.Left() && (r.p += length, true));
  ok = Step(progress, 0.9f, ok && ReadPathMaps(&r, data));
  ok = Step(progress, 0.1f, ok && ReadPropList(&r, data));
  ok = Step(progress, 0, ok && ReadObstacles(&r, data));
  if (ok && r.Field(14, 5)) {
    r.U32();  // the checksum the map was built with
    data->outOfSync = r.U8() != 0;
  } else {
    ok = false;
  }
  ok = Step(progress, 0, ok);
  ok = Step(progress, 0, ok && r.Field(255, 0));
  // One exit for a failure at any stage: the half-filled path is destroyed and the caller gets
  // null.
  if (!ok) {
    if (!EventIsPlayback())
      LogMsg(1, "Path: Failed to import data.");
    PathDestroy(path);
    return nullptr;
  }
  // Comes last, because the scratch is sized from the path maps just read.
  IPath::PrepareScratch(path);
  return path;
}
