#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/rtl/mem.h"
#include "engine/gr/grgeoset.h"

#include "engine/gr/testdata/gr_geoset.inc"

namespace {

GrMatrix Identity() { return GrMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0}; }

struct Geo {
  HGrGeoset h;
  explicit Geo(HGrGeoset handle) : h(handle) {}
  ~Geo() { HandleRelease(h); }
  const CIGrGeosetData& Data() const { return *IGrGeosetGet(h)->m_data; }
};

// A unit cube from 0 to 1 about (0, 0, 10), triangles facing outwards.
std::vector<float> CubeVertices() {
  std::vector<float> v;
  for (int i = 0; i < 8; ++i) {
    v.push_back((float)(i & 1));
    v.push_back((float)(i >> 1 & 1));
    v.push_back(10 + (float)(i >> 2 & 1));
  }
  return v;
}
const uint16_t kCube[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                            2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};

}  // namespace

// Rays, cones and cylinders against two groups of random triangles placed by
// their own matrices, and the triangles each ray or cylinder meets, against
// the numpy reference of gen_geoset.py.
TEST(GrGeoset, QueriesMatchNumpyReference) {
  const unsigned vertexCount = kGeoTriangles * 3;
  std::vector<uint16_t> indices(vertexCount);
  for (unsigned i = 0; i < vertexCount; ++i)
    indices[i] = (uint16_t)i;
  Geo g(GrGeosetCreateGrouped(vertexCount, GR_FVF_POSITION | GR_FVF_GROUP, kGeoVertices, vertexCount,
                              indices.data(), 2, nullptr, 0, nullptr, 0));
  ASSERT_TRUE(g.h);
  GrMatrix placements[2];
  for (int m = 0; m < 2; ++m) {
    memcpy(placements[m].m, kGeoMatrices[m], sizeof(placements[m].m));
    placements[m].flags = GR_MATRIX_ROTATION | GR_MATRIX_SCALE;
  }
  CArray<GrPoint3> found;
  unsigned         hits = 0;
  for (const GeoQuery& q : kGeoQueries) {
    GrPoint3 o = {q.origin[0], q.origin[1], q.origin[2]}, d = {q.dir[0], q.dir[1], q.dir[2]};
    float    dist = 1e6f;
    int      hit  = q.kind == 2 ? IGrGeosetCylinderTest(g.Data(), placements, true, o, d, q.size, &dist)
                                : IGrGeosetRayTest(g.Data(), placements, true, o, d, q.kind == 1 ? q.size : 0, &dist);
    float    tolerance = q.kind == 0 ? 2e-3f : 0.4f;
    if (std::isinf(q.depth)) {
      EXPECT_FALSE(hit) << "query " << (&q - kGeoQueries);
      EXPECT_EQ(dist, 1e6f);
    } else {
      ++hits;
      EXPECT_TRUE(hit) << "query " << (&q - kGeoQueries);
      EXPECT_NEAR(dist, q.depth, tolerance) << "query " << (&q - kGeoQueries) << " kind " << q.kind;
      if (q.kind != 0)
        EXPECT_LE(dist, q.depth + 1e-3f);  // sampling never finds less than the true depth
    }
    // A limit below the hit finds nothing and keeps the limit.
    float limit = std::isinf(q.depth) ? 1e6f : q.depth - 2 * tolerance;
    float kept  = limit;
    if (q.kind == 2)
      EXPECT_FALSE(IGrGeosetCylinderTest(g.Data(), placements, true, o, d, q.size, &kept));
    else
      EXPECT_FALSE(IGrGeosetRayTest(g.Data(), placements, true, o, d, q.kind == 1 ? q.size : 0, &kept));
    EXPECT_EQ(kept, limit);

    if (q.kind == 1)
      continue;  // triangles are collected along rays and cylinders
    found.Clear();
    IGrGeosetCollectTriangles(g.Data(), placements, true, o, d, q.kind == 2 ? q.size : 0, &found);
    std::vector<int> got, want;
    for (uint32_t i = 0; i < found.Count(); i += 3) {
      int t = -1;
      for (unsigned k = 0; k < kGeoTriangles; ++k)
        if (!memcmp(&found[i], kGeoVertices[k * 3].p, 12) && !memcmp(&found[i + 2], kGeoVertices[k * 3 + 2].p, 12))
          t = (int)k;
      got.push_back(t);
    }
    for (const int* h = q.hits; *h >= 0; ++h)
      want.push_back(*h);
    EXPECT_EQ(got, want) << "query " << (&q - kGeoQueries);
  }
  EXPECT_GT(hits, 30u);
}

TEST(GrGeoset, ClosedMeshFacesAndSides) {
  std::vector<float> v = CubeVertices();
  Geo                cube(GrGeosetCreate(8, GR_FVF_POSITION, v.data(), 36, kCube, 0));
  ASSERT_TRUE(cube.h);
  GrMatrix place = Identity();
  float    dist  = 100;
  // From outside through the near face at z = 10.
  EXPECT_TRUE(IGrGeosetRayTest(cube.Data(), &place, false, {0.5f, 0.5f, 0}, {0, 0, 1}, 0, &dist));
  EXPECT_NEAR(dist, 10, 1e-5);
  // From inside every face turns away.
  dist = 100;
  EXPECT_FALSE(IGrGeosetRayTest(cube.Data(), &place, false, {0.5f, 0.5f, 10.5f}, {0, 0, 1}, 0, &dist));
  EXPECT_FALSE(IGrGeosetCylinderTest(cube.Data(), &place, false, {0.5f, 0.5f, 10.5f}, {0, 0, 1}, 0.2f, &dist));
  CArray<GrPoint3> out;
  IGrGeosetCollectTriangles(cube.Data(), &place, false, {0.5f, 0.5f, 10.5f}, {1, 0, 0}, 0, &out);
  EXPECT_EQ(out.Count(), 0u);
  // Everything to one side of the ray: nothing.
  EXPECT_FALSE(IGrGeosetRayTest(cube.Data(), &place, false, {5, 0.5f, 0}, {0, 0, 1}, 0, &dist));
  // A cylinder that holds the whole near face reports its nearest vertex.
  dist = 100;
  EXPECT_TRUE(IGrGeosetCylinderTest(cube.Data(), &place, false, {0.5f, 0.5f, 0}, {0, 0, 1}, 5, &dist));
  EXPECT_EQ(dist, 10);
  // A cone that holds it too, from the far side: the face at z = 11 is near.
  dist = 100;
  EXPECT_TRUE(IGrGeosetRayTest(cube.Data(), &place, false, {0.5f, 0.5f, 20}, {0, 0, -1}, 1, &dist));
  EXPECT_NEAR(dist, 9, 1e-5);
  // The placement moves the cube.
  place.m[2][3] = 5;
  dist          = 100;
  EXPECT_TRUE(IGrGeosetRayTest(cube.Data(), &place, false, {0.5f, 0.5f, 0}, {0, 0, 1}, 0, &dist));
  EXPECT_NEAR(dist, 15, 1e-5);
  // A direction a little off unit length (an approximately normalised pick
  // ray) measures along the exact unit direction; further off finds nothing.
  dist = 100;
  EXPECT_TRUE(IGrGeosetRayTest(cube.Data(), &place, false, {0.5f, 0.5f, 0}, {0, 0, 0.995f}, 0, &dist));
  EXPECT_NEAR(dist, 15, 1e-5);
  dist = 100;
  EXPECT_FALSE(IGrGeosetRayTest(cube.Data(), &place, false, {0.5f, 0.5f, 0}, {0, 0, 1.05f}, 0, &dist));
  // Directions that are no unit vector find nothing.
  dist = 100;
  EXPECT_FALSE(IGrGeosetRayTest(cube.Data(), &place, false, {0.5f, 0.5f, 0}, {0, 0, 0}, 0, &dist));
  EXPECT_FALSE(IGrGeosetRayTest(cube.Data(), &place, false, {0.5f, 0.5f, 0}, {0, 0, NAN}, 0.1f, &dist));
}

TEST(GrGeoset, DegenerateAndEdgeOnTriangles) {
  // Three collinear points, and a triangle edge-on to the ray.
  float    v[] = {0, 0, 5, 1, 1, 5, 2, 2, 5, -1, 0, 4, 1, 0, 4, 0, 0, 6};
  uint16_t i[] = {0, 1, 2, 3, 4, 5};
  Geo      g(GrGeosetCreate(6, GR_FVF_POSITION, v, 6, i, 0));
  GrMatrix place = Identity();
  for (float radius : {0.0f, 0.5f}) {
    float dist = 100;
    IGrGeosetCylinderTest(g.Data(), &place, false, {0, 0, 0}, {0, 0, 1}, radius, &dist);
    EXPECT_TRUE(dist == 100 || dist == 4) << radius;  // the edge-on face at its lowest depth, if at all
    dist = 100;
    IGrGeosetRayTest(g.Data(), &place, false, {1, 1, 0}, {0, 0, 1}, radius, &dist);
    EXPECT_EQ(dist, radius == 0 ? 100 : 4) << radius;  // the cone reaches the edge-on face
  }
}

TEST(GrGeoset, GroupsAndActiveCounts) {
  // Without groups and a group count of 0: one group of every vertex.
  float v3[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  Geo   one(GrGeosetCreateGrouped(3, GR_FVF_POSITION, v3, 0, nullptr, 0, nullptr, 0, nullptr, 0));
  ASSERT_TRUE(one.h);
  EXPECT_EQ(one.Data().m_groupVertexCount.Count(), 1u);
  EXPECT_EQ(one.Data().m_groupVertexCount[0], 3u);
  EXPECT_EQ(one.Data().m_transformCount, 1u);

  // P G N 2UV: 44 bytes; four groups of three vertices.
  struct V {
    float    p[3];
    uint32_t g;
    float    n[3], uv[4];
  } v[12] = {};
  for (unsigned i = 0; i < 12; ++i)
    v[i].g = i / 3;
  static_assert(sizeof(V) == 44);
  uint32_t transforms[] = {3, 9, 1, 2, 0};
  uint32_t perGroup[]   = {1, 2, 1, 1};
  Geo      g(GrGeosetCreateGrouped(12, 0x307, v, 0, nullptr, 4, perGroup, 5, transforms, 0));
  ASSERT_TRUE(g.h);
  EXPECT_EQ(g.Data().m_stride, 44u);
  EXPECT_EQ(g.Data().m_transformCount, 10u);
  EXPECT_EQ(g.Data().m_activeGroupCount, 4u);
  uint16_t tri[3] = {0, 1, 5};
  ASSERT_TRUE(GrGeosetSetData(g.h, 3, tri, 6, 0));
  EXPECT_EQ(g.Data().m_activeVertexCount, 6u);
  EXPECT_EQ(g.Data().m_activeGroupCount, 3u);  // group 2 starts at the active count
  EXPECT_EQ(g.Data().m_indexCount, 3u);
  uint32_t count, fvf;
  const void* verts;
  DdiGeosetGetVertices(IGrGeosetGet(g.h)->m_id, &count, &verts, &fvf);
  EXPECT_EQ(count, 12u);
  EXPECT_EQ(fvf, 0x307u);
  EXPECT_EQ(memcmp(verts, v, sizeof(v)), 0);
  const uint16_t* idx;
  uint32_t        active;
  DdiGeosetGetIndices(IGrGeosetGet(g.h)->m_id, &count, &idx, &active);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(active, 6u);
  EXPECT_EQ(idx[2], 5);

  // A copy shares nothing with its source but holds the same vertices.
  uint16_t* own = (uint16_t*)MemAlloc(6, 0, __FILE__, __LINE__);
  own[0] = 11, own[1] = 10, own[2] = 9;
  Geo copy(GrGeosetCreateCopy(g.h, 3, own, GR_GEOSET_OWN_INDICES));
  ASSERT_TRUE(copy.h);
  EXPECT_EQ(copy.Data().m_indices, own);
  EXPECT_NE(copy.Data().m_vertices, g.Data().m_vertices);
  EXPECT_EQ(memcmp(copy.Data().m_vertices, v, sizeof(v)), 0);
  EXPECT_EQ(copy.Data().m_activeGroupCount, 4u);

  // Per-group bounds over each group's vertices.
  v[3].p[0] = 4;
  v[5].p[0] = -2;
  Geo    b(GrGeosetCreateGrouped(12, 0x307, v, 0, nullptr, 4, nullptr, 0, nullptr, 0));
  GrBound bounds[4];
  IGrGeosetGetGroupBounds(b.Data(), bounds);
  EXPECT_EQ(bounds[1].center.x, 1);
  EXPECT_EQ(bounds[1].m_boxExtent.x, 3);
  EXPECT_EQ(bounds[0].m_boxExtent.x, 0);
}

// Model data that would send queries, conversions or the device outside
// their arrays is refused.
TEST(GrGeoset, UnsoundDataIsRefused) {
  struct V {
    float    p[3];
    uint32_t g;
  } v[4] = {{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{0, 1, 0}, 1}, {{1, 1, 0}, 1}};
  uint16_t ok[3] = {0, 1, 2}, beyond[3] = {0, 1, 4};
  uint32_t bad = 0xFFFFFFFF, zero[2] = {1, 0}, five[2] = {5, 1};
  EXPECT_FALSE(GrGeosetCreate(4, 0x501, v, 3, ok, 0));     // a gap in the texture sets
  EXPECT_FALSE(GrGeosetCreate(4, 0x83, v, 3, ok, 0));      // bit 7
  EXPECT_FALSE(GrGeosetCreate(4, 0x2, v, 3, ok, 0));       // no position
  EXPECT_FALSE(GrGeosetCreate(4, 0x3, v, 3, beyond, 0));   // index beyond the vertices
  EXPECT_FALSE(GrGeosetCreate(4, 0x3, v, 3, ok, 0));       // group 1 of a single group
  EXPECT_FALSE(GrGeosetCreateGrouped(4, 0x1, v, 3, ok, 2, nullptr, 0, nullptr, 0));      // no group flag
  EXPECT_FALSE(GrGeosetCreateGrouped(4, 0x3, v, 3, ok, 2, nullptr, 1, &bad, 0));         // transform count 0
  EXPECT_FALSE(GrGeosetCreateGrouped(4, 0x3, v, 3, ok, 2, zero, 0, nullptr, 0));        // no transform
  EXPECT_FALSE(GrGeosetCreateGrouped(4, 0x3, v, 3, ok, 2, five, 0, nullptr, 0));        // five transforms
  EXPECT_FALSE(GrGeosetCreateGrouped(0x7FFFFFFF, 0x3, v, 3, ok, 2, nullptr, 0, nullptr, 0));  // count x stride
  std::swap(v[0], v[2]);
  EXPECT_FALSE(GrGeosetCreateGrouped(4, 0x3, v, 3, ok, 2, nullptr, 0, nullptr, 0));      // unsorted groups
  std::swap(v[0], v[2]);
  // A block handed over that is smaller than its count is refused and freed.
  void* small = MemAlloc(4, 0, __FILE__, __LINE__);
  EXPECT_FALSE(GrGeosetCreateGrouped(4, 0x3, small, 3, ok, 2, nullptr, 0, nullptr, GR_GEOSET_OWN_VERTICES));

  Geo g(GrGeosetCreateGrouped(4, 0x3, v, 3, ok, 2, nullptr, 0, nullptr, 0));
  ASSERT_TRUE(g.h);
  const CIGrGeosetData* before = &g.Data();
  EXPECT_FALSE(GrGeosetSetData(g.h, 3, ok, 5, 0));      // active count beyond the vertices
  EXPECT_FALSE(GrGeosetSetData(g.h, 3, ok, 2, 0));      // index 2 beyond the active vertices
  EXPECT_FALSE(GrGeosetSetData(g.h, 3, nullptr, 4, 0));
  EXPECT_EQ(&g.Data(), before);
  EXPECT_EQ(g.Data().m_indexCount, 3u);
}

// The public queries place the geoset by the current matrix of transform 2.
TEST(GrGeoset, PlacedByTheModelTransform) {
  std::vector<float> v = CubeVertices();
  Geo                cube(GrGeosetCreate(8, GR_FVF_POSITION, v.data(), 36, kCube, 0));
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrTransformTranslate(GR_TRANSFORM_WORLD, {0, 0, 5});
  float dist = 100;
  EXPECT_TRUE(GrGeosetRayTest(cube.h, {0.5f, 0.5f, 0}, {0, 0, 1}, 0, &dist));
  EXPECT_NEAR(dist, 15, 1e-5);
  dist = 100;
  EXPECT_TRUE(GrGeosetCylinderTest(cube.h, {3, 0.5f, 0}, {0, 0, 1}, 2.5f, &dist));
  EXPECT_NEAR(dist, 15, 1e-5);
  CArray<GrPoint3> out;
  GrGeosetCollectTriangles(cube.h, {0.25f, 0.25f, 0}, {0, 0, 1}, 0, &out);
  EXPECT_EQ(out.Count(), 3u);  // one triangle of the near face, as stored
  EXPECT_EQ(out[0].z, 10);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
}
