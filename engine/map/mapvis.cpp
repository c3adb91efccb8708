// The visibility grid: block heights of the window around the camera (with a
// cache of the chunks' blocks), the horizon sweep into raw bits, and each
// frame the view-clipped level 0 and its 2 x 2 pyramid.
#include "engine/map/mapvis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "engine/gr/grgridcull.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapkinds.h"
#include "engine/map/visdata.h"
#include "engine/map/terrain/trnmap.h"
#include "engine/map/terrain/trnterrain.h"

namespace {

constexpr uint32_t BLOCKS_PER_CHUNK_X = 16;
constexpr uint32_t BLOCKS_PER_CHUNK_Y = 16;
// The window is 25 chunks a side, so chunk 12 is the middle one with 12 chunks on either side.
constexpr int32_t  CAMERA_CHUNK_X     = 12;
constexpr int32_t  CAMERA_CHUNK_Y     = 12;
// One more than the window's 25 chunks a side, so no two chunks of one window fall on the same
// cache slot modulo 26.
constexpr uint32_t CHUNK_CACHE_SIDE   = 26;
constexpr uint32_t CHUNK_SAMPLES      = MAP_CHUNK_SIZE + 1;  // with the next chunk's first
constexpr float    BLOCK_SIZE         = 192.0f;
constexpr float    SAMPLE_SPACING     = 96.0f;
constexpr float    HEIGHT_MARGIN      = 240.0f;
constexpr float    EYE_LIFT           = 50.0f;
constexpr float    NEAR_OCCLUSION     = 10.0f;
// Finite, unlike the border's -infinity: Ray::Test compares with this exact value to tell ground
// off the map from the window's edge.
constexpr float    OUTSIDE            = -FLT_MAX;
constexpr float    INF                = INFINITY;
constexpr int32_t  LAST               = (int32_t)MAP_CX - 1;

struct MapVisChunk {
  MapVisBlock blocks[BLOCKS_PER_CHUNK_X * BLOCKS_PER_CHUNK_Y];
  float       top;  // smallest block top from the terrain alone
  uint32_t    valid;
  int32_t     x, y;
};

constexpr uint32_t LevelRows(uint32_t level) { return MAP_CY >> level; }
constexpr uint32_t LevelWords(uint32_t level) { return ((MAP_CX >> level) + 31) >> 5; }
constexpr uint32_t LevelSize(uint32_t level) { return LevelRows(level) * LevelWords(level); }
// The levels lie one behind the other in one array: level 2 starts at word 5200 + 1400 = 6600.
constexpr uint32_t LevelOffset(uint32_t level) { return level ? LevelOffset(level - 1) + LevelSize(level - 1) : 0; }
constexpr uint32_t LEVELS_WORDS = LevelOffset(MAP_VIS_MIP_LEVELS);
static_assert(LEVELS_WORDS == 5200 + 1400 + 400 + 100 + 25, "level sizes");

struct Rect {
  int32_t x0, y0, x1, y1;
};

MapVisBlock s_grid[MAP_CY][MAP_VIS_ROW_BLOCKS];
MapVisChunk s_chunks[CHUNK_CACHE_SIDE * CHUNK_CACHE_SIDE];
uint32_t    s_raw[MAP_VIS_TYPES][MAP_CY][MAP_CX_DWORDS];
uint32_t    s_level[MAP_VIS_TYPES][LEVELS_WORDS];
uint16_t    s_pairs[65536];
int32_t     s_spans[MAP_CY][2];

Rect     s_intersection;
// INT32_MIN means that no update has placed the window yet.
int32_t  s_originX = INT32_MIN, s_originY = INT32_MIN;  // samples
float    s_originWorldX, s_originWorldY;
uint32_t s_cameraX, s_cameraY;
// Infinity marks work that is due: here a new sweep, since any finite camera z is smaller, and in
// s_highestTop a rebuild of the grid.
float    s_eyeHeight    = INF;
float    s_highestTop   = INF;
float    s_stopHeight   = INF;
float    s_reflectionHeight;
float    s_heightMargin = HEIGHT_MARGIN;
bool     s_useVisData   = true;
bool     s_reflectionVisible;
bool     s_cameraLogged;
MapVisCullProc s_cull = GrCullGridLines;

// Entry v: bit j set when bit 2j or 2j + 1 of v is.
struct PairTable {
  // For v = 9 (bits 0 and 3) the pairs 0 and 1 each hold a bit, so the entry is 3. BuildLevels
  // uses this to halve a row 16 bits at a time.
  PairTable() {
    for (uint32_t v = 0; v < 65536; ++v) {
      uint16_t p = 0;
      for (uint32_t j = 0; j < 8; ++j)
        p |= (uint16_t)(((v >> (2 * j)) & 3) ? 1u << j : 0);
      s_pairs[v] = p;
    }
  }
} s_pairTable;

uint32_t* Level(uint32_t visType, uint32_t level) { return s_level[visType] + LevelOffset(level); }

// Float to integer for values that may lie far outside the int range.
int32_t FloorInt(float v) { return (int32_t)std::floor(std::fmin(std::fmax(v, -1e9f), 1e9f)); }
int32_t RoundInt(float v) { return (int32_t)std::nearbyint(std::fmin(std::fmax(v, -1e9f), 1e9f)); }

// The chunk's 33 x 33 samples (clamped to the zero level) into its blocks.
void FillChunk(MapVisChunk* chunk, const MapData* map, int32_t cx, int32_t cy) {
  float          samples[CHUNK_SAMPLES * CHUNK_SAMPLES];
  TrnTerrain*    terrain = map ? map->terrain : nullptr;
  const uint32_t rect[4] = {MAP_CHUNK_SIZE * (uint32_t)cx, MAP_CHUNK_SIZE * (uint32_t)cy,
                            MAP_CHUNK_SIZE * (uint32_t)cx + CHUNK_SAMPLES, MAP_CHUNK_SIZE * (uint32_t)cy + CHUNK_SAMPLES};
  // All 33 samples a side must exist. With dims.x = 64, chunk 1 ends at 65 and passes, while chunk
  // 2 would end at 97 and becomes flat ground.
  if (terrain && rect[2] <= terrain->dims.x + 1 && rect[3] <= terrain->dims.y + 1) {
    TrnMapIter it;
    TrnMapInitRectIter(&it, terrain, rect);
    for (float& s : samples) {
      // Up is -z, so ground below the zero level (z = 100) is lifted to 0, while a hill at z =
      // -300 stays.
      s = std::fmin(*it.value, 0.0f);
      TrnMapIterNext(&it);
    }
  } else {
    // No terrain (or none under this chunk): flat ground at the zero level.
    MemZero(samples, sizeof(samples));
  }
  float chunkTop = INF;
  for (uint32_t k = 0; k < BLOCKS_PER_CHUNK_Y; ++k) {
    for (uint32_t i = 0; i < BLOCKS_PER_CHUNK_X; ++i) {
      float lo = INF, hi = -INF;
      // A block spans 3 x 3 samples and shares its edges with its neighbours. Block 15 reads
      // columns 30 to 32, and column 32 is the next chunk's first, which is why a chunk needs 33
      // samples.
      for (uint32_t r = 2 * k; r <= 2 * k + 2; ++r)
        for (uint32_t c = 2 * i; c <= 2 * i + 2; ++c) {
          lo = std::fmin(lo, samples[r * CHUNK_SAMPLES + c]);
          hi = std::fmax(hi, samples[r * CHUNK_SAMPLES + c]);
        }
      MapVisBlock& b = chunk->blocks[k * BLOCKS_PER_CHUNK_X + i];
      // Subtracting raises the top: ground at -300 with a margin of 240 gives -540. The margin is
      // baked in here, so a cached chunk keeps the one it was filled with.
      b.top          = lo - s_heightMargin;
      b.bottom       = hi;
      chunkTop       = std::fmin(chunkTop, b.top);
    }
  }
  // Stored before the visibility data gets the blocks, so nothing it changes there reaches
  // s_highestTop.
  chunk->top = chunkTop;
  if (s_useVisData && map && map->visData)
    MapVisDataApplyHeights(map->visData, (uint32_t)cx, (uint32_t)cy, chunk->blocks);
}

// Needs s_originX, s_originY and s_intersection set for the new window. The intersection must lie
// on chunk borders, because whole chunks are copied.
void RebuildGrid(const MapData* map) {
  const Rect& r = s_intersection;
  ASSERTMSG(!(r.x0 % (int32_t)MAP_CHUNK_SIZE), "!(s_intersection.x0 % MAP_CHUNK_SIZE)");
  ASSERTMSG(!(r.y0 % (int32_t)MAP_CHUNK_SIZE), "!(s_intersection.y0 % MAP_CHUNK_SIZE)");
  ASSERTMSG(!(r.x1 % (int32_t)MAP_CHUNK_SIZE), "!(s_intersection.x1 % MAP_CHUNK_SIZE)");
  ASSERTMSG(!(r.y1 % (int32_t)MAP_CHUNK_SIZE), "!(s_intersection.y1 % MAP_CHUNK_SIZE)");
  ASSERTMSG(!((r.x1 - r.x0) % (int32_t)MAP_CHUNK_SIZE), "!((s_intersection.x1 - s_intersection.x0) % MAP_CHUNK_SIZE)");
  ASSERTMSG(!((r.y1 - r.y0) % (int32_t)MAP_CHUNK_SIZE), "!((s_intersection.y1 - s_intersection.y0) % MAP_CHUNK_SIZE)");
  s_highestTop = INF;
  const int32_t n = (int32_t)MAP_CHUNK_SIZE;
  for (int32_t cy = r.y0 / n; cy < r.y1 / n; ++cy) {
    for (int32_t cx = r.x0 / n; cx < r.x1 / n; ++cx) {
      MapVisChunk& c = s_chunks[(uint32_t)cx % CHUNK_CACHE_SIDE + CHUNK_CACHE_SIDE * ((uint32_t)cy % CHUNK_CACHE_SIDE)];
      // The slot may hold a chunk from an earlier window, so its coordinates are checked too. They
      // don't tell one map from another; MapVisReset has to clear the cache for that.
      if (!c.valid || c.x != cx || c.y != cy) {
        c.valid = 1;
        c.x = cx, c.y = cy;
        FillChunk(&c, map, cx, cy);
      }
      // Samples become blocks at two to one. With the camera in the map's first chunk the origin
      // is -384, so chunk 0 lands at block 192.
      const int32_t row = (n * cy - s_originY) / 2, col = (n * cx - s_originX) / 2;
      for (uint32_t k = 0; k < BLOCKS_PER_CHUNK_Y; ++k)
        MemCopy(&s_grid[row + k][col], &c.blocks[k * BLOCKS_PER_CHUNK_X], BLOCKS_PER_CHUNK_X * sizeof(MapVisBlock));
      s_highestTop = std::fmin(s_highestTop, c.top);
    }
  }
  // Blocks of the window off the map.
  const int32_t rowA = (r.y0 - s_originY) / 2, rowB = (r.y1 - s_originY) / 2;
  const int32_t colA = (r.x0 - s_originX) / 2, colB = (r.x1 - s_originX) / 2;
  const MapVisBlock outside = {OUTSIDE, OUTSIDE};
  // The grid still holds the previous window's blocks, so those off the map must be overwritten.
  // The border is left to the loop below.
  for (int32_t i = 1; i < LAST; ++i) {
    const bool wholeRow = i < rowA || i >= rowB;
    for (int32_t j = 1; j < LAST; ++j)
      if (wholeRow || j < colA || j >= colB)
        s_grid[i][j] = outside;
  }
  // Written last, over any chunk data, because the rays rely on it: a bottom of -infinity is above
  // every sight line and stops the ray there.
  const MapVisBlock border = {-INF, -INF};
  for (uint32_t k = 0; k < MAP_CX; ++k) {
    s_grid[0][k] = s_grid[LAST][k] = border;
    s_grid[k][0] = s_grid[k][LAST] = border;
  }
}

void SetRaw(uint32_t visType, uint32_t x, uint32_t y) { s_raw[visType][y][x >> 5] |= 1u << (x & 31); }

// One ray's march from corner to corner of the grid's blocks.
struct Ray {
  int32_t  x, y;        // the current corner
  // Offsets from the corner to the block to test, after a step along the longer axis and after a
  // step along the shorter one.
  int32_t  first[2], second[2];
  float    v     = 0;   // the sight line's z
  // Makes the line infinitely low at the first step, so it comes to rest on the first block's
  // ground and gets its real slope there. A positive slope descends.
  float    slope = INF;
  uint32_t steps = 0;
  // Stays set for the rest of the ray once the line has reached the water's height.
  bool     below = false;
  float    firstHidden = INF;

  // False when the ray ends at this block.
  bool Test(const int32_t offset[2]) {
    // A coordinate of -1 turns into a huge unsigned value and is clamped to LAST. That is the
    // opposite border, but all sides hold the same -infinity, so the ray ends just the same.
    int32_t x0 = x + offset[0], y0 = y + offset[1];
    const uint32_t bx = (uint32_t)x0 > (uint32_t)LAST ? (uint32_t)LAST : (uint32_t)x0;
    const uint32_t by = (uint32_t)y0 > (uint32_t)LAST ? (uint32_t)LAST : (uint32_t)y0;
    const MapVisBlock& b = s_grid[by][bx];
    // Even the raised top is not above the line, so the block is hidden. The ray goes on with its
    // slope unchanged, as higher ground may still show further out.
    if (!(b.top < v)) {
      firstHidden = std::fmin(firstHidden, (float)steps);
      return true;
    }
    // The block's lowest ground is above the line, so the line is lifted to it. With the eye at
    // -500 over flat ground at 0, step 1 gives slope 500; step 2 reaches 500, is lifted to 0 and
    // gets slope 250.
    if (b.bottom < v) {
      // The line rests on this block.
      v = b.bottom;
      if (v <= s_stopHeight) {
        // Into the ground off the map while still descending: that block
        // may show in the reflection.
        if (v == OUTSIDE && slope > 0)
          SetRaw(1, bx, by);
        return false;
      }
      ASSERTMSG(steps, "steps");
      slope = (v - s_eyeHeight) / (float)steps;
    }
    // z grows downwards, so this means the line is at or below the water. From here on each block
    // seen also counts for the reflection.
    if (v >= s_reflectionHeight)
      below = true;
    SetRaw(0, bx, by);
    if (below)
      SetRaw(1, bx, by);
    return true;
  }
};

// Casts a ray from corner (sx, sy) to corner (tx, ty); the first step at
// which a block was hidden.
float CastRay(int32_t sx, int32_t sy, int32_t tx, int32_t ty) {
  // An integer line walk: one step along the longer axis each time round, and one along the
  // shorter axis whenever the error has added up to a full step.
  const int32_t dx = tx - sx, dy = ty - sy;
  const int32_t gx = (dx > 0) - (dx < 0), gy = (dy > 0) - (dy < 0);
  const bool    xMajor = std::abs(dx) >= std::abs(dy);
  const int32_t major = xMajor ? std::abs(dx) : std::abs(dy), minor = xMajor ? std::abs(dy) : std::abs(dx);
  Ray ray;
  ray.x = sx, ray.y = sy;
  auto set = [](int32_t* o, int32_t ox, int32_t oy) { o[0] = ox, o[1] = oy; };
  // Corner (x, y) is the top-left one of block (x, y). The offsets pick the block on a fixed side
  // of the ray for each quarter turn, so going right and down along x, corner (202, 200) tests
  // block (201, 200).
  if (gx > 0 && gy >= 0) {
    xMajor ? set(ray.first, -1, 0) : set(ray.first, 0, -1);
    set(ray.second, -1, 0);
  } else if (gy > 0 && gx <= 0) {
    xMajor ? set(ray.first, 0, 0) : set(ray.first, -1, -1);
    set(ray.second, -1, -1);
  } else if (gx < 0 && gy <= 0) {
    xMajor ? set(ray.first, 0, -1) : set(ray.first, -1, 0);
    set(ray.second, 0, -1);
  } else {
    ASSERTMSG(gy < 0, "dirSign.y < 0");
    ASSERTMSG(gx >= 0, "dirSign.x >= 0");
    xMajor ? set(ray.first, -1, -1) : set(ray.first, 0, 0);
    set(ray.second, 0, 0);
  }
  ray.v = s_eyeHeight;
  int32_t error = 0;
  // There is no step limit: the loop ends at the stop height or, at the latest, on the window's
  // border.
  for (;;) {
    if (xMajor)
      ray.x += gx;
    else
      ray.y += gy;
    ray.v = ray.v + ray.slope;
    ++ray.steps;
    if (ray.v <= s_stopHeight || !ray.Test(ray.first))
      break;
    // From (201, 200) to (399, 301) the major length is 198 and the minor 101. After two steps the
    // error is 202, so y moves to 201 and 4 is carried over.
    error += minor;
    if (error < major)
      continue;
    if (xMajor)
      ray.y += gy;
    else
      ray.x += gx;
    error -= major;
    // The sideways step raises neither the step count nor the line, so both blocks are tested at
    // the same distance.
    if (!ray.Test(ray.second))
      break;
  }
  return ray.firstHidden;
}

// The rays toward border block (j, i): the first always, the second beside it
// when a block near the camera hid something on this ray or the last.
void CastToBorder(int32_t j, int32_t i, bool* lastNear) {
  const int32_t cx = (int32_t)s_cameraX, cy = (int32_t)s_cameraY;
  // The flags choose opposite corners for the two rays. For camera block (200, 200) and border
  // block (399, 300), the first runs from (201, 200) to (399, 301) and the second from (200, 201)
  // to (400, 300).
  const int32_t right = (j > cx) || (j == cx && i < cy);
  const int32_t up    = (i < cy) || (i == cy && j < cx);
  const float   hidden = CastRay(cx + 1 - up, cy + 1 - right, j + up, i + right);
  const bool    near   = hidden < NEAR_OCCLUSION;
  // The second ray fills gaps beside close obstacles; elsewhere one ray per border block is enough
  // work. Its own result does not feed the near test.
  if (near || *lastNear)
    CastRay(cx + up, cy + right, j + 1 - up, i + 1 - right);
  *lastNear = near;
}

void ComputeHorizon() {
  MemZero(s_raw, sizeof(s_raw));
  // A line at or above both the eye and every terrain top no longer descends and has no terrain
  // left to meet, so a ray may end there. This needs s_highestTop from the rebuilt grid.
  s_stopHeight = std::fmin(s_eyeHeight, s_highestTop - 1.0f);
  const int32_t cy = (int32_t)s_cameraY;
  bool lastNear = false;
  // The five loops go once round the border from the camera's row and visit each block once,
  // corners included. The unbroken order matters, as lastNear passes from each border block to the
  // next.
  for (int32_t i = cy; i <= LAST; ++i)
    CastToBorder(LAST, i, &lastNear);
  for (int32_t j = LAST - 1; j >= 0; --j)
    CastToBorder(j, LAST, &lastNear);
  for (int32_t i = LAST - 1; i >= 0; --i)
    CastToBorder(0, i, &lastNear);
  for (int32_t j = 1; j <= LAST; ++j)
    CastToBorder(j, 0, &lastNear);
  for (int32_t i = 1; i < cy; ++i)
    CastToBorder(LAST, i, &lastNear);
}

// Level 0: the raw rows clipped to the view's span of each row.
void BuildLevel0(uint32_t visType, int32_t cellX0) {
  uint32_t* dest = Level(visType, 0);
  for (uint32_t y = 0; y < MAP_CY; ++y) {
    ASSERTMSG((unsigned)(dest - Level(visType, 0)) == y * MAP_CX_DWORDS,
              "(unsigned)(dest - s_level[visType][0].Ptr()) == y * MAP_CX_DWORDS");
    // Spans start at the lowest row while the grid starts at the top one, so row 0 takes span 399.
    const int32_t* span  = s_spans[MAP_CY - 1 - y];
    const int32_t  start = span[0] < cellX0 ? 0 : span[0] - cellX0;
    // With cellX0 = -200, a span from -150 to 60 becomes bits 50 to 259. The cap of 416 covers
    // whole words; the raw bits from 400 on are not set by any ray.
    const int32_t  end   = span[1] > cellX0 + (int32_t)MAP_CX ? (int32_t)(32 * MAP_CX_DWORDS) : span[1] - cellX0;
    const uint32_t* raw  = s_raw[visType][y];
    for (int32_t w = 0; w < (int32_t)MAP_CX_DWORDS; ++w, ++dest) {
      if (start >= end) {
        *dest = 0;
        continue;
      }
      // Bits [start, end) of this word's 32.
      const int32_t lo = start - 32 * w, hi = end - 32 * w;
      uint32_t      mask = ~0u;
      // Shifting a 32-bit value by 32 is undefined, so words wholly outside the span are handled
      // apart. For bits 50 to 259, word 1 loses its low 18 bits, word 8 keeps its low 4 and word 9
      // is cleared.
      if (lo > 0)
        mask = lo >= 32 ? 0 : mask & (~0u << lo);
      if (hi < 32)
        mask = hi <= 0 ? 0 : mask & (~0u >> (32 - hi));
      *dest = raw[w] & mask;
    }
  }
  ASSERTMSG(dest == Level(visType, 0) + LevelSize(0), "dest == s_level[visType][0].Term()");
}

// Level L from level L - 1: each bit the OR of a 2 x 2 square.
void BuildLevels(uint32_t visType) {
  for (uint32_t level = 1; level < MAP_VIS_MIP_LEVELS; ++level) {
    const uint32_t* src    = Level(visType, level - 1);
    const uint32_t  words  = LevelWords(level - 1);
    // Each 32-bit source word shrinks to 16 bits. Writing them as halves, low one first, gives the
    // right bit order on a little-endian machine.
    uint16_t*       target = (uint16_t*)Level(visType, level);
    for (uint32_t row = 0; row < LevelRows(level); ++row, src += 2 * words) {
      for (uint32_t w = 0; w < words; ++w) {
        // b is the same word one row down. Block (37, 5) ends up at bit 18 of row 2 in the next
        // level.
        const uint32_t a = src[w], b = src[words + w];
        *target++ = (uint16_t)((s_pairs[a >> 16] | s_pairs[b >> 16]) << 8 | s_pairs[a & 0xFFFF] | s_pairs[b & 0xFFFF]);
      }
      // Level 0 has 13 words a row, which give 13 halves; the empty 14th completes the 7 words a
      // row of level 1.
      if (words & 1)
        *target++ = 0;
    }
    ASSERTMSG(target == (uint16_t*)(Level(visType, level) + LevelSize(level)),
              "target == (word *)s_level[visType][level].Term()");
  }
}

}  // namespace

// The steps build on each other: place the window, rebuild the grid if it moved, sweep the horizon
// if the camera or water calls for it, then clip to the view and build the pyramids. The last two
// run on every update, since the view can turn without the camera moving.
void MapVisUpdate(float x, float y, float z, float reflectionHeight, bool* changed, bool* reflectionVisible) {
  *changed = false;
  // A NaN water height would differ from the stored one on every frame and force a sweep each
  // time. Infinite heights are accepted.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || std::isnan(reflectionHeight)) {
    // Nothing to convert to blocks: the last frame's bits stand.
    if (!s_cameraLogged) {
      s_cameraLogged = true;
      LogMsg(2, "MapVis: camera (%f, %f, %f) or water height %f not finite; visibility kept", x, y, z,
             reflectionHeight);
    }
    *reflectionVisible = s_reflectionVisible;
    return;
  }
  const MapData* map = static_cast<const MapData*>(PropGet(PROP_SLOT_MAP));
  MathRect       rect;
  MapGetRect(&rect);
  x = std::fmin(std::fmax(x, rect.x0), rect.x1);
  y = std::fmin(std::fmax(y, rect.y0), rect.y1);
  const int32_t samplesX = RoundInt((rect.x1 - rect.x0) / SAMPLE_SPACING);
  const int32_t samplesY = RoundInt((rect.y1 - rect.y0) / SAMPLE_SPACING);
  // A camera on the right or bottom edge lies past the last sample: kept on
  // it, or its block would be off the map and every ray would end at once.
  const int32_t bx = std::max(0, std::min(FloorInt((x - rect.x0) / SAMPLE_SPACING), samplesX - 1));
  // Rows count downwards from the map's top edge, so a larger y gives a smaller row.
  const int32_t by = std::max(0, std::min(FloorInt((rect.y1 - y) / SAMPLE_SPACING), samplesY - 1));
  const int32_t n  = (int32_t)MAP_CHUNK_SIZE;
  // The window moves in whole chunks. Sample 1000 is in chunk 31, so the origin is 19 * 32 = 608;
  // near the map's left or top edge it is negative.
  const int32_t ox = (bx / n - CAMERA_CHUNK_X) * n, oy = (by / n - CAMERA_CHUNK_Y) * n;
  s_originWorldX = rect.x0 + SAMPLE_SPACING * (float)ox;
  s_originWorldY = rect.y1 - SAMPLE_SPACING * (float)oy;
  const int32_t side = (int32_t)MAP_CX * 2;
  s_intersection = {ox > 0 ? ox : 0, oy > 0 ? oy : 0,
                    std::min(samplesX, ox + side), std::min(samplesY, oy + side)};
  // The infinity test catches a reset, after which the origin may be unchanged although the chunks
  // are stale. Setting s_eyeHeight to infinity then forces a sweep over the new grid.
  if (ox != s_originX || oy != s_originY || s_highestTop == INF) {
    s_originX = ox, s_originY = oy;
    *changed = true;
    RebuildGrid(map);
    s_eyeHeight = INF;
  }
  // The camera lies 384 to 415 samples from the origin, so its block is 192 to 207 on each axis:
  // sample 1000 with origin 608 gives 196.
  const uint32_t camX = (uint32_t)std::clamp((bx - ox) >> 1, 1, LAST - 1);
  const uint32_t camY = (uint32_t)std::clamp((by - oy) >> 1, 1, LAST - 1);
  ASSERTMSG(camX >= CAMERA_CHUNK_X * BLOCKS_PER_CHUNK_X, "cameraBlock.x >= CAMERA_CHUNK_X * BLOCKS_PER_CHUNK_X");
  ASSERTMSG(camX < (CAMERA_CHUNK_X + 1) * BLOCKS_PER_CHUNK_X, "cameraBlock.x < (CAMERA_CHUNK_X + 1) * BLOCKS_PER_CHUNK_X");
  ASSERTMSG(camY >= CAMERA_CHUNK_Y * BLOCKS_PER_CHUNK_Y, "cameraBlock.y >= CAMERA_CHUNK_Y * BLOCKS_PER_CHUNK_Y");
  ASSERTMSG(camY < (CAMERA_CHUNK_Y + 1) * BLOCKS_PER_CHUNK_Y, "cameraBlock.y < (CAMERA_CHUNK_Y + 1) * BLOCKS_PER_CHUNK_Y");
  // The sweep is made from 50 units above the camera and stays in use until the camera rises past
  // that. A sweep at z = -1000 stores -1050: z = -1049 keeps it, z = -1051 makes a new one.
  // Sinking within the same block keeps the wider view.
  if (camX != s_cameraX || camY != s_cameraY || z < s_eyeHeight || reflectionHeight != s_reflectionHeight) {
    s_cameraX = camX, s_cameraY = camY;
    s_reflectionHeight = reflectionHeight;
    s_eyeHeight        = z - EYE_LIFT;
    *changed           = true;
    ComputeHorizon();
  }
  // The view's column span of each block row, lowest row first.
  const int32_t cellX0 = RoundInt(s_originWorldX / BLOCK_SIZE), cellTop = RoundInt(s_originWorldY / BLOCK_SIZE);
  const float   step[2]  = {BLOCK_SIZE, BLOCK_SIZE};
  // The range has 400 rows and its end is exclusive, so s_spans[k] belongs to world row cellTop -
  // 400 + k.
  const int32_t range[2] = {cellTop - (int32_t)MAP_CY, cellTop};
  // Without spans from the culling, all rows become empty and no block is visible this frame.
  if (!s_cull(step, range, s_spans, nullptr))
    MemZero(s_spans, sizeof(s_spans));
  for (uint32_t k = 0; k < MAP_VIS_TYPES; ++k) {
    BuildLevel0(k, cellX0);
    BuildLevels(k);
  }
  // A bit survives every OR on the way up, so the 25 words of the top level tell whether any kind
  // 1 block is left after clipping. The result is kept for frames with an unusable camera.
  const uint32_t* top = Level(1, MAP_VIS_MIP_LEVELS - 1);
  s_reflectionVisible = false;
  for (uint32_t i = 0; i < LevelSize(MAP_VIS_MIP_LEVELS - 1); ++i)
    s_reflectionVisible |= top[i] != 0;
  *reflectionVisible = s_reflectionVisible;
}

// Points into the static arrays, so the next update changes the contents under a pointer the
// caller has kept.
const uint32_t* MapGetVisBits(uint32_t visType, uint32_t level, const uint32_t** end) {
  ASSERTMSG(visType < MAP_VIS_TYPES, "visType < MAP_VIS_TYPES");
  ASSERTMSG(level < MAP_VIS_MIP_LEVELS, "level < MAP_VIS_MIP_LEVELS");
  if (end)
    *end = Level(visType, level) + LevelSize(level);
  return Level(visType, level);
}

// Bits and window origin stay as they are until the next update. A margin for a new map has to be
// set after this call, which puts it back to the default.
void MapVisReset() {
  for (MapVisChunk& c : s_chunks)
    c.valid = 0;
  s_eyeHeight    = INF;
  s_highestTop   = INF;
  s_heightMargin = HEIGHT_MARGIN;
}

// The visibility data is applied while a chunk is filled, so the toggle takes effect only once the
// cached chunks are dropped.
void MapResetVisibility() {
  s_useVisData = !s_useVisData;
  MapVisReset();
}

// Applies to chunks filled from now on; those already cached keep their tops until a reset.
void MapVisSetHeightMargin(float margin) { s_heightMargin = margin; }

// Lasts until the next update with a usable camera, which builds all levels again. The raw bits
// are left alone, and the unused bits past column 399 are set as well.
void MapVisSetAllVisible() {
  for (uint32_t k = 0; k < MAP_VIS_TYPES; ++k)
    MemSet(s_level[k], 0xFF, sizeof(s_level[k]));
}

// Returns the previous procedure, so a caller can put it back afterwards.
MapVisCullProc MapVisSetCullProc(MapVisCullProc proc) {
  MapVisCullProc old = s_cull;
  s_cull             = proc ? proc : GrCullGridLines;
  return old;
}

const MapVisBlock* MapVisGetGrid() { return &s_grid[0][0]; }

// These are the horizon's bits before clipping to the view, so they can include blocks behind the
// camera.
const uint32_t* MapVisGetRawBits(uint32_t visType) {
  ASSERTMSG(visType < MAP_VIS_TYPES, "visType < MAP_VIS_TYPES");
  return &s_raw[visType][0][0];
}

void MapVisGetWindow(int32_t origin[2], uint32_t cameraBlock[2]) {
  origin[0] = s_originX, origin[1] = s_originY;
  cameraBlock[0] = s_cameraX, cameraBlock[1] = s_cameraY;
}

// The fields are filled in even when the result is false. A reset does not clear the origin, so
// the result stays true after the first placed window.
bool MapVisGetWindowState(MapVisWindowState* out) {
  out->origin[0] = s_originX, out->origin[1] = s_originY;
  out->intersection[0] = s_intersection.x0, out->intersection[1] = s_intersection.y0;
  out->intersection[2] = s_intersection.x1, out->intersection[3] = s_intersection.y1;
  out->originWorld[0] = s_originWorldX, out->originWorld[1] = s_originWorldY;
  out->cameraBlock[0] = s_cameraX, out->cameraBlock[1] = s_cameraY;
  out->reflectionHeight = s_reflectionHeight;
  return s_originX != INT32_MIN;
}
