// Geoset hit queries: rays, cones and cylinders against the front faces of a
// geoset's triangles. The geometry is taken into ray space (origin at 0,
// direction +z), vertices get outcodes against the solid, and only triangles
// that no outcode bit rejects and that face the origin are intersected.
#include <cmath>
#include <cstring>

#include "engine/gr/grgeoset.h"

namespace {

enum Kind { RAY, CYLINDER, CONE };

// Module scratch: grown, never shrunk, so a query allocates nothing once
// the largest geoset has been queried.
CArray<GrPoint3> s_points(256);
CArray<uint8_t>  s_codes(256);

struct Solid {
  Kind  kind;
  float size;  // cylinder radius or cone spread
};

bool Inside(const Solid& s, const GrPoint3& p) {
  float r2 = p.x * p.x + p.y * p.y;
  if (s.kind == CYLINDER)
    return r2 <= s.size * s.size;
  return p.z >= 0 && r2 <= s.size * s.size * p.z * p.z;
}

uint8_t Outcode(const Solid& s, const GrPoint3& p, float dist) {
  uint8_t code = 0;
  if (s.kind == RAY) {
    code = (p.x < 0 ? 1 : 2) | (p.y < 0 ? 4 : 8) | (p.z < 0 ? 16 : 0);
  } else if (s.kind == CYLINDER) {
    float r = s.size;
    code    = (p.x < -r ? 1 : 0) | (p.x > r ? 2 : 0) | (p.y < -r ? 4 : 0) | (p.y > r ? 8 : 0) | (p.z < 0 ? 16 : 0);
  } else if (p.z > 0) {
    float r = s.size * p.z;
    code    = (p.x < -r ? 1 : 0) | (p.x > r ? 2 : 0) | (p.y < -r ? 4 : 0) | (p.y > r ? 8 : 0);
  } else {
    code = 16 | (p.x < 0 ? 1 : 2) | (p.y < 0 ? 4 : 8);
  }
  if (p.z > dist)
    code |= 32;
  return code;
}

// Edge function of A -> B at P; every one is <= 0 inside a front face.
inline float Edge(const GrPoint3& a, const GrPoint3& b, float px, float py) {
  return (a.x - px) * (b.y - py) - (a.y - py) * (b.x - px);
}
inline bool InsideTriangle(const GrPoint3& a, const GrPoint3& b, const GrPoint3& c, float px, float py) {
  return Edge(a, b, px, py) <= 0 && Edge(b, c, px, py) <= 0 && Edge(c, a, px, py) <= 0;
}

// The unit normal of the triangle; false for a degenerate one.
bool UnitNormal(const GrPoint3& a, const GrPoint3& b, const GrPoint3& c, float n[3]) {
  float u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
  n[0]       = u[1] * v[2] - u[2] * v[1];
  n[1]       = u[2] * v[0] - u[0] * v[2];
  n[2]       = u[0] * v[1] - u[1] * v[0];
  float len  = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(len > 0) || !std::isfinite(len))
    return false;
  n[0] /= len;
  n[1] /= len;
  n[2] /= len;
  return true;
}

// The smallest depth of the part of edge a -> b inside the solid, or
// INFINITY. The part is bounded by the edge's ends and the roots in [0, 1]
// of the quadratic of the solid's surface along the edge.
float EdgeDepth(const Solid& s, const GrPoint3& a, const GrPoint3& b) {
  double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  double k2 = s.kind == CONE ? (double)s.size * s.size : 0;
  double r2 = s.kind == CYLINDER ? (double)s.size * s.size : 0;
  double qa = dx * dx + dy * dy - k2 * dz * dz;
  double qb = 2 * (a.x * dx + a.y * dy - k2 * a.z * dz);
  double qc = (double)a.x * a.x + (double)a.y * a.y - k2 * a.z * a.z - r2;
  double t[4];
  int    n = 0;
  if (qa != 0) {
    double disc = qb * qb - 4 * qa * qc;
    if (disc >= 0) {
      double root = sqrt(disc);
      t[n++]      = (-qb - root) / (2 * qa);
      t[n++]      = (-qb + root) / (2 * qa);
    }
  } else if (qb != 0) {
    t[n++] = -qc / qb;
  }
  float best = INFINITY;
  if (Inside(s, a))
    best = a.z;
  if (Inside(s, b) && b.z < best)
    best = b.z;
  for (int i = 0; i < n; ++i) {
    if (!(t[i] >= 0 && t[i] <= 1))
      continue;
    double z = a.z + t[i] * dz;
    if (s.kind == CONE && z < 0)
      continue;  // the root lies on the mirrored cone behind the apex
    if (z < best)
      best = (float)z;
  }
  return best;
}

// The depth at which the solid first meets the front-facing triangle, or
// INFINITY; a depth not below dist may be given as INFINITY.
float TriangleDepth(const Solid& s, const GrPoint3& a, const GrPoint3& b, const GrPoint3& c, float dist) {
  float n[3];
  if (!UnitNormal(a, b, c, n))
    return INFINITY;  // degenerate: no face to hit
  float minDist = fminf(a.z, fminf(b.z, c.z));
  if (s.kind == RAY) {
    if (!InsideTriangle(a, b, c, 0, 0))
      return INFINITY;
    float maxDist = fmaxf(a.z, fmaxf(b.z, c.z));
    if (n[2] == 0)
      return minDist;  // edge-on
    float z = (n[0] * a.x + n[1] * a.y + n[2] * a.z) / n[2];
    return fminf(fmaxf(z, minDist), maxDist);
  }
  if (!(minDist < dist))
    return INFINITY;
  if (Inside(s, a) && Inside(s, b) && Inside(s, c))
    return minDist;
  float pa = n[0], pb = n[1], pc = n[2], pd = -(n[0] * a.x + n[1] * a.y + n[2] * a.z);
  // Front faces have pc <= 0; pc < 0 gives the plane's point that the solid
  // reaches first, at the lowest depth of the plane inside the solid.
  if (pc < 0) {
    float w = sqrtf(pa * pa + pb * pb);
    float x = 0, y = 0, z;
    bool  found = true;
    if (s.kind == CYLINDER) {
      if (w > 0) {
        x = -s.size * pa / w;
        y = -s.size * pb / w;
      }
      z = -(pa * x + pb * y + pd) / pc;
    } else {
      // Along the plane's steepest line, depth = z0 - k u with u the signed
      // distance from the axis; the part inside the cone starts at u0.
      float z0 = -pd / pc, k = w / pc, ks = k * s.size;
      float u0 = -s.size * z0 / (1 - ks);
      if (1 + ks < 0)
        u0 = fmaxf(u0, s.size * z0 / (1 + ks));
      else if ((1 + ks > 0 && u0 > s.size * z0 / (1 + ks)) || (1 + ks == 0 && z0 < 0))
        return INFINITY;  // the plane misses the cone
      if (w > 0) {
        x = u0 * pa / w;
        y = u0 * pb / w;
      } else if (z0 < 0) {
        return INFINITY;
      }
      z     = z0 - k * u0;
      found = std::isfinite(z);
    }
    if (found) {
      if (!(z < dist))
        return INFINITY;
      if (InsideTriangle(a, b, c, x, y))
        return fmaxf(z, minDist);
    }
  }
  float best = fminf(EdgeDepth(s, a, b), fminf(EdgeDepth(s, b, c), EdgeDepth(s, c, a)));
  return best < INFINITY ? fmaxf(best, minDist) : best;
}

// The matrix from world space into ray space: rows X, Y, Z with Z the
// direction, a proper rotation so that facing is kept.
void RaySpace(const GrPoint3& o, const GrPoint3& d, float r[3][4]) {
  float z[3] = {d.x, d.y, d.z};
  float up[3] = {0, 0, 0};
  if (fabsf(d.y) > fabsf(d.x))
    up[0] = 1;
  else
    up[1] = 1;
  float x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]};
  float len  = sqrtf(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  for (float& e : x)
    e /= len;
  float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  const float* rows[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      r[i][j] = rows[i][j];
    r[i][3] = -(rows[i][0] * o.x + rows[i][1] * o.y + rows[i][2] * o.z);
  }
}

// Steps 1 and 2: positions into ray space and outcodes; false when every
// vertex shares an outcode bit (or there is nothing to test).
bool Prepare(const CIGrGeosetData& d, const GrMatrix* placements, bool perGroup, const GrPoint3& origin,
             const GrPoint3& dir, const Solid& s, float dist, uint32_t* outCount) {
  // Depths are measured along an exact unit direction.
  float dl = dir.x * dir.x + dir.y * dir.y + dir.z * dir.z;
  if (!(fabsf(dl - 1) < GR_UNIT_DIR_TOLERANCE) || !d.m_indexCount)
    return false;
  const float    k    = 1 / sqrtf(dl);
  const GrPoint3 unit = {dir.x * k, dir.y * k, dir.z * k};
  float          r[3][4];
  RaySpace(origin, unit, r);
  uint32_t count = 0;
  for (uint32_t g = 0; g < d.m_activeGroupCount; ++g)
    count += d.m_groupVertexCount[g];
  if (s_points.Alloc() < count || s_codes.Alloc() < count) {
    s_points.SetCount(count);
    s_codes.SetCount(count);
  }
  const uint8_t* v   = d.m_vertices;
  uint32_t       i   = 0;
  uint8_t        all = 0x3F;
  for (uint32_t g = 0; g < d.m_activeGroupCount; ++g) {
    const GrMatrix& p = placements[perGroup ? g : 0];
    float           m[3][4];
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col)
        m[row][col] = r[row][0] * p.m[0][col] + r[row][1] * p.m[1][col] + r[row][2] * p.m[2][col] +
                      (col == 3 ? r[row][3] : 0);
    for (uint32_t end = i + d.m_groupVertexCount[g]; i < end; ++i, v += d.m_stride) {
      float q[3];
      memcpy(q, v, 12);
      GrPoint3& out = s_points.Ptr()[i];
      out.x = m[0][0] * q[0] + m[0][1] * q[1] + m[0][2] * q[2] + m[0][3];
      out.y = m[1][0] * q[0] + m[1][1] * q[1] + m[1][2] * q[2] + m[1][3];
      out.z = m[2][0] * q[0] + m[2][1] * q[1] + m[2][2] * q[2] + m[2][3];
      uint8_t code     = Outcode(s, out, dist);
      s_codes.Ptr()[i] = code;
      all &= code;
    }
  }
  *outCount = count;
  return count && !all;
}

// Step 3 for one triangle: its depth, or INFINITY when rejected.
inline float Test(const Solid& s, const uint16_t* tri, float dist) {
  const uint8_t* codes = s_codes.Ptr();
  if (codes[tri[0]] & codes[tri[1]] & codes[tri[2]])
    return INFINITY;
  const GrPoint3& a = s_points.Ptr()[tri[0]];
  const GrPoint3& b = s_points.Ptr()[tri[1]];
  const GrPoint3& c = s_points.Ptr()[tri[2]];
  if ((a.y - b.y) * (c.x - b.x) - (c.y - b.y) * (a.x - b.x) > 0)
    return INFINITY;  // faces away
  return TriangleDepth(s, a, b, c, dist);
}

int Query(const CIGrGeosetData& d, const GrMatrix* placements, bool perGroup, const GrPoint3& origin,
          const GrPoint3& dir, const Solid& s, float* dist) {
  uint32_t count;
  if (!Prepare(d, placements, perGroup, origin, dir, s, *dist, &count))
    return 0;
  float start = *dist, best = *dist;
  for (uint32_t t = 0; t + 3 <= d.m_indexCount; t += 3) {
    float z = Test(s, d.m_indices + t, best);
    if (z < best)
      best = z;
  }
  *dist = best;
  return best != start;
}

}  // namespace

int IGrGeosetRayTest(const CIGrGeosetData& d, const GrMatrix* placements, bool perGroup, const GrPoint3& origin,
                     const GrPoint3& dir, float spread, float* dist) {
  Solid s = {spread == 0 ? RAY : CONE, fabsf(spread)};
  return Query(d, placements, perGroup, origin, dir, s, dist);
}

int IGrGeosetCylinderTest(const CIGrGeosetData& d, const GrMatrix* placements, bool perGroup,
                          const GrPoint3& origin, const GrPoint3& dir, float radius, float* dist) {
  Solid s = {radius == 0 ? RAY : CYLINDER, fabsf(radius)};
  return Query(d, placements, perGroup, origin, dir, s, dist);
}

void IGrGeosetCollectTriangles(const CIGrGeosetData& d, const GrMatrix* placements, bool perGroup,
                               const GrPoint3& origin, const GrPoint3& dir, float radius, CArray<GrPoint3>* out) {
  Solid    s = {radius == 0 ? RAY : CYLINDER, fabsf(radius)};
  uint32_t count;
  if (!Prepare(d, placements, perGroup, origin, dir, s, INFINITY, &count))
    return;
  for (uint32_t t = 0; t + 3 <= d.m_indexCount; t += 3) {
    const uint16_t* tri = d.m_indices + t;
    if (Test(s, tri, INFINITY) < INFINITY) {
      GrPoint3* p = out->New(3);
      for (int k = 0; k < 3; ++k)
        memcpy(&p[k], d.m_vertices + (size_t)tri[k] * d.m_stride, 12);
    }
  }
}

int GrGeosetRayTest(HGrGeoset geoset, const GrPoint3& origin, const GrPoint3& dir, float spread, float* dist) {
  return IGrGeosetRayTest(*IGrGeosetGet(geoset)->m_data, GrTransformGetMatrix(GR_TRANSFORM_WORLD), false, origin,
                          dir, spread, dist);
}

int GrGeosetCylinderTest(HGrGeoset geoset, const GrPoint3& origin, const GrPoint3& dir, float radius,
                         float* dist) {
  return IGrGeosetCylinderTest(*IGrGeosetGet(geoset)->m_data, GrTransformGetMatrix(GR_TRANSFORM_WORLD), false,
                               origin, dir, radius, dist);
}

void GrGeosetCollectTriangles(HGrGeoset geoset, const GrPoint3& origin, const GrPoint3& dir, float radius,
                              CArray<GrPoint3>* out) {
  IGrGeosetCollectTriangles(*IGrGeosetGet(geoset)->m_data, GrTransformGetMatrix(GR_TRANSFORM_WORLD), false, origin,
                            dir, radius, out);
}
