// Population's reproducible pieces; the comments give where a value is
// rounded to a float.
#include "engine/map/zones/zonepop.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/math.h"

namespace IZones {

namespace {

// Rows are y and columns are x. Changing one entry changes the pattern values computed from it,
// and other machines would then place different props.
const float kNoise[16][16] = {
    {0.0607f, 0.5044f, 0.0287f, 0.6449f, 0.9366f, 0.6452f, 0.6232f, 0.2550f, 0.4150f, 0.0197f, 0.2829f, 0.0151f, 0.8296f, 0.4967f, 0.9001f, 0.3855f},
    {0.8260f, 0.8870f, 0.5059f, 0.0007f, 0.9588f, 0.4669f, 0.3176f, 0.8010f, 0.1507f, 0.7345f, 0.3134f, 0.9681f, 0.4908f, 0.9051f, 0.4209f, 0.2831f},
    {0.8239f, 0.2238f, 0.6723f, 0.5786f, 0.1021f, 0.4450f, 0.9774f, 0.4402f, 0.0601f, 0.0001f, 0.8146f, 0.7065f, 0.2339f, 0.0603f, 0.6804f, 0.0047f},
    {0.0504f, 0.7173f, 0.3066f, 0.2297f, 0.9792f, 0.3121f, 0.9130f, 0.7358f, 0.7350f, 0.0031f, 0.4273f, 0.8366f, 0.6424f, 0.9750f, 0.7517f, 0.9394f},
    {0.4879f, 0.6982f, 0.5572f, 0.3746f, 0.9147f, 0.0665f, 0.0618f, 0.2859f, 0.6194f, 0.7753f, 0.0128f, 0.7540f, 0.8851f, 0.6702f, 0.0463f, 0.1983f},
    {0.2238f, 0.2691f, 0.7770f, 0.0006f, 0.2358f, 0.3878f, 0.5813f, 0.1606f, 0.3750f, 0.1143f, 0.8891f, 0.9503f, 0.8275f, 0.7313f, 0.2632f, 0.0203f},
    {0.4767f, 0.0162f, 0.1824f, 0.6397f, 0.6144f, 0.7920f, 0.5244f, 0.1978f, 0.2423f, 0.7357f, 0.9890f, 0.3080f, 0.8184f, 0.1633f, 0.6970f, 0.7214f},
    {0.1232f, 0.6777f, 0.9814f, 0.0371f, 0.8081f, 0.5370f, 0.9423f, 0.4055f, 0.8440f, 0.8534f, 0.0535f, 0.1396f, 0.3668f, 0.9520f, 0.1516f, 0.5431f},
    {0.7414f, 0.1613f, 0.3261f, 0.4239f, 0.9205f, 0.6285f, 0.9007f, 0.6115f, 0.3350f, 0.7022f, 0.8385f, 0.0352f, 0.6659f, 0.4445f, 0.8046f, 0.5055f},
    {0.7220f, 0.8373f, 0.2951f, 0.1888f, 0.4123f, 0.0536f, 0.5965f, 0.0102f, 0.1659f, 0.7909f, 0.9141f, 0.7990f, 0.5490f, 0.5227f, 0.2337f, 0.6504f},
    {0.0066f, 0.7916f, 0.1294f, 0.9731f, 0.0575f, 0.0015f, 0.3080f, 0.3616f, 0.6376f, 0.6362f, 0.6364f, 0.5782f, 0.9566f, 0.6150f, 0.7316f, 0.5220f},
    {0.7208f, 0.3106f, 0.4354f, 0.5064f, 0.9113f, 0.8995f, 0.0416f, 0.9726f, 0.2059f, 0.1462f, 0.1052f, 0.7022f, 0.7686f, 0.7614f, 0.0000f, 0.3824f},
    {0.9721f, 0.0099f, 0.3964f, 0.0032f, 0.4603f, 0.7563f, 0.7832f, 0.3205f, 0.6875f, 0.6340f, 0.7505f, 0.4118f, 0.4060f, 0.5276f, 0.5136f, 0.0039f},
    {0.9432f, 0.4697f, 0.0839f, 0.5478f, 0.7322f, 0.0602f, 0.1588f, 0.0335f, 0.7617f, 0.7378f, 0.5673f, 0.5659f, 0.6901f, 0.4698f, 0.0307f, 0.0386f},
    {0.8381f, 0.8615f, 0.2984f, 0.3056f, 0.7223f, 0.0037f, 0.4518f, 0.3850f, 0.4412f, 0.8482f, 0.4455f, 0.3593f, 0.8469f, 0.3103f, 0.1348f, 0.7006f},
    {0.0170f, 0.7615f, 0.9713f, 0.8771f, 0.5563f, 0.0118f, 0.5173f, 0.7998f, 0.2819f, 0.9838f, 0.5867f, 0.9075f, 0.8004f, 0.0873f, 0.6122f, 0.2420f},
};

// The mask wraps both coordinates, so the noise repeats every 16 table steps; a negative one wraps
// too, -1 & 15 being 15.
float T(int64_t x, int64_t y) { return kNoise[y & 15][x & 15]; }

// a + t (b - a) with one rounding.
float Lerp(float a, float b, float t) { return (float)((double)a + (double)t * ((double)b - (double)a)); }

// a x b, each component rounded once.
void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = (float)((double)a[1] * b[2] - (double)a[2] * b[1]);
  out[1] = (float)((double)a[2] * b[0] - (double)a[0] * b[2]);
  out[2] = (float)((double)a[0] * b[1] - (double)a[1] * b[0]);
}

// Compares squared distances in x and y only, height being ignored. The test is strict: with sp 5
// and clearance 10, a point exactly 15 away does not collide.
bool Collides(const ZoneProp& q, float px, float py, float sp) {
  const float dx = px - q.position[0], dy = py - q.position[1];
  const float d2 = (float)((double)dx * dx + (double)dy * dy);
  const float r  = sp + q.layer->clearance;
  return d2 < (float)((double)r * r);
}

}  // namespace

// Level 1, cell (2, 3), seed 0: 2 << 4 ^ 3 is 35, 35 << 8 ^ 1 is 8961, and 8961 << 12 is 36704256.
// Casting to unsigned first keeps the shifts of negative cells defined; high bits simply drop off.
uint32_t CellSeed(uint32_t level, int32_t cx, int32_t cy, uint32_t zoneSeed) {
  // Shifts of the signed cell values, in 32 bits.
  uint32_t v = (uint32_t)cx << 4 ^ (uint32_t)cy;
  v          = v << 8 ^ level;
  return v << 12 ^ zoneSeed;
}

float PatternNoise(int32_t px, int32_t py, float frequency) {
  const float   fx = (float)px * frequency, fy = (float)py * frequency;
  // Floor, not a plain cast, keeps tx and ty in 0..1 for negative points: px -1 at frequency 0.5
  // gives fx -0.5, column -1 (wrapped to 15) and tx 0.5. For px 3, py 0 the result is halfway
  // between 0.5044 and 0.0287, about 0.2666.
  const float   flx = std::floor(fx), fly = std::floor(fy);
  const int64_t ix = (int64_t)flx, iy = (int64_t)fly;
  const float   tx = fx - flx, ty = fy - fly;
  const float   top    = Lerp(T(ix, iy), T(ix + 1, iy), tx);
  const float   bottom = Lerp(T(ix, iy + 1), T(ix + 1, iy + 1), tx);
  return Lerp(top, bottom, ty);
}

// Only pattern 0 advances seq. Adding or dropping a draw in a case would shift every later number
// the caller takes from the same sequence.
float PatternValue(uint32_t pattern, int32_t px, int32_t py, RandSeq* seq) {
  switch (pattern) {
    case 0: return RandSeqFloat(seq);
    case 1: return PatternNoise(px, py, 0.5f) + PatternNoise(px, py, 0.125f);
    case 2: return 2 * PatternNoise(px, py, 0.5f);
    case 3: return 2.5f * PatternNoise(px, py, 0.5f);
    case 4: return 1.0f;
  }
  ASSERTMSG(false, "No valid case for switch variable 'pattern'");
  return 0;
}

// With r in 0..1 the factor spans -variation..variation, or -variation..0 when downOnly. Variation
// 0.5 and r 0.25 give 0.75 x 250 = 187.5, which the default rounding mode takes to the even 188,
// so 0.752; downOnly gives 156.25, then 156, so 0.624.
float PropScale(float variation, float r, bool downOnly) {
  const float factor = downOnly ? variation * (r - 1) : variation * (2 * r - 1);
  return std::nearbyint((1 + factor) * 250.0f) * 0.004f;
}

// Up points along negative z on level ground. When several flags are set, ZONE_MODEL_STEEP_ONLY
// wins, then ZONE_MODEL_UP_IS_NORMAL, and leaning comes last.
void PropOrient(uint32_t flags, const float n[3], float angle, float forward[3], float up[3]) {
  const float c = (float)std::cos((double)angle), s = (float)std::sin((double)angle);
  auto        fallback = [&] {
    up[0] = 0, up[1] = 0, up[2] = -1;
    // Angle 0 is a case of its own: it faces (0, 1, 0), not the (1, 0, 0) that the cosine and sine
    // would give.
    forward[0] = angle == 0 ? 0 : c;
    forward[1] = angle == 0 ? 1 : s;
    forward[2] = 0;
  };
  if (!(flags & (ZONE_MODEL_UP_IS_NORMAL | ZONE_MODEL_STEEP_ONLY | ZONE_MODEL_LEAN_TO_NORMAL)))
    return fallback();
  if (flags & ZONE_MODEL_STEEP_ONLY) {
    // The prop faces along the horizontal part of the normal and the angle is ignored; a vertical
    // normal has no such part, so the angle decides after all.
    if (n[0] == 0 && n[1] == 0)
      return fallback();
    const float h[3] = {n[0], n[1], 0};
    Vec3Normalize(forward, h);
    up[0] = 0, up[1] = 0, up[2] = -1;
    return;
  }
  float u[3] = {n[0], n[1], n[2]};
  if (!(flags & ZONE_MODEL_UP_IS_NORMAL)) {
    // Blends 0.35 of the normal with 0.65 of straight up: (0.6, 0, -0.8) becomes (0.21, 0, -0.93)
    // before normalising. The long constant is 0.65 as a float, widened to double so that the
    // subtraction rounds once.
    const float k    = 0.35f;
    const float l[3] = {k * n[0], k * n[1], (float)((double)(k * n[2]) - 0.6499999761581421)};
    Vec3Normalize(u, l);
  }
  const float d[3] = {c, s, 0};
  float       w[3], wn[3], dn[3], dd[3];
  Cross(u, d, w);
  Vec3Normalize(wn, w);
  // No side vector exists when the heading is parallel to u, as on a vertical wall faced head on.
  if (wn[0] == 0 && wn[1] == 0 && wn[2] == 0)
    return fallback();
  Cross(wn, u, dd);
  Vec3Normalize(dn, dd);
  // dn, wn and u are the rows of a rotation, and forward and up are its second and third columns.
  // For u = (0, 0, -1), wn is (s, -c, 0) and dn is (c, s, 0), so forward is (s, -c, 0) and up is
  // (0, 0, -1).
  forward[0] = dn[1], forward[1] = wn[1], forward[2] = u[1];
  up[0] = dn[2], up[1] = wn[2], up[2] = u[2];
}

// Climbs from the next coarser level to the coarsest, halving the cell each time. Cells outside a
// window or still empty count as free, so coarser levels must be filled before this answer is
// final.
bool SpacingCollides(ZoneMap* map, uint32_t level, int32_t cx, int32_t cy, float px, float py, float sp) {
  for (uint32_t i = level + 1; i < ZONE_LEVEL_COUNT; ++i) {
    // Taken before the halving, since it tells which quarter of the coarser cell the point's cell
    // is: 1 means odd x and even y, 0 means both even.
    const uint32_t parity = (uint32_t)(cx & 1) + 2 * (uint32_t)(cy & 1);
    cx /= 2;  // toward zero: cell -1 becomes 0
    cy /= 2;
    ZoneLevel*      l = &map->levels[i];
    const uint32_t* w = CellWord(l, cx, cy);
    if (w && *w) {
      const ZoneProp* q = CellProps(map, *w);
      for (uint32_t k = 0; k < CellCount(*w); ++k)
        if (Collides(q[k], px, py, sp))
          return true;
    }
    // The bound keeps cy - 1 from going below the map's first row. Props are stored in candidate
    // order, so candidate 0's prop, if placed, is at index 0.
    if (parity == 1 && cy > l->mapCells[1]) {
      const uint32_t* b = CellWord(l, cx, cy - 1);
      if (b && (CellCandidates(*b) & 1) && Collides(CellProps(map, *b)[0], px, py, sp))
        return true;
    }
    // Candidate 1's prop sits at index 1 only if candidate 0 also gave one; with candidate bits
    // 0x2 alone it is at index 0.
    if (parity == 0 && cx > l->mapCells[0]) {
      const uint32_t* b = CellWord(l, cx - 1, cy);
      if (b && (CellCandidates(*b) & 2) &&
          Collides(CellProps(map, *b)[(CellCandidates(*b) & 1) ? 1 : 0], px, py, sp))
        return true;
    }
  }
  return false;
}

}  // namespace IZones
