// Cloth expansion: constraints, the transition level and its binding,
// validation, and the section walker that writes the expanded records.
#include "engine/model/mdlcloth.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "base/rtl/log.h"
#include "engine/gr/gr.h"
#include "engine/services/meshreduce.h"

namespace {

constexpr float    kWeldTolerance  = 0.1f;
constexpr float    kReduceWeight   = 100.f;  // boundary and seam weights of the transition level
constexpr float    kMinRestLength  = 0.001f;
constexpr uint32_t kMaxConstraints = 0xFFFF;
constexpr uint32_t kMaxTexSets     = 8;

void Position(const uint8_t* vertices, uint32_t stride, uint32_t v, float p[3]) {
  memcpy(p, vertices + (size_t)v * stride, 12);
}

void Sub(float out[3], const float a[3], const float b[3]) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}

// Half the length of (b - a) x (c - a).
float Area(const float a[3], const float b[3], const float c[3]) {
  float u[3], v[3];
  Sub(u, b, a);
  Sub(v, c, a);
  float x = u[1] * v[2] - u[2] * v[1];
  float y = u[2] * v[0] - u[0] * v[2];
  float z = u[0] * v[1] - u[1] * v[0];
  return 0.5f * sqrtf(x * x + y * y + z * z);
}

uint32_t EdgeKey(uint32_t a, uint32_t b) {
  return a < b ? (a << 16) | b : (b << 16) | a;
}

// Little-endian reads and appends.
template <class T>
T Get(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void Put(std::vector<uint8_t>* out, T v) {
  size_t n = out->size();
  out->resize(n + sizeof v);
  memcpy(out->data() + n, &v, sizeof v);
}
void PutBytes(std::vector<uint8_t>* out, const void* p, size_t n) {
  if (n)
    out->insert(out->end(), (const uint8_t*)p, (const uint8_t*)p + n);
}

}  // namespace

bool MdlClothBuildConstraints(uint32_t vertexCount, uint32_t stride, const uint8_t* vertices, uint32_t indexCount,
                              const uint16_t* indices, uint32_t lockCount, const int32_t* rawAdjacency, bool bend,
                              std::vector<uint16_t>* pairs, std::vector<float>* restLengths) {
  if (indexCount % 3)
    return false;
  for (uint32_t i = 0; i < indexCount; ++i)
    if (indices[i] >= vertexCount)
      return false;

  // The edge set in insertion order: triangle edges, then bending pairs.
  std::unordered_set<uint32_t> seen;
  std::vector<uint32_t>        order;
  auto add = [&](uint32_t a, uint32_t b) {
    uint32_t k = EdgeKey(a, b);
    if (seen.insert(k).second)
      order.push_back(k);
  };
  uint32_t triangles = indexCount / 3;
  for (uint32_t t = 0; t < triangles; ++t)
    for (int e = 0; e < 3; ++e)
      add(indices[3 * t + e], indices[3 * t + (e + 1) % 3]);
  if (bend) {
    for (uint32_t t = 0; t < triangles; ++t) {
      const uint16_t* tri = indices + 3 * t;
      for (int e = 0; e < 3; ++e) {
        int32_t n = rawAdjacency[3 * t + e];
        if (n < 0)
          continue;
        if ((uint32_t)n >= triangles)
          return false;
        uint32_t        a = tri[e], b = tri[(e + 1) % 3], c = tri[(e + 2) % 3];
        const uint16_t* o = indices + 3 * (uint32_t)n;
        // The neighbour must hold the edge; its vertex off the edge is the
        // other end of the bending pair.
        bool     hasA = false, hasB = false;
        uint32_t d = UINT32_MAX;
        for (int k = 0; k < 3; ++k) {
          if (o[k] == a)
            hasA = true;
          else if (o[k] == b)
            hasB = true;
          else
            d = o[k];
        }
        if (!hasA || !hasB || d == UINT32_MAX)
          return false;
        if (c != d)
          add(c, d);
      }
    }
  }

  for (uint32_t k : order) {
    uint32_t a = k >> 16, b = k & 0xFFFF;
    if (a < lockCount && b < lockCount)
      continue;
    float pa[3], pb[3], d[3];
    Position(vertices, stride, a, pa);
    Position(vertices, stride, b, pb);
    Sub(d, pa, pb);
    float length = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > kMinRestLength) || !std::isfinite(length))
      return false;
    if (restLengths->size() >= kMaxConstraints)
      return false;
    pairs->push_back((uint16_t)a);
    pairs->push_back((uint16_t)b);
    restLengths->push_back(length);
  }
  return true;
}

bool MdlClothBindTransitionVertices(const uint8_t* vertices, uint32_t stride, uint32_t indexCount,
                                    const uint16_t* indices, uint32_t first, uint32_t last, float* weights,
                                    uint16_t* parents) {
  for (uint32_t v = first; v < last; ++v) {
    float q[3];
    Position(vertices, stride, v, q);
    float    best   = INFINITY;
    int64_t  winner = -1;
    float    bestW[3] = {};
    for (uint32_t t = 0; t + 3 <= indexCount; t += 3) {
      float p0[3], p1[3], p2[3];
      Position(vertices, stride, indices[t], p0);
      Position(vertices, stride, indices[t + 1], p1);
      Position(vertices, stride, indices[t + 2], p2);
      // A triangle of zero area has no barycentric point.
      if (!(Area(p0, p1, p2) > 0.f))
        continue;
      float a0 = Area(q, p1, p2), a1 = Area(q, p2, p0), a2 = Area(q, p0, p1);
      float sum = a0 + a1 + a2;
      if (!(sum > 0.f) || !std::isfinite(sum))
        continue;
      float w[3] = {a0 / sum, a1 / sum, a2 / sum};
      float d2   = 0.f;
      for (int k = 0; k < 3; ++k) {
        float c = w[0] * p0[k] + w[1] * p1[k] + w[2] * p2[k] - q[k];
        d2 += c * c;
      }
      if (d2 < best) {
        best   = d2;
        winner = t;
        memcpy(bestW, w, sizeof w);
      }
    }
    if (winner < 0)
      return false;
    size_t o = (size_t)(v - first) * 3;
    memcpy(weights + o, bestW, sizeof bestW);
    for (int k = 0; k < 3; ++k)
      parents[o + k] = indices[winner + k];
  }
  return true;
}

bool MdlClothValidate(uint32_t vertexCount, uint32_t indexCount, const uint16_t* indices, uint32_t lockCount) {
  if (!indexCount || indexCount % 3 || !lockCount || lockCount > vertexCount)
    return false;
  std::vector<uint8_t> used(vertexCount, 0);
  for (uint32_t i = 0; i < indexCount; ++i) {
    if (indices[i] >= vertexCount)
      return false;
    used[indices[i]] = 1;
  }
  for (uint32_t v = 0; v < lockCount; ++v)
    if (!used[v])
      return false;

  // The edge set in order, and each vertex's edges (compressed rows).
  std::unordered_set<uint32_t> seen;
  std::vector<uint32_t>        edges;
  for (uint32_t t = 0; t < indexCount; t += 3)
    for (int e = 0; e < 3; ++e) {
      uint32_t k = EdgeKey(indices[t + e], indices[t + (e + 1) % 3]);
      if (seen.insert(k).second)
        edges.push_back(k);
    }
  std::vector<uint32_t> start(vertexCount + 1, 0), link(edges.size() * 2);
  for (uint32_t k : edges) {
    ++start[(k >> 16) + 1];
    ++start[(k & 0xFFFF) + 1];
  }
  for (uint32_t v = 0; v < vertexCount; ++v)
    start[v + 1] += start[v];
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  for (uint32_t k : edges) {
    uint32_t a = k >> 16, b = k & 0xFFFF;
    link[fill[a]++] = b;
    link[fill[b]++] = a;
  }

  // Depth first from the locked vertices on a stack of our own: an edge is
  // reached when its vertices are.
  std::vector<uint8_t>  reached(vertexCount, 0);
  std::vector<uint32_t> stack;
  for (uint32_t v = 0; v < lockCount; ++v) {
    if (reached[v])
      continue;
    reached[v] = 1;
    stack.push_back(v);
    while (!stack.empty()) {
      uint32_t u = stack.back();
      stack.pop_back();
      for (uint32_t i = start[u]; i < start[u + 1]; ++i)
        if (!reached[link[i]]) {
          reached[link[i]] = 1;
          stack.push_back(link[i]);
        }
    }
  }
  for (uint32_t k : edges)
    if (!reached[k >> 16]) {
      LogMsg(2, "Cloth edge (%u, %u) is not connected to a locked vertex.", k >> 16, k & 0xFFFF);
      return false;
    }
  return true;
}

bool MdlClothBuildLod(const MdlClothMesh& mesh, MdlClothLod* out) {
  uint32_t vc = mesh.vertexCount, ic = mesh.indexCount, stride = mesh.stride;
  uint32_t fvf = GR_FVF_POSITION | GR_FVF_TEXCOORDS(mesh.texSets);
  if (mesh.texSets > kMaxTexSets || GrFvfGetVertexSize(fvf) != stride || mesh.lockCount > vc || !ic)
    return false;

  MeshReduceAdjacency adjacency;
  if (!MeshReduceBuildAdjacency(stride, vc, mesh.vertices, ic, mesh.indices, kWeldTolerance, &adjacency))
    return false;
  std::vector<uint16_t> locked(mesh.lockCount);
  for (uint32_t v = 0; v < mesh.lockCount; ++v)
    locked[v] = (uint16_t)v;
  std::vector<uint16_t> reduced;
  if (!MeshReduceByCount(fvf, vc, mesh.vertices, ic, mesh.indices, mesh.lockCount, locked.data(), adjacency,
                         ic / 6, kReduceWeight, kReduceWeight, &reduced) ||
      reduced.empty())
    return false;

  // Locked vertices keep their numbers; then the transition list's vertices,
  // then the full list's, each in order of first use.
  constexpr uint32_t    kNone = UINT32_MAX;
  std::vector<uint32_t> number(vc, kNone);
  uint32_t              next = 0;
  for (; next < mesh.lockCount; ++next)
    number[next] = next;
  auto assign = [&](const uint16_t* list, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (number[list[i]] == kNone)
        number[list[i]] = next++;
  };
  assign(reduced.data(), reduced.size());
  assign(mesh.indices, ic);
  if (next != vc)
    return false;

  out->newNumber.resize(vc);
  out->vertices.resize((size_t)vc * stride);
  for (uint32_t v = 0; v < vc; ++v) {
    out->newNumber[v] = (uint16_t)number[v];
    memcpy(out->vertices.data() + (size_t)number[v] * stride, mesh.vertices + (size_t)v * stride, stride);
  }
  out->fullIndices.resize(ic);
  for (uint32_t i = 0; i < ic; ++i)
    out->fullIndices[i] = (uint16_t)number[mesh.indices[i]];
  out->lodIndices.resize(reduced.size());
  uint32_t top = 0;
  for (size_t i = 0; i < reduced.size(); ++i) {
    out->lodIndices[i] = (uint16_t)number[reduced[i]];
    top                = std::max<uint32_t>(top, out->lodIndices[i]);
  }
  out->lodVertexCount = top + 1;

  uint32_t dropped = vc - out->lodVertexCount;
  out->weights.assign((size_t)dropped * 3, 0.f);
  out->parents.assign((size_t)dropped * 3, 0);
  return MdlClothBindTransitionVertices(out->vertices.data(), stride, (uint32_t)out->lodIndices.size(),
                                        out->lodIndices.data(), out->lodVertexCount, vc, out->weights.data(),
                                        out->parents.data());
}

namespace {

// Raw adjacency over a mesh, then its constraints.
bool Constraints(uint32_t vc, uint32_t stride, const uint8_t* vertices, const std::vector<uint16_t>& indices,
                 uint32_t lockCount, bool bend, std::vector<uint16_t>* pairs, std::vector<float>* lengths) {
  MeshReduceAdjacency adjacency;
  if (!indices.empty() &&
      !MeshReduceBuildAdjacency(stride, vc, vertices, (uint32_t)indices.size(), indices.data(), kWeldTolerance,
                                &adjacency))
    return false;
  return MdlClothBuildConstraints(vc, stride, vertices, (uint32_t)indices.size(), indices.data(), lockCount,
                                  adjacency.raw.data(), bend, pairs, lengths);
}

// One stored record at p (rest bytes left in the section); appends the
// expanded record and sets *used. False on damaged data, logged.
bool DecompRecord(uint32_t n, const uint8_t* p, uint64_t rest, std::vector<uint8_t>* out, uint64_t* used) {
  auto fail = [n](const char* what) {
    LogMsg(2, "Model: cloth record %u is damaged (%s)", n, what);
    return false;
  };
  if (rest < MDL_CLOTH_STORED_HEAD)
    return fail("past the section");
  uint64_t tableA = Get<uint32_t>(p), tableB = Get<uint32_t>(p + 4);
  uint32_t flags = p[12], bend = p[18], sets = p[19];
  uint32_t vc = Get<uint16_t>(p + 20), ic = Get<uint32_t>(p + 22), lc = Get<uint16_t>(p + 26);
  uint32_t records = p[28], softs = Get<uint16_t>(p + 29);
  if (sets > kMaxTexSets)
    return fail("texture sets");
  if (!vc || lc > vc)
    return fail("lock count");
  if (ic % 3)
    return fail("index count");
  uint32_t stride = 12 + 8 * sets;
  uint64_t locks  = (flags & MDL_CLOTH_LOCK_PER_VERTEX) ? vc : lc;
  uint64_t size   = MDL_CLOTH_STORED_HEAD + (tableA + tableB + locks) * 4 + (uint64_t)vc * stride +
                  (uint64_t)ic * 2 + (uint64_t)records * 36 + (uint64_t)softs * 3;
  if (size > rest)
    return fail("past the section");
  *used = size;

  const uint8_t* d      = p + MDL_CLOTH_STORED_HEAD;
  const uint8_t* tables = d;
  d += (tableA + tableB) * 4;
  const uint8_t* third = d;
  d += locks * 4;
  std::vector<float> vertices((size_t)vc * stride / 4);
  memcpy(vertices.data(), d, (size_t)vc * stride);
  d += (size_t)vc * stride;
  std::vector<uint16_t> indices(ic);
  if (ic)
    memcpy(indices.data(), d, (size_t)ic * 2);
  d += (size_t)ic * 2;
  const uint8_t* colliders = d;
  d += (size_t)records * 36;
  const uint8_t* soft = d;
  for (uint16_t i : indices)
    if (i >= vc)
      return fail("index past the vertices");
  for (uint32_t s = 0; s < softs; ++s) {
    uint32_t v = Get<uint16_t>(soft + 3 * s);
    if (v < lc || v >= vc)
      return fail("softness vertex");
  }

  const uint8_t* vbytes = (const uint8_t*)vertices.data();
  bool           lod    = !(flags & MDL_CLOTH_NO_TRANSITION) && lc != vc;
  MdlClothLod    level;
  if (lod) {
    MdlClothMesh mesh;
    mesh.vertexCount = vc;
    mesh.stride      = stride;
    mesh.texSets     = sets;
    mesh.vertices    = vbytes;
    mesh.indexCount  = ic;
    mesh.indices     = indices.data();
    mesh.lockCount   = lc;
    lod              = MdlClothBuildLod(mesh, &level);
    if (!lod && ic)
      LogMsg(2, "Model: cloth record %u keeps no transition level", n);
  }
  // Without a transition level the stored order stands; a level that fails
  // validation later leaves the vertices in their new order.
  bool reordered = lod;
  if (!lod) {
    level.vertices.assign(vbytes, vbytes + (size_t)vc * stride);
    level.fullIndices = indices;
    level.newNumber.resize(vc);
    for (uint32_t v = 0; v < vc; ++v)
      level.newNumber[v] = (uint16_t)v;
  }

  std::vector<uint16_t> pairs[2];
  std::vector<float>    lengths[2];
  if (!Constraints(vc, stride, level.vertices.data(), level.fullIndices, lc, bend != 0, &pairs[0], &lengths[0]))
    return fail("constraints");
  if (lod) {
    // The transition level is ours, not the file's: a level whose
    // constraints are unsound (seam copies brought together) is dropped.
    if (!Constraints(vc, stride, level.vertices.data(), level.lodIndices, lc, bend != 0, &pairs[1], &lengths[1])) {
      LogMsg(2, "Model: cloth record %u keeps no transition level (its constraints are unsound)", n);
      lod = false;
    } else if (!MdlClothValidate(level.lodVertexCount, (uint32_t)level.lodIndices.size(), level.lodIndices.data(),
                                 lc)) {
      lod = false;
    }
  }
  if (!lod) {
    flags |= MDL_CLOTH_NO_TRANSITION;
    pairs[1].clear();
    lengths[1].clear();
    level.lodIndices.clear();
    level.lodVertexCount = 0;
    level.weights.clear();
    level.parents.clear();
  }

  uint32_t           softLockCount = softs ? vc - lc : 0;
  std::vector<float> weights(softLockCount, 0.f);
  for (uint32_t s = 0; s < softs; ++s) {
    uint32_t v = level.newNumber[Get<uint16_t>(soft + 3 * s)];
    weights[v - lc] = soft[3 * s + 2] / 255.f;
  }

  // The head.
  PutBytes(out, p, 12);
  out->push_back((uint8_t)flags);
  PutBytes(out, p + 13, 7);
  Put<uint16_t>(out, (uint16_t)vc);
  Put<uint32_t>(out, ic);
  Put<uint32_t>(out, lc);
  Put<uint32_t>(out, records);
  Put<uint16_t>(out, (uint16_t)softLockCount);
  Put<uint16_t>(out, (uint16_t)lengths[0].size());
  Put<uint16_t>(out, (uint16_t)lengths[1].size());
  Put<uint16_t>(out, (uint16_t)level.lodVertexCount);
  Put<uint32_t>(out, (uint32_t)level.lodIndices.size());

  // The data.
  PutBytes(out, tables, (tableA + tableB) * 4);
  if (reordered && (flags & MDL_CLOTH_LOCK_PER_VERTEX)) {
    std::vector<uint8_t> permuted(locks * 4);
    for (uint32_t v = 0; v < vc; ++v)
      memcpy(&permuted[(size_t)level.newNumber[v] * 4], third + (size_t)v * 4, 4);
    PutBytes(out, permuted.data(), permuted.size());
  } else {
    PutBytes(out, third, locks * 4);
  }
  PutBytes(out, level.vertices.data(), level.vertices.size());
  PutBytes(out, level.fullIndices.data(), level.fullIndices.size() * 2);
  PutBytes(out, colliders, (size_t)records * 36);
  PutBytes(out, weights.data(), weights.size() * 4);
  for (int l = 0; l < 2; ++l) {
    PutBytes(out, pairs[l].data(), pairs[l].size() * 2);
    PutBytes(out, lengths[l].data(), lengths[l].size() * 4);
  }
  PutBytes(out, level.lodIndices.data(), level.lodIndices.size() * 2);
  PutBytes(out, level.weights.data(), level.weights.size() * 4);
  PutBytes(out, level.parents.data(), level.parents.size() * 2);
  return true;
}

}  // namespace

bool MdlDecompCloth(const uint8_t* section, size_t avail, std::vector<uint8_t>* out, size_t* consumed) {
  if (avail < 8) {
    LogMsg(2, "Model: cloth section head past the chunk");
    return false;
  }
  uint64_t size = Get<uint32_t>(section), count = Get<uint32_t>(section + 4);
  if (size > avail - 8) {
    LogMsg(2, "Model: cloth section of %u bytes past the chunk", (unsigned)size);
    return false;
  }
  if (!count) {
    LogMsg(2, "Model: cloth section without records");
    return false;
  }
  size_t head = out->size();
  Put<uint32_t>(out, 0);
  Put<uint32_t>(out, (uint32_t)count);
  const uint8_t* p    = section + 8;
  uint64_t       rest = size;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t used = 0;
    if (!DecompRecord(i, p, rest, out, &used))
      return false;
    p += used;
    rest -= used;
  }
  if (rest) {
    LogMsg(2, "Model: cloth section leaves %u of its bytes unread", (unsigned)rest);
    return false;
  }
  uint64_t expanded = out->size() - head - 8;
  if (expanded > UINT32_MAX) {
    LogMsg(2, "Model: cloth section too large");
    return false;
  }
  uint32_t e = (uint32_t)expanded;
  memcpy(out->data() + head, &e, 4);
  *consumed = 8 + (size_t)size;
  return true;
}
