// Transform states: built on demand from the projection and view stacks,
// captured by models, read by the back end by id, and recycled through a
// spare list so that one state per frame costs no allocation.

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/grint.h"

namespace {

// Keeps one current transform state, built from the view and projection matrices when it is first
// asked for and shared by reference count. IGrTransformGetState takes a spare state or allocates
// one, gives it an id and lets Build derive frustum planes, points and depth;
// GrTransformSetOccluders adds planes to that same state. Releasing the last reference gives the
// id back and parks the state on the spare list. Spare states keep a count of 1, which
// IGrTransformShutdown drops before deleting them.
LIST_DECLARE(CIGrTransformState, m_spareLink) s_spareList;

// Projection space to world space: the companion (the projection's inverse),
// then the view's inverse.
GrPoint3 ToWorld(float x, float y, float z) {
  // Three affine rows and no divide: under a perspective projection x and y therefore span -z to
  // z, with the eye at the origin.
  const GrMatrix& c = *IGrTransformGetCompanion();
  float           p[3];
  for (int r = 0; r < 3; ++r)
    p[r] = c.m[r][0] * x + c.m[r][1] * y + c.m[r][2] * z + c.m[r][3];
  GrPoint3 out;
  GrMatrixInverseTransformPoint(*GrTransformGetMatrix(GR_TRANSFORM_VIEW), &out, GrPoint3{p[0], p[1], p[2]});
  return out;
}

// The eye is the world point that the view maps to the origin.
GrPoint3 Eye(const GrMatrix& view) {
  GrPoint3 eye;
  GrMatrixInverseTransformPoint(view, &eye, GrPoint3{0, 0, 0});
  return eye;
}

void Sub(float out[3], const GrPoint3& a, const GrPoint3& b) {
  out[0] = a.x - b.x;
  out[1] = a.y - b.y;
  out[2] = a.z - b.z;
}

// n = normalise(a x b) with the approximate reciprocal square root; d puts p
// on the plane.
GrPlane PlaneThrough(const float a[3], const float b[3], const GrPoint3& p) {
  float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  float q    = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  // Parallel or zero-length edges give q = 0, and the result is then an all-zero plane instead of
  // a division by zero.
  if (q > 0)
    MathFastRecipSqrt(&q);
  else
    q = 0;
  GrPlane plane = {n[0] * q, n[1] * q, n[2] * q, 0};
  plane.d       = -(plane.nx * p.x + plane.ny * p.y + plane.nz * p.z);
  return plane;
}

void Build(CIGrTransformState* s) {
  s->m_view       = *GrTransformGetMatrix(GR_TRANSFORM_VIEW);
  s->m_projection = *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
  // Point 0 is the projection-space origin, points 1 to 4 the corners at z = 1.
  static const float corners[5][3] = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
  GrPoint3*          P             = s->m_points;
  for (int i = 0; i < 5; ++i)
    P[i] = ToWorld(corners[i][0], corners[i][1], corners[i][2]);
  // Orthographic sides are parallel and do not meet in P[0], so each takes its third point from
  // the rectangle at z = 0. Both branches keep the same plane order: the x = -1, y = -1, x = 1 and
  // y = 1 sides, then z = 1.
  if (s->m_projection.flags & GR_MATRIX_ORTHOGRAPHIC) {
    GrPoint3 Q[4] = {ToWorld(-1, -1, 0), ToWorld(1, -1, 0), ToWorld(1, 1, 0), ToWorld(-1, 1, 0)};
    const struct {
      int a, b, q;
    } sides[4] = {{1, 4, 3}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}};
    for (int k = 0; k < 4; ++k)
      GrPlaneFromPoints(&s->m_planes[k], P[sides[k].a], P[sides[k].b], Q[sides[k].q]);
    GrPlaneFromPoints(&s->m_planes[4], P[3], P[4], P[1]);
  } else {
    static const int planes[5][3] = {{1, 4, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}, {1, 2, 3}};
    for (int k = 0; k < 5; ++k)
      GrPlaneFromPoints(&s->m_planes[k], P[planes[k][0]], P[planes[k][1]], P[planes[k][2]]);
  }
  // Depth is the distance from the centre of the view at z = 1/1024 to the mean of the four far
  // corners.
  GrPoint3 nearCentre = ToWorld(0, 0, 1.0f / 1024);
  double   far[3]     = {0, 0, 0};
  for (int i = 1; i < 5; ++i) {
    far[0] += 0.25 * P[i].x;
    far[1] += 0.25 * P[i].y;
    far[2] += 0.25 * P[i].z;
  }
  double dx = far[0] - nearCentre.x, dy = far[1] - nearCentre.y, dz = far[2] - nearCentre.z;
  s->m_depth = (float)std::sqrt(dx * dx + dy * dy + dz * dz);
}

CIGrTransformState* StateById(uint32_t id) {
  return static_cast<CIGrTransformState*>(IGrIdLookup(DDI_ID_TRANSFORM, id));
}

}  // namespace

CIGrTransformState::CIGrTransformState() : m_occluders(16) {}
CIGrTransformState::~CIGrTransformState() { ASSERTMSG(!m_refCount, "!m_refCount"); }
void CIGrTransformState::Release() { IGrTransformReleaseState(this); }

// The caller gets no reference of its own; the count of 1 belongs to g_grTransformCurrent.
CIGrTransformState* IGrTransformGetState() {
  if (g_grTransformCurrent)
    return g_grTransformCurrent;
  ASSERTMSG(IGrDeviceGetCount(), "IGrDeviceGetCount()");
  CIGrTransformState* s = s_spareList.Head();
  if (s) {
    // A spare state already has a count of 1; only a new one needs the increment below.
    s_spareList.Unlink(s);
  } else {
    s = new CIGrTransformState;
    __atomic_add_fetch(&s->m_refCount, 1, __ATOMIC_SEQ_CST);
  }
  g_grTransformCurrent = s;
  ASSERTMSG(s->m_refCount == 1, "m_current->GetRefCount() == 1");
  ASSERTMSG(s->m_id == DDI_INVALID_ID, "m_id == DDI_INVALID_ID");
  ASSERTMSG(s->m_type == DDI_IDS, "m_type == DDI_IDS");
  s->TakeId(DDI_ID_TRANSFORM);
  Build(s);
  return s;
}

void IGrTransformReleaseState(CIGrTransformState* s) {
  // The last holder does not decrement. The id goes back so that it no longer names this state,
  // and the occluders are emptied so that the next use starts without them.
  if (s->m_refCount == 1) {
    s->ReleaseId();
    s->m_occluders.SetCount(0);
    s_spareList.LinkTail(s);
    return;
  }
  int32_t prevCount = __atomic_fetch_sub(&s->m_refCount, 1, __ATOMIC_SEQ_CST);
  ASSERTMSG(prevCount, "prevCount");
  // Reached only if another holder let go between the test above and the subtraction; normally a
  // count of 2 drops to 1 here and the state lives on.
  if (prevCount == 1)
    delete s;
}

// The pointers lead into the state itself, so their contents change when it is recycled and built
// again.
void IGrTransformStateGetFrustum(CIGrTransformState* s, const GrPlane** planes, const GrPoint3** points) {
  *planes = s->m_planes;
  *points = s->m_points;
}

void IGrTransformStateGetCullData(CIGrTransformState* s, uint32_t* id, const GrPlane** planes, float* depth,
                                  unsigned* occluderPlaneCount, const GrPlane** occluders) {
  *id                 = s->m_id;
  *planes             = s->m_planes;
  *depth              = s->m_depth;
  *occluderPlaneCount = s->m_occluders.Count();
  *occluders          = s->m_occluders.Ptr();
}

void IGrTransformShutdown() {
  // Done before the loop: if nobody else holds the current state, its release puts it on the spare
  // list, where the loop deletes it.
  if (CIGrTransformState* s = g_grTransformCurrent) {
    g_grTransformCurrent = nullptr;
    IGrTransformReleaseState(s);
  }
  while (CIGrTransformState* curr = s_spareList.Head()) {
    ASSERTMSG(curr->m_id == DDI_INVALID_ID, "curr->GetId() == DDI_INVALID_ID");
    ASSERTMSG(curr->m_type == DDI_IDS, "curr->GetType() == DDI_IDS");
    ASSERTMSG(curr->m_refCount == 1, "curr->GetRefCount() == 1");
    // The destructor asserts a count of 0.
    __atomic_sub_fetch(&curr->m_refCount, 1, __ATOMIC_SEQ_CST);
    delete curr;  // its link leaves the list
    ASSERTMSG(curr != s_spareList.Head(), "curr != m_spareList.Head()");
  }
}

void GrTransformSetOccluders(unsigned count, const GrPoint3 (*quads)[4]) {
  CIGrTransformState* s = IGrTransformGetState();
  GrPoint3            E = Eye(s->m_view);
  // Five planes per quad, the quad's own and then one per edge: quad 1 fills entries 5 to 9.
  // Earlier occluders are replaced.
  s->m_occluders.SetCount(5 * count);
  GrPlane* out = s->m_occluders.Ptr();
  for (unsigned i = 0; i < count; ++i) {
    const GrPoint3* P = quads[i];
    float           a[3], b[3], e[3];
    Sub(a, P[2], P[1]);
    Sub(b, P[0], P[1]);
    GrPlane quad = PlaneThrough(a, b, P[0]);
    Sub(e, E, P[0]);
    // The quad's plane is turned so that the eye lies on its positive side, whichever way the
    // corners wind.
    bool flipped = e[0] * quad.nx + e[1] * quad.ny + e[2] * quad.nz < 0;
    if (flipped)
      quad = GrPlane{-quad.nx, -quad.ny, -quad.nz, -quad.d};
    out[5 * i] = quad;
    // Each edge plane passes through the eye and one side of the quad; % 4 joins P[3] back to
    // P[0]. With the unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) and the eye at (0.5, 0.5, 5),
    // the first normal is along (0, -5, 0.5), away from the square. Flipping together with the
    // quad keeps this true from behind, so a point hidden by a convex quad is on the negative side
    // of all five planes.
    for (int k = 0; k < 4; ++k) {
      Sub(a, P[(k + 1) % 4], P[k]);
      Sub(b, E, P[k]);
      GrPlane edge = PlaneThrough(a, b, E);
      if (flipped)
        edge = GrPlane{-edge.nx, -edge.ny, -edge.nz, -edge.d};
      out[5 * i + 1 + k] = edge;
    }
  }
}

void DdiTransformStateGetMatrices(uint32_t stateId, float view[16], float projection[16], float eye[3]) {
  // The id must belong to a state in use, as the result is dereferenced at once.
  CIGrTransformState* s = StateById(stateId);
  IGrMatrixToDevice(s->m_view, view);
  if (s->m_projection.flags & GR_MATRIX_ORTHOGRAPHIC)
    IGrMatrixToDevice(s->m_projection, projection);
  else
    IGrProjectionToDevice(s->m_projection, projection);
  GrPoint3 e = Eye(s->m_view);
  eye[0]     = e.x;
  eye[1]     = e.y;
  eye[2]     = e.z;
}

void GrTransformPerspectiveDevice(unsigned t, float fov, float zFar, EGrPerspectiveType type) {
  // Stays 1 without a device or when a side is 0, which also avoids dividing by zero. The float
  // casts matter: 1600 x 900 gives 1.78, where integers would give 1.
  float aspect = 1;
  if (IGrDeviceGetCount()) {
    uint32_t w = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH), h = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    if (w && h)
      aspect = (float)w / (float)h;
  }
  GrTransformPerspective(t, fov, zFar, aspect, type);
}
