// The queries of a model's collision layers in its world placement
// (transform 2): the triangles of a layer below a point as a world geoset,
// the first layer a segment meets, the height below a point.
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/model/mdlint.h"

namespace {

// The vertical queries start this far above the point (z grows downward).
constexpr float QUERY_RISE = 12000.0f;
// 16-bit indices of the query geoset: whole triangles only.
constexpr uint32_t QUERY_MAX_VERTICES = 65535;

CArray<GrPoint3> s_vertices(1024);
CArray<uint16_t> s_indices(1024);

uint32_t Bits(float f) {
  uint32_t v;
  memcpy(&v, &f, 4);
  return v;
}

}  // namespace

bool ModelQueryGeoset(HModel model, const GrPoint3& point, uint32_t layer, float radius, HGrGeoset* geoset,
                      uint32_t* checksum, bool* changed) {
  CModel* m = ModelGet(model);
  ASSERTMSG(layer, "layer");
  ASSERTMSG(geoset, "geoset");
  ASSERTMSG(checksum, "checksum");
  ASSERTMSG(changed, "geosetChanged");
  ModelLoadWorldMatrix(model, false);
  s_vertices.Clear();
  s_indices.Clear();
  const MdlGeometry* g = m->m_geom;
  if (g && layer > g->collisionGeosets.size()) {
    // Layer numbers come from path and prop data: one past the model's
    // finds no triangles.
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(1, "Model: collision layer %u asked of '%S', which has %u", layer, ModelDisplayName(g->name.c_str()).c_str(),
             (uint32_t)g->collisionGeosets.size());
    }
  } else if (g && g->collisionGeosets[layer - 1])
    GrGeosetCollectTriangles(g->collisionGeosets[layer - 1], GrPoint3{point.x, point.y, point.z - QUERY_RISE},
                             GrPoint3{0, 0, 1}, radius, &s_vertices);
  if (s_vertices.Count() > QUERY_MAX_VERTICES) {
    LogMsg(1, "Model: %u collision triangles below a point of '%S', %u kept", s_vertices.Count() / 3,
           ModelDisplayName(g->name.c_str()).c_str(), QUERY_MAX_VERTICES / 3);
    s_vertices.SetCount(QUERY_MAX_VERTICES);
  }
  uint32_t count = s_vertices.Count();
  if (!count) {
    *checksum = 0;
    HandleRelease(*geoset);
    *geoset  = nullptr;
    *changed = true;
    return true;
  }
  GrTransformPoints(GR_TRANSFORM_WORLD, false, count, s_vertices.Ptr());
  uint32_t sum = count;
  for (const GrPoint3& v : s_vertices)
    sum = (sum << 4) ^ Bits(v.x) ^ Bits(v.y) ^ Bits(v.z);
  if (sum == *checksum && *geoset) {
    *changed = false;
    return false;
  }
  uint16_t* ix = s_indices.New(count);
  for (uint32_t i = 0; i < count; ++i)
    ix[i] = (uint16_t)i;
  HandleRelease(*geoset);
  *geoset   = GrGeosetCreate(count, GR_FVF_POSITION, s_vertices.Ptr(), count, ix, 0);
  *checksum = *geoset ? sum : 0;
  *changed  = true;
  return true;
}

namespace {

// One layer against a segment or a ray, by the radius's solid.
bool LayerHit(HGrGeoset layer, const GrPoint3& origin, const GrPoint3& dir, float radius, float* dist) {
  if (radius != 0)
    return GrGeosetCylinderTest(layer, origin, dir, radius, dist) != 0;
  return GrGeosetRayTest(layer, origin, dir, 0, dist) != 0;
}

}  // namespace

bool ModelIntersectLine(HModel model, const GrPoint3& from, const GrPoint3& to, float radius, float* dist,
                        uint32_t* layer) {
  CModel* m = ModelGet(model);
  ASSERTMSG(dist, "dist");
  ASSERTMSG(layer, "layer");
  *layer = 0;
  ModelLoadWorldMatrix(model, false);
  GrPoint3 d   = {to.x - from.x, to.y - from.y, to.z - from.z};
  float    len = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(len > 0) || !std::isfinite(len) || !m->m_geom)
    return false;
  d = {d.x / len, d.y / len, d.z / len};
  const float start = *dist;
  for (size_t i = 0; i < m->m_geom->collisionGeosets.size(); ++i) {
    // The segment's end bounds the test as much as the caller's distance.
    float t = fminf(start, len);
    if (LayerHit(m->m_geom->collisionGeosets[i], from, d, radius, &t)) {
      *dist  = t;
      *layer = (uint32_t)i + 1;
      return true;
    }
  }
  *dist = start;
  return false;
}

bool ModelQueryHeight(HModel model, const GrPoint3& point, uint32_t layer, float radius, float* height) {
  CModel* m = ModelGet(model);
  ASSERTMSG(height, "height");
  ASSERTMSG(layer, "layer");
  if (!m->m_geom || layer > m->m_geom->collisionGeosets.size())
    return false;
  ModelLoadWorldMatrix(model, false);
  float    t      = INFINITY;
  GrPoint3 origin = {point.x, point.y, point.z - QUERY_RISE};
  if (!LayerHit(m->m_geom->collisionGeosets[layer - 1], origin, GrPoint3{0, 0, 1}, radius, &t))
    return false;
  *height = origin.z + t;
  return true;
}
