// Cloth simulation, its level of detail and its vertex output.
#include "engine/gr/grcloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "base/rtl/propctx.h"
#include "engine/gr/grfvf.h"

namespace {

// Moves cloth vertices by Verlet integration in world space, pulls them back with distance
// constraints and collision shapes, and writes them out for drawing. A cloth is created first,
// then given shapes, constraints and perhaps a second, coarser level. Each update may run one
// fixed step, which leaves the previous and current positions behind; OutputVertices blends the
// two by the time left in m_timeAccum, so it needs a step before it. The scratch arrays are shared
// by all cloths without a lock, so two outputs must not run at once.
constexpr uint32_t KEY_CLOTH   = HandleKey("grgm");
// The squared time step of the Verlet formula, about 1/900 or (1/30)². It has to describe the same
// step as GR_CLOTH_STEP.
constexpr float    STEP_SQ     = 0.0011111113f;
// 40 squared: a root that moves more than 40 units between two steps has jumped, and the cloth is
// carried along instead of being dragged.
constexpr float    JUMP_SQ     = 1600.0f;
constexpr float    EPS         = 1e-8f;

bool s_enabled = true;

// Scratch shared by all cloths; grows to the largest cloth, never shrinks.
CArray<GrPoint3> s_skinned, s_outPos, s_outNormal;

GrPoint3 Add(const GrPoint3& a, const GrPoint3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
GrPoint3 Sub(const GrPoint3& a, const GrPoint3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
GrPoint3 Mul(const GrPoint3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float    Dot(const GrPoint3& a, const GrPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
GrPoint3 Cross(const GrPoint3& a, const GrPoint3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
GrPoint3 Transform(const GrMatrix& m, const GrPoint3& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}
// For directions: leaves out the translation column that Transform adds.
GrPoint3 Rotate(const GrMatrix& m, const GrPoint3& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}
GrPoint3 Translation(const GrMatrix& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
float    Recip(float x) {
  MathFastRecip(&x);
  return x;
}
bool Finite3(const float v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Pushes p out to radius r from the closest point q of a shape, without a
// square root: r / ((x² + r²) / (2r) + tiny) approximates r / x.
GrPoint3 PushOut(const GrPoint3& q, const GrPoint3& e, float e2, float r) {
  // At the surface w is 1, so the push fades in without a break. Inside, the result stays short of
  // r: for r = 2 and a distance of 1, w = 2 / 1.25 = 1.6, and further iterations close the gap. A
  // point exactly at q has e = 0 and stays there.
  float w = r / ((e2 + r * r) / (2 * r) + EPS);
  return Add(q, Mul(e, w));
}

HGrCloth Refuse(const char* what) {
  LogMsg(2, "Cloth refused: %s.\n", what);
  return nullptr;
}
bool Fail(const CIGrCloth* c, const char* what) {
  LogMsg(2, "Cloth %u: %s; refused.\n", c ? c->m_id : 0u, what);
  return false;
}

// Different keys can share a hash: (2, 0) and (1, 1) both give 2.
uint32_t WriterHash(const uint32_t* key) { return key[1] ? key[0] << 1 : key[0]; }

// Writes interleaved vertices of 24 + 8N bytes: position, normal, then N coordinate pairs. BACK
// flips the normals for the reverse side; subtracting from 0 keeps a zero component at +0.
template <uint32_t N, uint32_t BACK>
class CWriter : public CGrClothWriter {
 public:
  CWriter() : CGrClothWriter(N, BACK) {}
  void Write(uint8_t* dest, uint32_t count, const GrPoint3* positions, const GrPoint3* normals,
             const float* texCoords) const override {
    for (uint32_t i = 0; i < count; ++i) {
      GrPoint3 n = normals[i];
      if (BACK)
        n = {0 - n.x, 0 - n.y, 0 - n.z};
      memcpy(dest, &positions[i], 12);
      memcpy(dest + 12, &n, 12);
      memcpy(dest + 24, texCoords + (size_t)i * 2 * N, 8 * N);
      dest += 24 + 8 * N;
    }
  }
};

// These objects are used through the registry: their base constructor enters them under (sets,
// back face). Removing one leaves OutputVertices without a writer for that format.
CWriter<1, 0> s_w10;
CWriter<2, 0> s_w20;
CWriter<3, 0> s_w30;
CWriter<4, 0> s_w40;
CWriter<1, 1> s_w11;
CWriter<2, 1> s_w21;
CWriter<3, 1> s_w31;
CWriter<4, 1> s_w41;

}  // namespace

CGrClothWriter::CGrClothWriter(uint32_t texCoordCount, uint32_t backFace)
    : IGrRegistryEntry(&GrClothWriterRegistry(), texCoordCount, backFace) {}

IGrRegistry& GrClothWriterRegistry() {
  // A function-local static is built on first use, so it exists when the static writers above
  // register during start-up.
  static IGrRegistry s_registry(2, WriterHash);
  return s_registry;
}

const CGrClothWriter* GrClothFindWriter(uint32_t texCoordCount, uint32_t backFace) {
  return static_cast<const CGrClothWriter*>(GrClothWriterRegistry().Find(texCoordCount, backFace));
}

void GrClothEnable(bool enable) { s_enabled = enable; }
bool GrClothIsEnabled() { return s_enabled; }

CIGrCloth* IGrClothGet(HGrCloth cloth) {
  // The cast turns both a null source and one of another class into null, which callers have to
  // test.
  CIGrCloth* c = dynamic_cast<CIGrCloth*>(IGrDynamicGet(cloth));
  if (!c)
    LogMsg(2, "Cloth: the handle holds another kind of dynamic source.\n");
  return c;
}

uint32_t CIGrCloth::GetIndexCount() { return s_enabled ? m_ib[m_lodLevel].Count() : 0; }

uint32_t CIGrCloth::GetVertexCount() {
  // Doubled here for the back side, unlike GetIndexCount, because m_ib already holds the back
  // triangles.
  return s_enabled ? m_lodVertexCount[m_lodLevel] * (m_doubleSided ? 2 : 1) : 0;
}

void CIGrCloth::SetUpLevel(uint32_t lod, uint32_t vertexCount, uint32_t stride, const float* source,
                           uint32_t indexCount, const uint16_t* indices) {
  ClothPositionSet& c    = m_cps[lod];
  m_lodVertexCount[lod] = vertexCount;
  c.vertexCount          = vertexCount;
  c.cur.SetCountExact(vertexCount);
  c.prev.SetCountExact(vertexCount);
  m_ib[lod].SetCount(0);
  if (indexCount)
    m_ib[lod].Add(indexCount, indices);
  // The back side's triangles run in reverse order and point to a second set of vertices after the
  // front ones: with 4 vertices, triangle 0, 1, 2 adds 6, 5, 4.
  if (m_doubleSided)
    for (uint32_t t = 0; t + 2 < indexCount; t += 3)
      for (int k = 2; k >= 0; --k)
        m_ib[lod].Add((uint16_t)(indices[t + k] + vertexCount));
  const uint8_t* p = reinterpret_cast<const uint8_t*>(source);
  for (uint32_t i = 0; i < vertexCount; ++i)
    memcpy(&c.cur[i], p + (size_t)i * stride, 12);
  // Locked vertices are the first m_numLockedVerts of a level. Their rest positions are kept apart
  // because cur is overwritten by the simulation.
  c.lockedRest.SetCount(0);
  c.lockedRest.Add(m_numLockedVerts, c.cur.Ptr());
  c.lockedWorld.SetCount(m_numLockedVerts);
  memcpy(c.prev.Ptr(), c.cur.Ptr(), c.cur.Bytes());
}

HGrCloth GrClothCreate(uint32_t texCoordCount, uint32_t vertexCount, const float* vertices, uint32_t indexCount,
                       const uint16_t* indices, uint32_t numLockedVerts, const uint32_t* vertGroups,
                       uint32_t groupCount, const uint32_t* groupTransformCounts, uint32_t transformIndexCount,
                       const uint32_t* transformIndices, uint32_t flags) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  if (texCoordCount < 1 || texCoordCount > 4)
    return Refuse("texture-coordinate sets outside 1 to 4");
  if (!vertexCount || !vertices || vertexCount > GR_CLOTH_MAX_VERTICES)
    return Refuse("no vertices or more than 65,536");
  // Back indices are offset by vertexCount and must still fit 16 bits: with 32,768 vertices the
  // last one is 32767 + 32768 = 65535.
  if ((flags & GR_CLOTH_DOUBLE_SIDED) && vertexCount > GR_CLOTH_MAX_DOUBLE_SIDED)
    return Refuse("double-sided cloth over 32,768 vertices");
  if (indexCount % 3 || (indexCount && !indices))
    return Refuse("the index list is no triangle list");
  for (uint32_t i = 0; i < indexCount; ++i)
    if (indices[i] >= vertexCount)
      return Refuse("a triangle index beyond the vertices");
  if (numLockedVerts > vertexCount)
    return Refuse("more locked vertices than vertices");
  if (groupCount > 0xFFFF || transformIndexCount > 0xFFFF)
    return Refuse("too many groups");
  // A group count of 0 still reads the first entry, so an array that is given must hold at least
  // one.
  for (uint32_t g = 0; groupTransformCounts && g < (groupCount ? groupCount : 1); ++g)
    if (!groupTransformCounts[g])
      return Refuse("a group of no transforms");
  for (uint32_t i = 0; transformIndices && i < transformIndexCount; ++i)
    if (transformIndices[i] >= 0xFFFF)
      return Refuse("a transform index beyond 65,534");

  CIGrCloth* c       = new CIGrCloth(groupCount, groupTransformCounts, transformIndexCount, transformIndices);
  c->m_flags         = flags;
  c->m_doubleSided   = flags & GR_CLOTH_DOUBLE_SIDED;
  c->m_texCoordCount = texCoordCount;
  // One bit per coordinate set from bit 8 up: two sets give 3 << 8.
  c->m_fvf           = ((1u << texCoordCount) - 1) << 8 | GR_FVF_POSITION | GR_FVF_NORMAL;
  c->m_vertexSize    = GrFvfGetVertexSize(c->m_fvf);
  c->m_numLockedVerts = numLockedVerts;
  // Counted in floats; SetUpLevel takes bytes, hence the * 4 below. Two sets make 7 floats or 28
  // bytes, and the input carries no normals.
  uint32_t stride    = 3 + 2 * texCoordCount;
  c->m_restPositions.SetCountExact(vertexCount);
  c->m_texCoords.SetCountExact(vertexCount * 2 * texCoordCount);
  for (uint32_t i = 0; i < vertexCount; ++i) {
    memcpy(&c->m_restPositions[i], vertices + (size_t)i * stride, 12);
    memcpy(&c->m_texCoords[i * 2 * texCoordCount], vertices + (size_t)i * stride + 3, 8 * texCoordCount);
  }
  // A soft lock blends free vertices towards their bones too, so it needs a group for each vertex;
  // otherwise the locked ones suffice. vertGroups, when given, must have this many entries;
  // without it group 0 is used.
  uint32_t groups = (flags & GR_CLOTH_SOFT_LOCK) ? vertexCount : numLockedVerts;
  c->m_vertGroups.SetCountExact(groups);
  for (uint32_t i = 0; i < groups; ++i) {
    c->m_vertGroups[i] = vertGroups ? vertGroups[i] : 0;
    // The highest group lets Step and OutputVertices check the palette size once instead of per
    // vertex.
    c->m_maxGroup      = std::max(c->m_maxGroup, c->m_vertGroups[i]);
  }
  c->m_normals.SetCountExact(vertexCount);
  c->m_normalsPrev.SetCountExact(vertexCount);
  memset(c->m_normals.Ptr(), 0, c->m_normals.Bytes());
  memset(c->m_normalsPrev.Ptr(), 0, c->m_normalsPrev.Bytes());
  c->SetUpLevel(0, vertexCount, stride * 4, vertices, indexCount, indices);
  GrMatrixIdentity(&c->m_transform);
  GrMatrixIdentity(&c->m_prevTransform);
  return HandleCreate(c, "HGrCloth", KEY_CLOTH);
}

bool GrClothAddCollision(HGrCloth cloth, uint32_t type, uint32_t bone, const float center[3], const float axis[3],
                         float radius) {
  CIGrCloth* c = IGrClothGet(cloth);
  if (!c)
    return false;
  if (type > GR_CLOTH_COLLIDE_SPHERE)
    return Fail(c, "unknown collision shape");
  if (!center || !axis || !Finite3(center) || !Finite3(axis))
    return Fail(c, "collision shape without a finite centre and axis");
  // Written as a negated comparison so that NaN is refused along with zero. A sphere does not use
  // its axis, yet the pointer must be there and finite. The bone is not checked until Relax, where
  // the bone count is known.
  if (type != GR_CLOTH_COLLIDE_SPHERE && !(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2] > 0))
    return Fail(c, "collision shape with a zero axis");
  if (type != GR_CLOTH_COLLIDE_PLANE && !(radius > 0 && std::isfinite(radius)))
    return Fail(c, "collision shape without a positive radius");
  ClothCollision s{type, bone, {center[0], center[1], center[2]}, {axis[0], axis[1], axis[2]}, radius};
  c->m_collisions.Add(s);
  return true;
}

bool GrClothSetConstraints(HGrCloth cloth, uint32_t lod, uint32_t count, const uint16_t* pairs,
                           const float* restLengths) {
  CIGrCloth* c = IGrClothGet(cloth);
  if (!c)
    return false;
  if (lod >= c->m_numLodLevels)
    return Fail(c, "constraints for a level it does not have");
  if (count && (!pairs || !restLengths))
    return Fail(c, "constraints without data");
  uint32_t n = c->m_cps[lod].vertexCount;
  // The indices are checked before the old list is cleared, so a refused call leaves the earlier
  // constraints in force.
  for (uint32_t i = 0; i < 2 * count; ++i)
    if (pairs[i] >= n)
      return Fail(c, "a constraint index beyond the level's vertices");
  CArray<ClothConstraint>& list = c->m_cps[lod].constraints;
  list.SetCount(0);
  for (uint32_t i = 0; i < count; ++i) {
    // A constraint of no length has no direction to hold.
    if (!(restLengths[i] > 0 && std::isfinite(restLengths[i])))
      continue;
    list.Add(ClothConstraint{{pairs[2 * i], pairs[2 * i + 1]}, restLengths[i]});
  }
  // Relax works through the list in order, each constraint seeing the moves of those before it, so
  // the order affects the result. The stable sort makes it independent of the input order except
  // among equal pairs.
  std::stable_sort(list.begin(), list.end(), [](const ClothConstraint& a, const ClothConstraint& b) {
    return a.index[0] != b.index[0] ? a.index[0] < b.index[0] : a.index[1] < b.index[1];
  });
  return true;
}

bool GrClothAddLod(HGrCloth cloth, uint32_t vertexCount, uint32_t indexCount, const uint16_t* indices,
                   const float* weights, const uint16_t* parents) {
  CIGrCloth* c = IGrClothGet(cloth);
  if (!c)
    return false;
  uint32_t full = c->m_cps[0].vertexCount;
  if (c->m_numLodLevels != 1)
    return Fail(c, "a second level added twice");
  // Level 1 consists of the first vertexCount vertices of level 0. It must therefore include the
  // locked ones, which come first.
  if (vertexCount < c->m_numLockedVerts || vertexCount > full || !vertexCount)
    return Fail(c, "level vertex count outside the locked and full counts");
  if (indexCount % 3 || (indexCount && !indices))
    return Fail(c, "level index list is no triangle list");
  for (uint32_t i = 0; i < indexCount; ++i)
    if (indices[i] >= vertexCount)
      return Fail(c, "a level triangle index beyond its vertices");
  uint32_t dropped = full - vertexCount;
  if (dropped && (!weights || !parents))
    return Fail(c, "level without weights");
  // Each dropped vertex has three parents, and they must be vertices of level 1, since
  // GrClothSetLod rebuilds it from that level's positions.
  for (uint32_t i = 0; i < 3 * dropped; ++i)
    if (parents[i] >= vertexCount)
      return Fail(c, "a level parent beyond the level's vertices");
  // The source is level 0's current positions. These are the rest shape until the first step moves
  // them into world space, and the level's locked rest positions are copied from them, so add the
  // level before stepping.
  c->SetUpLevel(1, vertexCount, 12, &c->m_cps[0].cur[0].x, indexCount, indices);
  c->m_cps[1].constraints.SetCount(0);
  c->m_lodWeights.SetCountExact(dropped);
  for (uint32_t k = 0; k < dropped; ++k) {
    ClothLodWeight& w = c->m_lodWeights[k];
    for (int j = 0; j < 3; ++j) {
      w.weight[j] = weights[3 * k + j];
      w.parent[j] = parents[3 * k + j];
    }
  }
  c->m_numLodLevels = 2;
  return true;
}

void GrClothSetLod(HGrCloth cloth, uint32_t lod) {
  CIGrCloth* c = IGrClothGet(cloth);
  if (!c)
    return;
  // Clamped to the last level: with a single level, a request for 5 becomes 0.
  uint32_t n = std::min(lod, c->m_numLodLevels - 1);
  if (n == c->m_lodLevel)
    return;
  // With no time left to wait, the next update that passes time steps at once, and until then
  // OutputVertices shows the current positions unblended.
  c->m_timeAccum = 0;
  // OutputVertices asserts that both normal arrays have the size of the active level. They hold
  // zeros until a step fills them.
  c->m_normals.SetCountExact(c->m_lodVertexCount[n]);
  c->m_normalsPrev.SetCountExact(c->m_lodVertexCount[n]);
  memset(c->m_normals.Ptr(), 0, c->m_normals.Bytes());
  memset(c->m_normalsPrev.Ptr(), 0, c->m_normalsPrev.Bytes());
  ClothPositionSet& from = c->m_cps[c->m_lodLevel];
  ClothPositionSet& to   = c->m_cps[n];
  uint32_t          m    = std::min(from.vertexCount, to.vertexCount);
  // The levels share their leading vertices, so these are copied one to one; copying prev as well
  // keeps their velocity.
  memcpy(to.cur.Ptr(), from.cur.Ptr(), (size_t)m * sizeof(GrPoint3));
  memcpy(to.prev.Ptr(), from.prev.Ptr(), (size_t)m * sizeof(GrPoint3));
  if (n == 0) {
    // The vertices that level 1 lacks start at rest between their parents.
    for (uint32_t k = m; k < to.vertexCount; ++k) {
      // m is level 1's vertex count here, so k - m counts the dropped vertices in the order
      // GrClothAddLod received them. Equal weights of 0.5 on parents at x = 0 and x = 2 place the
      // vertex at x = 1.
      const ClothLodWeight& w = c->m_lodWeights[k - m];
      GrPoint3              p{0, 0, 0};
      for (int j = 0; j < 3; ++j)
        p = Add(p, Mul(from.cur[w.parent[j]], w.weight[j]));
      to.cur[k] = to.prev[k] = p;
    }
  }
  c->m_lodLevel = n;
}

bool GrClothSetSoftLock(HGrCloth cloth, uint32_t count, const float* weights) {
  CIGrCloth* c = IGrClothGet(cloth);
  if (!c)
    return false;
  if (count != c->m_cps[0].vertexCount - c->m_numLockedVerts || (count && !weights))
    return Fail(c, "soft-lock weights do not match the free vertices");
  // This holds when the cloth was created with GR_CLOTH_SOFT_LOCK, which stores a group for each
  // vertex, or when its vertices are all locked.
  if (c->m_vertGroups.Count() < c->m_cps[0].vertexCount)
    return Fail(c, "soft lock without a bone for every vertex");
  c->m_softLock.SetCount(0);
  if (count)
    c->m_softLock.Add(count, weights);
  c->m_flags |= GR_CLOTH_SOFT_LOCK;
  return true;
}

void CIGrCloth::ScaleRestLengths(float factor) {
  // Both levels are scaled together so that m_scale stays true for either after a level change.
  for (uint32_t l = 0; l < m_numLodLevels; ++l)
    for (ClothConstraint& k : m_cps[l].constraints)
      k.restLength *= factor;
}

void CIGrCloth::Relax(ClothPositionSet& c, const GrClothPose& pose) {
  GrPoint3* p = c.cur.Ptr();
  for (const ClothConstraint& k : c.constraints) {
    float    r = k.restLength;
    GrPoint3 d = Sub(p[k.index[1]], p[k.index[0]]);
    // Avoids a square root: a = (r² + x²) / (2r) stands in for the length x and b for 1 / x,
    // capped at 1. For r = 1 and x = 2, s = 5, a = 2.5, b = 0.4 and f = 0.3, so each end moves
    // about 0.6 and the length becomes 0.8. Near r the result is much closer: 1.1 becomes about
    // 0.996.
    float    s = r * r + Dot(d, d);
    float    a = s * Recip(2 * r);
    float    b = std::min(1.0f, 2 * r * Recip(s));
    float    f = 0.5f * b * (a - r);
    // Both ends move by the same amount, even a locked one; the copy at the end of the pass puts
    // locked vertices back.
    p[k.index[0]] = Add(p[k.index[0]], Mul(d, f));
    p[k.index[1]] = Sub(p[k.index[1]], Mul(d, f));
  }
  for (const ClothCollision& s : m_collisions) {
    // The log line appears once per cloth, while the shape is skipped in each pass.
    if (s.bone >= pose.boneCount) {
      if (!m_loggedBone)
        LogMsg(2, "Cloth %u: collision bone %u beyond the model's %u; shape skipped.\n", m_id, s.bone,
               pose.boneCount);
      m_loggedBone = true;
      continue;
    }
    const GrMatrix& m  = pose.bones[s.bone];
    GrPoint3        cc = Transform(m, s.center);
    GrPoint3        a  = Rotate(m, s.axis);
    // The bone may scale the axis, so its length is taken out again after rotation. The fast call
    // replaces a2 by about 1 / sqrt(a2); a zero or NaN length skips the shape.
    float           a2 = Dot(a, a);
    float           r  = s.radius * GrMatrixGetMaxScale(m);
    if (s.type != GR_CLOTH_COLLIDE_SPHERE) {
      if (!(a2 > 0))
        continue;
      MathFastRecipSqrt(&a2);
      a = Mul(a, a2);
    }
    if (s.type != GR_CLOTH_COLLIDE_PLANE && !(r > 0))
      continue;
    // The plane's position along its normal. A vertex with a smaller value lies behind it: ca = 3
    // and pa = 1 move it 2 units along the axis.
    float ca = Dot(cc, a);
    for (uint32_t i = m_numLockedVerts; i < c.vertexCount; ++i) {
      GrPoint3& v = p[i];
      if (s.type == GR_CLOTH_COLLIDE_CYLINDER) {
        GrPoint3 rel = Sub(v, cc);
        float    t   = Dot(rel, a);
        // The cylinder begins at its centre and has no far end: vertices behind the centre are
        // left alone, those ahead are tested at whatever distance.
        if (t < 0)
          continue;
        GrPoint3 e  = Sub(rel, Mul(a, t));
        float    e2 = Dot(e, e);
        if (e2 < r * r)
          v = PushOut(Add(cc, Mul(a, t)), e, e2, r);
      } else if (s.type == GR_CLOTH_COLLIDE_PLANE) {
        float pa = Dot(v, a);
        if (pa < ca)
          v = Add(v, Mul(a, ca - pa));
      } else {
        GrPoint3 e  = Sub(v, cc);
        float    e2 = Dot(e, e);
        if (e2 < r * r)
          v = PushOut(cc, e, e2, r);
      }
    }
  }
  // Restored last in each pass, so the next pass pulls the free vertices towards the true bone
  // positions.
  if (c.lockedWorld.Count())
    memcpy(p, c.lockedWorld.Ptr(), c.lockedWorld.Bytes());
}

void CIGrCloth::ComputeNormals() {
  // The last step's normals move to m_normalsPrev, where OutputVertices needs them for blending.
  m_normals.Swap(&m_normalsPrev);
  m_normals.SetCountExact(m_normalsPrev.Count());
  memset(m_normals.Ptr(), 0, m_normals.Bytes());
  const ClothPositionSet& c = m_cps[m_lodLevel];
  const CArray<uint16_t>& ib = m_ib[m_lodLevel];
  // A double-sided list has its back triangles in the second half. Their indices lie beyond the
  // level's positions, so just the front half is read.
  uint32_t                triangles = (m_doubleSided ? ib.Count() / 2 : ib.Count());
  for (uint32_t t = 0; t + 2 < triangles; t += 3) {
    uint16_t a = ib[t], b = ib[t + 1], d = ib[t + 2];
    // Left unnormalised, the cross product is proportional to the triangle's area, so large
    // triangles weigh more in the sum.
    GrPoint3 n = Cross(Sub(c.cur[b], c.cur[a]), Sub(c.cur[d], c.cur[a]));
    m_normals[a] = Add(m_normals[a], n);
    m_normals[b] = Add(m_normals[b], n);
    m_normals[d] = Add(m_normals[d], n);
  }
  if (m_flags & GR_CLOTH_NORMALIZE_NORMALS)
    for (GrPoint3& n : m_normals) {
      float    m = Dot(n, n);
      uint32_t bits;
      memcpy(&bits, &m, 4);
      // Estimates 1 / sqrt(m) from the float's bits, then refines it once. For m = 4 the bits give
      // 0x3F000000, or 0.5, and the refinement keeps 0.5. A zero normal stays zero, because the
      // estimate is finite.
      bits = (0xBE800000u - bits) >> 1;
      float y;
      memcpy(&y, &bits, 4);
      y = y * (1.47f - 0.47f * m * y * y);
      n = Mul(n, y);
    }
}

bool CIGrCloth::Step(float elapsed, uint32_t iterations, const GrClothPose& pose, const float force[3],
                     float divisor) {
  // A cloth waiting for its reset goes on even with no time passed, so that it is placed before it
  // is first drawn.
  if (!s_enabled || (elapsed < EPS && !m_needsReset))
    return true;
  if (!pose.palette || !pose.paletteCount || m_maxGroup >= pose.paletteCount)
    return Fail(this, "its bones lie beyond the model's palette");
  if (!(elapsed >= 0) || !std::isfinite(elapsed))
    return Fail(this, "a step of no finite time");
  // m_timeAccum counts down to the next step. From 0, an update of 0.3 steps goes to -0.3, runs a
  // step and leaves 0.7 to wait. A long update of 2.5 steps would leave -1.5 and is set to 0, so
  // one call runs at most one step and drops the rest.
  m_timeAccum -= elapsed;
  if (m_timeAccum > 0)
    return true;
  m_timeAccum += GR_CLOTH_STEP;
  if (m_timeAccum < 0)
    m_timeAccum = 0;
  m_modelValue       = pose.userValue;
  // OutputVertices receives a palette without its size and checks m_maxGroup against this count.
  m_stepPaletteCount = pose.paletteCount;
  GrPoint3          f = force ? GrPoint3{force[0], force[1], force[2]} : GrPoint3{0, 0, 0};
  ClothPositionSet& c = m_cps[m_lodLevel];
  // The bone of the first vertex serves as the root that carries the cloth.
  const GrMatrix&   root = pose.palette[m_vertGroups.Count() ? m_vertGroups[0] : 0];
  bool              jump = false;
  if (m_needsReset) {
    m_transform = m_prevTransform = root;
    m_scale                       = GrMatrixGetMaxScale(root);
    if (m_scale != 1)
      ScaleRestLengths(m_scale);
    // Until now the positions were in rest space; from here on they are in world space. Equal cur
    // and prev mean no starting velocity.
    for (uint32_t i = 0; i < c.vertexCount; ++i)
      c.cur[i] = c.prev[i] = Transform(root, c.prev[i]);
    m_needsReset = 0;
    jump         = true;
  }
  GrPoint3 d = Sub(Translation(root), Translation(m_transform));
  if (Dot(d, d) > JUMP_SQ) {
    for (uint32_t i = 0; i < c.vertexCount; ++i)
      c.cur[i] = c.prev[i] = Add(c.prev[i], d);
    jump = true;
  }
  // After a jump both transforms are the new root, so drawing does not sweep the cloth between the
  // two places.
  m_prevTransform = jump ? root : m_transform;
  m_transform     = root;
  float s         = GrMatrixGetMaxScale(m_transform);
  if (std::fabs(s - m_scale) > EPS) {
    // The lengths already include m_scale, so they change by the ratio: going from 2 to 3
    // multiplies them by 1.5.
    ScaleRestLengths(s / m_scale);
    m_scale = s;
  }
  // A push against the model's own movement, proportional to its speed.
  GrPoint3 v = Sub(Translation(m_transform), Translation(m_prevTransform));
  float    l = Dot(v, v);
  MathFastSqrt(&l);
  // Comes to -v / (GR_CLOTH_STEP * divisor): a larger divisor weakens the push, and one of 0 or
  // less turns it off. A jump is no real movement and is left out.
  if (l > EPS && !jump && divisor > 0)
    f = Add(f, Mul(v, -1.0f / l * (l / GR_CLOTH_STEP) / divisor));
  GrPoint3* cur  = c.cur.Ptr();
  GrPoint3* prev = c.prev.Ptr();
  // Verlet: the new position is 2 * cur - prev plus the force term, so cur = 3 and prev = 1 lead
  // to 5. It is written over prev, and the swap below makes it current without a third array.
  for (uint32_t i = 0; i < c.vertexCount; ++i)
    prev[i] = Add(Sub(Mul(cur[i], 2), prev[i]), Mul(f, STEP_SQ));
  c.cur.Swap(&c.prev);
  for (uint32_t j = 0; j < c.lockedRest.Count(); ++j)
    c.lockedWorld[j] = Transform(pose.palette[m_vertGroups[j]], c.lockedRest[j]);
  // Locked vertices and collisions are applied inside Relax, so they need at least one iteration.
  for (uint32_t it = 0; it < iterations; ++it)
    Relax(c, pose);
  // Otherwise the corrections Relax has just made after the jump would count as velocity in the
  // next step.
  if (jump)
    memcpy(c.prev.Ptr(), c.cur.Ptr(), c.cur.Bytes());

  // The box of the positions in the root's space: all eight corners go
  // through the general inverse, so rotation and uneven scale keep it whole.
  GrPoint3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
  for (const GrPoint3& p : c.cur) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  GrMatrix inv = m_transform;
  GrMatrixInverse(&inv);
  GrPoint3 bmin{INFINITY, INFINITY, INFINITY}, bmax{-INFINITY, -INFINITY, -INFINITY};
  for (int k = 0; k < 8; ++k) {
    // The bits of k choose the corner: k = 5 takes hi.x, lo.y and hi.z.
    GrPoint3 q = Transform(inv, {k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z});
    bmin       = {std::min(bmin.x, q.x), std::min(bmin.y, q.y), std::min(bmin.z, q.z)};
    bmax       = {std::max(bmax.x, q.x), std::max(bmax.y, q.y), std::max(bmax.z, q.z)};
  }
  SetBounds(bmin, bmax);
  ComputeNormals();
  return true;
}

bool GrClothStep(HGrCloth cloth, float elapsed, uint32_t iterations, const GrClothPose& pose, const float force[3],
                 float inertiaDivisor) {
  CIGrCloth* c = IGrClothGet(cloth);
  return c && c->Step(elapsed, iterations, pose, force, inertiaDivisor);
}

bool GrClothUpdate(HGrCloth cloth, float elapsed, uint32_t iterations, HGrModel model, uint32_t submodel,
                   const float force[3], float inertiaDivisor) {
  CIGrCloth* c = IGrClothGet(cloth);
  if (!c)
    return false;
  // Returns before the model is asked, so a disabled cloth succeeds even without a pose.
  if (!s_enabled)
    return true;
  GrClothPose pose{};
  if (!IGrModelGetClothPose(model, submodel, &pose))
    return Fail(c, "its model gives no bone palette");
  return c->Step(elapsed, iterations, pose, force, inertiaDivisor);
}

bool CIGrCloth::OutputVertices(uint32_t, void* vertices, uint32_t fvf, uint32_t indexCount, uint16_t* indices,
                               const GrMatrix* palette, const GrMatrix*, uint32_t* transformed, uint32_t) {
  ASSERTMSG(fvf == m_fvf, "vertexFvf == m_fvf");
  ASSERTMSG(indexCount == m_ib[m_lodLevel].Count(), "indexCount == m_ib[m_lodLevel].Count()");
  uint32_t verts = m_lodVertexCount[m_lodLevel];
  ASSERTMSG(verts <= m_restPositions.Count(), "verts <= m_restPositions.Count()");
  ASSERTMSG(verts == m_normals.Count() && verts == m_normalsPrev.Count(),
            "verts == m_normals.Count() && verts == m_normalsPrev.Count()");
  // The palette has the size met at the last step; before it, nothing is
  // known of it and nothing is drawn.
  if (!palette || m_maxGroup >= m_stepPaletteCount)
    return Fail(this, "drawn before a step with its bone palette");
  bool soft = (m_flags & GR_CLOTH_SOFT_LOCK) != 0;
  if (soft && (m_vertGroups.Count() < verts || m_softLock.Count() != m_cps[0].vertexCount - m_numLockedVerts))
    return Fail(this, "soft lock without bones or weights for every vertex");
  // The share of the current step already elapsed: with 0.7 of a step still to wait, t is 0.3.
  float    t = 1 - m_timeAccum / GR_CLOTH_STEP;
  GrMatrix blend;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k)
      blend.m[r][k] = m_prevTransform.m[r][k] + t * (m_transform.m[r][k] - m_prevTransform.m[r][k]);
  blend.flags = m_prevTransform.flags | m_transform.flags;
  GrMatrixInverse(&blend);
  GrMatrix x;
  // Takes simulated points out of the blended root's space and into that of the palette being
  // drawn, so the cloth follows the current pose between steps.
  GrMatrixMultiplyInto(&x, palette[0], blend);
  s_skinned.SetCount(std::max(s_skinned.Count(), verts));
  s_outPos.SetCount(std::max(s_outPos.Count(), verts));
  s_outNormal.SetCount(std::max(s_outNormal.Count(), verts));
  const ClothPositionSet& c = m_cps[m_lodLevel];
  for (uint32_t i = 0; i < verts; ++i) {
    bool locked = i < m_numLockedVerts;
    // Rest positions are indexed by the level's own numbers, which works because level 1 keeps
    // level 0's leading vertices. Locked vertices are skinned directly and so do not lag behind
    // their bones.
    if (locked || soft)
      s_skinned[i] = Transform(palette[m_vertGroups[i]], m_restPositions[i]);
    if (locked) {
      s_outPos[i] = s_skinned[i];
    } else {
      GrPoint3 p = Transform(x, Add(c.prev[i], Mul(Sub(c.cur[i], c.prev[i]), t)));
      // Weight 0 keeps the simulated position, 1 gives the skinned one, and 0.25 moves a quarter
      // of the way.
      if (soft)
        p = Add(p, Mul(Sub(s_skinned[i], p), m_softLock[i - m_numLockedVerts]));
      s_outPos[i] = p;
    }
    // Level 0 blends the normals of two steps like the positions; level 1 takes the latest as they
    // are.
    GrPoint3 n = m_lodLevel == 0 ? Add(m_normalsPrev[i], Mul(Sub(m_normals[i], m_normalsPrev[i]), t)) : m_normals[i];
    s_outNormal[i] = Rotate(x, n);
  }
  const CGrClothWriter* front = GrClothFindWriter(m_texCoordCount, 0);
  ASSERTMSG(front, "output");
  uint8_t* dest = static_cast<uint8_t*>(vertices);
  front->Write(dest, verts, s_outPos.Ptr(), s_outNormal.Ptr(), m_texCoords.Ptr());
  if (m_doubleSided) {
    const CGrClothWriter* back = GrClothFindWriter(m_texCoordCount, 1);
    ASSERTMSG(back, "output");
    // The back copy starts right after the front vertices, matching the index offset SetUpLevel
    // added. The buffer must hold 2 * verts vertices.
    back->Write(dest + (size_t)verts * m_vertexSize, verts, s_outPos.Ptr(), s_outNormal.Ptr(), m_texCoords.Ptr());
  }
  if (indexCount)
    memcpy(indices, m_ib[m_lodLevel].Ptr(), m_ib[m_lodLevel].Bytes());
  *transformed = 1;
  return true;
}
