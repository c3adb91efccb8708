// Affine 3 x 4 matrices with flags that say what they contain, planes, and
// the box-and-sphere bounds that the model cull tests against a frustum.

#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "engine/gr/gr.h"

namespace {

// Builds, combines and inverts 3 x 4 matrices whose fourth column is the translation, and makes
// and tests bounds of a centre, half extents and a sphere radius. The matrix flags travel with the
// elements, and later steps use them to skip work, so code that writes elements directly must keep
// the flags in step. Bounds are made by finding a minimum and maximum, deriving the centre and
// extents, then the radius; values that are not finite give a zeroed bound. GrBoundCull starts
// with cheap sphere tests and turns to box corners only where the sphere leaves doubt. The square
// root helpers give 0 for zero, negative and NaN input.
float FastSqrt(float x) {
  if (!(x > 0))
    return 0;
  MathFastSqrt(&x);
  return x;
}

// 1 / sqrt(x), or 0 for a zero (or non-positive) square.
float FastRecipSqrt(float x) {
  if (!(x > 0))
    return 0;
  MathFastRecipSqrt(&x);
  return x;
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The result is written one component at a time, so out must not be a or b.
void Cross(float out[3], const float a[3], const float b[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

void NormalizeExact(float v[3]) {
  float len = sqrtf(Dot3(v, v));
  // A zero vector is left as it is rather than divided by zero.
  if (len > 0) {
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
  }
}

uint32_t Classify(float q0, float q1, float q2, bool rotation) {
  uint32_t flags = rotation ? (uint32_t)GR_MATRIX_ROTATION : 0u;
  if (fabsf(q0 - 1) > 0.01f || fabsf(q1 - 1) > 0.01f || fabsf(q2 - 1) > 0.01f) {
    flags |= GR_MATRIX_SCALE;
    if (fabsf(q0 - q1) > 0.01f || fabsf(q0 - q2) > 0.01f)
      flags |= GR_MATRIX_NON_UNIFORM_SCALE;
  }
  return flags;
}

// Treats both matrices as having a fourth row of 0 0 0 1, which is why a's translation is simply
// added to the last column. The result applies b first and then a. Operands are read while out is
// written, so out must be separate storage.
void Product(float out[3][4], const float a[3][4], const float b[3][4]) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c)
      out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    out[r][3] += a[r][3];
  }
}

bool Finite3(const GrPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The consistency rule of a built bound: the sphere reaches at least one
// extent, allowing for the approximate square root.
bool Consistent(const GrBound& b) {
  return b.m_sphereRadius + GR_BOUND_TOLERANCE >= b.m_boxExtent.x ||
         b.m_sphereRadius + GR_BOUND_TOLERANCE >= b.m_boxExtent.y ||
         b.m_sphereRadius + GR_BOUND_TOLERANCE >= b.m_boxExtent.z;
}

bool FiniteBound(const GrBound& b) {
  return Finite3(b.center) && std::isfinite(b.m_sphereRadius) && Finite3(b.m_boxExtent);
}

}  // namespace

void GrMatrixIdentity(GrMatrix* m) {
  memset(m->m, 0, sizeof(m->m));
  m->m[0][0] = m->m[1][1] = m->m[2][2] = 1;
  // Translation has no flag, so moving a matrix leaves its flags correct.
  m->flags                             = 0;
}

void GrMatrixSetRows(GrMatrix* m, const float row0[4], const float row1[4], const float row2[4]) {
  memcpy(m->m[0], row0, 16);
  memcpy(m->m[1], row1, 16);
  memcpy(m->m[2], row2, 16);
  const float(*a)[4] = m->m;
  // Exact comparison with zero: the smallest off-diagonal element counts as rotation, while the
  // scale test has a tolerance.
  bool rotation      = a[0][1] != 0 || a[0][2] != 0 || a[1][0] != 0 || a[1][2] != 0 || a[2][0] != 0 || a[2][1] != 0;
  m->flags           = Classify(Dot3(a[0], a[0]), Dot3(a[1], a[1]), Dot3(a[2], a[2]), rotation);
}

void GrMatrixSet2d(GrMatrix* m, const float a[3], const float b[3]) {
  // The third value of each input row is a translation, so it moves to column 3; z passes through
  // unchanged.
  const float r0[4] = {a[0], a[1], 0, a[2]}, r1[4] = {b[0], b[1], 0, b[2]};
  memcpy(m->m[0], r0, 16);
  memcpy(m->m[1], r1, 16);
  m->m[2][0] = m->m[2][1] = m->m[2][3] = 0;
  m->m[2][2]                           = 1;
  m->flags = Classify(a[0] * a[0] + a[1] * a[1], b[0] * b[0] + b[1] * b[1], 1, a[1] != 0 || b[0] != 0);
}

void GrMatrixLookAlong(GrMatrix* m, const GrPoint3& p, const GrPoint3& f, const GrPoint3& h) {
  const float P[3] = {p.x, p.y, p.z}, F[3] = {f.x, f.y, f.z}, H[3] = {h.x, h.y, h.z};
  float       s[3], u[3];
  // The rows become the side, up and forward axes. With f = (0,0,1) and h = (0,1,0) they are the
  // identity. The vector f goes in unnormalised, so it must have unit length, and h must not be
  // parallel to it or the side and up rows collapse to zero.
  Cross(s, H, F);
  NormalizeExact(s);
  Cross(u, F, s);
  NormalizeExact(u);
  const float* rows[3] = {s, u, F};
  for (int r = 0; r < 3; ++r) {
    m->m[r][0] = rows[r][0];
    m->m[r][1] = rows[r][1];
    m->m[r][2] = rows[r][2];
    // Subtracting the turned position sends p itself to the origin.
    m->m[r][3] = -Dot3(rows[r], P);
  }
  m->flags = GR_MATRIX_ROTATION;
}

void GrMatrixMultiply(GrMatrix* out, const GrMatrix& a, const GrMatrix& b) {
  ASSERT(out != &a && out != &b);
  Product(out->m, a.m, b.m);
  // The union of flags is cautious: a scale of 2 times a scale of 0.5 is still marked as scaled.
  out->flags = a.flags | b.flags;
}

GrMatrix* GrMatrixMultiplyInto(GrMatrix* out, const GrMatrix& a, const GrMatrix& b) {
  GrMatrixMultiply(out, a, b);
  return out;
}

void GrMatrixPostMultiplyRows(GrMatrix* out, const GrMatrix& m, const float row0[4], const float row1[4],
                              const float row2[4], uint32_t flags) {
  ASSERT(out != &m);
  float n[3][4];
  memcpy(n[0], row0, 16);
  memcpy(n[1], row1, 16);
  memcpy(n[2], row2, 16);
  Product(out->m, m.m, n);
  // The flags argument must describe the given rows; it is not worked out from them.
  out->flags = m.flags | flags;
}

void GrMatrixPreMultiplyRows(GrMatrix* out, const float row0[4], const float row1[4], const float row2[4],
                             uint32_t flags, const GrMatrix& m) {
  ASSERT(out != &m);
  float n[3][4];
  memcpy(n[0], row0, 16);
  memcpy(n[1], row1, 16);
  memcpy(n[2], row2, 16);
  Product(out->m, n, m.m);
  out->flags = m.flags | flags;
}

void GrMatrixPreTranslate(GrMatrix* out, const GrPoint3& v, const GrMatrix& m) {
  if (out != &m)
    *out = m;
  // The move happens after m, so v is added as it stands, without being turned or scaled.
  out->m[0][3] += v.x;
  out->m[1][3] += v.y;
  out->m[2][3] += v.z;
}

void GrMatrixPostTranslate(GrMatrix* out, const GrMatrix& m, const GrPoint3& v) {
  const float V[3] = {v.x, v.y, v.z};
  // Here the move happens before m, so v first goes through m's 3 x 3 part.
  float       t[3] = {Dot3(m.m[0], V), Dot3(m.m[1], V), Dot3(m.m[2], V)};
  if (out != &m)
    *out = m;
  for (int r = 0; r < 3; ++r)
    out->m[r][3] += t[r];
}

void GrMatrixInverseRigid(GrMatrix* m) {
  ASSERTMSG(!(m->flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR)),
            "!(flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR))");
  float(*a)[4] = m->m;
  // For a rotation with uniform scale, the inverse is the transpose over the squared scale. With
  // scale 2, k is 1/4 and elements of size 2 become 0.5. Row 0 stands for all the rows, which is
  // why non-uniform scale is refused.
  float k      = 1 / Dot3(a[0], a[0]);
  float r[3][3];
  // The transpose is copied out first because the result overwrites the matrix in place.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[i][j] = a[j][i];
  float t[3] = {a[0][3], a[1][3], a[2][3]};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      a[i][j] = r[i][j] * k;
    a[i][3] = -Dot3(r[i], t) * k;
  }
}

// Inverts whenever the determinant is not negligible against the cube of the
// largest row length, so that mirrors and small uniform scales invert too.
void GrMatrixInverse(GrMatrix* m) {
  float(*a)[4] = m->m;
  float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  float q   = fmaxf(Dot3(a[0], a[0]), fmaxf(Dot3(a[1], a[1]), Dot3(a[2], a[2])));
  float cube = q * sqrtf(q);
  // The limit is relative to size: a uniform scale of 0.001 has a determinant near 1e-9 but a
  // limit near 1e-15, so it still inverts. The negated comparison also catches NaN and the zero
  // matrix. A refused matrix becomes all zeros and keeps its flags.
  if (!(fabsf(det) > 1e-6f * cube) || !std::isfinite(det)) {
    memset(m->m, 0, sizeof(m->m));
    return;
  }
  float inv = 1 / det;
  // Holds the transposed cofactors over the determinant, finished before any element of the matrix
  // is overwritten.
  float r[3][3];
  r[0][0] = c00 * inv;
  r[1][0] = c01 * inv;
  r[2][0] = c02 * inv;
  r[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
  r[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
  r[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
  r[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
  r[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
  r[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
  float t[3] = {a[0][3], a[1][3], a[2][3]};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      a[i][j] = r[i][j];
    a[i][3] = -Dot3(r[i], t);
  }
}

float GrMatrixGetMaxScale(const GrMatrix& m) {
  // Without the flag the rows are not read at all, so lengths within the tolerance of Classify
  // report exactly 1.
  if (!(m.flags & GR_MATRIX_SCALE))
    return 1;
  float q = Dot3(m.m[0], m.m[0]);
  // Under uniform scale the rows have equal length and the first is enough.
  if (m.flags & GR_MATRIX_NON_UNIFORM_SCALE)
    q = fmaxf(q, fmaxf(Dot3(m.m[1], m.m[1]), Dot3(m.m[2], m.m[2])));
  return FastSqrt(q);
}

void GrMatrixStrip(GrMatrix* m, uint32_t stripFlags) {
  float(*a)[4] = m->m;
  if (stripFlags & GR_STRIP_TRANSLATION)
    a[0][3] = a[1][3] = a[2][3] = 0;
  if (stripFlags & GR_STRIP_ROTATION) {
    float len[3];
    // Dropping rotation leaves a diagonal of row lengths, or of ones when scale goes too. Lengths
    // are positive, so a mirrored axis loses its sign.
    for (int r = 0; r < 3; ++r)
      len[r] = (stripFlags & GR_STRIP_SCALE) ? 1 : FastSqrt(Dot3(a[r], a[r]));
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        a[r][c] = r == c ? len[r] : 0;
  } else if (stripFlags & GR_STRIP_SCALE) {
    for (int r = 0; r < 3; ++r) {
      // A zero row gets a factor of 0 and stays zero.
      float k = FastRecipSqrt(Dot3(a[r], a[r]));
      a[r][0] *= k;
      a[r][1] *= k;
      a[r][2] *= k;
    }
  }
  if (stripFlags & GR_STRIP_SCALE)
    m->flags &= ~(GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
  if (stripFlags & GR_STRIP_ROTATION)
    m->flags &= ~GR_MATRIX_ROTATION;
}

// Multiplies by the transpose, reading the matrix by columns, which inverts a pure rotation. The
// input arrives by value and the result is stored last, so out may be the point that was passed
// in.
static void InverseApply(const GrMatrix& m, GrPoint3* out, float x, float y, float z) {
  const float(*a)[4] = m.m;
  float rx = a[0][0] * x + a[1][0] * y + a[2][0] * z;
  float ry = a[0][1] * x + a[1][1] * y + a[2][1] * z;
  float rz = a[0][2] * x + a[1][2] * y + a[2][2] * z;
  if (m.flags & GR_MATRIX_SCALE) {
    ASSERTMSG(!(m.flags & GR_MATRIX_NON_UNIFORM_SCALE), "!(flags & GR_MATRIX_NON_UNIFORM_SCALE)");
    // With uniform scale the transpose leaves the squared scale in the result. At scale 2 the sums
    // are four times too large and k is 1/4.
    float k = 1 / (a[0][0] * a[0][0] + a[1][0] * a[1][0] + a[2][0] * a[2][0]);
    rx *= k;
    ry *= k;
    rz *= k;
  }
  *out = GrPoint3{rx, ry, rz};
}

void GrMatrixInverseTransformPoint(const GrMatrix& m, GrPoint3* out, const GrPoint3& p) {
  // The translation was applied last by the matrix, so it is taken off first; the vector version
  // has none to remove.
  InverseApply(m, out, p.x - m.m[0][3], p.y - m.m[1][3], p.z - m.m[2][3]);
}

void GrMatrixInverseTransformVector(const GrMatrix& m, GrPoint3* out, const GrPoint3& v) {
  InverseApply(m, out, v.x, v.y, v.z);
}

void GrPlaneFromPoints(GrPlane* out, const GrPoint3& p0, const GrPoint3& p1, const GrPoint3& p2) {
  const float a[3] = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z}, b[3] = {p0.x - p1.x, p0.y - p1.y, p0.z - p1.z};
  float       n[3];
  // The order of the points sets the side: (1,0,0), (0,0,0), (0,1,0) give the normal (0,0,-1).
  // Points on one line give a zero normal and a zero distance.
  Cross(n, a, b);
  float k = FastRecipSqrt(Dot3(n, n));
  out->nx = n[0] * k;
  out->ny = n[1] * k;
  out->nz = n[2] * k;
  out->d  = -(out->nx * p0.x + out->ny * p0.y + out->nz * p0.z);
}

// ---------------------------------------------------------------------------
// Bounds

void GrBoundClear(GrBound* b) { memset(b, 0, sizeof(*b)); }

// Leaves the sphere radius unset; callers must fill it before the bound is checked.
static void FromMinMax(GrBound* b, const float mn[3], const float mx[3]) {
  b->center      = GrPoint3{(mn[0] + mx[0]) / 2, (mn[1] + mx[1]) / 2, (mn[2] + mx[2]) / 2};
  b->m_boxExtent = GrPoint3{(mx[0] - mn[0]) / 2, (mx[1] - mn[1]) / 2, (mx[2] - mn[2]) / 2};
}

static float ExtentRadius(const GrBound& b) {
  const GrPoint3& e = b.m_boxExtent;
  return FastSqrt(e.x * e.x + e.y * e.y + e.z * e.z);
}

static void AssertConsistent(const GrBound& b) {
  ASSERTMSG(Consistent(b), "(m_sphereRadius + TOLERANCE >= m_boxExtent.x) || (m_sphereRadius + TOLERANCE >= "
                           "m_boxExtent.y) || (m_sphereRadius + TOLERANCE >= m_boxExtent.z)");
}

void GrBoundFromBox(GrBound* b, const GrPoint3& min, const GrPoint3& max) {
  if (!Finite3(min) || !Finite3(max)) {
    GrBoundClear(b);
    return;
  }
  const float mn[3] = {min.x, min.y, min.z}, mx[3] = {max.x, max.y, max.z};
  FromMinMax(b, mn, mx);
  b->m_sphereRadius = ExtentRadius(*b);
  // Finite corners can still overflow: -3e38 and 3e38 are 6e38 apart, beyond the range of a float.
  if (!FiniteBound(*b)) {
    GrBoundClear(b);
    return;
  }
  AssertConsistent(*b);
}

void GrBoundFromPoints(GrBound* b, unsigned count, const GrPoint3* first, unsigned strideBytes) {
  // Clearing first means that no points, or a point that is not finite, leave a zeroed bound.
  GrBoundClear(b);
  if (!count)
    return;
  const uint8_t* base = reinterpret_cast<const uint8_t*>(first);
  float          mn[3], mx[3];
  for (unsigned i = 0; i < count; ++i) {
    // The stride is in bytes, so points may sit inside larger vertex records.
    const GrPoint3* p = reinterpret_cast<const GrPoint3*>(base + (size_t)i * strideBytes);
    if (!Finite3(*p))
      return;
    const float v[3] = {p->x, p->y, p->z};
    for (int k = 0; k < 3; ++k) {
      mn[k] = i ? fminf(mn[k], v[k]) : v[k];
      mx[k] = i ? fmaxf(mx[k], v[k]) : v[k];
    }
  }
  FromMinMax(b, mn, mx);
  // A second pass is needed because the centre is known only now. The farthest point can give a
  // smaller sphere than the box corner: for (±1,0,0) and (0,±1,0) the radius is 1, not 1.41.
  float far = 0;
  for (unsigned i = 0; i < count; ++i) {
    const GrPoint3* p  = reinterpret_cast<const GrPoint3*>(base + (size_t)i * strideBytes);
    float           dx = p->x - b->center.x, dy = p->y - b->center.y, dz = p->z - b->center.z;
    far                = fmaxf(far, dx * dx + dy * dy + dz * dz);
  }
  b->m_sphereRadius = FastSqrt(far);
  if (!FiniteBound(*b)) {
    GrBoundClear(b);
    return;
  }
  AssertConsistent(*b);
}

void GrBoundFromSpheres(GrBound* b, unsigned count, const GrSphere* spheres) {
  // At least one sphere is required, since the first one sets the starting minimum and maximum.
  ASSERTMSG(count, "count");
  float mn[3], mx[3];
  for (unsigned i = 0; i < count; ++i) {
    const GrSphere& s = spheres[i];
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z) || !std::isfinite(s.radius)) {
      GrBoundClear(b);
      return;
    }
    const float c[3] = {s.x, s.y, s.z};
    for (int k = 0; k < 3; ++k) {
      mn[k] = i ? fminf(mn[k], c[k] - s.radius) : c[k] - s.radius;
      mx[k] = i ? fmaxf(mx[k], c[k] + s.radius) : c[k] + s.radius;
    }
  }
  FromMinMax(b, mn, mx);
  // The sphere reaches the box corners, so one sphere of radius 1 yields a radius of about 1.73.
  b->m_sphereRadius = ExtentRadius(*b);
  if (!FiniteBound(*b) || !Consistent(*b))
    GrBoundClear(b);
}

float GrBoundPlaneDistance(const GrBound& b, const GrPlane& p) {
  return p.nx * b.center.x + p.ny * b.center.y + p.nz * b.center.z + p.d;
}

bool GrBoundOverlapsBox(const GrBound& b, const GrPoint3& min, const GrPoint3& max) {
  const float c[3] = {b.center.x, b.center.y, b.center.z};
  const float e[3] = {b.m_boxExtent.x, b.m_boxExtent.y, b.m_boxExtent.z};
  const float mn[3] = {min.x, min.y, min.z}, mx[3] = {max.x, max.y, max.z};
  // The shared length must be above zero on every axis. Faces that merely touch do not overlap,
  // nor does a bound with a zero extent on some axis.
  for (int k = 0; k < 3; ++k)
    if (!(fmaxf(c[k] - e[k], mn[k]) < fminf(c[k] + e[k], mx[k])))
      return false;
  return true;
}

bool GrSphereTouchesCone(const GrSphere& s, const GrPoint3& apex, const GrPoint3& axis, float slope) {
  float d[3] = {s.x - apex.x, s.y - apex.y, s.z - apex.z};
  float a[3] = {axis.x, axis.y, axis.z};
  // With a unit axis, t is the distance along the cone and d becomes the offset across it. A
  // centre behind the apex is measured from the apex itself.
  float t    = Dot3(d, a);
  if (t > 0) {
    for (int k = 0; k < 3; ++k)
      d[k] -= t * a[k];
  } else {
    t = 0;
  }
  // The cone is t * slope wide at t: with slope 0.5, t of 10 and radius 1, a centre up to 6 off
  // the axis touches.
  return t * slope + s.radius >= FastSqrt(Dot3(d, d));
}

float GrSphereRayEntry(const GrSphere& s, const GrPoint3& origin, const GrPoint3& dir) {
  float d[3] = {s.x - origin.x, s.y - origin.y, s.z - origin.z};
  float a[3] = {dir.x, dir.y, dir.z};
  float t    = Dot3(d, a);
  if (t > 0) {
    for (int k = 0; k < 3; ++k)
      d[k] -= t * a[k];
  } else {
    t = 0;
  }
  float r2 = s.radius * s.radius, d2 = Dot3(d, d);
  // The closest approach lies outside the sphere, so the ray misses.
  if (r2 < d2)
    return INFINITY;
  // Steps back from the closest approach by half the chord; dir must have unit length. A centre 10
  // straight ahead with radius 2 gives 8, and an origin inside the sphere gives 0.
  return fmaxf(0, t - FastSqrt(r2 - d2));
}

namespace {

float Distance(const GrPlane& p, const GrPoint3& c) { return p.nx * c.x + p.ny * c.y + p.nz * c.z + p.d; }

// The distance of the box corner nearest the inside of the plane.
float NearCornerDistance(const GrPlane& p, const GrBound& b) {
  const GrPoint3& e = b.m_boxExtent;
  // Each axis moves against the normal, giving the corner with the smallest distance. If even that
  // is positive, the whole box is outside.
  GrPoint3        q = {b.center.x + (p.nx > 0 ? -e.x : e.x), b.center.y + (p.ny > 0 ? -e.y : e.y),
                       b.center.z + (p.nz > 0 ? -e.z : e.z)};
  return Distance(p, q);
}

// The sphere against a pair of opposite planes; false when culled. Owes a box
// test in *owed for the plane the sphere crosses by more than e.
bool SidePair(const GrPlane& first, const GrPlane& second, float radius, float e, uint32_t firstBit,
              uint32_t secondBit, const GrPoint3& c, uint32_t* owed) {
  float d0 = Distance(first, c);
  if (radius < d0)
    return false;
  // The second plane is measured only when the sphere lies wholly inside the first.
  if (d0 < -radius) {
    float d1 = Distance(second, c);
    if (radius < d1)
      return false;
    // The smallest half extent e is the radius of a ball that fits in the box. A centre no farther
    // out than e means the box reaches the plane, so no corner test is needed.
    if (e < d1)
      *owed |= secondBit;
  } else if (e < d0) {
    *owed |= firstBit;
  }
  return true;
}

}  // namespace

bool GrBoundCull(const GrBound& b, const GrPlane planes[5], float depth, unsigned occluderPlaneCount,
                 const GrPlane* occluders, float* outSortDepth) {
  *outSortDepth = 0;
  // A bound that is not finite is never drawn, and its sort depth stays 0 as for other culled
  // bounds.
  if (!FiniteBound(b))
    return false;
  const GrPoint3& x = b.m_boxExtent;
  float           e = fminf(x.x, fminf(x.y, x.z)), radius = b.m_sphereRadius;
  ASSERTMSG(e <= radius, "minBoxDist <= m_sphereRadius");
  const GrPoint3& c    = b.center;
  uint32_t        owed = 0;
  float           w    = Distance(planes[4], c);
  // Inside distances are negative, so the visible range runs from plane 4 to depth behind it,
  // widened by the radius at both ends.
  if (radius < w || w < -depth - radius)
    return false;
  if (e < w)
    owed |= 16;
  // Bit k of owed stands for planes[k]; the corner loop below depends on that pairing.
  if (!SidePair(planes[0], planes[2], radius, e, 1, 4, c, &owed) ||
      !SidePair(planes[1], planes[3], radius, e, 2, 8, c, &owed))
    return false;
  for (unsigned k = 0; k < 5; ++k)
    if ((owed >> k & 1) && NearCornerDistance(planes[k], b) > 0)
      return false;
  // Each occluder is a group of five planes, and leftover planes are ignored. The bound is hidden
  // only when its sphere lies wholly inside all five planes of one group.
  for (unsigned g = 0; g + 5 <= occluderPlaneCount; g += 5) {
    unsigned k = 0;
    while (k < 5 && Distance(occluders[g + k], c) <= -radius)
      ++k;
    if (k == 5)
      return false;
  }
  // Maps depth to a key that grows towards plane 4 and reaches 1 at w = radius. With depth 100,
  // radius 5 and w = -55 the key is about 0.4. It can fall below 0 near the other end, and a depth
  // of 0 can yield NaN, which gets the small fixed key.
  float sort = (w + depth - radius) * (1023.0f / 1024.0f) / depth + 1.0f / 1024.0f;
  *outSortDepth = std::isnan(sort) ? 1.0f / 1024.0f : sort;
  return true;
}
