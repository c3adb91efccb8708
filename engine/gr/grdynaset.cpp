// Dynamic geometry sources and dynasets.
#include "engine/gr/grdynaset.h"

#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"

namespace {

// GrDynasetCreate passes this key to HandleCreate and IGrDynamicGet passes it again on lookup, so
// both must keep using the same one.
constexpr uint32_t KEY_DYNASET = HandleKey("grgm");
// Inclusive on both sides: SetBounds takes a max coordinate of 1000000 and clears the bound for
// 1000001.
constexpr float    BOUND_LIMIT = 1000000;

// The downcast is unchecked. IGrDynamicGet yields the base type, which other sources share, so the
// handle must come from GrDynasetCreate.
CIGrDynaset* Dynaset(HGrDynaset handle) { return static_cast<CIGrDynaset*>(IGrDynamicGet(handle)); }

}  // namespace

// The transform count has to cover the highest index used, hence the index plus one: transform 5
// gives a count of 6.
CIGrDynamicSource::CIGrDynamicSource(uint32_t transformIndex)
    : m_groupTransformCount(1), m_transformIndex(1), m_transformCount(transformIndex + 1), m_groupCount(1) {
  // The limit also keeps the addition in the initializer from wrapping: 0xFFFFFFFF + 1 would give
  // a count of 0.
  ASSERTMSG(transformIndex < 0xFFFF, "transformIndex < 0xFFFF");
  GrBoundClear(&m_bounds);
  m_groupTransformCount.SetCount(1);
  m_groupTransformCount[0] = 1;
  m_transformIndex.SetCount(1);
  m_transformIndex[0] = transformIndex;
  // The id is taken under the same kind that IGrDynamicLookup asks for, which is how the back end
  // reaches the source.
  TakeId(DDI_ID_DYNAMIC);
}

// Normalizes loose input: no groups becomes one, missing counts become 1 and missing indices
// become 0. The transform count starts at 1 and follows the highest index.
CIGrDynamicSource::CIGrDynamicSource(uint32_t groupCount, const uint32_t* groupTransformCounts, uint32_t indexCount,
                                     const uint32_t* transformIndices)
    : m_transformCount(1), m_groupCount(groupCount ? groupCount : 1) {
  GrBoundClear(&m_bounds);
  m_groupTransformCount.SetCount(m_groupCount);
  for (uint32_t g = 0; g < m_groupCount; ++g) {
    m_groupTransformCount[g] = groupTransformCounts ? groupTransformCounts[g] : 1;
    ASSERTMSG(m_groupTransformCount[g], "m_groupTransformCount[group]");
  }
  // At least one index per group; those beyond the given ones are 0.
  uint32_t entries = indexCount < m_groupCount ? m_groupCount : indexCount;
  m_transformIndex.SetCount(entries);
  for (uint32_t i = 0; i < entries; ++i) {
    // Once entries has been raised to the group count, i can pass the end of the caller's array.
    // For 3 groups and the indices {7, 2} the result is {7, 2, 0}.
    m_transformIndex[i] = transformIndices && i < indexCount ? transformIndices[i] : 0;
    ASSERTMSG(m_transformIndex[i] < 0xFFFF, "transformIndex < 0xFFFF");
    // Running maximum plus one: {7, 2, 0} lifts the count to 8 at the first entry and leaves it
    // there.
    if (m_transformIndex[i] + 1 > m_transformCount)
      m_transformCount = m_transformIndex[i] + 1;
  }
  TakeId(DDI_ID_DYNAMIC);
}

CIGrDynamicSource::~CIGrDynamicSource() {}

// The groups share one bound, so out needs room for m_groupCount copies of it.
void CIGrDynamicSource::GetGroupBounds(GrBound* out) const {
  for (uint32_t g = 0; g < m_groupCount; ++g)
    out[g] = m_bounds;
}

// Hands out the source's own arrays without copying. The pointers are good only while the source
// lives and the arrays are not resized.
void CIGrDynamicSource::GetTransformLayout(const uint32_t** groupTransformCounts,
                                           const uint32_t** transformIndices) const {
  *groupTransformCounts = m_groupTransformCount.Ptr();
  *transformIndices     = m_transformIndex.Ptr();
}

void CIGrDynamicSource::SetBounds(const GrPoint3& min, const GrPoint3& max) {
  // Written as "within" so that NaN fails too.
  bool within = min.x >= -BOUND_LIMIT && min.y >= -BOUND_LIMIT && min.z >= -BOUND_LIMIT && max.x <= BOUND_LIMIT &&
                max.y <= BOUND_LIMIT && max.z <= BOUND_LIMIT && std::isfinite(max.x + max.y + max.z) &&
                std::isfinite(min.x + min.y + min.z);
  // The comparisons let some infinities through, such as a min.x of +INFINITY. Those make the
  // coordinate sum non-finite, so the isfinite tests reject them.
  if (within)
    GrBoundFromBox(&m_bounds, min, max);
  else
    GrBoundClear(&m_bounds);
}

// The vertex size is fixed here for the dynaset's whole life, so the format must already have
// passed GrFvfIsValid, as GrDynasetCreate ensures.
CIGrDynaset::CIGrDynaset(uint32_t fvf, uint32_t transformIndex)
    : CIGrDynamicSource(transformIndex), m_index(128), m_vertices(256), m_vertexFvf(fvf),
      m_vertexSize(GrFvfGetVertexSize(fvf)) {}

// The caller sizes both buffers from GetVertexCount and GetIndexCount, and the asserts hold it to
// those numbers. The indices are checked before anything is written, so a false return leaves the
// buffers and *transformed untouched.
bool CIGrDynaset::OutputVertices(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                                 uint16_t* indices, const GrMatrix*, const GrMatrix*, uint32_t* transformed,
                                 uint32_t) {
  ASSERTMSG(fvf == m_vertexFvf, "vertexFvf == m_vertexFvf");
  ASSERTMSG(indexCount == m_index.Count(), "indexCount == m_index.Count()");
  ASSERTMSG(vertexCount == m_vertexCount, "vertexCount == m_vertexCount");
  for (uint16_t index : m_index)
    if (index >= m_vertexCount) {
      // With 2 vertices, the indices {1, 0, 1} pass and {0, 1, 2} stop here at index 2.
      LogMsg(2, "Dynaset %u: index %u beyond its %u vertices; not drawn.\n", m_id, index, m_vertexCount);
      return false;
    }
  memcpy(vertices, m_vertices.Ptr(), (size_t)m_vertexCount * m_vertexSize);
  *transformed = 0;
  // Without indices the caller may pass a null index buffer, which memcpy must not be given even
  // for zero bytes.
  if (m_index.Count())
    memcpy(indices, m_index.Ptr(), m_index.Bytes());
  return true;
}

// Handles lead to a source here and ids do in IGrDynamicLookup; both return the base type.
CIGrDynamicSource* IGrDynamicGet(HandleRec* handle) {
  return static_cast<CIGrDynamicSource*>(IGrIdFromHandle(handle, KEY_DYNASET, DDI_ID_DYNAMIC));
}

CIGrDynamicSource* IGrDynamicLookup(uint32_t id) {
  return static_cast<CIGrDynamicSource*>(IGrIdLookup(DDI_ID_DYNAMIC, id));
}

// Returns null, after logging, for a bad format or transform index. The caller gives the handle up
// with HandleRelease.
HGrDynaset GrDynasetCreate(uint32_t vertexFormat, uint32_t transformIndex) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  // Comes before construction because the constructor derives the vertex size from the format.
  if (!GrFvfIsValid(vertexFormat)) {
    LogMsg(2, "Dynaset refused: vertex format 0x%x.\n", vertexFormat);
    return nullptr;
  }
  // The same limit the constructor asserts, turned into an ordinary refusal for callers.
  if (transformIndex >= 0xFFFF) {
    LogMsg(2, "Dynaset refused: transform index %u.\n", transformIndex);
    return nullptr;
  }
  return HandleCreate(new CIGrDynaset(vertexFormat, transformIndex), "HGrDynaset", KEY_DYNASET);
}

// Sizes the vertex storage and returns it for writing in place. The old vertex count is replaced
// at once, not at the unlock.
void* GrDynasetLockVertices(HGrDynaset dynaset, unsigned vertexCount) {
  CIGrDynaset* d = Dynaset(dynaset);
  ASSERTMSG(!d->m_verticesLocked, "!m_verticesLocked");
  // Set before the size check, so a refused lock still counts as locked: GrDynasetUnlockVertices
  // is due after a null return too, or the next lock asserts.
  d->m_verticesLocked = 1;
  // Widened before multiplying: 0x40000000 vertices of 24 bytes are 0x600000000 bytes, whose low
  // 32 bits are 0 and would pass the check.
  uint64_t bytes      = (uint64_t)vertexCount * d->m_vertexSize;
  if (bytes > GR_DYNAMIC_MAX_BYTES) {
    LogMsg(2, "Dynaset %u: %u vertices are more than 64 MiB.\n", d->m_id, vertexCount);
    // The count and the storage are emptied together, because OutputVertices copies as many bytes
    // as the count asks for.
    d->m_vertexCount = 0;
    d->m_vertices.SetCount(0);
    return nullptr;
  }
  d->m_vertexCount = vertexCount;
  // The storage is counted in bytes, not vertices. The limit above means the cast to 32 bits loses
  // nothing.
  d->m_vertices.SetCount((uint32_t)bytes);
  return d->m_vertices.Ptr();
}

// The bound comes from the caller and is not computed from the vertices. Corners that SetBounds
// rejects leave it cleared.
void GrDynasetUnlockVertices(HGrDynaset dynaset, const GrPoint3& min, const GrPoint3& max) {
  CIGrDynaset* d = Dynaset(dynaset);
  ASSERTMSG(d->m_verticesLocked, "m_verticesLocked");
  d->m_verticesLocked = 0;
  d->SetBounds(min, max);
}

// Indices have their own lock flag, so they and the vertices may be locked at the same time.
uint16_t* GrDynasetLockIndices(HGrDynaset dynaset, unsigned count) {
  CIGrDynaset* d = Dynaset(dynaset);
  ASSERTMSG(!d->m_indicesLocked, "!m_indicesLocked");
  d->m_indicesLocked = 1;
  // In 32 bits, 0x80000000 indices times 2 would wrap to 0. The largest count accepted is
  // 33554432.
  if ((uint64_t)count * 2 > GR_DYNAMIC_MAX_BYTES) {
    LogMsg(2, "Dynaset %u: %u indices are more than 64 MiB.\n", d->m_id, count);
    d->m_index.SetCount(0);
    return nullptr;
  }
  d->m_index.SetCount(count);
  return d->m_index.Ptr();
}

// Ends the index lock only; the vertices have their own unlock, which also takes the bound.
void GrDynasetUnlock(HGrDynaset dynaset) {
  CIGrDynaset* d = Dynaset(dynaset);
  ASSERTMSG(d->m_indicesLocked, "m_indicesLocked");
  d->m_indicesLocked = 0;
}

// Copies the caller's indices in one call, without a lock. Values are not compared with the vertex
// count until OutputVertices, so indices may be set before the vertices.
void GrDynasetSetIndices(HGrDynaset dynaset, unsigned count, const uint16_t* indices) {
  CIGrDynaset* d = Dynaset(dynaset);
  if (!count || (uint64_t)count * 2 > GR_DYNAMIC_MAX_BYTES) {
    if (count)
      LogMsg(2, "Dynaset %u: %u indices are more than 64 MiB.\n", d->m_id, count);
    // Gives the storage back as well, unlike a lock with a small count, which keeps it for reuse.
    d->m_index.Clear();
    d->m_index.Trim();
    return;
  }
  d->m_index.SetCountExact(count);
  memcpy(d->m_index.Ptr(), indices, (size_t)count * 2);
}

// The lookup result is used at once in these entries, so the id must name a live dynamic source.
uint32_t DdiDynamicGetFvf(uint32_t id) { return IGrDynamicLookup(id)->GetVertexFvf(); }
uint32_t DdiDynamicGetIndexCount(uint32_t id) { return IGrDynamicLookup(id)->GetIndexCount(); }
uint32_t DdiDynamicGetVertexCount(uint32_t id) { return IGrDynamicLookup(id)->GetVertexCount(); }

// Resolves both ids and hands the source the view held in the transform state. The buffers must
// match the counts reported by the two entries above.
int DdiDynamicOutputVertices(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                             uint16_t* indices, uint32_t sourceId, uint32_t stateId, const GrMatrix* modelTransforms,
                             uint32_t* transformed, uint32_t passThrough) {
  CIGrDynamicSource*  source = IGrDynamicLookup(sourceId);
  CIGrTransformState* state  = static_cast<CIGrTransformState*>(IGrIdLookup(DDI_ID_TRANSFORM, stateId));
  return source->OutputVertices(vertexCount, vertices, fvf, indexCount, indices, modelTransforms, &state->m_view,
                                transformed, passThrough);
}
