#pragma once
// Tiled 2-D grids and their rectangle walkers. A grid of (dims.x + 1) x
// (dims.y + 1) values (the last column and row are the border) is kept in
// tiles of 32 x 32 values so that a terrain chunk's samples lie in one block.
// The real tiles are whole blocks; the border tiles share blocks: the
// border-column tile of tile row r is column r mod 32 of a shared block, the
// border-row tiles (corner included) successive rows of shared blocks.

#include <cstdint>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"

constexpr uint32_t TILED2D_SIZE  = 32;
constexpr uint32_t TILED2D_SHIFT = 5;
constexpr uint32_t TILED2D_MASK  = TILED2D_SIZE - 1;
constexpr uint32_t TILED2D_AREA  = TILED2D_SIZE * TILED2D_SIZE;

struct Tiled2dDims {
  uint32_t x, y;
};

// Blocks of one grid for dims: real tiles, then the border-column blocks,
// then the border-row blocks.
constexpr uint32_t Tiled2dBlockCount(uint32_t nx, uint32_t ny) {
  return nx * ny + (ny + TILED2D_MASK) / TILED2D_SIZE + (nx + 1 + TILED2D_MASK) / TILED2D_SIZE;
}

template <class T>
struct CTiled2d {
  Tiled2dDims dims      = {0, 0};
  uint32_t    tilesX    = 0;  // dims.x / 32 + 1
  uint32_t    tilesY    = 0;  // dims.y / 32 + 1
  uint32_t    m_count   = 0;  // entries of the tile table
  T**         tiles     = nullptr;
  T*          blocks    = nullptr;
  uint32_t    blockCount = 0;

  CTiled2d() = default;
  CTiled2d(const CTiled2d&) = delete;
  CTiled2d& operator=(const CTiled2d&) = delete;
  ~CTiled2d() { Free(); }

  // dims are multiples of 32; the shared border blocks are zeroed, the real
  // tiles are not.
  void Init(Tiled2dDims d) {
    ASSERT(!(d.x & TILED2D_MASK) && !(d.y & TILED2D_MASK));
    Free();
    dims = d;
    const uint32_t nx = d.x >> TILED2D_SHIFT, ny = d.y >> TILED2D_SHIFT;
    tilesX     = nx + 1;
    tilesY     = ny + 1;
    m_count    = tilesX * tilesY;
    blockCount = Tiled2dBlockCount(nx, ny);
    tiles      = (T**)ALLOC((size_t)m_count * sizeof(T*));
    blocks     = (T*)ALLOC((size_t)blockCount * TILED2D_AREA * sizeof(T));
    const size_t real = (size_t)nx * ny;
    MemZero(blocks + real * TILED2D_AREA, (blockCount - real) * TILED2D_AREA * sizeof(T));
    T* column = blocks + real * TILED2D_AREA;
    T* row    = column + (size_t)((ny + TILED2D_MASK) / TILED2D_SIZE) * TILED2D_AREA;
    for (uint32_t r = 0; r < ny; ++r) {
      for (uint32_t c = 0; c < nx; ++c)
        tiles[r * tilesX + c] = blocks + ((size_t)r * nx + c) * TILED2D_AREA;
      tiles[r * tilesX + nx] = column + (size_t)(r >> TILED2D_SHIFT) * TILED2D_AREA + (r & TILED2D_MASK);
    }
    for (uint32_t c = 0; c <= nx; ++c)
      tiles[ny * tilesX + c] = row + (size_t)(c >> TILED2D_SHIFT) * TILED2D_AREA + (c & TILED2D_MASK) * TILED2D_SIZE;
  }
  void Free() {
    FREE(tiles);
    FREE(blocks);
    tiles = nullptr, blocks = nullptr;
    dims = {0, 0}, tilesX = tilesY = m_count = blockCount = 0;
  }

  // Value (x, y), 0 <= x <= dims.x, 0 <= y <= dims.y.
  T& At(uint32_t x, uint32_t y) {
    ASSERT(x <= dims.x && y <= dims.y);
    return tiles[(y >> TILED2D_SHIFT) * tilesX + (x >> TILED2D_SHIFT)]
                [(y & TILED2D_MASK) * TILED2D_SIZE + (x & TILED2D_MASK)];
  }
  T At(uint32_t x, uint32_t y) const { return const_cast<CTiled2d*>(this)->At(x, y); }

  // Real tile (cx, cy), 1,024 values by rows.
  T* Tile(uint32_t cx, uint32_t cy) {
    ASSERT(cx + 1 < tilesX && cy + 1 < tilesY);
    return tiles[cy * tilesX + cx];
  }

  // Copies dims.x x dims.y values given in tile order into the real tiles,
  // then makes the border column and row repeat the last real column and row.
  void ReadTiles(const T* values) {
    const uint32_t nx = tilesX - 1, ny = tilesY - 1;
    for (uint32_t cy = 0; cy < ny; ++cy)
      for (uint32_t cx = 0; cx < nx; ++cx, values += TILED2D_AREA)
        MemCopy(Tile(cx, cy), values, TILED2D_AREA * sizeof(T));
    FillBorder();
  }
  void FillBorder() {
    const uint32_t nx = tilesX - 1, ny = tilesY - 1;
    for (uint32_t cy = 0; cy < ny; ++cy) {
      const T* last = tiles[cy * tilesX + nx - 1];
      T*       edge = tiles[cy * tilesX + nx];
      for (uint32_t r = 0; r < TILED2D_SIZE; ++r)
        edge[r * TILED2D_SIZE] = last[r * TILED2D_SIZE + TILED2D_MASK];
    }
    for (uint32_t cx = 0; cx <= nx; ++cx) {
      const T* above = tiles[(ny - 1) * tilesX + cx];
      T*       edge  = tiles[ny * tilesX + cx];
      // The border-column tile holds only its column 0.
      const uint32_t n = cx == nx ? 1 : TILED2D_SIZE;
      for (uint32_t c = 0; c < n; ++c)
        edge[c] = above[TILED2D_MASK * TILED2D_SIZE + c];
    }
  }
};

// A walker over the rectangle [x0, x1) x [y0, y1) of a grid, row by row, left
// to right, one value per step.
template <class T>
struct Tiled2dCursor {
  CTiled2d<T>* grid = nullptr;
  uint32_t     x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  uint32_t     x = 0, y = 0;
  T* const*    entry = nullptr;  // the current tile-table entry
  T*           value = nullptr;
  T*           last  = nullptr;  // the run's last value
  uint32_t     run   = 0;        // values of the run, from its first
};

template <class T>
void Tiled2dCursorSeekT(Tiled2dCursor<T>* c, uint32_t x, uint32_t y) {
  CTiled2d<T>* g     = c->grid;
  uint64_t     index = (uint64_t)(x >> TILED2D_SHIFT) + (uint64_t)(y >> TILED2D_SHIFT) * g->tilesX;
  if (index >= g->m_count)
    x = y = 0, index = 0;
  ASSERTMSG(index < g->m_count, "index < m_count");
  c->x          = x;
  c->y          = y;
  const uint32_t left = c->x1 > x ? c->x1 - x : 0;
  const uint32_t edge = TILED2D_SIZE - (x & TILED2D_MASK);
  c->run        = left < edge ? left : edge;
  c->entry      = g->tiles + index;
  c->value      = *c->entry + (y & TILED2D_MASK) * TILED2D_SIZE + (x & TILED2D_MASK);
  c->last       = c->value + (c->run ? c->run - 1 : 0);
}

// The walkers' seek over byte grids and over 4-byte grids.
inline void Tiled2dCursorSeek(Tiled2dCursor<uint8_t>* c, uint32_t x, uint32_t y) { Tiled2dCursorSeekT(c, x, y); }
template <class T>
inline void Tiled2dCursorSeekDword(Tiled2dCursor<T>* c, uint32_t x, uint32_t y) {
  static_assert(sizeof(T) == 4, "a grid of 4-byte values");
  Tiled2dCursorSeekT(c, x, y);
}

// Places the walker on the rectangle's first value.
template <class T>
void Tiled2dCursorInit(Tiled2dCursor<T>* c, CTiled2d<T>* grid, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  ASSERT(grid && grid->tiles);
  ASSERT(x0 <= x1 && y0 <= y1 && x1 <= grid->dims.x + 1 && y1 <= grid->dims.y + 1);
  c->grid = grid;
  c->x0 = x0, c->y0 = y0, c->x1 = x1, c->y1 = y1;
  Tiled2dCursorSeekT(c, x0, y0);
}

// One value on: along the run, into the next tile of the row, or to the next
// row's first value; past the last row the walker starts again at (0, 0).
template <class T>
void Tiled2dCursorNext(Tiled2dCursor<T>* c) {
  if (c->value != c->last) {
    ++c->value;
    return;
  }
  c->x += c->run;
  if (c->x >= c->x1) {
    Tiled2dCursorSeekT(c, c->x0, c->y + 1 < c->y1 ? c->y + 1 : c->grid->dims.y + TILED2D_SIZE);
    return;
  }
  const uint32_t left = c->x1 - c->x;
  c->run   = left < TILED2D_SIZE ? left : TILED2D_SIZE;
  c->entry = c->entry + 1;
  c->value = *c->entry + (c->y & TILED2D_MASK) * TILED2D_SIZE;
  c->last  = c->value + c->run - 1;
}

// The value right of the current one, (x + 1, y), and the one below it,
// (x, y + 1), without moving the walker.
template <class T>
T Tiled2dCursorRight(const Tiled2dCursor<T>* c) {
  const uint32_t offset = (uint32_t)(c->value - *c->entry);
  if ((offset & TILED2D_MASK) != TILED2D_MASK)
    return c->value[1];
  return c->entry[1][offset & ~TILED2D_MASK];
}
template <class T>
T Tiled2dCursorBelow(const Tiled2dCursor<T>* c) {
  if ((c->y & TILED2D_MASK) != TILED2D_MASK)
    return c->value[TILED2D_SIZE];
  const uint32_t col = (uint32_t)(c->value - *c->entry) & TILED2D_MASK;
  return c->entry[c->grid->tilesX][col];
}
