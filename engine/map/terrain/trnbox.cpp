// Box tables, box trees and their leaf lists, triangle tables, the vertex
// numbering, and the chunk error and peak fields.
#include "engine/map/terrain/trnbox.h"

#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "engine/map/terrain/trnchunk.h"
#include "engine/map/terrain/trnlight.h"
#include "engine/map/terrain/trnterrain.h"

namespace {

// Set as the last act of TrnBoxTablesInit, so TrnBoxTables_ asserts until the tables are complete.
TrnBoxTables* s_tables;

// Depth in the quadtree for a power of two side: 32 gives 0, 8 gives 2, 1 gives 5.
uint32_t LevelOf(uint32_t size) {
  uint32_t l = 0;
  while ((32u >> l) > size)
    ++l;
  return l;
}

// Leaf-curve positions of the single cells: the closed Moore curve over the
// 32 x 32 cells, from cell (0, 15).
struct Turtle {
  // Direction 0 is +x, 1 is +y, and so on round. pos holds the order of visit for each cell, by
  // rows.
  int32_t  x = 0, y = 15, dir = 0;
  uint16_t pos[32 * 32];
  uint32_t n = 0;
  void     Visit() { pos[y * 32 + x] = (uint16_t)n++; }
};

// Rewrites L and R by the curve's rules down to depth 0, where they draw nothing; only F moves and
// records a cell. An L of depth d makes 4^d - 1 moves, so at depth 4 it fills a 16 x 16 quadrant
// with 255.
void Expand(Turtle* t, char c, int depth) {
  static const char* const kL = "-RF+LFL+FR-";
  static const char* const kR = "+LF-RFR-FL+";
  static const int32_t     dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
  switch (c) {
    case 'L':
    case 'R':
      if (depth > 0)
        for (const char* p = c == 'L' ? kL : kR; *p; ++p)
          Expand(t, *p, depth - 1);
      break;
    case 'F':
      t->x += dx[t->dir], t->y += dy[t->dir];
      ASSERT(t->x >= 0 && t->x < 32 && t->y >= 0 && t->y < 32);
      t->Visit();
      break;
    case '+':
      t->dir = (t->dir + 1) & 3;
      break;
    case '-':
      t->dir = (t->dir + 3) & 3;
      break;
  }
}

uint32_t s_pathNodes[6][1024][2];  // per depth difference k: the sub-square (qy 2^k + qx) -> two nodes

}  // namespace

// Walks down from the root, taking one bit of y and one of x at each level. Size 8 at (24, 8)
// picks child 1 of the root, box 2, then child 3 of that, 4 * 2 + 1 + 3 = 12.
uint32_t TrnBoxAt(uint32_t size, uint32_t ox, uint32_t oy) {
  uint32_t b = 0, s = 32;
  while (s > size) {
    s >>= 1;
    b = 4 * b + 1 + ((oy / s) & 1) * 2 + ((ox / s) & 1);
  }
  return b;
}

const TrnBoxTables& TrnBoxTables_() {
  ASSERTMSG(s_tables, "TrnBoxTablesInit");
  return *s_tables;
}

void TrnBoxTablesInit() {
  if (s_tables)
    return;
  TrnBoxTables* t = (TrnBoxTables*)ALLOCZERO(sizeof(TrnBoxTables));

  // Boxes: size, origin, sides, neighbours, triangle bit offsets.
  t->box[0] = TrnBoxInfo{32, 0, 0, 15, {0, 0, 0, 0}, 0, {}, 0};
  // Children have higher numbers than their parent, so the parent's entry is already filled when
  // it is read here.
  for (uint32_t b = 0; b < TRN_SPLIT_BOXES; ++b) {
    const TrnBoxInfo& p = t->box[b];
    const uint32_t    s = p.size / 2u;
    for (uint32_t k = 0; k < 4; ++k) {
      TrnBoxInfo& c = t->box[4 * b + 1 + k];
      c.size        = (uint8_t)s;
      c.ox          = (uint8_t)(p.ox + (k & 1) * s);
      c.oy          = (uint8_t)(p.oy + (k >> 1) * s);
      // Each child owns a quarter of its parent's 4 * size * size triangle bits: the children of
      // the root start at 0, 1024, 2048 and 3072. Boxes of different sizes therefore share bits,
      // and those of one size never do.
      c.m_bitOffset = (uint16_t)(p.m_bitOffset + k * 4 * s * s);
    }
  }
  for (uint32_t b = 0; b < TRN_BOXES; ++b) {
    TrnBoxInfo&    i = t->box[b];
    const uint32_t s = i.size;
    i.sideMask = (uint8_t)((i.ox == 0 ? 1 : 0) | (i.ox + s == 32 ? 2 : 0) | (i.oy == 0 ? 4 : 0) | (i.oy + s == 32 ? 8 : 0));
    // The origin wraps at the chunk's side, so a box on the side gets the box on the opposite
    // side, meant for the adjacent chunk. For size 8 at ox 0 the left one is at 24; sideMask tells
    // when this happened.
    i.adjacent[DIR_LEFT]   = (uint16_t)TrnBoxAt(s, (i.ox + 32 - s) & 31, i.oy);
    i.adjacent[DIR_RIGHT]  = (uint16_t)TrnBoxAt(s, (i.ox + s) & 31, i.oy);
    i.adjacent[DIR_TOP]    = (uint16_t)TrnBoxAt(s, i.ox, (i.oy + 32 - s) & 31);
    i.adjacent[DIR_BOTTOM] = (uint16_t)TrnBoxAt(s, i.ox, (i.oy + s) & 31);
  }

  // The leaf curve: children in curve order and the next box of each size.
  Turtle turtle;
  // The start cell is recorded by hand, as F records only the cell it moves to. Four quadrants of
  // 255 moves and three linking moves add 1023, which makes the 1024 asserted below.
  turtle.Visit();
  for (const char* p = "LFL+F+LFL"; *p; ++p)
    Expand(&turtle, *p, 4);
  ASSERT(turtle.n == 1024);
  std::vector<uint32_t> first(TRN_BOXES), byPos[6];
  for (uint32_t l = 0; l < 6; ++l)
    byPos[l].assign(1u << (2 * l), 0);
  for (uint32_t b = 0; b < TRN_BOXES; ++b) {
    const TrnBoxInfo& i = t->box[b];
    // The curve fills each aligned square in one unbroken run, so the lowest position in a box is
    // a multiple of its area, and m / area is the box's rank among those of its size.
    uint32_t          m = 0xFFFF;
    for (uint32_t y = i.oy; y < i.oy + i.size; ++y)
      for (uint32_t x = i.ox; x < i.ox + i.size; ++x)
        m = m < turtle.pos[y * 32 + x] ? m : turtle.pos[y * 32 + x];
    first[b] = m;
    const uint32_t l = LevelOf(i.size);
    byPos[l][m / (i.size * i.size)] = b;
    if (i.size == 1)
      t->curveCells[m] = (uint16_t)b;
  }
  for (uint32_t b = 0; b < TRN_BOXES; ++b) {
    TrnBoxInfo&    i     = t->box[b];
    const uint32_t area  = i.size * i.size;
    const uint32_t l     = LevelOf(i.size);
    // The curve is closed, so the modulo leads the last box back to the first. The root is its own
    // successor.
    i.curveNext          = (uint16_t)byPos[l][(first[b] / area + 1) % (1024 / area)];
    if (b < TRN_SPLIT_BOXES) {
      // An insertion sort of the four children by their first curve position; the numbering itself
      // goes row by row.
      uint32_t c[4] = {4 * b + 1, 4 * b + 2, 4 * b + 3, 4 * b + 4};
      for (uint32_t a = 1; a < 4; ++a)
        for (uint32_t z = a; z > 0 && first[c[z]] < first[c[z - 1]]; --z) {
          uint32_t tmp = c[z];
          c[z] = c[z - 1], c[z - 1] = tmp;
        }
      for (uint32_t k = 0; k < 4; ++k)
        i.curveChildren[k] = (uint16_t)c[k];
    }
  }

  // Triangle nodes in doubled coordinates while building (midpoints of the
  // deepest hypotenuses are half cells).
  struct N {
    int32_t v[3][2];
  };
  std::vector<N> nodes(TRN_NODES);
  // v[0] is the apex with the right angle, v[1] and v[2] are the ends of the hypotenuse. The two
  // roots share the chunk's diagonal.
  nodes[0] = N{{{0, 0}, {64, 0}, {0, 64}}};
  nodes[1] = N{{{64, 64}, {0, 64}, {64, 0}}};
  // Breadth-first: the children of n are 2n + 2 and 2n + 3, and depth d starts at (2 << d) - 2,
  // that is at 0, 2, 6, 14. The depth loops here and below search for that start.
  for (uint32_t n = 0; 2 * n + 3 < TRN_NODES; ++n) {
    const N& p = nodes[n];
    const int32_t* A = p.v[0];
    const int32_t* L = p.v[1];
    const int32_t* R = p.v[2];
    ASSERT(L[0] != R[0] || L[1] != R[1]);
    const int32_t M[2] = {(L[0] + R[0]) / 2, (L[1] + R[1]) / 2};
    uint32_t      d    = 0;
    while ((2u << (d + 1)) - 2 <= n)
      ++d;
    // Both halves take the hypotenuse midpoint as apex and one leg of the parent as their
    // hypotenuse, and keep the parent's winding. Which half comes first alternates with the depth.
    const int32_t* c2[3] = {M, R, A};
    const int32_t* c3[3] = {M, A, L};
    N a, b;
    for (uint32_t k = 0; k < 3; ++k)
      for (uint32_t j = 0; j < 2; ++j) {
        a.v[k][j] = (d & 1 ? c3 : c2)[k][j];
        b.v[k][j] = (d & 1 ? c2 : c3)[k][j];
      }
    nodes[2 * n + 2] = a;
    nodes[2 * n + 3] = b;
  }
  // The node across each hypotenuse: the other node of that depth with the
  // same hypotenuse midpoint, or the mirrored one of the adjacent box.
  std::vector<int32_t> byMid(11 * 65 * 65, -1);
  auto Key = [](uint32_t d, int32_t mx, int32_t my) { return (d * 65 + (uint32_t)my) * 65 + (uint32_t)mx; };
  for (uint32_t n = 0; n < TRN_NODES; ++n) {
    uint32_t d = 0;
    while ((2u << (d + 1)) - 2 <= n)
      ++d;
    t->node[n].depth = (uint8_t)d;
    const N&      p  = nodes[n];
    const int32_t mx = (p.v[1][0] + p.v[2][0]) / 2, my = (p.v[1][1] + p.v[2][1]) / 2;
    int32_t&      e  = byMid[Key(d, mx, my)];
    if (e >= 0) {
      t->node[n].across = (uint16_t)e;
      t->node[e].across = (uint16_t)n;
      e                 = -2;
    } else {
      e = (int32_t)n;
    }
    uint8_t edge = 0;
    if (p.v[1][0] == p.v[2][0])
      edge = p.v[1][0] == 0 ? EDGE_LEFT : p.v[1][0] == 64 ? EDGE_RIGHT : 0;
    else if (p.v[1][1] == p.v[2][1])
      edge = p.v[1][1] == 0 ? EDGE_TOP : p.v[1][1] == 64 ? EDGE_BOTTOM : 0;
    t->node[n].edge = edge;
    for (uint32_t k = 0; k < 3; ++k)
      for (uint32_t j = 0; j < 2; ++j)
        t->node[n].v[k][j] = (uint8_t)(p.v[k][j] / 2);  // exact for every node's apex and legs used
  }
  for (uint32_t n = 0; n < TRN_NODES; ++n) {
    if (!t->node[n].edge)
      continue;
    const N&      p  = nodes[n];
    int32_t       mx = (p.v[1][0] + p.v[2][0]) / 2, my = (p.v[1][1] + p.v[2][1]) / 2;
    const uint8_t e  = t->node[n].edge;
    // Mirrors the midpoint to the opposite side: a left-edge node with midpoint (0, 32) looks up
    // (64, 32) at its own depth. The result is a node number within the adjacent box, not in this
    // one.
    if (e == EDGE_LEFT || e == EDGE_RIGHT)
      mx = 64 - mx;
    else
      my = 64 - my;
    const int32_t m = byMid[Key(t->node[n].depth, mx, my)];
    ASSERTMSG(m >= 0, "No hypotenuse found\n");
    t->node[n].across = (uint16_t)m;
  }

  // Vertex ids: the corners and the centre, then each point as it is first
  // an apex.
  for (uint16_t& id : t->xyToId)
    id = 0xFFFF;
  uint32_t next = 0;
  auto     Number = [&](int32_t x, int32_t y) {
    if (t->xyToId[y * 33 + x] != 0xFFFF)
      return;
    t->xyToId[y * 33 + x] = (uint16_t)next;
    t->idToXy[next][0]    = (uint8_t)x;
    t->idToXy[next][1]    = (uint8_t)y;
    ++next;
  };
  // This order fixes ids 0 to 4. Points met again keep their first id, and since nodes run from
  // coarse to fine, a vertex that first appears in a coarser split has the lower id.
  Number(0, 32), Number(0, 0), Number(32, 0), Number(32, 32), Number(16, 16);
  for (uint32_t n = 0; n < TRN_NODES; ++n)
    Number(nodes[n].v[0][0] / 2, nodes[n].v[0][1] / 2);
  ASSERT(next == TRN_GRID_POINTS);

  // Sub-square nodes: at depth 2k the nodes come in pairs filling each
  // square of side 32 / 2^k.
  for (uint32_t k = 0; k <= 5; ++k) {
    // The index range of depth 2k. For k = 1 it is 6 to 13, eight nodes for four squares. The
    // lower left of a node's bounds in doubled coordinates, divided by the doubled side, names its
    // square.
    const uint32_t lo = (2u << (2 * k)) - 2, hi = (2u << (2 * k + 1)) - 2;
    for (uint32_t q = 0; q < 1024; ++q)
      s_pathNodes[k][q][0] = s_pathNodes[k][q][1] = 0xFFFFFFFF;
    for (uint32_t n = lo; n < hi && n < TRN_NODES; ++n) {
      const N& p    = nodes[n];
      int32_t  minX = 64, minY = 64;
      for (uint32_t v = 0; v < 3; ++v)
        minX = p.v[v][0] < minX ? p.v[v][0] : minX, minY = p.v[v][1] < minY ? p.v[v][1] : minY;
      const uint32_t side = 64u >> k;
      const uint32_t q    = (minY / side) * (1u << k) + minX / side;
      s_pathNodes[k][q][s_pathNodes[k][q][0] == 0xFFFFFFFF ? 0 : 1] = n;
    }
  }

  // The coordinates stop 1/2048 short of 0 and 1. Both ends are stored directly so that they are
  // exact, and the rest is spaced evenly between them; point 16 falls on 0.5.
  const float t0 = 1.0f / 2048.0f, t32 = 2047.0f / 2048.0f;
  t->texCoord[0]  = t0;
  t->texCoord[32] = t32;
  for (uint32_t i = 1; i < 32; ++i)
    t->texCoord[i] = t0 + ((float)i / 32.0f) * (t32 - t0);
  s_tables = t;
}

// Gives the two triangles of the box leaf that fill the square of the smaller box p. p must lie
// inside leaf and be one to five levels smaller. For the root and the size 8 box at (24, 8), k is
// 2 and the entry is 1 * 4 + 3 = 7.
void TrnBoxPathNodes(uint32_t leaf, uint32_t p, uint32_t nodes[2]) {
  const TrnBoxInfo& L = TrnBoxGet(leaf);
  const TrnBoxInfo& P = TrnBoxGet(p);
  const uint32_t    k = LevelOf(P.size) - LevelOf(L.size);
  ASSERTMSG(k >= 1 && k <= CHUNK_SIZE_LOG2, "pathPtr - s_path < CHUNK_SIZE_LOG2");
  const uint32_t qx = (P.ox - L.ox) / P.size, qy = (P.oy - L.oy) / P.size;
  ASSERT(qx < (1u << k) && qy < (1u << k));
  nodes[0] = s_pathNodes[k][qy * (1u << k) + qx][0];
  nodes[1] = s_pathNodes[k][qy * (1u << k) + qx][1];
}

// ---------------------------------------------------------------- chains

void TrnChainInit(TrnChain* chain) {
  chain->m_chunkBuffer.Clear();
  chain->m_chunkBuffer.NewZero();  // block 0 ends a chain and is never handed out
  chain->freeHead = 0;
}

// Afterwards the reserved block 0 is gone too, so TrnChainInit must run before the next
// allocation; otherwise index 0, which means the end of a chain, would be handed out.
void TrnChainRelease(TrnChain* chain) {
  chain->m_chunkBuffer.Clear();
  chain->m_chunkBuffer.Trim();
  chain->freeHead = 0;
}

// Returns the first of enough linked blocks for n boxes at 16 a block: 17 boxes take two, and 0
// boxes return 0, the empty chain. Freed blocks are used before the buffer grows, and their old
// boxes are not cleared.
uint16_t TrnChainAlloc(TrnChain* chain, uint32_t n) {
  uint16_t first = 0, last = 0;
  for (uint32_t left = n; left; left = left > 16 ? left - 16 : 0) {
    uint16_t b = chain->freeHead;
    if (b) {
      ASSERTMSG(b < chain->m_chunkBuffer.Count(), "index < m_chunkBuffer.Count()");
      chain->freeHead = chain->m_chunkBuffer[b].next;
    } else {
      // Links are 16 bits wide, which bounds the number of blocks.
      ASSERTMSG(chain->m_chunkBuffer.Count() < (1u << 16) - 1, "m_chunkBuffer.Count() < (1 << 16) - 1");
      b = (uint16_t)chain->m_chunkBuffer.Count();
      chain->m_chunkBuffer.NewZero();
    }
    // A reused block still links into the free list and would drag free blocks into the new chain.
    chain->m_chunkBuffer[b].next = 0;
    if (last)
      chain->m_chunkBuffer[last].next = b;
    else
      first = b;
    last = b;
  }
  return first;
}

void TrnChainFree(TrnChain* chain, uint16_t first) {
  while (first) {
    ASSERTMSG(first < chain->m_chunkBuffer.Count(), "index < m_chunkBuffer.Count()");
    // Must be read before the free list takes over the same link.
    const uint16_t next                = chain->m_chunkBuffer[first].next;
    chain->m_chunkBuffer[first].next   = chain->freeHead;
    chain->freeHead                    = first;
    first                              = next;
  }
}

void TrnChainClear(TrnLeafList* list) {
  if (list->first)
    TrnChainFree(list->m_allocator, list->first);
  list->first = list->block = list->count = list->pos = 0;
}

uint32_t TrnLeafCount(const TrnLeafList* list) { return list->count; }

// Reads the leaves in order without walking the chain again. At leaf 4 it uses r->block as it
// stands, so the reader has to start with the list's first block; at leaves 20, 36 and so on it
// follows the link.
uint32_t TrnLeafNext(TrnLeafReader* r) {
  const TrnLeafList* l = r->list;
  ASSERT(r->i < l->count);
  const uint32_t i = r->i++;
  if (i < 4)
    return l->inl[i];
  const uint32_t k = (i - 4) & 15;
  if (k == 0 && i > 4)
    r->block = l->m_allocator->m_chunkBuffer[r->block].next;
  return l->m_allocator->m_chunkBuffer[r->block].boxes[k];
}

// Random access walks the chain from its start: leaf 40 is two links on, in slot 4. Use a reader
// to visit them all.
uint32_t TrnLeafAt(const TrnLeafList* list, uint32_t i) {
  ASSERT(i < list->count);
  if (i < 4)
    return list->inl[i];
  uint16_t b = list->first;
  for (uint32_t k = (i - 4) >> 4; k; --k)
    b = list->m_allocator->m_chunkBuffer[b].next;
  return list->m_allocator->m_chunkBuffer[b].boxes[(i - 4) & 15];
}

// ---------------------------------------------------------------- trees

void TrnBoxTreeInit(TrnChunkBox* tree, TrnChain* allocator) {
  // One allocation holds both maps; triMap points into it and must not be freed by itself. The
  // list has to be blank before the reset below, which would otherwise free a chain from an unset
  // index.
  tree->map                = (uint8_t*)ALLOC(TRN_TREE_MAP_BYTES);
  tree->triMap             = tree->map + TRN_BOX_MAP_BYTES;
  tree->leaves             = TrnLeafList{};
  tree->leaves.m_allocator = allocator;
  TrnBoxTreeReset(tree);
}

// Back to a single unsplit root. leafCount is 1 but the leaf list is left empty until
// TrnBoxTreeCollectLeaves runs.
void TrnBoxTreeReset(TrnChunkBox* tree) {
  MemZero(tree->map, TRN_TREE_MAP_BYTES);
  tree->map[0]    = 0xFF;
  tree->leafCount = 1;
  tree->signature = 0;
  TrnChainClear(&tree->leaves);
}

void TrnBoxTreeFree(TrnChunkBox* tree) {
  if (tree->leaves.m_allocator)
    TrnChainClear(&tree->leaves);
  FREE(tree->map);
  tree->map = tree->triMap = nullptr;
}

// Splits everything down to single cells. The leaf list is not rebuilt here and must be collected
// again before it is read.
void TrnBoxTreeSetFull(TrnChunkBox* tree) {
  MemSet(tree->map, 0xFF, TRN_TREE_MAP_BYTES);
  tree->leafCount = 1024;
  tree->signature = 0xFFFFFFFF;
}

bool TrnBoxExists(const TrnChunkBox* tree, uint32_t b) {
  if (!b)
    return true;
  // Byte 0 belongs to the root, and box b has bit b - 1 after it: box 10 is bit 1 of byte 2.
  return (tree->map[1 + ((b - 1) >> 3)] >> ((b - 1) & 7)) & 1;
}

bool TrnBoxIsSplit(const TrnChunkBox* tree, uint32_t b) {
  // The children of b hold bits 4b to 4b + 3, which is one half of a byte, so all four are tested
  // at once: box 2 has its children 9 to 12 in the low half of byte 2.
  return b < TRN_SPLIT_BOXES && ((tree->map[1 + (b >> 1)] >> ((b & 1) * 4)) & 15);
}

// Call it for a leaf only. Splitting a box that is already split leaves the map as it was but
// counts three more leaves.
void TrnBoxSplit(TrnChunkBox* tree, uint32_t b) {
  ASSERTMSG(b < TRN_SPLIT_BOXES, "index < (MathRaise4(CHUNK_SIZE_LOG2) - 1) / 3");
  ASSERTMSG(TrnBoxExists(tree, b), "m_boxMap[offset] & mask");
  tree->map[1 + (b >> 1)] |= (uint8_t)(15 << ((b & 1) * 4));
  tree->leafCount += 3;
  // The leaf count is mixed in, so the order of splits matters. After the root, splitting 1 then 2
  // adds 6 + 8 to the low part, and 2 then 1 adds 5 + 11. Equal maps can thus have different
  // signatures.
  tree->signature += (b ^ tree->leafCount) | (b << 16);
}

// Climbs to the nearest box that exists. A box that exists is returned as it is, even when it is
// split, so start from one at least as small as the leaf that is wanted.
uint32_t TrnBoxFindLeaf(const TrnChunkBox* tree, uint32_t b) {
  while (b && !TrnBoxExists(tree, b))
    b = (b - 1) >> 2;
  return b;
}

void TrnBoxTreeCollectLeaves(TrnChunkBox* tree) {
  TrnLeafList* list = &tree->leaves;
  TrnChainClear(list);
  uint16_t out[1024];
  uint32_t count = 0;
  uint16_t stack[4 * CHUNK_SIZE_LOG2 + 4];
  uint32_t top = 0;
  stack[top++] = 0;
  const TrnBoxTables& t = TrnBoxTables_();
  while (top) {
    const uint32_t b = stack[--top];
    if (TrnBoxIsSplit(tree, b)) {
      // Pushed in reverse, so that the first child on the curve is popped first and the leaves
      // come out in curve order.
      for (uint32_t k = 4; k-- > 0;)
        stack[top++] = t.box[b].curveChildren[k];
    } else {
      ASSERT(count < 1024);
      out[count++] = (uint16_t)b;
    }
  }
  for (uint32_t i = 0; i < count && i < 4; ++i)
    list->inl[i] = out[i];
  list->count = (uint16_t)count;
  if (count > 4) {
    list->first   = TrnChainAlloc(list->m_allocator, count - 4);
    uint16_t b    = list->first;
    for (uint32_t i = 4; i < count; ++i) {
      // A block is full after 16 boxes, so the walk moves on at leaves 20, 36 and so on.
      if (i > 4 && !((i - 4) & 15))
        b = list->m_allocator->m_chunkBuffer[b].next;
      list->m_allocator->m_chunkBuffer[b].boxes[(i - 4) & 15] = out[i];
    }
  }
  list->block = list->first;
  list->pos   = 0;
}

// Hands the chain over instead of copying it. Block numbers mean something only within one
// allocator, hence the assert, and other is emptied so that the same blocks are not freed twice.
void TrnBoxTreeMoveLeaves(TrnChunkBox* tree, TrnChunkBox* other) {
  ASSERTMSG(other->leaves.m_allocator == tree->leaves.m_allocator, "rhs->m_allocator == m_allocator");
  TrnChainClear(&tree->leaves);
  tree->leaves = other->leaves;
  other->leaves.first = other->leaves.block = other->leaves.count = other->leaves.pos = 0;
}

// Only the maps and counts are copied. The leaf list moves, so other keeps its splits but has to
// collect its leaves again.
void TrnBoxTreeCopy(TrnChunkBox* tree, TrnChunkBox* other) {
  ASSERTMSG(other != tree, "rhs != this");
  tree->leafCount = other->leafCount;
  tree->signature = other->signature;
  MemCopy(tree->map, other->map, TRN_TREE_MAP_BYTES);
  TrnBoxTreeMoveLeaves(tree, other);
}

bool TrnTriIsSplit(const TrnTriMap& m, uint32_t n) {
  // Nodes from this number on are the deepest of the box and have no children to look up; for size
  // 32 that is 2046.
  if (n >= 2 * m.size * m.size - 2)
    return false;
  return TrnTriPresent(m, 2 * n + 2) && TrnTriPresent(m, 2 * n + 3);
}

void TrnTriClear(const TrnTriMap& m) {
  const uint32_t count = TrnTriNodeCount(m.size);
  // Bit by bit, because the range may start or end inside a byte whose other bits belong to
  // another box.
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t bit = m.offset + i;
    m.bits[bit >> 3] &= (uint8_t)~(1 << (bit & 7));
  }
}

// ---------------------------------------------------------------- fields

void TrnComputeErrors(const float* h, uint8_t errors[TRN_SPLIT_BOXES]) {
  const TrnBoxTables& t = TrnBoxTables_();
  for (uint32_t b = 0; b < TRN_SPLIT_BOXES; ++b) {
    const TrnBoxInfo& i = t.box[b];
    errors[b] = TrnBoxRoughness(h + i.oy * 33 + i.ox, 33, i.size);
  }
}

// Finds for every box the vertex with the smallest value of h, since the comparisons use
// less-than, and stores its vertex id. On a tie the first one looked at stays.
void TrnComputePeaks(const float* h, uint16_t peaks[TRN_SPLIT_BOXES], float* maxHeight, float* minHeight) {
  const TrnBoxTables& t = TrnBoxTables_();
  float               noted[TRN_SPLIT_BOXES];
  // Boxes 85 and up have side 2 and look at their 3 x 3 points directly, the shared borders
  // included.
  for (uint32_t b = 85; b < TRN_SPLIT_BOXES; ++b) {
    const TrnBoxInfo& i    = t.box[b];
    uint32_t          best = i.oy * 33 + i.ox;
    for (uint32_t y = i.oy; y <= i.oy + 2u; ++y)
      for (uint32_t x = i.ox; x <= i.ox + 2u; ++x)
        if (h[y * 33 + x] < h[best])
          best = y * 33 + x;
    peaks[b] = t.xyToId[best];
    noted[b] = h[best];
  }
  // Runs from high to low numbers so that the children are done first; a parent takes over the
  // vertex of its lowest child, and noted saves looking its height up again.
  for (uint32_t b = 85; b-- > 0;) {
    uint32_t c = 4 * b + 1;
    for (uint32_t k = 4 * b + 2; k <= 4 * b + 4; ++k)
      if (noted[k] < noted[c])
        c = k;
    peaks[b] = peaks[c];
    noted[b] = noted[c];
  }
  float mx = h[0], mn = h[0];
  for (uint32_t i = 1; i < TRN_GRID_POINTS; ++i) {
    mx = h[i] > mx ? h[i] : mx;
    mn = h[i] < mn ? h[i] : mn;
  }
  *maxHeight = mx;
  *minHeight = mn;
}

namespace {
// Copies 33 x 33 heights: row and column 32 are the first samples of the following chunks, so
// adjacent chunks agree along their common side.
void ChunkHeights(TrnTerrain* terrain, const TrnChunk* chunk, float h[TRN_GRID_POINTS]) {
  const uint32_t sx = 32 * chunk->m_coord.x, sy = 32 * chunk->m_coord.y;
  for (uint32_t r = 0; r <= 32; ++r)
    for (uint32_t i = 0; i <= 32; ++i)
      h[r * 33 + i] = terrain->mapMgr.heights.At(sx + i, sy + r);
}
}  // namespace

void TrnChunkComputeErrors(TrnTerrain* terrain, TrnChunk* chunk) {
  float h[TRN_GRID_POINTS];
  ChunkHeights(terrain, chunk, h);
  TrnComputeErrors(h, chunk->m_errorField);
}

// The fields reflect the heights at the time of the call and do not follow later edits.
void TrnChunkComputePeaks(TrnTerrain* terrain, TrnChunk* chunk) {
  float h[TRN_GRID_POINTS];
  ChunkHeights(terrain, chunk, h);
  TrnComputePeaks(h, chunk->m_peakField, &chunk->m_maxHeight, &chunk->m_minHeight);
}
