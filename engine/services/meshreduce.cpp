// Mesh reduction by quadric edge collapse over welded positions.
#include "engine/services/meshreduce.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "engine/gr/grrand.h"

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
// Rejection sampling gives up after this many tries (a scripted source or a
// radius whose square is not representable might never accept).
constexpr int   REJECT_TRIES = 64;
constexpr uint32_t NONE      = 0xFFFFFFFF;

// Open-addressing table from keys (all bits set is reserved) to 32-bit
// values, with backward-shift deletion (no tombstones, so probes stay short).
template <typename Key>
class CKeyTableOf {
 public:
  void Init(size_t expected) {
    size_t cap = 16;
    while (cap < expected * 2)
      cap <<= 1;
    m_keys.assign(cap, EMPTY);
    m_vals.assign(cap, 0);
    m_mask  = cap - 1;
    m_count = 0;
  }
  uint32_t Find(Key key) const {
    for (size_t i = Hash(key) & m_mask;; i = (i + 1) & m_mask) {
      if (m_keys[i] == key)
        return m_vals[i];
      if (m_keys[i] == EMPTY)
        return NONE;
    }
  }
  // Inserts when absent; returns the value stored under the key.
  uint32_t Insert(Key key, uint32_t val) {
    if ((m_count + 1) * 2 > m_keys.size())
      Grow();
    size_t i = Hash(key) & m_mask;
    for (; m_keys[i] != EMPTY; i = (i + 1) & m_mask)
      if (m_keys[i] == key)
        return m_vals[i];
    m_keys[i] = key;
    m_vals[i] = val;
    ++m_count;
    return val;
  }
  void Erase(Key key) {
    size_t i = Hash(key) & m_mask;
    for (;; i = (i + 1) & m_mask) {
      if (m_keys[i] == EMPTY)
        return;
      if (m_keys[i] == key)
        break;
    }
    --m_count;
    size_t j = i;
    for (;;) {
      j = (j + 1) & m_mask;
      if (m_keys[j] == EMPTY)
        break;
      size_t home = Hash(m_keys[j]) & m_mask;
      // Move j back into the hole unless its home lies cyclically in (i, j].
      bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
      if (stays)
        continue;
      m_keys[i] = m_keys[j];
      m_vals[i] = m_vals[j];
      i         = j;
    }
    m_keys[i] = EMPTY;
  }

 private:
  static constexpr Key EMPTY = (Key)~(Key)0;
  static size_t Hash(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    return (size_t)k;
  }
  void Grow() {
    std::vector<Key>      keys;
    std::vector<uint32_t> vals;
    keys.swap(m_keys);
    vals.swap(m_vals);
    Init(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] != EMPTY)
        Insert(keys[i], vals[i]);
  }
  std::vector<Key>      m_keys;
  std::vector<uint32_t> m_vals;
  size_t                m_mask  = 0;
  size_t                m_count = 0;
};

using CKeyTable = CKeyTableOf<uint64_t>;

struct V3 {
  float x, y, z;
};
V3    Sub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3    Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

V3 Position(const uint8_t* vertices, uint32_t stride, uint32_t i) {
  V3 p;
  memcpy(&p, vertices + (size_t)i * stride, 12);
  return p;
}

// The square root of max(0, x) by the table approximation (rounding may
// leave a sum of squares slightly negative).
float FastRoot(float x) {
  if (!(x > 0))
    return 0;
  MathFastSqrt(&x);
  return x;
}

bool CheckMesh(const char* what, uint32_t stride, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
               const uint16_t* indices) {
  if (stride < 12 || (vertexCount && !vertices) || (indexCount && !indices)) {
    LogMsg(2, "MeshReduce: %s refused: stride %u or missing arrays.\n", what, stride);
    return false;
  }
  if (indexCount % 3) {
    LogMsg(2, "MeshReduce: %s refused: %u indices are not whole triangles.\n", what, indexCount);
    return false;
  }
  if (vertexCount > 0x10000) {
    LogMsg(2, "MeshReduce: %s refused: %u vertices exceed 16-bit indices.\n", what, vertexCount);
    return false;
  }
  for (uint32_t i = 0; i < indexCount; ++i)
    if (indices[i] >= vertexCount) {
      LogMsg(2, "MeshReduce: %s refused: index %u is %u of %u vertices.\n", what, i, indices[i], vertexCount);
      return false;
    }
  const uint8_t* v = (const uint8_t*)vertices;
  for (uint32_t i = 0; i < vertexCount; ++i) {
    V3 p = Position(v, stride, i);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      LogMsg(2, "MeshReduce: %s refused: vertex %u is not finite.\n", what, i);
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// The reducer of one mesh.

struct Vertex {
  float    q[11];  // a², ab, ac, ad, b², bc, bd, c², cd, d², weight
  float    t[4];   // weight, weight·u, weight·v, weight·(u² + v²)
  float    u, v;
  V3       p;
  int32_t  group;  // start of its weld group in the group list, or -1
  bool     locked;
  bool     alive;
  std::vector<uint32_t> ring;  // faces using it (removed faces linger until compacted)
};

struct Edge {
  uint16_t a, b;  // a < b
  uint16_t collapse;  // the vertex that moves
  bool     alive;
  float    cost;
  uint32_t heap;   // place in the queue, or NONE
  uint32_t stamp;  // the collapse whose recosting reached it last
};

struct Face {
  uint16_t v[3];
  bool     alive;
  // Kept for the fold test: the normal (cross product of the edges), its
  // length by the table root, and the texture-space area.
  V3       n;
  float    len;
  float    tex;
};

class CReducer {
 public:
  bool Setup(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount, const uint16_t* indices,
             uint32_t lockedCount, const uint16_t* locked, const MeshReduceAdjacency& adj, float boundaryWeight,
             float seamWeight);
  void Run(float errorLimit, uint64_t collapses);
  bool Output(std::vector<uint16_t>* out, uint32_t maxIndices) const;

 private:
  // The smaller index above the larger: a < b, so never all bits set.
  static uint32_t Key(uint32_t a, uint32_t b) { return a < b ? a << 16 | b : b << 16 | a; }
  uint32_t EdgeFind(uint32_t a, uint32_t b) const { return m_edgeTable.Find(Key(a, b)); }
  uint32_t EdgeGet(uint32_t a, uint32_t b);
  void     EdgeRemove(uint32_t e);
  void     AddPlane(uint32_t vertex, const V3& n, float d, float area, float scale);
  float    KeepCost(const float* q, const float* t, uint32_t keep) const;
  void     ComputeCost(uint32_t e);
  bool     FoldOk(uint32_t v, uint32_t k) const;
  float    TexArea(uint32_t i0, uint32_t i1, uint32_t i2) const;
  void     Move(uint32_t from, uint32_t to);
  void     Recost(uint32_t v);
  bool     FaceHas(const Face& f, uint32_t v) const { return f.v[0] == v || f.v[1] == v || f.v[2] == v; }
  template <typename F>
  void ForGroup(uint32_t v, F&& f) const;

  // Binary heap of edges by cost, smallest first; each entry carries its
  // edge's cost so that sifting stays within the heap's own array.
  struct HeapEntry {
    float    cost;
    uint32_t edge;
  };
  void HeapSet(uint32_t i, const HeapEntry& h) {
    m_heap[i]            = h;
    m_edges[h.edge].heap = i;
  }
  void HeapUp(uint32_t i);
  void HeapDown(uint32_t i);
  void HeapUpdate(uint32_t e);
  void HeapRemove(uint32_t e);

  std::vector<Vertex>   m_verts;
  std::vector<Edge>     m_edges;
  std::vector<uint32_t> m_freeEdges;
  std::vector<Face>     m_faces;
  std::vector<uint16_t> m_groups;
  std::vector<HeapEntry> m_heap;
  CKeyTableOf<uint32_t> m_edgeTable;
  bool                  m_tex   = false;
  uint32_t              m_stamp = 0;
  // Work done (faces and group members visited) and the most allowed: a
  // hostile mesh (a vertex in a million faces, thousands of welded
  // vertices) stops early instead of running for hours.
  mutable uint64_t      m_work   = 0;
  uint64_t              m_budget = 0;
  bool                  Over() const { return m_work > m_budget; }
  std::vector<uint32_t> m_mark;  // per vertex: the Move that saw it last
  uint32_t              m_markStamp = 0;
  // Scratch lists reused by every collapse.
  std::vector<uint32_t> m_near, m_rest;
  void                  FaceShape(Face* f) const;
};

void CReducer::FaceShape(Face* f) const {
  V3 p0 = m_verts[f->v[0]].p;
  f->n   = Cross(Sub(m_verts[f->v[1]].p, p0), Sub(m_verts[f->v[2]].p, p0));
  f->len = FastRoot(Dot(f->n, f->n));
  f->tex = TexArea(f->v[0], f->v[1], f->v[2]);
}

template <typename F>
void CReducer::ForGroup(uint32_t v, F&& f) const {
  int32_t g = m_verts[v].group;
  if (g < 0) {
    f(v);
    return;
  }
  uint32_t n = m_groups[g];
  m_work += n;
  for (uint32_t i = 0; i < n; ++i)
    if (m_verts[m_groups[g + 1 + i]].alive)
      f(m_groups[g + 1 + i]);
}

uint32_t CReducer::EdgeGet(uint32_t a, uint32_t b) {
  uint32_t e = m_freeEdges.empty() ? (uint32_t)m_edges.size() : m_freeEdges.back();
  uint32_t found = m_edgeTable.Insert(Key(a, b), e);
  if (found != e)
    return found;
  Edge edge{(uint16_t)std::min(a, b), (uint16_t)std::max(a, b), 0, true, INF, NONE, 0};
  if (m_freeEdges.empty())
    m_edges.push_back(edge);
  else {
    m_freeEdges.pop_back();
    m_edges[e] = edge;
  }
  return e;
}

void CReducer::EdgeRemove(uint32_t e) {
  HeapRemove(e);
  m_edgeTable.Erase(Key(m_edges[e].a, m_edges[e].b));
  m_edges[e].alive = false;
  m_freeEdges.push_back(e);
}

void CReducer::AddPlane(uint32_t vertex, const V3& n, float d, float area, float scale) {
  float  w = area * scale;
  float* q = m_verts[vertex].q;
  q[0] += w * n.x * n.x;
  q[1] += w * n.x * n.y;
  q[2] += w * n.x * n.z;
  q[3] += w * n.x * d;
  q[4] += w * n.y * n.y;
  q[5] += w * n.y * n.z;
  q[6] += w * n.y * d;
  q[7] += w * n.z * n.z;
  q[8] += w * n.z * d;
  q[9] += w * d * d;
  q[10] += area;
}

bool CReducer::Setup(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                     const uint16_t* indices, uint32_t lockedCount, const uint16_t* locked,
                     const MeshReduceAdjacency& adj, float boundaryWeight, float seamWeight) {
  uint32_t stride = GrFvfGetVertexSize(fvf);
  if (!(fvf & GR_FVF_POSITION) || !CheckMesh("reduction", stride, vertexCount, vertices, indexCount, indices))
    return false;
  if (!std::isfinite(boundaryWeight) || !std::isfinite(seamWeight) || boundaryWeight < 0 || seamWeight < 0) {
    LogMsg(2, "MeshReduce: reduction refused: weights %g and %g.\n", boundaryWeight, seamWeight);
    return false;
  }
  uint32_t tris = indexCount / 3;
  if (adj.raw.size() != indexCount || adj.welded.size() != indexCount) {
    LogMsg(2, "MeshReduce: reduction refused: the adjacency is of another mesh.\n");
    return false;
  }
  for (uint32_t i = 0; i < indexCount; ++i)
    if (adj.raw[i] < -1 || adj.raw[i] >= (int32_t)tris || adj.welded[i] < -1 || adj.welded[i] >= (int32_t)tris) {
      LogMsg(2, "MeshReduce: reduction refused: neighbour %u is out of range.\n", i);
      return false;
    }
  if (lockedCount && !locked) {
    LogMsg(2, "MeshReduce: reduction refused: no locked list.\n");
    return false;
  }
  const uint8_t* bytes = (const uint8_t*)vertices;
  m_tex                = (fvf & 0x100) != 0;
  uint32_t texOffset   = GrFvfGetVertexSize(fvf & 0xFF);
  // Quadrics are summed relative to the middle of the bounds: far from the
  // origin, float products of squared plane offsets would cancel to noise.
  V3 lo{INF, INF, INF}, hi{-INF, -INF, -INF};
  for (uint32_t i = 0; i < vertexCount; ++i) {
    V3 p = Position(bytes, stride, i);
    lo   = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi   = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  V3 mid = vertexCount ? V3{lo.x * 0.5f + hi.x * 0.5f, lo.y * 0.5f + hi.y * 0.5f, lo.z * 0.5f + hi.z * 0.5f}
                       : V3{0, 0, 0};
  m_verts.assign(vertexCount, Vertex{});
  for (uint32_t i = 0; i < vertexCount; ++i) {
    Vertex& v = m_verts[i];
    v.p       = Sub(Position(bytes, stride, i), mid);
    v.group   = -1;
    v.alive   = true;
    if (m_tex) {
      memcpy(&v.u, bytes + (size_t)i * stride + texOffset, 4);
      memcpy(&v.v, bytes + (size_t)i * stride + texOffset + 4, 4);
      if (!std::isfinite(v.u) || !std::isfinite(v.v)) {
        LogMsg(2, "MeshReduce: reduction refused: vertex %u's texture coordinates are not finite.\n", i);
        return false;
      }
    }
  }
  for (uint32_t i = 0; i < lockedCount; ++i) {
    if (locked[i] >= vertexCount) {
      LogMsg(2, "MeshReduce: reduction refused: locked vertex %u of %u.\n", locked[i], vertexCount);
      return false;
    }
    m_verts[locked[i]].locked = true;
  }
  m_groups = adj.weldGroups;
  for (size_t g = 0; g < m_groups.size();) {
    uint32_t n = m_groups[g];
    if (n < 2 || g + 1 + n > m_groups.size()) {
      LogMsg(2, "MeshReduce: reduction refused: weld group at %u is damaged.\n", (unsigned)g);
      return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t m = m_groups[g + 1 + i];
      if (m >= vertexCount || m_verts[m].group >= 0) {
        LogMsg(2, "MeshReduce: reduction refused: weld group member %u.\n", m);
        return false;
      }
      m_verts[m].group = (int32_t)g;
    }
    g += 1 + n;
  }

  // About one edge per two indices on a closed surface.
  m_edgeTable.Init(indexCount / 2 + 16);
  m_edges.reserve(indexCount / 2 + 16);
  m_faces.resize(tris);
  m_mark.assign(vertexCount, 0);
  m_budget = 1000000 + 128 * (uint64_t)indexCount;
  std::vector<uint8_t> flags;  // per edge: 2 boundary, 4 seam
  std::vector<float>   areas(tris, 0);
  std::vector<V3>      normals(tris, V3{0, 0, 0});
  for (uint32_t t = 0; t < tris; ++t) {
    const uint16_t* c = indices + 3 * t;
    Face&           f = m_faces[t];
    memcpy(f.v, c, sizeof f.v);
    // A triangle repeating an index draws nothing and has no edges.
    f.alive = c[0] != c[1] && c[1] != c[2] && c[2] != c[0];
    if (!f.alive)
      continue;
    for (int k = 0; k < 3; ++k) {
      uint32_t e = EdgeGet(c[k], c[(k + 1) % 3]);
      if (flags.size() <= e)
        flags.resize(e + 1, 0);
      int32_t welded = adj.welded[3 * t + k], raw = adj.raw[3 * t + k];
      if (welded < 0)
        flags[e] |= 2;
      if (welded != raw)
        flags[e] |= 4;
      m_verts[c[k]].ring.push_back(t);
    }
    FaceShape(&f);
    V3    p0  = m_verts[c[0]].p;
    V3    n   = f.n;
    float len = std::sqrt(Dot(n, n));
    // A face of no area adds weight 0 and no plane.
    if (!(len > 0) || !std::isfinite(len))
      continue;
    n          = {n.x / len, n.y / len, n.z / len};
    areas[t]   = len * 0.5f;
    normals[t] = n;
    float d    = -Dot(n, p0);
    for (int k = 0; k < 3; ++k)
      AddPlane(c[k], n, d, areas[t], 1);
  }
  if (m_tex)
    for (Vertex& v : m_verts) {
      float a = v.q[10];
      v.t[0]  = a;
      v.t[1]  = a * v.u;
      v.t[2]  = a * v.v;
      v.t[3]  = a * (v.u * v.u + v.v * v.v);
    }
  // Planes through boundary and seam edges, perpendicular to their faces.
  for (uint32_t t = 0; t < tris; ++t) {
    if (!m_faces[t].alive || !(areas[t] > 0))
      continue;
    const uint16_t* c = m_faces[t].v;
    for (int k = 0; k < 3; ++k) {
      uint32_t a = c[k], b = c[(k + 1) % 3];
      uint8_t  fl = flags[EdgeFind(a, b)];
      if (!fl)
        continue;
      float scale = ((fl & 2) ? boundaryWeight : 0) + ((fl & 4) ? seamWeight : 0);
      V3    n     = Cross(normals[t], Sub(m_verts[b].p, m_verts[a].p));
      float len   = std::sqrt(Dot(n, n));
      if (!(len > 0) || !std::isfinite(len))
        continue;
      n       = {n.x / len, n.y / len, n.z / len};
      float d = -Dot(n, m_verts[a].p);
      AddPlane(a, n, d, areas[t], scale);
      AddPlane(b, n, d, areas[t], scale);
    }
  }
  // Welded vertices share one sum.
  for (size_t g = 0; g < m_groups.size(); g += 1 + m_groups[g]) {
    uint32_t n = m_groups[g];
    float    q[11] = {}, t[4] = {};
    for (uint32_t i = 0; i < n; ++i) {
      const Vertex& v = m_verts[m_groups[g + 1 + i]];
      for (int j = 0; j < 11; ++j)
        q[j] += v.q[j];
      for (int j = 0; j < 4; ++j)
        t[j] += v.t[j];
    }
    for (uint32_t i = 0; i < n; ++i) {
      Vertex& v = m_verts[m_groups[g + 1 + i]];
      memcpy(v.q, q, sizeof q);
      memcpy(v.t, t, sizeof t);
    }
  }
  return true;
}

// Error of keeping vertex keep's position and coordinates under the summed
// quadrics: geometric, then the texture term.
float CReducer::KeepCost(const float* q, const float* t, uint32_t keep) const {
  const Vertex& k = m_verts[keep];
  float         x = k.p.x, y = k.p.y, z = k.p.z;
  float pq = x * (q[0] * x + q[1] * y + q[2] * z + q[3]) + y * (q[1] * x + q[4] * y + q[5] * z + q[6]) +
             z * (q[2] * x + q[5] * y + q[7] * z + q[8]) + (q[3] * x + q[6] * y + q[8] * z + q[9]);
  float w    = q[10];
  // Weight 0 (faces of no area) costs nothing rather than 0 / 0.
  float cost = w > 0 ? FastRoot(std::fabs(pq) / w) * w : 0;
  float wt   = t[0];
  if (m_tex && wt > 0) {
    float e = FastRoot((wt * (k.u * k.u + k.v * k.v) - 2 * (k.u * t[1] + k.v * t[2]) + t[3]) / wt);
    cost += FastRoot(wt * e * 1.4142135f / 6.2831855f) * wt;
  }
  float total = w + (m_tex ? wt : 0);
  return total > 0 ? cost / total : 0;
}

float CReducer::TexArea(uint32_t i0, uint32_t i1, uint32_t i2) const {
  if (!m_tex)
    return 0;
  const Vertex &a = m_verts[i0], &b = m_verts[i1], &c = m_verts[i2];
  return std::fabs((b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u));
}

// Whether moving v onto k keeps the faces around v from folding over and the
// texture area from shrinking below 0.6 of what it was.
bool CReducer::FoldOk(uint32_t v, uint32_t k) const {
  float   oldTotal = 0, oldTex = 0, newTex = 0;
  int32_t gk = m_verts[k].group;
  m_work += m_verts[v].ring.size();
  if (Over())
    return true;
  for (uint32_t fi : m_verts[v].ring) {
    const Face& f = m_faces[fi];
    if (!f.alive)
      continue;
    V3          p[3];
    V3          n = f.n;
    oldTotal += f.len;
    oldTex += f.tex;
    // Faces on k go; a corner welded to k would make the moved face
    // degenerate in position, so it is not judged.
    if (FaceHas(f, k))
      continue;
    uint32_t c[3];
    bool     skip = false;
    for (int i = 0; i < 3; ++i) {
      c[i] = f.v[i] == v ? k : f.v[i];
      if (c[i] != k && gk >= 0 && m_verts[c[i]].group == gk)
        skip = true;
    }
    if (skip)
      continue;
    for (int i = 0; i < 3; ++i)
      p[i] = m_verts[c[i]].p;
    V3    n2 = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
    // The table root is within a few parts in a thousand, so a square of
    // 1e-5 or more never roots below 0.001: no root needed there.
    float s2 = Dot(n2, n2);
    if (!(s2 >= 1e-5f) && oldTotal >= 0.001f && FastRoot(s2) < 0.001f)
      return false;
    if (Dot(n, n2) < 0.001f)
      return false;
    newTex += TexArea(c[0], c[1], c[2]);
  }
  return !(0.6f * oldTex > newTex);
}

void CReducer::ComputeCost(uint32_t e) {
  Edge&         edge = m_edges[e];
  const Vertex &q = m_verts[edge.a], &r = m_verts[edge.b];
  float         Q[11], T[4];
  for (int i = 0; i < 11; ++i)
    Q[i] = q.q[i] + r.q[i];
  for (int i = 0; i < 4; ++i)
    T[i] = q.t[i] + r.t[i];
  float keepR = q.locked ? INF : KeepCost(Q, T, edge.b);
  float keepQ = r.locked ? INF : KeepCost(Q, T, edge.a);
  if (std::isnan(keepR))
    keepR = INF;
  if (std::isnan(keepQ))
    keepQ = INF;
  uint32_t gone, kept;
  if (keepQ > keepR) {
    gone = edge.a, kept = edge.b, edge.cost = keepR;
  } else {
    gone = edge.b, kept = edge.a, edge.cost = keepQ;
  }
  edge.collapse = (uint16_t)gone;
  // Past the work bound the reduction stops: no tests are worth making.
  if (edge.cost == INF || Over())
    return;
  bool ok = FoldOk(gone, kept);
  if (ok && m_verts[gone].group >= 0) {
    int32_t  g = m_verts[gone].group;
    uint32_t n = m_groups[g];
    for (uint32_t i = 0; i < n && ok && !Over(); ++i) {
      uint32_t m = m_groups[g + 1 + i];
      ++m_work;
      if (m != gone && m_verts[m].alive)
        ok = FoldOk(m, kept);
    }
  }
  // A fold is postponed, not forbidden.
  if (!ok)
    edge.cost *= 4;
}

void CReducer::HeapUp(uint32_t i) {
  HeapEntry h = m_heap[i];
  while (i > 0) {
    uint32_t parent = (i - 1) / 2;
    if (!(h.cost < m_heap[parent].cost))
      break;
    HeapSet(i, m_heap[parent]);
    i = parent;
  }
  HeapSet(i, h);
}

void CReducer::HeapDown(uint32_t i) {
  HeapEntry h = m_heap[i];
  uint32_t  n = (uint32_t)m_heap.size();
  for (;;) {
    uint32_t c = 2 * i + 1;
    if (c >= n)
      break;
    if (c + 1 < n && m_heap[c + 1].cost < m_heap[c].cost)
      ++c;
    if (!(m_heap[c].cost < h.cost))
      break;
    HeapSet(i, m_heap[c]);
    i = c;
  }
  HeapSet(i, h);
}

void CReducer::HeapUpdate(uint32_t e) {
  HeapEntry h{m_edges[e].cost, e};
  if (m_edges[e].heap == NONE) {
    m_heap.push_back(h);
    HeapSet((uint32_t)m_heap.size() - 1, h);
    HeapUp(m_edges[e].heap);
    return;
  }
  uint32_t i = m_edges[e].heap;
  m_heap[i]  = h;
  HeapUp(i);
  HeapDown(m_edges[e].heap);
}

void CReducer::HeapRemove(uint32_t e) {
  uint32_t i = m_edges[e].heap;
  if (i == NONE)
    return;
  m_edges[e].heap = NONE;
  HeapEntry last  = m_heap.back();
  m_heap.pop_back();
  if (last.edge == e)
    return;
  HeapSet(i, last);
  HeapUp(i);
  HeapDown(m_edges[last.edge].heap);
}

void CReducer::Recost(uint32_t v) {
  m_work += m_verts[v].ring.size();
  for (uint32_t fi : m_verts[v].ring) {
    const Face& f = m_faces[fi];
    if (!f.alive)
      continue;
    for (int i = 0; i < 3; ++i)
      if (f.v[i] != v) {
        uint32_t e = EdgeFind(v, f.v[i]);
        if (e == NONE || m_edges[e].stamp == m_stamp)
          continue;
        m_edges[e].stamp = m_stamp;
        ComputeCost(e);
        HeapUpdate(e);
      }
  }
}

// Moves every use of vertex from to vertex to: faces on both are removed,
// edges re-keyed (a duplicate merged), and to takes from's quadrics.
void CReducer::Move(uint32_t from, uint32_t to) {
  if (from == to || !m_verts[from].alive)
    return;
  Vertex& vf = m_verts[from];
  Vertex& vt = m_verts[to];
  m_work += vf.ring.size() + vt.ring.size();
  // Neighbours of from and of the faces that go: their edges are rebuilt.
  std::vector<uint32_t>& near = m_near;
  near.clear();
  for (uint32_t fi : vf.ring)
    if (m_faces[fi].alive)
      for (uint32_t c : m_faces[fi].v)
        if (c != from)
          near.push_back(c);
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  for (uint32_t x : near) {
    uint32_t e = EdgeFind(from, x);
    if (e != NONE)
      EdgeRemove(e);
  }
  for (uint32_t fi : vf.ring) {
    Face& f = m_faces[fi];
    if (!f.alive)
      continue;
    // Faces on both go; they linger in their other corners' rings.
    if (FaceHas(f, to)) {
      f.alive = false;
      continue;
    }
    for (uint16_t& c : f.v)
      if (c == from)
        c = (uint16_t)to;
    FaceShape(&f);
    vt.ring.push_back(fi);
  }
  vf.ring.clear();
  vf.alive = false;
  // The corners of to's faces (its ring compacted on the way); an edge from
  // to is kept while a face uses it.
  ++m_markStamp;
  size_t kept = 0;
  for (uint32_t fi : vt.ring) {
    const Face& f = m_faces[fi];
    if (!f.alive)
      continue;
    vt.ring[kept++] = fi;
    for (uint32_t c : f.v)
      m_mark[c] = m_markStamp;
  }
  vt.ring.resize(kept);
  for (uint32_t x : near) {
    if (x == to)
      continue;
    bool     used = m_mark[x] == m_markStamp;
    uint32_t e    = EdgeFind(to, x);
    if (used && e == NONE)
      EdgeGet(to, x);
    else if (!used && e != NONE)
      EdgeRemove(e);
  }
  for (int i = 0; i < 11; ++i)
    vt.q[i] += vf.q[i];
  for (int i = 0; i < 4; ++i)
    vt.t[i] += vf.t[i];
}

void CReducer::Run(float errorLimit, uint64_t collapses) {
  for (uint32_t e = 0; e < m_edges.size(); ++e)
    if (m_edges[e].alive && m_edges[e].heap == NONE) {
      ComputeCost(e);
      m_heap.push_back({m_edges[e].cost, e});
      m_edges[e].heap = (uint32_t)m_heap.size() - 1;
    }
  for (uint32_t i = (uint32_t)m_heap.size() / 2; i-- > 0;)
    HeapDown(i);
  uint64_t done = 0;
  std::vector<uint32_t> twins, touched;
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  while (!m_heap.empty()) {
    if (collapses == UINT64_MAX ? !(m_heap[0].cost < errorLimit) : done >= collapses)
      break;
    if (Over()) {
      LogMsg(2, "MeshReduce: reduction stopped early after %llu collapses: the mesh needs too much work.\n",
             (unsigned long long)done);
      break;
    }
    uint32_t e    = m_heap[0].edge;
    float    cost = m_edges[e].cost;
    if (cost == INF)
      break;
    // Twins: the edges between the two welded positions (found through
    // the faces around the first position's vertices).
    twins.clear();
    uint32_t a = m_edges[e].a, b = m_edges[e].b;
    int32_t  gb = m_verts[b].group;
    ForGroup(a, [&](uint32_t x) {
      m_work += m_verts[x].ring.size();
      for (uint32_t fi : m_verts[x].ring) {
        if (!m_faces[fi].alive)
          continue;
        for (uint32_t y : m_faces[fi].v) {
          if (y == x || !(y == b || (gb >= 0 && m_verts[y].group == gb)))
            continue;
          uint32_t t = EdgeFind(x, y);
          if (t != NONE)
            twins.push_back(t);
        }
      }
    });
    std::sort(twins.begin(), twins.end());
    twins.erase(std::unique(twins.begin(), twins.end()), twins.end());
    float worst = cost;
    for (uint32_t t : twins)
      worst = std::max(worst, m_edges[t].cost);
    if (worst > cost) {
      m_edges[e].cost = worst;
      HeapUpdate(e);
      continue;
    }
    uint32_t gone = m_edges[e].collapse, kept = gone == a ? b : a;
    // Moves free and reuse edge records: hold the twins by their ends.
    pairs.clear();
    for (uint32_t t : twins) {
      uint32_t tg = m_edges[t].collapse;
      pairs.push_back({tg, tg == m_edges[t].a ? m_edges[t].b : m_edges[t].a});
    }
    touched.clear();
    for (auto [tg, tk] : pairs) {
      if (!m_verts[tg].alive || !m_verts[tk].alive || EdgeFind(tg, tk) == NONE)
        continue;
      Move(tg, tk);
      touched.push_back(tk);
    }
    // The rest of the removed position's group follows to the nearest kept
    // member in texture space.
    std::vector<uint32_t>& rest = m_rest;
    rest.clear();
    ForGroup(gone, [&](uint32_t m) { rest.push_back(m); });
    for (uint32_t m : rest) {
      // A locked member stays where it is.
      if (m_verts[m].locked)
        continue;
      uint32_t target = kept;
      if (m_tex) {
        float best = INF;
        ForGroup(kept, [&](uint32_t k) {
          float du = m_verts[k].u - m_verts[m].u, dv = m_verts[k].v - m_verts[m].v;
          float d  = du * du + dv * dv;
          if (d < best)
            best = d, target = k;
        });
      }
      if (m_verts[target].alive && m != target) {
        Move(m, target);
        touched.push_back(target);
      }
    }
    ++m_stamp;
    for (uint32_t v : touched)
      if (m_verts[v].alive)
        Recost(v);
    ++done;
  }
}

bool CReducer::Output(std::vector<uint16_t>* out, uint32_t maxIndices) const {
  out->clear();
  for (const Face& f : m_faces)
    if (f.alive)
      out->insert(out->end(), f.v, f.v + 3);
  if (out->size() >= maxIndices) {
    LogMsg(2, "MeshReduce: a reduced list of %u indices is not written.\n", (unsigned)out->size());
    out->clear();
    return false;
  }
  return true;
}

}  // namespace

namespace {

// Directed edges grouped by their first vertex: for each start, its (end,
// triangle) pairs sorted by end, then triangle.
struct DirectedEdges {
  std::vector<uint32_t> first;  // per start, the place of its first pair
  std::vector<uint32_t> end, tri;

  // ids: the start/end number of each index (vertex or weld position).
  void Build(uint32_t count, const uint32_t* ids, const uint16_t* indices, uint32_t indexCount) {
    first.assign(count + 1, 0);
    end.resize(indexCount);
    tri.resize(indexCount);
    for (uint32_t i = 0; i < indexCount; ++i)
      ++first[ids[indices[i]] + 1];
    for (uint32_t v = 0; v < count; ++v)
      first[v + 1] += first[v];
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    std::vector<uint64_t> pairs(indexCount);
    for (uint32_t i = 0; i < indexCount; ++i) {
      uint32_t a = ids[indices[i]], b = ids[indices[i - i % 3 + (i + 1) % 3]];
      pairs[fill[a]++] = (uint64_t)b << 32 | i / 3;
    }
    // A vertex in many triangles is searched by halving, not walked.
    for (uint32_t v = 0; v < count; ++v)
      if (first[v + 1] - first[v] > 1)
        std::sort(pairs.begin() + first[v], pairs.begin() + first[v + 1]);
    for (uint32_t i = 0; i < indexCount; ++i) {
      end[i] = (uint32_t)(pairs[i] >> 32);
      tri[i] = (uint32_t)pairs[i];
    }
  }
  // The first triangle with the edge a->b, or -1.
  int32_t Find(uint32_t a, uint32_t b) const {
    auto from = end.begin() + first[a], to = end.begin() + first[a + 1];
    auto k    = std::lower_bound(from, to, b);
    return k != to && *k == b ? (int32_t)tri[k - end.begin()] : -1;
  }
};

}  // namespace

bool MeshReduceBuildAdjacency(uint32_t stride, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                              const uint16_t* indices, float weldTolerance, MeshReduceAdjacency* out) {
  *out = MeshReduceAdjacency{};
  if (!CheckMesh("adjacency", stride, vertexCount, vertices, indexCount, indices))
    return false;
  if (!std::isfinite(weldTolerance) || weldTolerance < 0) {
    LogMsg(2, "MeshReduce: adjacency refused: weld tolerance %g.\n", weldTolerance);
    return false;
  }
  const uint8_t* bytes = (const uint8_t*)vertices;
  // Weld: position records filed under a key of the coordinate sum; a new
  // record goes under its key minus 1, and probes look at keys k - 1, k and
  // k + 1 in that order, taking the earliest record of the first key that
  // has one within tolerance. Records are found through cubes twice as wide
  // as the tolerance: a record within it lies, per axis, in the one or two
  // cubes that the coordinate plus and minus the tolerance (widened a little
  // for the rounding of the float distance test) fall into. A tolerance
  // whose square is below the normal floats keeps cubes of its own width and
  // all 27 around the vertex (the float test then accepts distances whose
  // squares vanish). At tolerance 0 only equal positions weld, found by
  // their exact cube.
  double s    = 10.0 * weldTolerance;
  float  tol2 = weldTolerance * weldTolerance;
  struct Record {
    V3       p;
    int64_t  key;
    int64_t  cell[3];
    uint32_t next;   // next record of the same chain
    uint32_t count;  // vertices taken
  };
  std::vector<Record>   records;
  std::vector<uint32_t> weld(vertexCount);
  CKeyTable             heads;  // cube -> first record of its chain
  std::vector<uint32_t> tails;  // last record of each chain, by its first
  heads.Init(vertexCount);
  // Finite positions keep keys and cubes within range.
  auto Clamp = [](double v) { return (int64_t)std::clamp(v, -4e18, 4e18); };
  bool   wide   = weldTolerance > 0 && tol2 >= 1e-30f;
  double width  = wide ? 2.0 * weldTolerance : weldTolerance;
  double margin = weldTolerance * (1 + 1e-5);
  auto   Cube   = [&](const V3& p, int64_t out[3], int64_t lo[3], int64_t hi[3]) {
    const float c[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
      if (!(weldTolerance > 0)) {
        out[i] = lo[i] = hi[i] = (int64_t)std::bit_cast<uint32_t>(c[i] + 0.0f);
        continue;
      }
      out[i] = Clamp(std::floor((double)c[i] / width));
      if (wide) {
        lo[i] = Clamp(std::floor(((double)c[i] - margin) / width));
        hi[i] = Clamp(std::floor(((double)c[i] + margin) / width));
      } else {
        lo[i] = out[i] - 1;
        hi[i] = out[i] + 1;
      }
    }
  };
  // The mix never gives the table's empty mark.
  auto Mix = [](const int64_t c[3]) {
    uint64_t h = (uint64_t)c[0] * 0x9E3779B97F4A7C15ull ^ (uint64_t)c[1] * 0xC2B2AE3D27D4EB4Full ^ (uint64_t)c[2];
    return h == ~0ull ? h - 1 : h;
  };
  for (uint32_t i = 0; i < vertexCount; ++i) {
    V3      p   = Position(bytes, stride, i);
    double  sum = (double)p.x + (double)p.y + (double)p.z;
    int64_t k   = Clamp(s > 0 ? std::trunc(sum / s) : std::trunc(sum));
    int64_t cube[3], lo[3], hi[3];
    Cube(p, cube, lo, hi);
    // The earliest record within tolerance for each of the keys k - 1, k, k + 1.
    uint32_t best[3] = {NONE, NONE, NONE};
    for (int64_t cx = lo[0]; cx <= hi[0]; ++cx)
      for (int64_t cy = lo[1]; cy <= hi[1]; ++cy)
        for (int64_t cz = lo[2]; cz <= hi[2]; ++cz) {
          int64_t c[3] = {cx, cy, cz};
          for (uint32_t r = heads.Find(Mix(c)); r != NONE; r = records[r].next) {
            const Record& rec = records[r];
            V3            d   = Sub(rec.p, p);
            int64_t       dk  = rec.key - (k - 1);
            // A full record (16-bit counts) takes no more members.
            if (rec.cell[0] == c[0] && rec.cell[1] == c[1] && rec.cell[2] == c[2] && dk >= 0 && dk <= 2 &&
                Dot(d, d) <= tol2 && rec.count < 0xFFFF && r < best[dk])
              best[dk] = r;
          }
        }
    uint32_t taken = best[0] != NONE ? best[0] : best[1] != NONE ? best[1] : best[2];
    if (taken == NONE) {
      taken = (uint32_t)records.size();
      records.push_back({p, k - 1, {cube[0], cube[1], cube[2]}, NONE, 0});
      uint32_t head = heads.Insert(Mix(cube), taken);
      if (head == taken) {
        tails.resize(records.size());
        tails[taken] = taken;
      } else {
        records[tails[head]].next = taken;
        tails[head]               = taken;
      }
    }
    ++records[taken].count;
    weld[i] = taken;
  }
  // Neighbours: the first triangle recording the reverse edge.
  uint32_t              tris = indexCount / 3;
  std::vector<uint32_t> self(vertexCount);
  for (uint32_t v = 0; v < vertexCount; ++v)
    self[v] = v;
  DirectedEdges raw, welded;
  raw.Build(vertexCount, self.data(), indices, indexCount);
  welded.Build((uint32_t)records.size(), weld.data(), indices, indexCount);
  out->raw.resize(indexCount);
  out->welded.resize(indexCount);
  for (uint32_t t = 0; t < tris; ++t)
    for (uint32_t k = 0; k < 3; ++k) {
      uint32_t a = indices[3 * t + k], b = indices[3 * t + (k + 1) % 3];
      out->raw[3 * t + k]    = raw.Find(b, a);
      out->welded[3 * t + k] = welded.Find(weld[b], weld[a]);
      if (welded.Find(weld[a], weld[b]) != (int32_t)t)
        out->duplicateEdge = true;
    }
  // A triangle whose corners all weld together repeats its welded edge.
  for (uint32_t t = 0; t < tris && !out->duplicateEdge; ++t) {
    uint32_t w0 = weld[indices[3 * t]], w1 = weld[indices[3 * t + 1]], w2 = weld[indices[3 * t + 2]];
    out->duplicateEdge = w0 == w1 && w1 == w2;
  }
  // Groups in creation order, members most recent first.
  std::vector<uint32_t> place(records.size() + 1, 0);
  for (uint32_t r = 0; r < records.size(); ++r)
    place[r + 1] = place[r] + (records[r].count >= 2 ? 1 + records[r].count : 0);
  out->weldGroups.resize(place.back());
  for (uint32_t r = 0; r < records.size(); ++r)
    if (records[r].count >= 2)
      out->weldGroups[place[r]] = (uint16_t)records[r].count;
  for (uint32_t i = vertexCount; i-- > 0;) {
    const Record& rec = records[weld[i]];
    if (rec.count >= 2)
      out->weldGroups[++place[weld[i]]] = (uint16_t)i;
  }
  return true;
}

bool MeshReduce(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                const uint16_t* indices, uint32_t lockedCount, const uint16_t* locked,
                const MeshReduceAdjacency& adjacency, float errorLimit, float boundaryWeight, float seamWeight,
                std::vector<uint16_t>* out, uint32_t maxIndices) {
  out->clear();
  if (std::isnan(errorLimit)) {
    LogMsg(2, "MeshReduce: reduction refused: the error limit is not a number.\n");
    return false;
  }
  CReducer r;
  if (!r.Setup(fvf, vertexCount, vertices, indexCount, indices, lockedCount, locked, adjacency, boundaryWeight,
               seamWeight))
    return false;
  r.Run(errorLimit, UINT64_MAX);
  return r.Output(out, maxIndices);
}

bool MeshReduceByCount(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                       const uint16_t* indices, uint32_t lockedCount, const uint16_t* locked,
                       const MeshReduceAdjacency& adjacency, uint32_t targetTriangles, float boundaryWeight,
                       float seamWeight, std::vector<uint16_t>* out, uint32_t maxIndices) {
  out->clear();
  CReducer r;
  if (!r.Setup(fvf, vertexCount, vertices, indexCount, indices, lockedCount, locked, adjacency, boundaryWeight,
               seamWeight))
    return false;
  uint32_t tris = indexCount / 3;
  // A target at or above the triangle count collapses nothing.
  r.Run(INF, tris > targetTriangles ? (tris - targetTriangles) / 2 : 0);
  return r.Output(out, maxIndices);
}

float* RandPointInShell(const float radius[2], float out[3]) {
  float r0 = radius[0], dr = radius[1];
  out[0] = out[1] = out[2] = 0;
  if (r0 == 0) {
    if (dr == 0)
      return out;
    float scale = 2 * dr / (float)GR_RAND_MAX, limit = dr * dr;
    for (int i = 0; i < REJECT_TRIES; ++i) {
      float x = (float)GrRand() * scale - dr;
      float y = (float)GrRand() * scale - dr;
      float z = (float)GrRand() * scale - dr;
      if (x * x + y * y + z * z <= limit) {
        out[0] = x, out[1] = y, out[2] = z;
        return out;
      }
    }
    return out;
  }
  float dir[3] = {0, 0, 1};
  for (int i = 0; i < REJECT_TRIES; ++i) {
    float x    = (float)GrRand() * (2.0f / GR_RAND_MAX) - 1;
    float y    = (float)GrRand() * (2.0f / GR_RAND_MAX) - 1;
    float z    = (float)GrRand() * (2.0f / GR_RAND_MAX) - 1;
    float len2 = x * x + y * y + z * z;
    if (len2 > 0 && len2 <= 1) {
      MathFastSqrt(&len2);
      float inv = 1 / len2;
      dir[0] = x * inv, dir[1] = y * inv, dir[2] = z * inv;
      break;
    }
  }
  float dist = dr == 0 ? r0 : r0 + (float)GrRand() * dr / (float)GR_RAND_MAX;
  out[0] = dir[0] * dist, out[1] = dir[1] * dist, out[2] = dir[2] * dist;
  return out;
}
