// Ready-made geometry: an axis-aligned box, a flat disc, a closed cylinder
// and a quad, as geosets of positions, normals and one texture set.
#include "engine/gr/grbuild.h"

#include <cmath>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"

namespace {

// Works out vertex and index tables for simple shapes and passes them to GrGeosetCreate. The
// shapes share one 32-byte vertex of position, normal and one texture coordinate pair, so FVF,
// Vertex and the initialisers must change together. The box and quad have fixed tables; the disc
// and cylinder grow with their segment count, which is checked against the reach of 16-bit indices
// before anything is allocated. A refused count gives a null handle.
constexpr uint32_t FVF         = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1);
constexpr unsigned MAX_VERTICES = 65536;  // 16-bit indices
constexpr float    TWO_PI       = 6.2831855f;

struct Vertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(Vertex) == 32, "one vertex of the builders' format");

// Triangles of the box: fans of four around each z face's centre, two per
// side.
const uint16_t kBoxIndices[48] = {0,  2,  1,  0,  3,  2,  0,  4,  3,  0,  1,  4,  5,  6,  7,  5,
                                  7,  8,  5,  8,  9,  5,  9,  6,  10, 11, 12, 12, 11, 13, 14, 15,
                                  16, 16, 15, 17, 18, 19, 20, 20, 19, 21, 22, 23, 24, 24, 23, 25};

bool TooManyVertices(const char* what, unsigned segments, unsigned perSegment, unsigned extra) {
  // Dividing avoids the wrap that segments * perSegment + extra could suffer. For a cylinder
  // (65536 - 6) / 4 gives 16382, so 16382 segments pass with 65534 vertices and 16383 are refused.
  if (segments <= (MAX_VERTICES - extra) / perSegment)
    return false;
  LogMsg(2, "%s of %u segments refused: too many vertices.\n", what, segments);
  return true;
}

}  // namespace

HGrGeoset GrBuildBox(const GrPoint3& minPoint, const GrPoint3& maxPoint) {
  ASSERTMSG(maxPoint.x >= minPoint.x, "maxPoint.x >= minPoint.x");
  ASSERTMSG(maxPoint.y >= minPoint.y, "maxPoint.y >= minPoint.y");
  ASSERTMSG(maxPoint.z >= minPoint.z, "maxPoint.z >= minPoint.z");
  const float x0 = minPoint.x, y0 = minPoint.y, z0 = minPoint.z;
  const float x1 = maxPoint.x, y1 = maxPoint.y, z1 = maxPoint.z;
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // Corners are repeated because each face needs its own normal and texture coordinates: five
  // vertices for each z face (0 to 4, 5 to 9), then four for each side. kBoxIndices relies on this
  // order.
  const Vertex v[26] = {
      {cx, cy, z0, 0, 0, -1, 0, 0},         {x0, y0, z0, 0, 0, -1, 0, 0.25f},
      {x1, y0, z0, 0, 0, -1, 0.25f, 0.25f}, {x1, y1, z0, 0, 0, -1, 0.5f, 0.25f},
      {x0, y1, z0, 0, 0, -1, 0.75f, 0.25f}, {cx, cy, z1, 0, 0, 1, 0, 1},
      {x0, y0, z1, 0, 0, 1, 0, 0.75f},      {x1, y0, z1, 0, 0, 1, 0.25f, 0.75f},
      {x1, y1, z1, 0, 0, 1, 0.5f, 0.75f},   {x0, y1, z1, 0, 0, 1, 0.75f, 0.75f},
      {x0, y0, z0, 0, -1, 0, 0, 0.25f},     {x1, y0, z0, 0, -1, 0, 0.25f, 0.25f},
      {x0, y0, z1, 0, -1, 0, 0, 0.75f},     {x1, y0, z1, 0, -1, 0, 0.25f, 0.75f},
      {x1, y0, z0, 1, 0, 0, 0.25f, 0.25f},  {x1, y1, z0, 1, 0, 0, 0.5f, 0.25f},
      {x1, y0, z1, 1, 0, 0, 0.25f, 0.75f},  {x1, y1, z1, 1, 0, 0, 0.5f, 0.75f},
      {x1, y1, z0, 0, 1, 0, 0.5f, 0.25f},   {x0, y1, z0, 0, 1, 0, 0.75f, 0.25f},
      {x1, y1, z1, 0, 1, 0, 0.5f, 0.75f},   {x0, y1, z1, 0, 1, 0, 0.75f, 0.75f},
      {x0, y1, z0, -1, 0, 0, 0.75f, 0.25f}, {x0, y0, z0, -1, 0, 0, 1, 0.25f},
      {x0, y1, z1, -1, 0, 0, 0.75f, 0.75f}, {x0, y0, z1, -1, 0, 0, 1, 0.75f},
  };
  return GrGeosetCreate(26, FVF, v, 48, kBoxIndices, 0);
}

HGrGeoset IGrBuildDiscGeoset(const GrPoint3& centre, float radius, unsigned segments, unsigned mapping) {
  ASSERTMSG(segments >= 3, "rings >= 3");
  if (segments < 3 || TooManyVertices("Disc", segments, 1, 1))
    return nullptr;
  const unsigned n = segments;
  CArray<Vertex>   v;
  CArray<uint16_t> ix;
  v.SetCount(n + 1);
  ix.SetCount(3 * n);
  // Mapping 1 keeps the coordinates within 0 to 1 with v running against y; other values give -1
  // to 1 around a centre of 0.
  const float c = mapping == 1 ? 0.5f : 0;
  v[0]          = {centre.x, centre.y, centre.z, 0, 0, -1, c, c};
  const float step = TWO_PI / (float)n;
  float       theta = 0;
  for (unsigned k = 1; k <= n; ++k, theta += step) {
    const float cs = cosf(theta), sn = sinf(theta);
    const float u = mapping == 1 ? 0.5f + 0.5f * cs : cs, w = mapping == 1 ? 0.5f - 0.5f * sn : sn;
    v[k] = {centre.x + radius * cs, centre.y + radius * sn, centre.z, 0, 0, -1, u, w};
    ix[3 * (k - 1)]     = 0;
    // The rim has no duplicate at the seam, so the last segment wraps: with n = 4, k = 4 gives 4 %
    // 4 + 1 = 1. Naming the next rim vertex before the current one turns the triangle towards -z,
    // like the normal.
    ix[3 * (k - 1) + 1] = (uint16_t)(k % n + 1);
    ix[3 * (k - 1) + 2] = (uint16_t)k;
  }
  return GrGeosetCreate(n + 1, FVF, v.Ptr(), 3 * n, ix.Ptr(), 0);
}

HGrGeoset GrBuildCylinderGeoset(const GrPoint2& centre, float radius, float z0, float z1, unsigned segments) {
  ASSERTMSG(segments >= 3, "rings >= 3");
  if (segments < 3 || TooManyVertices("Cylinder", segments, 4, 6))
    return nullptr;
  const unsigned n = segments;
  const float    half = fabsf(z1 - z0) / 2;
  // The rims' v follows their latitude seen from the middle, between the cap centres at 0 and 1:
  // radius 1 and height 2 give atan2(1, 1) / pi = 0.25, so v is 0.75 and 0.25.
  const float    lat  = atan2f(half, radius) / 3.1415927f;
  const float    vTop = 0.5f + lat, vBottom = 0.5f - lat;
  CArray<Vertex>   v;
  CArray<uint16_t> ix;
  // Two cap centres, two cap rims of n + 1 and n + 1 side pairs make 4n + 6; 3 segments need 18.
  v.SetCount(4 * n + 6);
  ix.SetCount(12 * n);
  v[0]     = {centre.x, centre.y, z1, 0, 0, 1, 0.5f, 1};
  v[n + 2] = {centre.x, centre.y, z0, 0, 0, -1, 0.5f, 0};
  const float step  = TWO_PI / (float)n;
  float       theta = 0;
  // Runs to n inclusive: the last vertex repeats the first position but has u = 1, not 0.
  for (unsigned i = 0; i <= n; ++i, theta += step) {
    // The seam closes exactly where it opened.
    const float t  = i == n ? 0 : theta;
    const float cs = cosf(t), sn = sinf(t);
    const float x = centre.x + radius * cs, y = centre.y + radius * sn, u = (float)i / (float)n;
    v[1 + i]             = {x, y, z1, 0, 0, 1, u, vTop};
    v[n + 3 + i]         = {x, y, z0, 0, 0, -1, u, vBottom};
    v[2 * n + 4 + 2 * i] = {x, y, z1, cs, sn, 0, u, vTop};
    v[2 * n + 5 + 2 * i] = {x, y, z0, cs, sn, 0, u, vBottom};
  }
  uint16_t* p = ix.Ptr();
  for (unsigned j = 0; j < n; ++j) {
    *p++ = 0;
    *p++ = (uint16_t)(j + 1);
    *p++ = (uint16_t)(j + 2);
  }
  for (unsigned k = 0; k < n; ++k) {
    *p++ = (uint16_t)(n + 2);
    *p++ = (uint16_t)(n + k + 4);
    *p++ = (uint16_t)(n + k + 3);
  }
  for (unsigned k = 0; k < n; ++k) {
    // Top vertex of the segment's first side pair; r + 1 lies below it, r + 2 and r + 3 are the
    // next pair. With n = 3 the last r is 14 and r + 3 is 17, the final vertex.
    const uint16_t r = (uint16_t)(2 * n + 4 + 2 * k);
    const uint16_t side[6] = {r, (uint16_t)(r + 1), (uint16_t)(r + 2), (uint16_t)(r + 2), (uint16_t)(r + 1),
                              (uint16_t)(r + 3)};
    for (uint16_t s : side)
      *p++ = s;
  }
  return GrGeosetCreate(4 * n + 6, FVF, v.Ptr(), 12 * n, ix.Ptr(), 0);
}

HGrGeoset GrBuildQuadGeoset(const MathRect& rect, float z, unsigned mapping) {
  static const float    kUnit[4][2]   = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  static const float    kSigned[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  static const uint16_t kIndices[6]   = {0, 1, 2, 2, 1, 3};
  // Mapping 1 sets v = 1 at y0 and 0 at y1; otherwise both coordinates run from -1 to 1.
  const float(*uv)[2]                 = mapping == 1 ? kUnit : kSigned;
  const float x[4] = {rect.x0, rect.x0, rect.x1, rect.x1}, y[4] = {rect.y0, rect.y1, rect.y0, rect.y1};
  Vertex      v[4];
  for (unsigned i = 0; i < 4; ++i)
    v[i] = {x[i], y[i], z, 0, 0, -1, uv[i][0], uv[i][1]};
  return GrGeosetCreate(4, FVF, v, 6, kIndices, 0);
}
