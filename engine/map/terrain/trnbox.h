#pragma once
// The fixed geometry of a chunk's level of detail: the quadtree of boxes
// over its 32 x 32 cells, the box tree record that says which boxes are
// split, the binary triangle tree of a box with its triangle bitmap, the
// vertex numbering of the 33 x 33 grid (coarse points first), the leaf list
// in closed Moore-curve order, and the per-chunk error and peak fields. The
// tables are built once at start-up (TrnBoxTablesInit) and only read after.
//
// Boxes: 0 is the chunk; the children of b are 4b+1 top-left, 4b+2
// top-right, 4b+3 bottom-left, 4b+4 bottom-right. Levels: 0 box 0 (32
// cells), 1 boxes 1..4 (16), 2 5..20 (8), 3 21..84 (4), 4 85..340 (2),
// 5 341..1364 (single cells). Only boxes below 341 can be split.

#include <cstdint>

#include "base/rtl/array.h"

struct TrnTerrain;
struct TrnChunk;

constexpr uint32_t CHUNK_SIZE_LOG2   = 5;
constexpr uint32_t TRN_BOXES         = 1365;
constexpr uint32_t TRN_SPLIT_BOXES   = 341;  // (4^5 - 1) / 3
constexpr uint32_t TRN_NODES         = 4094;  // triangle nodes of the 32-cell box
constexpr uint32_t TRN_GRID_POINTS   = 33 * 33;
constexpr uint32_t TRN_BOX_MAP_BYTES = 172;
constexpr uint32_t TRN_TRI_MAP_BYTES = 512;
constexpr uint32_t TRN_TREE_MAP_BYTES = TRN_BOX_MAP_BYTES + TRN_TRI_MAP_BYTES;
static_assert(TRN_TREE_MAP_BYTES == 684, "tree map");

// Chunk sides: directions 0 left, 1 right, 2 top, 3 bottom; masks 1, 2, 4, 8.
enum : uint32_t { DIR_LEFT = 0, DIR_RIGHT = 1, DIR_TOP = 2, DIR_BOTTOM = 3, DIRECTIONS = 4 };
enum : uint32_t {
  EDGE_VERTICAL   = 0x10,
  EDGE_HORIZONTAL = 0x20,
  EDGE_LEFT       = EDGE_VERTICAL | 1,
  EDGE_RIGHT      = EDGE_VERTICAL | 2,
  EDGE_TOP        = EDGE_HORIZONTAL | 4,
  EDGE_BOTTOM     = EDGE_HORIZONTAL | 8,
};

struct TrnBoxInfo {
  uint8_t  size;        // cells
  uint8_t  ox, oy;      // origin in cells
  uint8_t  sideMask;    // chunk sides the box touches
  uint16_t adjacent[4]; // box of the same size across each side (mirrored into the neighbour across the border)
  uint16_t m_bitOffset; // first bit of the box's triangle region
  uint16_t curveChildren[4];  // children in leaf-curve order (boxes below 341)
  uint16_t curveNext;   // the next box of the same size along the curve
};

struct TrnTriNode {
  uint8_t v[3][2];   // apex, left, right (x, y) in the 32-cell box; the hypotenuse runs left to right
  uint16_t across;   // node across the hypotenuse (of the adjacent box when on the border)
  uint8_t  edge;     // the box edge the hypotenuse lies on (EDGE_*), 0 inside
  uint8_t  depth;
};

struct TrnBoxTables {
  TrnBoxInfo box[TRN_BOXES];
  TrnTriNode node[TRN_NODES];
  uint8_t    idToXy[TRN_GRID_POINTS][2];
  uint16_t   xyToId[TRN_GRID_POINTS];  // index y x 33 + x
  uint16_t   curveCells[1024];         // the single cells in curve order, as boxes
  float      texCoord[33];
};

// Builds every table; once, before any terrain work.
void                TrnBoxTablesInit();
const TrnBoxTables& TrnBoxTables_();
inline const TrnBoxInfo& TrnBoxGet(uint32_t b) { return TrnBoxTables_().box[b]; }

// Box index of the box of size `size` at origin (ox, oy) in cells.
uint32_t TrnBoxAt(uint32_t size, uint32_t ox, uint32_t oy);
// The two nodes of box L's triangle tree that together fill its descendant
// P (same chunk, P smaller than L).
void     TrnBoxPathNodes(uint32_t leaf, uint32_t p, uint32_t nodes[2]);

// Leaf list blocks, shared by the trees of one chunk grid: {next, 16 boxes}.
#pragma pack(push, 1)
struct TrnChainBlock {
  uint16_t next;
  uint16_t boxes[16];
};
#pragma pack(pop)
static_assert(sizeof(TrnChainBlock) == 34, "chain block");

struct TrnChain {
  CArray<TrnChainBlock> m_chunkBuffer;
  uint16_t              freeHead = 0;
};
void     TrnChainInit(TrnChain* chain);
void     TrnChainRelease(TrnChain* chain);
uint16_t TrnChainAlloc(TrnChain* chain, uint32_t n);
void     TrnChainFree(TrnChain* chain, uint16_t first);

struct TrnLeafList {
  TrnChain* m_allocator = nullptr;
  uint16_t  inl[4]      = {0, 0, 0, 0};
  uint16_t  first = 0, block = 0, count = 0, pos = 0;
};

struct TrnChunkBox {
  uint32_t    leafCount = 1;
  TrnLeafList leaves;
  uint8_t*    map       = nullptr;  // box map, then the triangle bitmap
  uint32_t    signature = 0;
  uint8_t*    triMap    = nullptr;
};

void TrnBoxTreeInit(TrnChunkBox* tree, TrnChain* allocator);
void TrnBoxTreeFree(TrnChunkBox* tree);
// Only the root: leaf count 1, signature 0, empty leaf list.
void TrnBoxTreeReset(TrnChunkBox* tree);
void TrnBoxTreeSetFull(TrnChunkBox* tree);
void TrnBoxSplit(TrnChunkBox* tree, uint32_t b);
bool TrnBoxExists(const TrnChunkBox* tree, uint32_t b);
bool TrnBoxIsSplit(const TrnChunkBox* tree, uint32_t b);
uint32_t TrnBoxFindLeaf(const TrnChunkBox* tree, uint32_t b);
void TrnBoxTreeCollectLeaves(TrnChunkBox* tree);
void TrnBoxTreeCopy(TrnChunkBox* tree, TrnChunkBox* other);
void TrnBoxTreeMoveLeaves(TrnChunkBox* tree, TrnChunkBox* other);
void TrnChainClear(TrnLeafList* list);
// The leaves in list order.
uint32_t TrnLeafCount(const TrnLeafList* list);
uint32_t TrnLeafAt(const TrnLeafList* list, uint32_t i);  // sequential reads are cheap
// Walks a list: call Next count times.
struct TrnLeafReader {
  const TrnLeafList* list;
  uint32_t           i;
  uint16_t           block;
};
inline TrnLeafReader TrnLeafRead(const TrnLeafList* list) { return {list, 0, list->first}; }
uint32_t             TrnLeafNext(TrnLeafReader* r);

// A box's triangle bitmap: bits from the box's offset, 4s^2 - 2 nodes.
struct TrnTriMap {
  uint8_t* bits;
  uint32_t offset;
  uint32_t size;
};
inline TrnTriMap TrnBoxTriMap(TrnChunkBox* tree, uint32_t b) {
  return {tree->triMap, TrnBoxGet(b).m_bitOffset, TrnBoxGet(b).size};
}
inline uint32_t TrnTriNodeCount(uint32_t size) { return 4 * size * size - 2; }
inline bool TrnTriPresent(const TrnTriMap& m, uint32_t n) {
  const uint32_t bit = m.offset + n;
  return (m.bits[bit >> 3] >> (bit & 7)) & 1;
}
inline void TrnTriSetPresent(const TrnTriMap& m, uint32_t n) {
  const uint32_t bit = m.offset + n;
  m.bits[bit >> 3] |= (uint8_t)(1 << (bit & 7));
}
bool TrnTriIsSplit(const TrnTriMap& m, uint32_t n);
void TrnTriClear(const TrnTriMap& m);

// Error and peak fields of a chunk's 341 splittable boxes.
void TrnChunkComputeErrors(TrnTerrain* terrain, TrnChunk* chunk);
void TrnChunkComputePeaks(TrnTerrain* terrain, TrnChunk* chunk);
// The same on a plain 33 x 33 height array (rows from the top), for the
// chunk code and its tests.
void TrnComputeErrors(const float* heights33, uint8_t errors[TRN_SPLIT_BOXES]);
void TrnComputePeaks(const float* heights33, uint16_t peaks[TRN_SPLIT_BOXES], float* maxHeight, float* minHeight);
