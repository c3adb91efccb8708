// Mesh reduction: welding and neighbours, the collapse thresholds of small
// meshes against testdata/gen_meshreduce_expect.py, properties of reduced
// grids, refused input, and the random point in a shell.
#include "engine/services/meshreduce.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "engine/gr/gr.h"
#include "engine/gr/grrand.h"

namespace {

struct CostCase {
  const char*     name;
  uint32_t        fvf;
  const float*    vertices;
  uint32_t        vertexCount;
  const uint16_t* indices;
  uint32_t        indexCount;
  const uint16_t* locked;
  uint32_t        lockedCount;
  float           base;       // the cheapest edge's cost before the fold rule
  float           threshold;  // the cheapest cost after it
  bool            folds;
  uint32_t        gone, kept;
};
#include "meshreduce_expect.inc"

constexpr uint32_t FVF_POS    = GR_FVF_POSITION;
constexpr uint32_t FVF_POS_UV = GR_FVF_POSITION | GR_FVF_TEXCOORDS(1);

// A vertex of the grids: position and one coordinate pair.
struct Vert {
  float x, y, z, u, v;
};

struct Mesh {
  std::vector<Vert>     verts;
  std::vector<uint16_t> indices;
  std::vector<uint16_t> locked;
};

// An n x n grid over [0, n] with a gentle height field; with seam, the
// columns right of the middle use their own vertices (same positions, their
// own texture island), so the middle column is a texture seam.
Mesh Grid(int n, bool seam, float bump = 0.3f) {
  Mesh m;
  int  mid = n / 2;
  auto height = [&](int i, int j) { return bump * std::sin(i * 0.7f) * std::cos(j * 0.5f); };
  std::vector<int> left((n + 1) * (n + 1)), right((n + 1) * (n + 1));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      float x = (float)i, y = (float)j, z = height(i, j);
      left[j * (n + 1) + i] = right[j * (n + 1) + i] = -1;
      if (!seam || i <= mid) {
        left[j * (n + 1) + i] = (int)m.verts.size();
        m.verts.push_back({x, y, z, x / n * 0.5f, y / n});
      }
      if (seam && i >= mid) {
        right[j * (n + 1) + i] = (int)m.verts.size();
        m.verts.push_back({x, y, z, 0.5f + x / n * 0.5f, y / n});
      }
      if (!seam)
        right[j * (n + 1) + i] = left[j * (n + 1) + i];
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const std::vector<int>& side = i < mid ? left : right;
      int a = side[j * (n + 1) + i], b = side[j * (n + 1) + i + 1], c = side[(j + 1) * (n + 1) + i + 1],
          d = side[(j + 1) * (n + 1) + i];
      m.indices.insert(m.indices.end(), {(uint16_t)a, (uint16_t)b, (uint16_t)c, (uint16_t)a, (uint16_t)c, (uint16_t)d});
    }
  return m;
}

MeshReduceAdjacency Adjacency(const Mesh& m, float tol = 0.1f) {
  MeshReduceAdjacency adj;
  EXPECT_TRUE(MeshReduceBuildAdjacency(sizeof(Vert), (uint32_t)m.verts.size(), m.verts.data(),
                                       (uint32_t)m.indices.size(), m.indices.data(), tol, &adj));
  return adj;
}

// The grids' vertices: a position and one coordinate pair.
bool Reduce(const Mesh& m, float limit, std::vector<uint16_t>* out) {
  MeshReduceAdjacency adj = Adjacency(m);
  return MeshReduce(FVF_POS_UV, (uint32_t)m.verts.size(), m.verts.data(), (uint32_t)m.indices.size(),
                    m.indices.data(), (uint32_t)m.locked.size(), m.locked.data(), adj, limit, 100, 100, out);
}

// ---------------------------------------------------------------------------
// Welding and neighbours.

TEST(MeshReduceAdjacency, NeighboursAcrossEdgesAndSeams) {
  // Two triangles sharing edge 1-2, and a copy of the second one's corners
  // split off at the same positions (a seam).
  const float pos[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
  const uint16_t shared[] = {0, 1, 2, 2, 1, 3};
  MeshReduceAdjacency adj;
  ASSERT_TRUE(MeshReduceBuildAdjacency(12, 4, pos, 6, shared, 0.1f, &adj));
  EXPECT_EQ((std::vector<int32_t>{-1, 1, -1, 0, -1, -1}), adj.raw);
  EXPECT_EQ(adj.raw, adj.welded);
  EXPECT_TRUE(adj.weldGroups.empty());
  EXPECT_FALSE(adj.duplicateEdge);

  const uint16_t split[] = {0, 1, 2, 5, 4, 3};
  ASSERT_TRUE(MeshReduceBuildAdjacency(12, 6, pos, 6, split, 0.1f, &adj));
  EXPECT_EQ((std::vector<int32_t>{-1, -1, -1, -1, -1, -1}), adj.raw);
  EXPECT_EQ((std::vector<int32_t>{-1, 1, -1, 0, -1, -1}), adj.welded);
  // Groups in creation order, each count then members, most recent first.
  EXPECT_EQ((std::vector<uint16_t>{2, 4, 1, 2, 5, 2}), adj.weldGroups);

  // The same directed edge twice (a triangle repeated) is reported.
  const uint16_t twice[] = {0, 1, 2, 0, 1, 2};
  ASSERT_TRUE(MeshReduceBuildAdjacency(12, 3, pos, 6, twice, 0.1f, &adj));
  EXPECT_TRUE(adj.duplicateEdge);
}

TEST(MeshReduceAdjacency, WeldKeys) {
  // Keys are trunc((x + y + z) / 1) at tolerance 0.1; an earlier position is
  // filed under its key minus 1 and a vertex probes its key and both sides.
  struct Case {
    const char* what;
    float       first[3], second[3];
    bool        welds;
  };
  const Case cases[] = {
      {"same key", {0.5f, 0.3f, 0.0f}, {0.5f, 0.3f, 0.09f}, true},
      {"key one below", {0.5f, 0.5f, 0.04f}, {0.5f, 0.5f, -0.05f}, true},
      {"key one above", {0.5f, 0.5f, -0.04f}, {0.5f, 0.5f, 0.05f}, false},
      {"0.11 away, same key", {0.5f, 0.3f, 0.0f}, {0.5f, 0.3f, 0.11f}, false},
      {"0.11 away, key one below", {0.5f, 0.5f, 0.05f}, {0.5f, 0.5f, -0.06f}, false},
      {"exactly the tolerance", {0.25f, 0.25f, 0.0f}, {0.25f, 0.25f, 0.1f}, true},
  };
  for (const Case& c : cases) {
    float pos[3][3];
    memcpy(pos[0], c.first, 12);
    memcpy(pos[1], c.second, 12);
    const float far[3] = {5, 5, 5};
    memcpy(pos[2], far, 12);
    const uint16_t      tri[] = {0, 1, 2};
    MeshReduceAdjacency adj;
    ASSERT_TRUE(MeshReduceBuildAdjacency(12, 3, pos, 3, tri, 0.1f, &adj)) << c.what;
    EXPECT_EQ((c.welds ? std::vector<uint16_t>{2, 1, 0} : std::vector<uint16_t>{}), adj.weldGroups) << c.what;
  }
}

TEST(MeshReduceAdjacency, RefusesDamagedMeshes) {
  const float    pos[][3]  = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const float    nan       = std::nanf("");
  const float    bad[][3]  = {{0, 0, 0}, {1, nan, 0}, {0, 1, 0}};
  const float    huge[][3] = {{0, 0, 0}, {INFINITY, 0, 0}, {0, 1, 0}};
  const float    big[][3]  = {{3e38f, 3e38f, 3e38f}, {-3e38f, 0, 0}, {0, 1, 0}};
  const uint16_t tri[]     = {0, 1, 2}, beyond[] = {0, 1, 3};
  MeshReduceAdjacency adj;
  EXPECT_FALSE(MeshReduceBuildAdjacency(12, 3, bad, 3, tri, 0.1f, &adj));
  EXPECT_TRUE(adj.raw.empty());
  EXPECT_FALSE(MeshReduceBuildAdjacency(12, 3, huge, 3, tri, 0.1f, &adj));
  EXPECT_FALSE(MeshReduceBuildAdjacency(12, 3, pos, 3, beyond, 0.1f, &adj));
  EXPECT_FALSE(MeshReduceBuildAdjacency(12, 3, pos, 2, tri, 0.1f, &adj));
  EXPECT_FALSE(MeshReduceBuildAdjacency(8, 3, pos, 3, tri, 0.1f, &adj));
  EXPECT_FALSE(MeshReduceBuildAdjacency(12, 3, pos, 3, tri, nan, &adj));
  // Finite positions whose sums overflow still get a key.
  EXPECT_TRUE(MeshReduceBuildAdjacency(12, 3, big, 3, tri, 0.1f, &adj));
  EXPECT_TRUE(MeshReduceBuildAdjacency(12, 3, pos, 3, tri, 0, &adj));
}

// ---------------------------------------------------------------------------
// Collapse thresholds: an error limit just below the cheapest cost collapses
// nothing, one just above collapses the cheapest edge. The costs go through
// table square roots: 2 % either side.

TEST(MeshReduce, FirstCollapseAtTheExpectedCost) {
  for (const CostCase* c : k_costCases) {
    SCOPED_TRACE(c->name);
    MeshReduceAdjacency adj;
    uint32_t            stride = GrFvfGetVertexSize(c->fvf);
    ASSERT_TRUE(
        MeshReduceBuildAdjacency(stride, c->vertexCount, c->vertices, c->indexCount, c->indices, 0.1f, &adj));
    std::vector<uint16_t> in(c->indices, c->indices + c->indexCount), out;
    auto reduce = [&](float limit) {
      EXPECT_TRUE(MeshReduce(c->fvf, c->vertexCount, c->vertices, c->indexCount, c->indices, c->lockedCount, c->locked,
                             adj, limit, 100, 100, &out));
    };
    reduce(c->threshold * 0.98f);
    EXPECT_EQ(in, out);
    reduce(c->threshold * 1.02f);
    EXPECT_LT(out.size(), in.size());
    // The vertex that moved is gone, the one kept stays.
    std::set<uint16_t> used(out.begin(), out.end());
    EXPECT_EQ(0u, used.count((uint16_t)c->gone));
    EXPECT_EQ(1u, used.count((uint16_t)c->kept));
    if (c->folds) {
      // Postponed: between the cost and its fourfold nothing moves.
      reduce(c->base * 2);
      EXPECT_EQ(in, out);
      // Not forbidden: one collapse by count takes it.
      ASSERT_TRUE(MeshReduceByCount(c->fvf, c->vertexCount, c->vertices, c->indexCount, c->indices, c->lockedCount,
                                    c->locked, adj, c->indexCount / 3 - 2, 100, 100, &out));
      EXPECT_LT(out.size(), in.size());
    }
  }
}

TEST(MeshReduce, AllLockedAndLimitZeroLeaveTheMesh) {
  Mesh m = Grid(8, true);
  for (uint16_t i = 0; i < m.verts.size(); ++i)
    m.locked.push_back(i);
  std::vector<uint16_t> out;
  ASSERT_TRUE(Reduce(m, 1e30f, &out));
  EXPECT_EQ(m.indices, out);
  MeshReduceAdjacency adj = Adjacency(m);
  ASSERT_TRUE(MeshReduceByCount(FVF_POS_UV, (uint32_t)m.verts.size(), m.verts.data(), (uint32_t)m.indices.size(),
                                m.indices.data(), (uint32_t)m.locked.size(), m.locked.data(), adj, 0, 100, 100, &out));
  EXPECT_EQ(m.indices, out);
  m.locked.clear();
  ASSERT_TRUE(Reduce(m, 0, &out));
  EXPECT_EQ(m.indices, out);
}

// Both sides of a texture seam collapse together: the seam's welded
// positions that the left side still uses are those the right side uses.
TEST(MeshReduce, SeamAlikeOnBothSides) {
  const int n = 16;
  Mesh      m = Grid(n, true, 0.05f);
  for (int limit = 0; limit < 3; ++limit) {
    std::vector<uint16_t> out;
    MeshReduceAdjacency   adj = Adjacency(m);
    const float           limits[] = {0.2f, 0.5f, 1.0f};
    ASSERT_TRUE(MeshReduce(FVF_POS_UV, (uint32_t)m.verts.size(), m.verts.data(), (uint32_t)m.indices.size(),
                           m.indices.data(), 0, nullptr, adj, limits[limit], 100, 100, &out));
    EXPECT_LT(out.size(), m.indices.size() * 9 / 10) << limits[limit];
    std::set<int> leftSeam, rightSeam;
    std::set<std::pair<int, int>> leftEdges, rightEdges;
    for (size_t t = 0; t < out.size(); t += 3) {
      for (int k = 0; k < 3; ++k) {
        const Vert &a = m.verts[out[t + k]], &b = m.verts[out[t + (k + 1) % 3]];
        bool right = a.u > 0.5f || b.u > 0.5f || m.verts[out[t + (k + 2) % 3]].u > 0.5f;
        if (a.x == n / 2)
          (right ? rightSeam : leftSeam).insert((int)a.y);
        if (a.x == n / 2 && b.x == n / 2)
          (right ? rightEdges : leftEdges).insert({std::min((int)a.y, (int)b.y), std::max((int)a.y, (int)b.y)});
      }
    }
    EXPECT_EQ(leftSeam, rightSeam) << limits[limit];
    EXPECT_EQ(leftEdges, rightEdges) << limits[limit];
    EXPECT_FALSE(leftEdges.empty());
  }
}

// Distance from p to triangle abc (closest point by regions).
double PointTriangle(const double p[3], const double a[3], const double b[3], const double c[3]) {
  auto sub = [](const double* x, const double* y, double* o) {
    for (int i = 0; i < 3; ++i)
      o[i] = x[i] - y[i];
  };
  auto dot = [](const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  double ab[3], ac[3], ap[3], bp[3], cp[3], q[3];
  sub(b, a, ab), sub(c, a, ac), sub(p, a, ap);
  double d1 = dot(ab, ap), d2 = dot(ac, ap);
  auto   at = [&](double v, double w) {
    for (int i = 0; i < 3; ++i)
      q[i] = a[i] + v * ab[i] + w * ac[i];
  };
  sub(p, b, bp);
  double d3 = dot(ab, bp), d4 = dot(ac, bp);
  sub(p, c, cp);
  double d5 = dot(ab, cp), d6 = dot(ac, cp);
  double va = d3 * d6 - d5 * d4, vb = d5 * d2 - d1 * d6, vc = d1 * d4 - d3 * d2;
  if (d1 <= 0 && d2 <= 0)
    at(0, 0);
  else if (d3 >= 0 && d4 <= d3)
    at(1, 0);
  else if (vc <= 0 && d1 >= 0 && d3 <= 0)
    at(d1 / (d1 - d3), 0);
  else if (d6 >= 0 && d5 <= d6)
    at(0, 1);
  else if (vb <= 0 && d2 >= 0 && d6 <= 0)
    at(0, d2 / (d2 - d6));
  else if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
    double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    at(1 - w, w);
  } else {
    double den = 1 / (va + vb + vc);
    at(vb * den, vc * den);
  }
  double d[3];
  sub(p, q, d);
  return std::sqrt(dot(d, d));
}

// Largest distance from points sampled on the reduced faces to the input
// surface.
double SurfaceError(const Mesh& m, const std::vector<uint16_t>& out) {
  double worst = 0;
  auto   pos   = [&](uint16_t i, double* p) { p[0] = m.verts[i].x, p[1] = m.verts[i].y, p[2] = m.verts[i].z; };
  for (size_t t = 0; t < out.size(); t += 3) {
    double a[3], b[3], c[3];
    pos(out[t], a), pos(out[t + 1], b), pos(out[t + 2], c);
    const double bary[][3] = {{1 / 3.0, 1 / 3.0, 1 / 3.0}, {0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
    for (const auto& w : bary) {
      double p[3], best = 1e30;
      for (int i = 0; i < 3; ++i)
        p[i] = w[0] * a[i] + w[1] * b[i] + w[2] * c[i];
      for (size_t s = 0; s < m.indices.size(); s += 3) {
        double x[3], y[3], z[3];
        pos(m.indices[s], x), pos(m.indices[s + 1], y), pos(m.indices[s + 2], z);
        best = std::min(best, PointTriangle(p, x, y, z));
      }
      worst = std::max(worst, best);
    }
  }
  return worst;
}

// Reduced grids with and without a seam and locked vertices: only input
// vertices, at most 0.9 of the indices, locked vertices kept, and the
// surface within the limit.
TEST(MeshReduce, ReducedListProperties) {
  struct Case {
    bool  seam;
    bool  lockSome;
    float limit;
  };
  const Case cases[] = {{false, false, 0.2f}, {true, false, 0.2f}, {true, true, 0.2f}, {false, true, 0.3f},
                        {true, true, 0.5f}, {false, false, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seam " << c.seam << " locked " << c.lockSome << " limit " << c.limit);
    Mesh m = Grid(14, c.seam);
    if (c.lockSome)
      for (uint16_t i = 0; i < m.verts.size(); i += 7)
        m.locked.push_back(i);
    std::vector<uint16_t> out;
    ASSERT_TRUE(Reduce(m, c.limit, &out));
    ASSERT_EQ(0u, out.size() % 3);
    EXPECT_LE(out.size(), m.indices.size() * 9 / 10);
    std::set<uint16_t> in(m.indices.begin(), m.indices.end()), used(out.begin(), out.end());
    for (uint16_t i : used)
      EXPECT_EQ(1u, in.count(i)) << i;
    for (uint16_t i : m.locked)
      EXPECT_EQ(1u, used.count(i)) << "locked " << i;
    for (size_t t = 0; t < out.size(); t += 3)
      EXPECT_TRUE(out[t] != out[t + 1] && out[t + 1] != out[t + 2] && out[t] != out[t + 2]);
    // The cost is an area-weighted mean distance of the kept position from
    // the planes gathered so far; single points may lie a little further.
    EXPECT_LE(SurfaceError(m, out), 1.5 * c.limit);
  }
}

// ---------------------------------------------------------------------------
// Faults of plain arithmetic.

// Faces of no area weigh nothing: their costs are 0, not 0 / 0.
TEST(MeshReduce, ZeroAreaFacesCostNothing) {
  Mesh m = Grid(6, false);
  for (Vert& v : m.verts)
    v.y = v.z = 0, v.u = v.v = 0.25f;  // every face flattened onto a line
  std::vector<uint16_t> out;
  ASSERT_TRUE(Reduce(m, 1e-6f, &out));
  EXPECT_LT(out.size(), m.indices.size() / 2);
  for (uint16_t i : out)
    EXPECT_LT(i, m.verts.size());
}

// Coordinates far from 0 alike on every vertex: the texture term's sum of
// squares cancels to rounding noise, which is often negative. Its root is 0
// then, not the table root of a negative number (a huge cost): fans of
// uneven triangles whose centre alone may move all collapse under a generous
// limit.
TEST(MeshReduce, TextureRootOfRoundingNoise) {
  uint32_t seed      = 12345;
  auto     next      = [&] { return (seed = seed * 1103515245 + 12345) >> 8 & 0xFFFF; };
  int      collapsed = 0;
  for (int trial = 0; trial < 200; ++trial) {
    Mesh m;
    int  n = 3 + trial % 3;
    m.verts.push_back({0, 0, 0.2f, 1000.3f, -777.7f});
    for (int i = 0; i < n; ++i) {
      float a = 6.2831853f * ((float)i + (float)(next() % 100) / 300) / (float)n, r = 1 + (float)(next() % 100) / 50;
      m.verts.push_back({r * std::cos(a), r * std::sin(a), 0, 1000.3f, -777.7f});
      m.locked.push_back((uint16_t)(i + 1));
      m.indices.insert(m.indices.end(), {0, (uint16_t)(i + 1), (uint16_t)(1 + (i + 1) % n)});
    }
    std::vector<uint16_t> out;
    ASSERT_TRUE(Reduce(m, 100, &out));
    collapsed += out.size() < m.indices.size();
  }
  EXPECT_EQ(200, collapsed);
}

TEST(MeshReduce, RefusesNonFiniteMeshes) {
  Mesh                m   = Grid(4, false);
  MeshReduceAdjacency adj = Adjacency(m);
  struct Case {
    const char* what;
    int         vertex;
    int         field;  // 0..4 as in Vert
    float       value;
  };
  const Case cases[] = {{"NaN position", 3, 0, std::nanf("")},
                        {"infinite position", 7, 2, INFINITY},
                        {"NaN coordinate", 5, 3, std::nanf("")},
                        {"infinite coordinate", 0, 4, -INFINITY}};
  for (const Case& c : cases) {
    Mesh d                                         = m;
    reinterpret_cast<float*>(&d.verts[c.vertex])[c.field] = c.value;
    std::vector<uint16_t> out = {1, 2, 3};
    EXPECT_FALSE(MeshReduce(FVF_POS_UV, (uint32_t)d.verts.size(), d.verts.data(), (uint32_t)d.indices.size(),
                            d.indices.data(), 0, nullptr, adj, 1, 100, 100, &out))
        << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
    EXPECT_FALSE(MeshReduceByCount(FVF_POS_UV, (uint32_t)d.verts.size(), d.verts.data(), (uint32_t)d.indices.size(),
                                   d.indices.data(), 0, nullptr, adj, 4, 100, 100, &out))
        << c.what;
  }
  // Limits and weights that are not numbers, an adjacency of another mesh,
  // a locked vertex beyond the vertices.
  std::vector<uint16_t> out;
  auto reduce = [&](float limit, float weight, const MeshReduceAdjacency& a, uint16_t lockedVertex) {
    return MeshReduce(FVF_POS_UV, (uint32_t)m.verts.size(), m.verts.data(), (uint32_t)m.indices.size(),
                      m.indices.data(), 1, &lockedVertex, a, limit, weight, 100, &out);
  };
  EXPECT_TRUE(reduce(1, 100, adj, 0));
  EXPECT_FALSE(reduce(std::nanf(""), 100, adj, 0));
  EXPECT_FALSE(reduce(1, INFINITY, adj, 0));
  EXPECT_FALSE(reduce(1, 100, MeshReduceAdjacency{}, 0));
  EXPECT_FALSE(reduce(1, 100, adj, (uint16_t)m.verts.size()));
}

TEST(MeshReduce, CountTargetAboveTheTrianglesCollapsesNothing) {
  Mesh                m   = Grid(6, true);
  MeshReduceAdjacency adj = Adjacency(m);
  uint32_t            tris = (uint32_t)m.indices.size() / 3;
  struct Case {
    uint32_t target;
    bool     reduces;
  };
  const Case cases[] = {{tris, false}, {tris + 1, false}, {0xFFFFFFFF, false}, {tris - 2, true}, {0, true}};
  for (const Case& c : cases) {
    std::vector<uint16_t> out;
    ASSERT_TRUE(MeshReduceByCount(FVF_POS_UV, (uint32_t)m.verts.size(), m.verts.data(), (uint32_t)m.indices.size(),
                                  m.indices.data(), 0, nullptr, adj, c.target, 100, 100, &out));
    if (c.reduces) {
      EXPECT_LT(out.size(), m.indices.size()) << c.target;
      // About two triangles per collapse, never below the target's count
      // of collapses' worth.
      EXPECT_GE(out.size() / 3 + 4 * ((tris - c.target) / 2), tris - 0) << c.target;
    } else {
      EXPECT_EQ(m.indices, out) << c.target;
    }
  }
}

TEST(MeshReduce, NoReducedListOf0xFFFFIndicesOrMore) {
  // Separate triangles, every vertex locked: nothing collapses.
  for (uint32_t tris : {21844u, 21845u}) {
    std::vector<float>    pos;
    std::vector<uint16_t> idx;
    for (uint32_t t = 0; t < tris; ++t) {
      float x = (float)(t % 200) * 10, y = (float)(t / 200) * 10;
      const float corners[] = {x, y, 0, x + 1, y, 0, x, y + 1, 0};
      pos.insert(pos.end(), corners, corners + 9);
      for (int k = 0; k < 3; ++k)
        idx.push_back((uint16_t)(3 * t + k));
    }
    MeshReduceAdjacency adj;
    ASSERT_TRUE(MeshReduceBuildAdjacency(12, 3 * tris, pos.data(), 3 * tris, idx.data(), 0.1f, &adj));
    std::vector<uint16_t> out;
    bool ok = MeshReduce(FVF_POS, 3 * tris, pos.data(), 3 * tris, idx.data(), 3 * tris, idx.data(), adj, 1, 100, 100,
                         &out);
    EXPECT_EQ(3 * tris < 0xFFFF, ok) << tris;
    EXPECT_EQ(ok ? 3 * tris : 0, out.size()) << tris;
    // A caller with 32-bit counts may allow more.
    EXPECT_TRUE(MeshReduce(FVF_POS, 3 * tris, pos.data(), 3 * tris, idx.data(), 3 * tris, idx.data(), adj, 1, 100,
                           100, &out, 0x100000));
    EXPECT_EQ(3 * tris, out.size());
  }
}

// Meshes built to make the work explode finish, with whole triangles of
// input vertices: a vertex in 60,000 triangles, 20,000 vertices at one
// position, and 20,000 vertices along a line within one weld key.
TEST(MeshReduce, HostileMeshesFinish) {
  struct Case {
    const char* what;
    int         kind;
  };
  const Case cases[] = {{"hub", 0}, {"one position", 1}, {"line in one key", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float>    pos;
    std::vector<uint16_t> idx;
    const uint32_t        n = 20000;
    for (uint32_t i = 0; i < n; ++i) {
      float a = (float)i * 0.001f;
      if (c.kind == 0)
        pos.insert(pos.end(), {i ? std::cos(a) : 0, i ? std::sin(a) : 0, i ? 0 : 0.5f});
      else if (c.kind == 1)
        pos.insert(pos.end(), {1, 2, 3});
      else
        pos.insert(pos.end(), {0.5f, 0.2f * (float)i, -0.2f * (float)i});
    }
    if (c.kind == 0)
      for (uint32_t t = 0; t < 60000; ++t)
        idx.insert(idx.end(), {0, (uint16_t)(1 + t % (n - 2)), (uint16_t)(2 + t % (n - 2))});
    else
      for (uint32_t i = 0; i + 2 < n; i += 1)
        idx.insert(idx.end(), {(uint16_t)i, (uint16_t)(i + 1), (uint16_t)(i + 2)});
    MeshReduceAdjacency adj;
    ASSERT_TRUE(MeshReduceBuildAdjacency(12, n, pos.data(), (uint32_t)idx.size(), idx.data(), 0.1f, &adj));
    std::vector<uint16_t> out;
    MeshReduce(FVF_POS, n, pos.data(), (uint32_t)idx.size(), idx.data(), 0, nullptr, adj, 1e30f, 100, 100, &out,
               0xFFFFFFFF);
    EXPECT_LE(out.size(), idx.size());
    EXPECT_EQ(0u, out.size() % 3);
    MeshReduceByCount(FVF_POS, n, pos.data(), (uint32_t)idx.size(), idx.data(), 0, nullptr, adj, 0, 100, 100, &out,
                      0xFFFFFFFF);
    EXPECT_LE(out.size(), idx.size());
    for (uint16_t i : out)
      ASSERT_LT(i, n);
  }
}

// ---------------------------------------------------------------------------
// The random point in a shell, from scripted numbers.

struct Script {
  std::vector<int> values;
  size_t           next = 0;
  int              fill = 0;  // once the values run out
};
int ScriptNext(void* p) {
  Script* s = (Script*)p;
  return s->next < s->values.size() ? s->values[s->next++] : (++s->next, s->fill);
}

class RandPointInShellTest : public testing::Test {
 protected:
  void TearDown() override { GrRandSetSource(nullptr, nullptr); }
  size_t Draw(Script* s, float r0, float dr, float out[3]) {
    GrRandSetSource(&ScriptNext, s);
    const float radius[2] = {r0, dr};
    EXPECT_EQ(out, RandPointInShell(radius, out));
    GrRandSetSource(nullptr, nullptr);
    return s->next;
  }
};

TEST_F(RandPointInShellTest, Ball) {
  float  p[3];
  Script none;
  EXPECT_EQ(0u, Draw(&none, 0, 0, p));
  EXPECT_EQ(0.0f, p[0]);
  EXPECT_EQ(0.0f, p[2]);
  // A corner of the cube is rejected; the next try is inside: each
  // coordinate rand * (2 dr / 32767) - dr.
  Script s{{0, 32767, 0, 16000, 20000, 30000}};
  EXPECT_EQ(6u, Draw(&s, 0, 2, p));
  float k = 4.0f / 32767;
  EXPECT_FLOAT_EQ(16000 * k - 2, p[0]);
  EXPECT_FLOAT_EQ(20000 * k - 2, p[1]);
  EXPECT_FLOAT_EQ(30000 * k - 2, p[2]);
  // A point on the sphere is accepted.
  Script on{{32767, 16383, 16384}};
  EXPECT_EQ(3u, Draw(&on, 0, 1, p));
  EXPECT_FLOAT_EQ(1, p[0]);
  // A source that never accepts gives up with the origin.
  Script never{{}, 0, 0};
  EXPECT_EQ(64u * 3, Draw(&never, 0, 1, p));
  EXPECT_EQ(0.0f, p[0]);
}

TEST_F(RandPointInShellTest, Shell) {
  float p[3];
  // A corner rejected, then a direction; r0 alone is the distance.
  Script fixed{{0, 0, 0, 24000, 10000, 16383}};
  EXPECT_EQ(6u, Draw(&fixed, 3, 0, p));
  double d[3] = {24000 * 2.0 / 32767 - 1, 10000 * 2.0 / 32767 - 1, 16383 * 2.0 / 32767 - 1};
  double len  = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(3 * d[i] / len, p[i], 1e-2) << i;
  // With dr one more draw: r0 + rand * dr / 32767.
  Script extra{{24000, 10000, 16383, 8192}};
  EXPECT_EQ(4u, Draw(&extra, 3, 2, p));
  double r = 3 + 8192 * 2.0 / 32767;
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(r * d[i] / len, p[i], 1e-2) << i;
  // No direction found: straight up, still one distance draw.
  Script never{{}, 0, 32767};
  EXPECT_EQ(64u * 3 + 1, Draw(&never, 1, 1, p));
  EXPECT_EQ(0.0f, p[0]);
  EXPECT_FLOAT_EQ(2, p[2]);
}

}  // namespace
