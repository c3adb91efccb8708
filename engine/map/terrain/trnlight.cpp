// Sample intensities, chunk light rows, light-map encoding and box roughness.
#include "engine/map/terrain/trnlight.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "engine/map/terrain/trnterrain.h"

// Turns heights into 8-bit intensities and those, with the shadow bits, into compressed light
// maps. One sample function serves the full build and the partial update, which keeps their
// results equal. TrnLightRows then blends a chunk's 33 x 33 intensities with its shadow bitmap
// into a pixel buffer, and TrnLightEncode packs that buffer and its smaller levels, so the rows
// must be complete before encoding starts, as it overwrites them. Box roughness stands apart and
// needs only heights.
uint8_t TrnBoxRoughness(const float* h, uint32_t pitch, uint32_t e) {
  const float    side = 96.0f * (float)e;
  // Corners in reading order, with y falling as rows go down. The diagonal runs from B to C.
  const GrPoint3 A{0, 0, h[0]}, B{side, 0, h[e]}, C{0, -side, h[e * pitch]}, D{side, -side, h[e * pitch + e]};
  GrPlane        p0, p1;
  GrPlaneFromPoints(&p0, A, B, C);
  GrPlaneFromPoints(&p1, C, B, D);
  float sum = 0;
  for (uint32_t j = 0; j <= e; ++j)
    for (uint32_t i = 0; i <= e; ++i) {
      // Samples on the diagonal belong to both triangles, so the tie does not matter for them.
      // With e = 1 the box has only its corners, which lie on the planes, and the roughness is
      // about 0.
      const GrPlane& p = i + j <= e ? p0 : p1;
      const float    x = 96.0f * (float)i, y = -96.0f * (float)j, z = h[j * pitch + i];
      const float    d = p.nx * x + p.ny * y + p.nz * z + p.d;
      sum += d * d;
    }
  MathFastSqrt(&sum);
  float r = (float)((e + 1) * (e + 1));
  MathFastRecip(&r);
  const float v = 4.0f * sum * r;
  // Capped before the conversion, as larger values do not fit a byte. A flat 2 x 2 box with its
  // centre raised by 30 gives 4 * 30 / 9, about 13.
  return v >= 255.0f ? 255 : (uint8_t)MathFloatToFixed22(v);
}

namespace {
struct P3 {
  float x, y, z;
};
// Dividing by the length gives each triangle the same say however steep it is. The callers' points
// are 96 apart on the grid, so the cross product has a z part of 9216 and its length cannot be
// zero.
void AddUnitNormal(float total[3], const P3& a, const P3& b, const P3& c) {
  const float e[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
  const float g[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
  const float n[3] = {e[1] * g[2] - e[2] * g[1], e[2] * g[0] - e[0] * g[2], e[0] * g[1] - e[1] * g[0]};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (uint32_t i = 0; i < 3; ++i)
    total[i] = total[i] + n[i] / length;
}
}  // namespace

uint8_t TrnIntensitySample(float zu, float zl, float z, float zr, float zd, const float lightDir[3]) {
  // The dot product below leaves out the y term, so a light with a y part would be silently wrong.
  ASSERTMSG(lightDir[1] == 0, "lightDir.y == 0");
  const P3 u{0, -96, zu}, l{-96, 0, zl}, c{0, 0, z}, r{96, 0, zr}, d{0, 96, zd};
  float    total[3] = {0, 0, 0};
  // The four triangles around the sample are wound the same way, so their normals all point up and
  // add instead of cancelling.
  AddUnitNormal(total, u, c, l);
  AddUnitNormal(total, u, r, c);
  AddUnitNormal(total, l, c, d);
  AddUnitNormal(total, c, r, d);
  float scale = total[0] * total[0] + total[1] * total[1] + total[2] * total[2];
  MathFastRecipSqrt(&scale);
  float t = total[0] * scale * lightDir[0] + total[2] * scale * lightDir[2];
  t       = t < 0 ? 0 : t > 1 ? 1 : t;
  const float s  = 1.0f - t;
  const float s2 = s * s;
  // The curve 1 - (1 - t)^4 brightens weak light: t = 0.5 gives 0.9375, stored as 239. Slopes
  // facing away were clamped to t = 0 and give 0.
  return (uint8_t)MathFloatToFixed22(255.0f * (1.0f - s2 * s2));
}

void TrnIntensityRows(const float* hgt, uint32_t w, uint32_t h, const float lightDir[3], uint8_t* out) {
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const float* p = hgt + (size_t)y * w + x;
      const float  z = *p;
      // The cast matters: negating the unsigned w would give a huge positive offset instead of the
      // row above.
      out[(size_t)y * w + x] = TrnIntensitySample(y ? p[-(ptrdiff_t)w] : z, x ? p[-1] : z, z, x + 1 < w ? p[1] : z,
                                                  y + 1 < h ? p[w] : z, lightDir);
    }
}

// Works on plain rows first, since the sample function needs neighbours across tile edges, then
// cuts the result into tiles. Both sides must be multiples of 32, or part of the appended space
// would stay unfilled. The border is not included.
void TrnIntensityBuild(Tiled2dDims dims, const float lightDir[3], const CTiled2d<float>& heights,
                       CArray<uint8_t>* out) {
  CArray<float>   rows;
  CArray<uint8_t> bytes;
  rows.SetCount(dims.x * dims.y);
  bytes.SetCount(dims.x * dims.y);
  for (uint32_t y = 0; y < dims.y; ++y)
    for (uint32_t x = 0; x < dims.x; ++x)
      rows[y * dims.x + x] = heights.At(x, y);
  TrnIntensityRows(rows.Ptr(), dims.x, dims.y, lightDir, bytes.Ptr());
  uint8_t* o = out->New(dims.x * dims.y);
  // With a width of 64, tile 1 starts at output byte 1024 and takes its first row from bytes 32 to
  // 63.
  for (uint32_t ty = 0; ty < dims.y / 32; ++ty)
    for (uint32_t tx = 0; tx < dims.x / 32; ++tx)
      for (uint32_t r = 0; r < 32; ++r, o += 32)
        MemCopy(o, bytes.Ptr() + (size_t)(ty * 32 + r) * dims.x + tx * 32, 32);
}

// A sample's intensity depends on its four neighbours, so after a height change the rectangle must
// reach one sample further on each side. The border is refreshed only when the rectangle extends
// past dims.
void TrnIntensityUpdateChunk(TrnTerrain* terrain, const uint32_t rect[4]) {
  const Tiled2dDims d = terrain->dims;
  ASSERT(rect[0] <= rect[2] && rect[1] <= rect[3] && rect[2] <= d.x + 1 && rect[3] <= d.y + 1);
  CTiled2d<float>&   hg = terrain->mapMgr.heights;
  CTiled2d<uint8_t>& ig = terrain->mapMgr.intensity;
  const float*       L  = terrain->tex.lightDir;
  // Real samples: every neighbour inside the terrain is read (the light task
  // and the full build agree on shared samples).
  const uint32_t x1 = rect[2] < d.x ? rect[2] : d.x, y1 = rect[3] < d.y ? rect[3] : d.y;
  for (uint32_t y = rect[1]; y < y1; ++y)
    for (uint32_t x = rect[0]; x < x1; ++x) {
      const float z = hg.At(x, y);
      ig.At(x, y)   = TrnIntensitySample(y ? hg.At(x, y - 1) : z, x ? hg.At(x - 1, y) : z, z,
                                         x + 1 < d.x ? hg.At(x + 1, y) : z, y + 1 < d.y ? hg.At(x, y + 1) : z, L);
    }
  // The border column and row repeat the last real ones.
  if (rect[2] > d.x)
    for (uint32_t y = rect[1]; y < rect[3]; ++y)
      ig.At(d.x, y) = ig.At(d.x - 1, y < d.y ? y : d.y - 1);
  // Runs after the real samples because it copies their new values. When both borders are
  // included, the corner gets the value of (d.x - 1, d.y - 1).
  if (rect[3] > d.y)
    for (uint32_t x = rect[0]; x < rect[2]; ++x)
      ig.At(x, d.y) = ig.At(x < d.x ? x : d.x - 1, d.y - 1);
}

namespace {

// The leftmost column is the highest bit: column 10 is bit 5 of byte 1.
inline uint32_t Bit(const uint8_t* shadow, uint32_t row, uint32_t col) {
  return (shadow[row * TRN_SHADOW_STRIDE + (col >> 3)] >> (7 - (col & 7))) & 1;
}

// Whether any bit of rows [r0, r1] and columns [c0, c1] is set.
bool AnyBits(const uint8_t* shadow, uint32_t r0, uint32_t r1, uint32_t c0, uint32_t c1) {
  for (uint32_t r = r0; r <= r1; ++r) {
    const uint8_t* row = shadow + r * TRN_SHADOW_STRIDE;
    for (uint32_t b = c0 >> 3; b <= c1 >> 3; ++b) {
      // The first and last bytes are trimmed to the range, both trims applying when they are the
      // same byte. Columns 7 to 16 use the masks 0x01, 0xFF and 0x80.
      uint32_t mask = 0xFF;
      if (b == c0 >> 3)
        mask &= 0xFFu >> (c0 & 7);
      if (b == c1 >> 3)
        mask &= 0xFFu << (7 - (c1 & 7));
      if (row[b] & mask)
        return true;
    }
  }
  return false;
}

// Plain division rounds towards zero; this rounds down for a positive b, so -5 / 8 gives -1.
inline int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Interpolated intensity of pixel (px, py) of a cell with n pixels a side.
inline int32_t Interp(int32_t n, int32_t px, int32_t py, int32_t i00, int32_t i10, int32_t i01, int32_t i11) {
  // The cell is split along the i10 to i01 diagonal and each half is a plane through its three
  // corners, so results stay between the corner values. With n = 8, pixel (2, 4) and corners 100,
  // 140, 60 the sum is 724, giving 90.
  const int32_t half = n / 2;
  if (px + py <= n)
    return FloorDiv(n * i00 + half + px * (i10 - i00) + py * (i01 - i00), n);
  return FloorDiv(n * i11 + half - (n - px) * (i11 - i01) - (n - py) * (i11 - i10), n);
}

}  // namespace

// A cell writes only its own n x n pixels, so separate calls can fill one buffer in row ranges
// that do not overlap.
void TrnLightRows(uint32_t level, const uint8_t* in, const uint8_t* fullMask, const uint8_t* shadow, uint32_t row0,
                  uint32_t row1, uint8_t* out) {
  ASSERTMSG(level < 4, "context.level < arrsize(s_tileShader)");
  const int32_t  n     = 8 >> level;
  const uint32_t pitch = 256 >> level;
  static const int32_t w[3] = {1, 2, 1};
  for (uint32_t cy = row0; cy < row1; ++cy)
    for (uint32_t cx = 0; cx < 32; ++cx) {
      uint8_t*      o    = out + cy * n * pitch + cx * n;
      const bool    full = (fullMask[cy * 4 + (cx >> 3)] >> (7 - (cx & 7))) & 1;
      const int32_t i00 = in[cy * 33 + cx], i10 = in[cy * 33 + cx + 1];
      const int32_t i01 = in[(cy + 1) * 33 + cx], i11 = in[(cy + 1) * 33 + cx + 1];
      // The bitmap has 8 spare bits on each side of the chunk's 256, so filters at the outer cells
      // stay inside it: the last cell starts at 256 and reads at most bit 265 of 272.
      const uint32_t br = 8 + 8 * cy, bc = 8 + 8 * cx;  // the cell's first shadow bit
      // The filters reach two bits past the cell at level 1, one at level 0.
      const uint32_t reach = n == 4 ? 2 : n == 8 ? 1 : 0;
      // A shortcut with the same result: without a set bit in reach k would be 0 for the whole
      // cell, and the formula at the end would return v unchanged.
      const bool     lit   = !full && !AnyBits(shadow, br - reach, br + 7 + reach, bc - reach, bc + 7 + reach);
      for (int32_t py = 0; py < n; ++py)
        for (int32_t px = 0; px < n; ++px) {
          if (full) {
            o[py * pitch + px] = 0;
            continue;
          }
          const int32_t v = Interp(n, px, py, i00, i10, i01, i11);
          if (lit) {
            o[py * pitch + px] = (uint8_t)v;
            continue;
          }
          int32_t       k = 0, shift = 0;
          switch (n) {
            case 1:
              for (uint32_t r = 0; r < 8; ++r)
                for (uint32_t c = 0; c < 8; ++c)
                  k += Bit(shadow, br + r, bc + c);
              shift = 6;
              break;
            case 2:
              for (uint32_t r = 0; r < 4; ++r)
                for (uint32_t c = 0; c < 4; ++c)
                  k += Bit(shadow, br + 4 * py + r, bc + 4 * px + c);
              shift = 4;
              break;
            case 4:
              for (int32_t gy = -1; gy <= 1; ++gy)
                for (int32_t gx = -1; gx <= 1; ++gx) {
                  // At gy = -1 the product can be negative and wraps when added to the unsigned
                  // br; since br is at least 8, the sum comes out right.
                  const uint32_t r = br + 2 * (py + gy), c = bc + 2 * (px + gx);
                  const int32_t  s = Bit(shadow, r, c) + Bit(shadow, r, c + 1) + Bit(shadow, r + 1, c) +
                                    Bit(shadow, r + 1, c + 1);
                  k += s * w[gx + 1] * w[gy + 1];
                }
              shift = 6;
              break;
            default:
              for (int32_t gy = -1; gy <= 1; ++gy)
                for (int32_t gx = -1; gx <= 1; ++gx)
                  k += (int32_t)Bit(shadow, br + py + gy, bc + px + gx) * w[gx + 1] * w[gy + 1];
              shift = 4;
              break;
          }
          const int32_t N = 1 << shift;
          // The shift matches the largest k of its filter, so full cover gives 0. With shift 4, k
          // = 4 and v = 200 the pixel is 12 * 200 / 16 = 150.
          o[py * pitch + px] = (uint8_t)(((N - k) * v) >> shift);  // the shadow value is 0
        }
    }
}

void TrnLightEncodeBlock(const uint8_t l[16], uint32_t color, uint8_t out[16]) {
  // Maps steps from darkest to brightest to DXT5 alpha codes, where codes 0 and 1 are the
  // endpoints and 2 to 7 lie between them.
  static const uint8_t kCode[8] = {0, 2, 3, 4, 5, 6, 7, 1};
  uint32_t lo = 255, hi = 0;
  for (uint32_t i = 0; i < 16; ++i)
    lo = l[i] < lo ? l[i] : lo, hi = l[i] > hi ? l[i] : hi;
  // 458752 is 7 * 65536, so q is 7 * (l - lo) / (hi - lo), rounded: 130 between 100 and 170 gives
  // 3. For equal values v is 0 and q stays 0, which also avoids dividing by zero.
  const int32_t v = hi == lo ? 0 : 458752 / (int32_t)(hi - lo);
  const int32_t w = 32768 - (int32_t)lo * v;
  uint64_t      bits = 0;
  for (uint32_t i = 0; i < 16; ++i) {
    const int32_t q = (v * l[i] + w) >> 16;
    bits |= (uint64_t)kCode[q] << (3 * i);
  }
  // Light is stored inverted, so the first endpoint is the larger one unless the block is uniform,
  // and that order selects the eight-value alpha mode.
  out[0] = (uint8_t)(255 - lo);
  out[1] = (uint8_t)(255 - hi);
  for (uint32_t i = 0; i < 6; ++i)
    out[2 + i] = (uint8_t)(bits >> (8 * i));
  for (uint32_t i = 0; i < 4; ++i)
    out[8 + i] = (uint8_t)(color >> (8 * i));
  out[12] = out[13] = out[14] = out[15] = 0;
}

uint32_t TrnLightMapBytes(uint32_t level) {
  uint32_t bytes = 0;
  for (uint32_t s = 256 >> level;; s >>= 1) {
    // Sides below 4 still take a whole block. Level 3 adds 1024 + 256 + 64 + 16 + 16 + 16 = 1392
    // bytes.
    const uint32_t b = s < 4 ? 1 : s / 4;
    bytes += b * b * 16;
    if (s == 1)
      break;
  }
  return bytes;
}

uint32_t TrnLightEncode(uint32_t level, uint8_t* buf, uint32_t color, CArray<uint8_t>* out) {
  ASSERT(level < 4);
  const uint32_t pitch = 256 >> level;
  const uint32_t start = out->Count();
  out->Reserve(start + TrnLightMapBytes(level), start);
  // Smaller levels gather in the buffer's top-left corner and keep the original pitch. Blocks for
  // sides 2 and 1 still read 4 x 4 values, which lie inside the buffer because it is at least 32
  // wide.
  for (uint32_t s = pitch;; s >>= 1) {
    const uint32_t blocks = s < 4 ? 1 : s / 4;
    for (uint32_t by = 0; by < blocks; ++by)
      for (uint32_t bx = 0; bx < blocks; ++bx) {
        // The copy is needed because the half-size values of the first block land on that block's
        // own pixels.
        uint8_t l[16];
        for (uint32_t r = 0; r < 4; ++r)
          for (uint32_t c = 0; c < 4; ++c)
            l[r * 4 + c] = buf[(by * 4 + r) * pitch + bx * 4 + c];
        TrnLightEncodeBlock(l, color, out->New(16));
        // The next level's values go to the block's half-size position; it
        // is never read again at this level (rows and columns only shrink).
        for (uint32_t r = 0; r < 2; ++r)
          for (uint32_t c = 0; c < 2; ++c) {
            const uint32_t a = l[(2 * r) * 4 + 2 * c], b = l[(2 * r) * 4 + 2 * c + 1];
            const uint32_t d = l[(2 * r + 1) * 4 + 2 * c], e = l[(2 * r + 1) * 4 + 2 * c + 1];
            buf[(by * 2 + r) * pitch + bx * 2 + c] = (uint8_t)((a + b + d + e) >> 2);
          }
      }
    if (s == 1)
      break;
  }
  return out->Count() - start;
}

// Takes sample coordinates, not chunk ones: (70, 10) is in chunk (2, 0). The level is written even
// when null is returned, and is 0 without a chunk. A returned texture is a duplicated handle that
// the caller must close.
HGrTexture TerrainGetChunkLight(TrnTerrain* terrain, uint32_t x, uint32_t y, int32_t* level) {
  ASSERTMSG(terrain, "terrainPtr");
  ASSERTMSG(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
  ASSERTMSG(x < terrain->dims.x && y < terrain->dims.y, "coord.x < terrainPtr->dims.x && coord.y < terrainPtr->dims.y");
  const TrnChunk* c = TrnChunkGridGet(&terrain->chunkGrid, {x >> 5, y >> 5});
  if (level)
    *level = c ? c->m_texLevel : 0;
  if (!c || !c->m_lightTex)
    return nullptr;
  return (HGrTexture)HandleDuplicate(c->m_lightTex);
}
