// Chunk level of detail: box choice, leaf triangulation with forced splits,
// split exchange across chunk borders, index lists.
#include "engine/map/terrain/trnlod.h"

#include "base/rtl/err.h"
#include "base/rtl/math.h"
#include "base/rtl/mem.h"
#include "engine/gr/gr.h"
#include "engine/map/terrain/trnterrain.h"

namespace {

float s_detailFactor = 1.0f;

// Split nodes: blocks of 32, each with a link to the block before.
struct SplitBlock {
  SplitBlock*  prev;
  TrnSplitNode nodes[32];
};
SplitBlock*   s_blocks;
TrnSplitNode* s_freeNodes;
uint32_t      s_liveLists;

// Takes a node from the free list, first threading a new block of 32 into it when it is empty. The
// node comes back with its old link and no valid box, so the caller has to set both fields.
TrnSplitNode* NodeAlloc() {
  if (!s_freeNodes) {
    SplitBlock* b = (SplitBlock*)ALLOC(sizeof(SplitBlock));
    b->prev       = s_blocks;
    s_blocks      = b;
    for (TrnSplitNode& n : b->nodes) {
      n.next      = s_freeNodes;
      s_freeNodes = &n;
    }
  }
  TrnSplitNode* n = s_freeNodes;
  s_freeNodes     = n->next;
  return n;
}

// Nodes live inside the blocks, so this invalidates any node still on a list. The free list points
// into the same memory and has to be reset with it.
void FreeBlocks() {
  while (s_blocks) {
    SplitBlock* prev = s_blocks->prev;
    FREE(s_blocks);
    s_blocks = prev;
  }
  s_freeNodes = nullptr;
}

// Pending in-chunk splits {box, edge}: the box touches the edge with its
// start corner at the vertex that must exist.
struct Pending {
  uint32_t box, edge;
};
CArray<Pending> s_pending;
// Holds a chunk's former edge splits while TrnChunkTriangulate builds the new ones, so that the
// two can be compared.
TrnSplitList    s_prevLists[DIRECTIONS];
// Room for the finest chunk: 32 * 32 cells * 2 triangles * 3 indices = 6144.
uint16_t        s_indices[6144];

// Opposite directions differ in the lowest bit alone, so 2 (top) becomes 3 (bottom).
inline uint32_t Opposite(uint32_t d) { return d ^ 1; }
inline uint32_t EdgeOfDir(uint32_t d) {
  static const uint32_t e[4] = {EDGE_LEFT, EDGE_RIGHT, EDGE_TOP, EDGE_BOTTOM};
  return e[d];
}
inline uint32_t DirOfEdge(uint32_t e) {
  switch (e) {
    case EDGE_LEFT:
      return DIR_LEFT;
    case EDGE_RIGHT:
      return DIR_RIGHT;
    case EDGE_TOP:
      return DIR_TOP;
    case EDGE_BOTTOM:
      return DIR_BOTTOM;
    default:
      FATAL("Unknown edge type.");
      return 0;
  }
}

uint8_t ErrorOf(const TrnChunk* c, uint32_t b) { return b < TRN_SPLIT_BOXES ? c->m_errorField[b] : 0; }

// ---------------------------------------------------------------- geometry

struct Pt {
  int32_t x, y;
};

// Vertex k (0 apex, 1 left, 2 right) of node n of box b, in chunk cells.
Pt NodeVertex(uint32_t b, uint32_t n, uint32_t k) {
  const TrnBoxInfo& i = TrnBoxGet(b);
  const TrnTriNode& t = TrnBoxTables_().node[n];
  return {(int32_t)(i.ox + t.v[k][0] * i.size / 32u), (int32_t)(i.oy + t.v[k][1] * i.size / 32u)};
}

// The line of a box edge: x for vertical edges, y for horizontal ones.
int32_t EdgeLine(uint32_t b, uint32_t e) {
  const TrnBoxInfo& i = TrnBoxGet(b);
  switch (e) {
    case EDGE_LEFT:
      return i.ox;
    case EDGE_RIGHT:
      return i.ox + i.size;
    case EDGE_TOP:
      return i.oy;
    default:
      return i.oy + i.size;
  }
}

inline bool OnLine(Pt p, uint32_t e, int32_t line) { return (e & EDGE_VERTICAL ? p.x : p.y) == line; }
inline int32_t Along(Pt p, uint32_t e) { return e & EDGE_VERTICAL ? p.y : p.x; }

// The box of size m that touches the line of edge e (the edge of the box on
// the far side, facing back) with its segment starting at `along`.
uint32_t BoxAcross(uint32_t e, int32_t line, int32_t along, uint32_t m) {
  // e is the edge of the receiving box: its left edge lies on the line when
  // e is EDGE_LEFT, so the box starts at the line; its right edge, one size
  // before.
  switch (e) {
    case EDGE_LEFT:
      return TrnBoxAt(m, line, along);
    case EDGE_RIGHT:
      return TrnBoxAt(m, line - m, along);
    case EDGE_TOP:
      return TrnBoxAt(m, along, line);
    default:
      return TrnBoxAt(m, along, line - m);
  }
}

// Vertex position along the line that an encoded box names.
inline int32_t DecodeAlong(uint32_t box, uint32_t e) {
  const TrnBoxInfo& i = TrnBoxGet(box);
  return e & EDGE_VERTICAL ? i.oy : i.ox;
}

void RecordEdgeSplit(TrnChunk* c, Tiled2dDims counts, CArray<TrnEdgeEntry>* edgeList, uint32_t leaf, uint32_t n);

// Splits node n of leaf box b (making it present first), and the node
// across its hypotenuse so that the box stays free of T-junctions; a split
// hypotenuse on the box border is passed on to the box across.
void SplitNode(TrnChunk* c, Tiled2dDims counts, CArray<TrnEdgeEntry>* edgeList, uint32_t b, uint32_t n) {
  const TrnTriMap m = TrnBoxTriMap(c->m_tree, b);
  ASSERT(n < TrnTriNodeCount(m.size));
  // This return also ends the recursion: the partner across the hypotenuse calls back for n, which
  // is split by then.
  if (TrnTriIsSplit(m, n))
    return;
  if (!TrnTriPresent(m, n)) {
    ASSERTMSG(n >= 2, "success");
    // The children of n are 2n + 2 and 2n + 3, so its parent is (n - 2) / 2: nodes 6 and 7 both
    // lead to 2. Nodes 0 and 1 are the two roots and have no parent.
    SplitNode(c, counts, edgeList, b, (n - 2) / 2);
  }
  ASSERTMSG(!TrnTriIsSplit(m, n), "!triMap.IsTriSplit(triIndex)");
  ASSERT(2 * n + 3 < TrnTriNodeCount(m.size));
  // Both children are marked before the partner is visited. In the other order the two nodes would
  // keep calling each other.
  TrnTriSetPresent(m, 2 * n + 2);
  TrnTriSetPresent(m, 2 * n + 3);
  const TrnTriNode& t = TrnBoxTables_().node[n];
  if (!t.edge)
    SplitNode(c, counts, edgeList, b, t.across);
  else
    RecordEdgeSplit(c, counts, edgeList, b, n);
}

// Makes the point `along` of edge e of leaf box b a vertex of its triangles.
void EnsureVertex(TrnChunk* c, Tiled2dDims counts, CArray<TrnEdgeEntry>* edgeList, uint32_t b, uint32_t e,
                  int32_t along) {
  const TrnBoxInfo& i    = TrnBoxGet(b);
  const int32_t     line = EdgeLine(b, e);
  const int32_t     lo   = e & EDGE_VERTICAL ? i.oy : i.ox;
  // The ends of the edge are corners of the box and so are vertices already, and a box of one cell
  // has no point between them.
  if (along <= lo || along >= lo + (int32_t)i.size || i.size < 2)
    return;
  const TrnTriMap m = TrnBoxTriMap(c->m_tree, b);
  // The root with a leg on the edge: 0 has the left and top edges.
  uint32_t n = e == EDGE_LEFT || e == EDGE_TOP ? 0 : 1;
  // Walks down the triangles along the edge, splitting as it goes. On an edge from 0 to 8,
  // reaching 3 creates the vertices 4, 2 and 3 in turn; the splits in between put their vertex
  // inside the box.
  for (;;) {
    if (!TrnTriIsSplit(m, n))
      SplitNode(c, counts, edgeList, b, n);
    // The apex of either child is the midpoint of n's hypotenuse, the vertex that splitting n has
    // added.
    const Pt mid = NodeVertex(b, 2 * n + 2, 0);
    if (OnLine(mid, e, line) && Along(mid, e) == along)
      return;
    // The child with a side on the edge that holds the point.
    uint32_t next = 0;
    for (uint32_t ch = 2 * n + 2; ch <= 2 * n + 3 && !next; ++ch) {
      const Pt p[3] = {NodeVertex(b, ch, 0), NodeVertex(b, ch, 1), NodeVertex(b, ch, 2)};
      for (uint32_t s = 0; s < 3 && !next; ++s) {
        const Pt u = p[s], v = p[(s + 1) % 3];
        if (!OnLine(u, e, line) || !OnLine(v, e, line))
          continue;
        const int32_t a0 = Along(u, e), a1 = Along(v, e);
        // Strict comparisons are enough, because a point equal to an end of the side would have
        // been found as a vertex before. Children have indices of 2 or more, so 0 can stand for
        // "none yet".
        if ((a0 < along && along < a1) || (a1 < along && along < a0))
          next = ch;
      }
    }
    ASSERT(next);
    n = next;
  }
}

// Names the new vertex by a box across the edge, half the hypotenuse in size and starting at its
// midpoint. A hypotenuse from 0 to 8 on the line x = 8 gives the box of size 4 at (8, 4).
// ForceSplit later turns that box back into the vertex.
void RecordEdgeSplit(TrnChunk* c, Tiled2dDims counts, CArray<TrnEdgeEntry>* edgeList, uint32_t leaf, uint32_t n) {
  const TrnTriNode& t    = TrnBoxTables_().node[n];
  const uint32_t    e    = t.edge;
  const Pt          l    = NodeVertex(leaf, n, 1), r = NodeVertex(leaf, n, 2);
  const int32_t     a0   = Along(l, e), a1 = Along(r, e);
  const uint32_t    m    = (uint32_t)(a0 < a1 ? a1 - a0 : a0 - a1) / 2;  // half the hypotenuse
  const int32_t     mid  = (a0 + a1) / 2;
  const int32_t     line = EdgeLine(leaf, e);
  const TrnBoxInfo& box  = TrnBoxGet(leaf);
  const uint32_t    d    = DirOfEdge(e);
  const uint32_t    back = EdgeOfDir(Opposite(d));
  if (box.sideMask & (1u << d)) {
    // Across the chunk border: the neighbour's box, numbered in the
    // neighbour, with its segment starting at the new vertex.
    const bool inGrid = d == DIR_LEFT ? c->m_coord.x > 0
                        : d == DIR_RIGHT ? c->m_coord.x + 1 < counts.x
                        : d == DIR_TOP   ? c->m_coord.y > 0
                                         : c->m_coord.y + 1 < counts.y;
    if (!inGrid)
      return;
    // The shared border has the mirrored coordinate in the neighbour: this chunk's right border,
    // 32, is the neighbour's 0, and its left border, 0, is the neighbour's 32.
    const uint32_t a = BoxAcross(back, 32 - line, mid, m);
    TrnSplitList&  list = c->m_edgeSplits[d];
    // A box is listed once, which lets TrnChunkTriangulate take a smaller count as proof that a
    // split was lost.
    for (TrnSplitNode* s = list.head; s; s = s->next)
      if (s->box == a)
        return;
    TrnSplitNode* node = NodeAlloc();
    node->box          = a;
    node->next         = list.head;
    list.head          = node;
    ++list.m_count;
    TrnChunk* nb = c->m_neighbours[d];
    // Tells a built neighbour that splits from this side exist, so that TrnChunkRequestSplits can
    // ask for them again after the neighbour is triangulated anew.
    if (ChunkIsBuilt(nb))
      nb->m_pendingFrom |= (uint8_t)(1u << Opposite(d));
    // The bit keeps a chunk side from being queued twice; TrnChunkSendSplits clears it.
    if (!(c->m_splitsToBeSent & (1u << d))) {
      c->m_splitsToBeSent |= (uint8_t)(1u << d);
      edgeList->Add(TrnEdgeEntry{c->m_coord.x, c->m_coord.y, d});
    }
    return;
  }
  const uint32_t a = BoxAcross(back, line, mid, m);
  // The split is queued instead of being made at once, because the box across may still await
  // BoxTriangulate, which clears its triangles and would drop the split. If box a is itself split,
  // finer boxes already have a corner at this point.
  if (!TrnBoxIsSplit(c->m_tree, a))
    s_pending.Add(Pending{a, back});
}

// The leaf of the chunk's tree that holds box b must carry b's start corner
// on edge e.
void ForceSplit(TrnChunk* c, Tiled2dDims counts, CArray<TrnEdgeEntry>* edgeList, uint32_t b, uint32_t e) {
  const uint32_t leaf = TrnBoxFindLeaf(c->m_tree, b);
  // A leaf that is b itself already has the start corner as one of its own corners.
  if (leaf == b || TrnBoxIsSplit(c->m_tree, leaf))
    return;
  // Children of box b are numbered 4b + 1 to 4b + 4, so a coarser box that holds b has a smaller
  // index.
  ASSERTMSG(leaf < b, "leafBoxIndex < boxIndex");
  EnsureVertex(c, counts, edgeList, leaf, e, DecodeAlong(b, e));
}

void WorkOffPending(TrnChunk* c, Tiled2dDims counts, CArray<TrnEdgeEntry>* edgeList) {
  for (uint32_t i = 0; i < s_pending.Count(); ++i) {
    // ForceSplit can append to s_pending through RecordEdgeSplit. The count is therefore read anew
    // each time round, and the entry is copied since growing the array may move it. The loop ends
    // because an entry is added only when a node is newly split, and a chunk has finitely many
    // nodes.
    const Pending p = s_pending[i];
    ForceSplit(c, counts, edgeList, p.box, p.edge);
  }
  s_pending.Clear();
}

// The leaf of a tree that holds cell (x, y).
inline uint32_t LeafAt(const TrnChunkBox* tree, int32_t x, int32_t y) {
  return TrnBoxFindLeaf(tree, TrnBoxAt(1, (uint32_t)x, (uint32_t)y));
}

// Triangulates leaf box h: every corner of a finer box across one of its
// edges becomes a vertex.
void BoxTriangulate(TrnChunk* c, Tiled2dDims counts, CArray<TrnEdgeEntry>* edgeList, uint32_t h) {
  const TrnTriMap   m = TrnBoxTriMap(c->m_tree, h);
  const TrnBoxInfo& i = TrnBoxGet(h);
  TrnTriClear(m);
  TrnTriSetPresent(m, 0);
  TrnTriSetPresent(m, 1);
  if (i.size == 1)
    return;
  for (uint32_t d = 0; d < DIRECTIONS; ++d) {
    const TrnChunkBox* other = c->m_tree;
    int32_t            cx;  // the column or row of cells across the edge
    const bool         vertical = d < 2;
    if (i.sideMask & (1u << d)) {
      const TrnChunk* nb = c->m_neighbours[d];
      if (!ChunkIsBuilt(nb))
        continue;
      // The neighbour's new choice is read, not its m_tree: while the neighbour awaits
      // triangulation, m_tree still points at its previous boxes.
      other = &nb->m_newTree;
      // In the neighbour's own cells, its last column or row touches our left or top side, and its
      // first one our right or bottom side.
      cx    = d == DIR_LEFT || d == DIR_TOP ? 31 : 0;
    } else {
      cx = d == DIR_LEFT ? i.ox - 1 : d == DIR_RIGHT ? i.ox + i.size : d == DIR_TOP ? i.oy - 1 : i.oy + i.size;
    }
    const int32_t lo = vertical ? i.oy : i.ox;
    uint32_t      prevLeaf = vertical ? LeafAt(other, cx, lo) : LeafAt(other, lo, cx);
    // A change of leaf between cells a - 1 and a means that a box corner lies at a. Next to a box
    // of 8 at 0, two boxes of 4 change at a = 4; a box of equal or larger size causes no change.
    for (int32_t a = lo + 1; a < lo + (int32_t)i.size; ++a) {
      const uint32_t leaf = vertical ? LeafAt(other, cx, a) : LeafAt(other, a, cx);
      if (leaf != prevLeaf)
        EnsureVertex(c, counts, edgeList, h, EdgeOfDir(d), a);
      prevLeaf = leaf;
    }
  }
}

bool ListHas(const TrnSplitList& list, uint32_t box) {
  for (TrnSplitNode* s = list.head; s; s = s->next)
    if (s->box == box)
      return true;
  return false;
}

// The flag doubles as the mark of being on the list, so a chunk is added once however many
// neighbours ask for it.
void MarkTriangulate(TrnChunk* n, CArray<TrnChunkCoord>* list) {
  if (ChunkIsBuilt(n) && !n->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)) {
    n->FlagSet(CHUNK_FLAG_AWAITING_TRIANGULATION);
    list->Add(n->m_coord);
  }
}

}  // namespace

// ---------------------------------------------------------------- split lists

void TrnSplitListsAdd(uint32_t count) { s_liveLists += count; }

// Gives the nodes back to the pool but keeps the blocks allocated for later lists.
void TrnSplitListFree(TrnSplitList* list) {
  while (TrnSplitNode* n = list->head) {
    list->head  = n->next;
    n->next     = s_freeNodes;
    s_freeNodes = n;
  }
  list->m_count = 0;
}

// Counts lists, not nodes. Once the count reaches 0 the blocks go, so a list that is released must
// not be walked or freed afterwards.
void TrnSplitListRelease(uint32_t count) {
  ASSERT(s_liveLists >= count);
  s_liveLists -= count;
  if (!s_liveLists)
    FreeBlocks();
}

void TrnSplitPoolFree() {
  for (TrnSplitList& l : s_prevLists)
    TrnSplitListFree(&l);
  s_pending.Clear();
  s_pending.Trim();
  // These are the four s_prevLists, which must have been counted in through TrnSplitListsAdd.
  TrnSplitListRelease(4);
}

uint32_t TrnSplitPoolBlocks() {
  uint32_t n = 0;
  for (SplitBlock* b = s_blocks; b; b = b->prev)
    ++n;
  return n;
}

// ---------------------------------------------------------------- levels

void TerrainSetDetailScale(TrnTerrain* terrain, float scale) {
  // Written so that a NaN fails the comparison and becomes 0.1. The upper bound keeps the
  // reciprocal above 0, as TrnLodWeight divides by it.
  float f = scale > 0.1f ? scale : 0.1f;
  if (!(f <= 1e6f))
    f = 1e6f;
  MathFastRecip(&f);
  s_detailFactor = f;
  if (terrain) {
    ASSERTMSG(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    terrain->updateMgr.m_updateFlags |= UPDATE_FLAG_REEVALUATE;
  }
}

float TrnLodDetailFactor() { return s_detailFactor; }

float TrnLodWeight(const GrPoint3& camera, const GrPoint3& p) {
  const float dx = camera.x - p.x, dy = camera.y - p.y, dz = camera.z - p.z;
  const float d2 = dx * dx + dy * dy + dz * dz;
  float       d  = d2;
  MathFastSqrt(&d);
  float r = s_detailFactor * 5000.0f;
  MathFastRecip(&r);
  // The fourth-power term takes over far away: with a factor of 1, a distance of 5000 weighs about
  // 1.01, but 50000 weighs about 135 instead of 10.
  return (d + 1e-13f * (d2 * d2)) * r;
}

uint32_t TrnChunkEvalLevel(TrnChunk* c, TrnTerrain* terrain, const GrPoint3& cam) {
  const float x0 = c->m_corner[0], y1 = c->m_corner[1];
  const float dx = cam.x > x0 + 3072.0f ? cam.x - (x0 + 3072.0f) : cam.x < x0 ? x0 - cam.x : 0.0f;
  const float dy = cam.y > y1 ? cam.y - y1 : cam.y < y1 - 3072.0f ? (y1 - 3072.0f) - cam.y : 0.0f;
  // The distance is the larger of the two axis gaps to the chunk's square and ignores height; it
  // is 0 while the camera is above or below the chunk.
  const float D  = (dx > dy ? dx : dy) * s_detailFactor;
  c->m_distance  = D;
  const uint32_t q = terrain->tex.texQuality;
  const float    T = q < 2 ? 1535.69287109375f : 3071.69287109375f;
  // A camera far off the map would overflow the conversion: every level
  // past 3 is 3.
  const float    over = D - T > 0 ? (D - T) / 3072.0f : 0.0f;
  // Rounding up makes level 0 end exactly at T. With quality 2 and a factor of 1, D = 5000 gives
  // (5000 - 3071.69) / 3072 = 0.63, hence level 1.
  const int32_t  L    = over > 3.0f || !(over == over) ? 3 : (int32_t)MathCeilToUnsigned(over);
  const int32_t  old  = c->m_level;
  c->m_level          = L;
  // Read before the flags change below, since the result depends on whether the boxes were all
  // split until now.
  const bool allBefore = c->FlagTest(CHUNK_FLAG_ALL_BOXES);
  if (q < 2) {
    if (L == 0) {
      c->FlagClear(CHUNK_FLAG_FULL | CHUNK_FLAG_WANTS_FULL);
      c->FlagSet(CHUNK_FLAG_ALL_BOXES);
    } else {
      c->FlagClear(CHUNK_FLAG_FULL | CHUNK_FLAG_WANTS_FULL | CHUNK_FLAG_ALL_BOXES);
    }
    return L != old ? 2 : 0;
  }
  if (L == 0) {
    // Has to be tested before CHUNK_FLAG_FULL is set, so that the request is raised on entering
    // the full state and not repeated while it lasts.
    if (!c->FlagTest(CHUNK_FLAG_FULL))
      c->FlagSet(CHUNK_FLAG_WANTS_FULL);
    c->FlagSet(CHUNK_FLAG_FULL | CHUNK_FLAG_ALL_BOXES);
    return allBefore ? 0 : 1;
  }
  c->FlagClear(CHUNK_FLAG_FULL | CHUNK_FLAG_WANTS_FULL | CHUNK_FLAG_ALL_BOXES);
  return allBefore ? 1 : L != old ? 2 : 0;
}

void TrnChunkChooseBoxes(TrnChunk* c, const GrPoint3& cam, bool* changed, uint32_t* edgeMask) {
  const float x0 = c->m_corner[0], y1 = c->m_corner[1];
  // Distances are worked out at the four chunk corners and interpolated for the boxes. The corner
  // heights are stored top left, top right, bottom left, bottom right.
  const float wTL = TrnLodWeight(cam, GrPoint3{x0, y1, c->m_cornerHeights[0]});
  const float wTR = TrnLodWeight(cam, GrPoint3{x0 + 3072.0f, y1, c->m_cornerHeights[1]});
  const float wBR = TrnLodWeight(cam, GrPoint3{x0 + 3072.0f, y1 - 3072.0f, c->m_cornerHeights[3]});
  const float wBL = TrnLodWeight(cam, GrPoint3{x0, y1 - 3072.0f, c->m_cornerHeights[2]});
  TrnChunkBox* tree = &c->m_newTree;
  TrnChunkBox* prev = &c->m_prevTree;
  MemZero(tree->map, TRN_BOX_MAP_BYTES);
  tree->map[0]    = 0xFF;
  tree->leafCount = 1;
  tree->signature = 0;
  uint32_t mask = 0;
  uint16_t stack[4 * CHUNK_SIZE_LOG2 + 4];
  uint32_t top = 0;
  stack[top++] = 0;
  while (top) {
    const uint32_t    b = stack[--top];
    const TrnBoxInfo& i = TrnBoxGet(b);
    const uint32_t    B = i.size;
    ASSERTMSG(B >= 2, "boxSize >= 2");
    const float u = (float)i.ox / 32.0f, v = (float)i.oy / 32.0f;
    const float tp = wTL + (wTR - wTL) * u, bt = wBL + (wBR - wBL) * u;
    float       w  = (tp + (bt - tp) * v) * 0.6666667f;
    // Far cameras and large detail scales: any weight past 64 asks for the
    // whole box, and the conversion stays in range.
    if (!(w >= 0))
      w = 0;
    if (w > 64.0f)
      w = 64.0f;
    // Turns the weight into the wanted box size, a power of two: below 1 it is a single cell, and
    // 3.2 gives 2 * 3 + 1 = 7, whose top bit makes it 4 cells.
    uint32_t C = 1u << MathHighBitPos(2 * (uint32_t)MathFloorToInt(w) + 1);
    if (C > B)
      C = B;
    // Goes down through first children to the box of size C at the start corner of b; the loop
    // after it climbs from there as long as merging costs little.
    uint32_t p = b;
    while (TrnBoxGet(p).size > C)
      p = 4 * p + 1;
    while (C < B) {
      const uint32_t q  = (p - 1) / 4;
      bool           ok = true;
      for (uint32_t s = 4 * q + 1; s <= 4 * q + 4 && ok; ++s)
        ok = (uint32_t)(ErrorOf(c, q) - ErrorOf(c, s)) <= 6;
      if (!ok)
        break;
      C *= 2;
      p = q;
    }
    // Roughness overrides distance: a box with an error above 40 is split even when its weight
    // asks for the whole box.
    if (C == B && ErrorOf(c, b) > 40)
      C = B / 2;
    if (C < B) {
      if (!TrnBoxIsSplit(tree, b))
        TrnBoxSplit(tree, b);
      // The mask collects the chunk sides touched by a box whose split state differs from the
      // previous tree. Neighbours on those sides have to be stitched again.
      if (!TrnBoxIsSplit(prev, b))
        mask |= i.sideMask;
      if (B > 2)
        for (uint32_t k = 4; k-- > 0;)
          stack[top++] = (uint16_t)(4 * b + 1 + k);
    } else if (TrnBoxIsSplit(prev, b)) {
      mask |= i.sideMask;
    }
  }
  *changed  = tree->leafCount != prev->leafCount || tree->signature != prev->signature;
  *edgeMask = mask;
}

void TrnChunkPredecimate(TrnChunk* c, const GrPoint3& cam, CArray<TrnChunkCoord>* list) {
  // Must come before the new choice, which overwrites m_newTree and is compared with this copy.
  TrnBoxTreeCopy(&c->m_prevTree, &c->m_newTree);
  bool     changed;
  uint32_t mask;
  if (c->FlagTest(CHUNK_FLAG_ALL_BOXES)) {
    changed = c->m_prevTree.signature != 0xFFFFFFFF;
    TrnBoxTreeSetFull(&c->m_newTree);
    mask = changed ? 15 : 0;
  } else {
    TrnChunkChooseBoxes(c, cam, &changed, &mask);
  }
  ASSERTMSG(!c->m_splitsToBeSent, "!m_splitsToBeSent");
  if (c->FlagTest(CHUNK_FLAG_RETRIANGULATE)) {
    c->FlagClear(CHUNK_FLAG_RETRIANGULATE);
    changed = true;
  }
  if (c->FlagTest(CHUNK_FLAG_UNTRIANGULATED))
    mask = 15;
  if (changed) {
    // The present triangles belong to the old boxes, so m_tree stays on them until
    // TrnChunkTriangulate switches to the new tree.
    c->m_tree = &c->m_prevTree;
    MarkTriangulate(c, list);
  } else {
    TrnBoxTreeMoveLeaves(&c->m_newTree, &c->m_prevTree);
  }
  for (uint32_t d = 0; d < DIRECTIONS; ++d)
    if (mask & (1u << d))
      MarkTriangulate(c->m_neighbours[d], list);
}

void TrnChunkTriangulate(TrnChunk* c, Tiled2dDims counts, CArray<TrnChunkCoord>* list, CArray<TrnEdgeEntry>* edges) {
  ASSERTMSG(c->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION), "FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)");
  TrnBoxTreeCollectLeaves(&c->m_newTree);
  for (uint32_t d = 0; d < DIRECTIONS; ++d) {
    ASSERTMSG(!s_prevLists[d].m_count, "!m_count");
    // The old nodes move to s_prevLists and the chunk starts with empty lists, which
    // RecordEdgeSplit fills anew. The neighbours' pending bits are cleared for the same reason.
    s_prevLists[d]     = c->m_edgeSplits[d];
    c->m_edgeSplits[d] = TrnSplitList{};
    if (TrnChunk* nb = c->m_neighbours[d]; ChunkIsBuilt(nb))
      nb->m_pendingFrom &= (uint8_t)~(1u << Opposite(d));
  }
  c->m_tree = &c->m_newTree;
  // A chunk with every box split has single cells only: nothing to stitch,
  // and its triangle bitmap is full.
  if (!c->FlagTest(CHUNK_FLAG_ALL_BOXES)) {
    s_pending.Clear();
    TrnLeafReader r = TrnLeafRead(&c->m_newTree.leaves);
    for (uint32_t i = 0; i < c->m_newTree.leaves.count; ++i)
      BoxTriangulate(c, counts, edges, TrnLeafNext(&r));
    // Runs after every leaf has its triangles, as BoxTriangulate would wipe splits forced into a
    // leaf before its turn.
    WorkOffPending(c, counts, edges);
  }
  for (uint32_t d = 0; d < DIRECTIONS; ++d) {
    TrnChunk* nb = c->m_neighbours[d];
    if (ChunkIsBuilt(nb) && !nb->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)) {
      // A split that is gone may have left extra vertices in the neighbour, which can be removed
      // only by triangulating it again. Equal counts prove nothing: {a, b} becoming {b, c} has
      // still lost a. Added splits need no such step, since they are sent across the edge.
      bool lost = c->m_edgeSplits[d].m_count < s_prevLists[d].m_count;
      for (TrnSplitNode* s = s_prevLists[d].head; s && !lost; s = s->next)
        lost = !ListHas(c->m_edgeSplits[d], s->box);
      if (lost)
        MarkTriangulate(nb, list);
    }
    TrnSplitListFree(&s_prevLists[d]);
  }
  c->FlagClear(CHUNK_FLAG_AWAITING_TRIANGULATION | CHUNK_FLAG_UNTRIANGULATED);
  TrnChainClear(&c->m_prevTree.leaves);
}

void TrnChunkRequestSplits(TrnChunk* c, CArray<TrnEdgeEntry>* edges) {
  for (uint32_t d = 0; d < DIRECTIONS; ++d) {
    if (!(c->m_pendingFrom & (1u << d)))
      continue;
    TrnChunk* nb = c->m_neighbours[d];
    if (!ChunkIsBuilt(nb))
      continue;
    const uint32_t back = Opposite(d);
    // Triangulating c has cleared the splits that this neighbour forced on it, so the neighbour's
    // side facing c is queued to be sent again.
    if (!(nb->m_splitsToBeSent & (1u << back))) {
      nb->m_splitsToBeSent |= (uint8_t)(1u << back);
      edges->Add(TrnEdgeEntry{nb->m_coord.x, nb->m_coord.y, back});
    }
  }
}

void TrnChunkSendSplits(TrnChunk* c, Tiled2dDims counts, TrnChunk* n, uint32_t d, CArray<TrnEdgeEntry>* edges) {
  ASSERTMSG(d < DIRECTIONS, "direction < DIRECTIONS");
  c->m_splitsToBeSent &= (uint8_t)~(1u << d);
  // A neighbour that is still to be triangulated asks again afterwards.
  if (n->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION | CHUNK_FLAG_UNTRIANGULATED))
    return;
  s_pending.Clear();
  const uint32_t e = EdgeOfDir(Opposite(d));
  // The boxes were numbered in n when they were recorded, so they can be used on its tree
  // directly. Splits they cause on n's own borders add new entries to the edge list.
  for (TrnSplitNode* s = c->m_edgeSplits[d].head; s; s = s->next)
    s_pending.Add(Pending{s->box, e});
  WorkOffPending(n, counts, edges);
}

void TrnChunkBuildIndices(TrnChunk* c) {
  ASSERTMSG(c->FlagTest(CHUNK_FLAG_AWAITING_MODELING), "FlagTest(CHUNK_FLAG_AWAITING_MODELING)");
  ASSERTMSG(!c->m_indexBuffer.indices, "!m_indexBuffer.indices");
  c->FlagClear(CHUNK_FLAG_AWAITING_MODELING);
  if (c->FlagTest(CHUNK_FLAG_FULL)) {
    // A full chunk gets no index list of its own, which the null pointer shows.
    c->m_indexBuffer = TrnIndexBuffer{4096, 0, nullptr};
    return;
  }
  const TrnBoxTables& t     = TrnBoxTables_();
  TrnChunkBox*        tree  = c->m_tree;
  uint32_t            count = 0, maxIndex = 0;
  TrnLeafReader       r     = TrnLeafRead(&tree->leaves);
  for (uint32_t i = 0; i < tree->leaves.count; ++i) {
    const uint32_t    b     = TrnLeafNext(&r);
    const TrnBoxInfo& box   = t.box[b];
    const TrnTriMap   m     = TrnBoxTriMap(tree, b);
    const uint32_t    nodes = TrnTriNodeCount(box.size);
    uint16_t          stack[24];
    uint32_t          top = 0;
    stack[top++]          = 1;
    stack[top++]          = 0;
    while (top) {
      const uint32_t n = stack[--top];
      if (!TrnTriPresent(m, n))
        continue;
      const uint32_t c2 = 2 * n + 2;
      // A node with children is replaced by them and not drawn itself. The bound comes first,
      // because the last level has no children in the box's bitmap.
      if (c2 < nodes && (TrnTriPresent(m, c2) || TrnTriPresent(m, c2 + 1))) {
        stack[top++] = (uint16_t)(c2 + 1);
        stack[top++] = (uint16_t)c2;
        continue;
      }
      ASSERT(count + 3 <= 6144);
      for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t x  = box.ox + t.node[n].v[k][0] * box.size / 32u;
        const uint32_t y  = box.oy + t.node[n].v[k][1] * box.size / 32u;
        const uint16_t id = t.xyToId[y * 33 + x];
        s_indices[count++] = id;
        maxIndex           = id > maxIndex ? id : maxIndex;
      }
    }
  }
  c->m_indexBuffer.count       = count;
  // Vertices are numbered coarse first, so a chunk of large boxes uses low ids and needs just the
  // leading part of the vertex array.
  c->m_indexBuffer.vertexCount = maxIndex + 1;
  c->m_indexBuffer.indices     = (uint16_t*)ALLOC((size_t)(count ? count : 1) * 2);
  // The static array is reused for the next chunk, so the chunk keeps a copy of its own; the
  // assertion at the top requires the former one to be gone.
  MemCopy(c->m_indexBuffer.indices, s_indices, (size_t)count * 2);
}
