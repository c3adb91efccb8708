// The basic terrain queries: the sample under a point, the sample
// rectangle of a world rectangle, element sizes and full shadow; and the
// helpers that every query shares.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/services/space.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/map/terrain/trnterrain.h"

namespace ITerrain {

bool Finite(float v) { return std::isfinite(v); }

// The size is given in 16-bit entries, not bytes. Every stack taken here goes back through
// StackRelease.
uint16_t* StackGet(uint32_t entries) { return static_cast<uint16_t*>(SpaceGet(entries * sizeof(uint16_t), false)); }
void      StackRelease(uint16_t* stack) { SpaceRelease(stack); }

}  // namespace ITerrain

namespace {

// Coordinates beyond this many units are refused: the sample conversions
// below stay far inside 32-bit integers.
constexpr float TRN_QUERY_MAX_COORD = 1.0e9f;

// The finite test also turns away NaN, and the limit keeps the later casts to integers in range.
bool Usable(float v) { return std::isfinite(v) && std::fabs(v) <= TRN_QUERY_MAX_COORD; }

// Nearest integer, ties to even (the default rounding mode).
float Round(float v) { return std::nearbyint(v); }

}  // namespace

// Rounds to the nearest sample, with rows counted down from R.y1. A point 130 units right of the
// left edge gives 130 / 96 = 1.35, so column 1. On false, coord is left untouched.
bool TrnQueryPointToSample(TrnTerrain* terrain, const GrPoint2& point, uint32_t coord[2]) {
  ASSERTMSG(coord, "coord");
  ASSERTMSG(terrain, "terrain");
  const MathRect& r  = terrain->rect;
  const float     dx = point.x - r.x0, dy = r.y1 - point.y;
  if (!std::isfinite(dx) || !std::isfinite(dy))
    return false;
  // The terrain is widened by half a cell on each side. Exactly -48 is accepted because -0.5
  // rounds to 0; the far end is excluded because a tie there could round past the last sample.
  if (dx < -48 || dy < -48 || dx >= (float)terrain->dims.x * XY_DIST + 48 ||
      dy >= (float)terrain->dims.y * XY_DIST + 48)
    return false;
  coord[0] = (uint32_t)Round(dx / XY_DIST);
  coord[1] = (uint32_t)Round(dy / XY_DIST);
  return true;
}

void TrnQueryElementSize(GrPoint2* out, uint32_t element) {
  switch (element) {
    case 0:
      *out = {CHUNK_SIZE * XY_DIST, CHUNK_SIZE * XY_DIST};
      return;
    case 1:
      *out = {XY_DIST, XY_DIST};
      return;
    default:
      // An unknown element asserts, and the size is then set to zero so that out is never left
      // unwritten.
      ASSERTMSG(false, "No valid case for switch variable 'element'");
      *out = {0, 0};
  }
}

// The ends are exclusive, and there is one more sample than cells along each axis: 64 cells have
// samples 0 to 64, so the end is 65.
void TrnQueryVertexBounds(TrnTerrain* terrain, uint32_t rect[4]) {
  ASSERTMSG(terrain, "terrain");
  rect[0] = rect[1] = 0;
  rect[2]           = terrain->dims.x + 1;
  rect[3]           = terrain->dims.y + 1;
}

bool TrnQueryVertexRect(TrnTerrain* terrain, const MathRect& w, uint32_t alignment, uint32_t vertexRect[4],
                        uint32_t centre[2], int32_t counts[2]) {
  ASSERTMSG(terrain, "terrain");
  ASSERTMSG(vertexRect, "vertexRect");
  if (!Usable(w.x0) || !Usable(w.y0) || !Usable(w.x1) || !Usable(w.y1)) {
    LogMsg(2, "Terrain: vertex rectangle of a rectangle that is not finite refused");
    return false;
  }
  ASSERTMSG(w.x1 >= w.x0, "worldRect.x1 >= worldRect.x0");
  ASSERTMSG(w.y1 >= w.y0, "worldRect.y1 >= worldRect.y0");
  ASSERTMSG(MathIsPow2(alignment), "MathBitCount(alignment) == 1");
  const float hx = (w.x1 - w.x0) * 0.5f, hy = (w.y1 - w.y0) * 0.5f;
  // The centre is moved to the nearest multiple of XY_DIST and the edges are rebuilt around it,
  // which keeps the size. For x from 100 to 300, the centre 200 becomes 192 and the edges 92 and
  // 292.
  const float cx = Round((w.x0 + hx) / XY_DIST) * XY_DIST, cy = Round((w.y0 + hy) / XY_DIST) * XY_DIST;
  const float left = cx - hx, right = hx + cx, bottom = cy - hy, top = hy + cy;
  // The counts are taken before clipping, so they describe the full rectangle and are written even
  // when it turns out to lie off the terrain.
  if (counts) {
    counts[0] = (int32_t)(Round(right / XY_DIST) - Round(left / XY_DIST) + 1);
    counts[1] = (int32_t)(Round(top / XY_DIST) - Round(bottom / XY_DIST) + 1);
  }
  const MathRect& R  = terrain->rect;
  const float     l  = fmaxf(left, R.x0), rr = fminf(right, R.x1);
  const float     b  = fmaxf(bottom, R.y0), t = fminf(top, R.y1);
  // A rectangle off the terrain has no samples.
  if (l > rr || b > t)
    return false;
  vertexRect[0] = (uint32_t)Round((l - R.x0) / XY_DIST);
  vertexRect[1] = (uint32_t)Round((R.y1 - t) / XY_DIST);
  // One is added because the ends are exclusive; a rectangle that only touches the terrain's edge
  // still gets one sample there.
  vertexRect[2] = (uint32_t)Round((rr - R.x0) / XY_DIST) + 1;
  vertexRect[3] = (uint32_t)Round((R.y1 - b) / XY_DIST) + 1;
  if (alignment > 1) {
    const uint32_t lim[2] = {terrain->dims.x, terrain->dims.y};
    for (uint32_t i = 0; i < 2; ++i) {
      // The start goes down to a multiple of the alignment and the end up: with 4, a start of 5
      // becomes 4 and an end of 9 becomes 12. The mask works only for powers of two. The end is
      // then capped at the cell count.
      vertexRect[i] &= ~(alignment - 1);
      uint32_t end      = MathNextMultiplePow2(vertexRect[i + 2], alignment);
      vertexRect[i + 2] = end < lim[i] ? end : lim[i];
    }
  }
  if (centre) {
    // The centre is not clipped and can be negative. It goes through a signed integer because
    // casting a negative float straight to unsigned is undefined; a caller can cast it back.
    centre[0] = (uint32_t)(int32_t)Round((cx - R.x0) / XY_DIST);
    centre[1] = (uint32_t)(int32_t)Round((R.y1 - cy) / XY_DIST);
  }
  // The cap on an aligned end can leave nothing: with 64 cells and alignment 4, a start of 64
  // meets an end of 64 and the result is false.
  return vertexRect[0] < vertexRect[2] && vertexRect[1] < vertexRect[3];
}

bool TrnQueryIsDark(TrnTerrain* terrain, const GrPoint2& p) {
  ASSERTMSG(terrain, "terrain");
  const MathRect& R = terrain->rect;
  if (!(p.x >= R.x0 && p.x < R.x1 && p.y >= R.y0 && p.y < R.y1))
    return false;  // NaN too
  // Position in chunks of 3072 units: 4608 gives 1.5, which is chunk 1 with fraction 0.5. The
  // whole part picks the chunk and the fraction the place in its light texture.
  const float u = (p.x - R.x0) * (1.0f / 3072.0f), v = (R.y1 - p.y) * (1.0f / 3072.0f);
  const float fu = std::floor(u), fv = std::floor(v);
  uint32_t    cx = (uint32_t)fu, cy = (uint32_t)fv;
  // A point just inside the far edge can round up to the next chunk.
  if (cx >= terrain->chunks.x)
    cx = terrain->chunks.x - 1;
  // A point exactly on R.y0 passes the test above and can give a row equal to the chunk count.
  if (cy >= terrain->chunks.y)
    cy = terrain->chunks.y - 1;
  int32_t    level = 0;
  HGrTexture tex   = TerrainGetChunkLight(terrain, CHUNK_SIZE * cx, CHUNK_SIZE * cy, &level);
  // Without a light texture the point is reported as not dark.
  if (!tex)
    return false;
  const unsigned mip   = level == 0 ? 2 : level == 1 ? 1 : 0;
  const unsigned alpha = GrTextureSampleAlpha(tex, u - fu, v - fv, mip);
  // The handle is given back only after the sample has been read from the texture.
  HandleRelease(tex);
  // Only full alpha counts as dark; 254 already returns false.
  return alpha == 255;
}
