// Geosets: creation, copies, new index lists and the back end's reads. Model
// data is checked here once, so that queries, conversions and the device
// never read outside the vertices.
#include "engine/gr/grgeoset.h"

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"

namespace {

// Builds geosets from caller data, replaces their index lists and hands their blocks to the back
// end. A handle leads to a CIGrGeoset, which holds one reference to a CIGrGeosetData with the
// vertices, indices and group tables. Build makes that data from scratch and CopyWith derives it
// from existing data; both return null on refusal, having freed the blocks the flags handed over.
// Changing a geoset means building complete new data and swapping the pointer, so a refused change
// leaves the old data in place.
constexpr uint32_t KEY_GEOSET = HandleKey("grgm");
constexpr uint32_t MAX_GROUP_TRANSFORMS = 4;

bool Refuse(const char* what) {
  LogMsg(2, "Geoset refused: %s.\n", what);
  return false;
}

// Takes over or copies a block of bytes; false when a taken-over block is
// smaller than the bytes it must hold.
bool TakeBlock(void** out, const void* source, size_t bytes, bool own) {
  // A block handed over becomes the geoset's even when its byte count is zero, so the destructor
  // frees it later. MemSize is asked for its size, so it must come from the same allocator.
  if (own) {
    if (bytes && (!source || MemSize(source) < bytes))
      return Refuse("a block handed over is smaller than its count");
    *out = const_cast<void*>(source);
    return true;
  }
  // A borrowed block of zero bytes succeeds with a null pointer, whatever source is.
  if (bytes && !source)
    return Refuse("no data for a non-zero count");
  *out = bytes ? MemAlloc(bytes, 0, __FILE__, __LINE__) : nullptr;
  if (bytes)
    memcpy(*out, source, bytes);
  return true;
}

// Whether the blocks handed over hold their counts, before anything reads them.
bool BlocksCover(uint32_t flags, const void* indices, uint64_t indexBytes, const void* vertices,
                 uint64_t vertexBytes) {
  // Borrowed blocks are not measured here: their size is known only to the caller. The byte counts
  // are 64-bit so that a huge count cannot wrap round to a small one and pass.
  if ((flags & GR_GEOSET_OWN_INDICES) && indexBytes && (!indices || MemSize(indices) < indexBytes))
    return false;
  if ((flags & GR_GEOSET_OWN_VERTICES) && vertexBytes && (!vertices || MemSize(vertices) < vertexBytes))
    return false;
  return true;
}

// The limit itself is out of range: with 4 vertices, 3 passes and 4 fails. A count of 0 passes
// without reading indices, which may then be null.
bool IndicesBelow(const uint16_t* indices, unsigned count, unsigned limit) {
  for (unsigned i = 0; i < count; ++i)
    if (indices[i] >= limit)
      return false;
  return true;
}

// The groups whose first vertex lies at or below the active count.
uint32_t ActiveGroups(const CIGrGeosetData& d) {
  uint32_t first = 0, groups = 0;
  // With group counts 4, 4, 4 and 5 active vertices, first goes 0, 4, 8 and the loop stops with 2
  // groups. With 4 active vertices the answer is also 2, since the second group starts exactly at
  // 4.
  while (groups < d.m_groupVertexCount.Count() && first <= d.m_activeVertexCount)
    first += d.m_groupVertexCount[groups++];
  return groups;
}

// Blocks without an own flag stay with the caller. Those with one are gone after a refusal too, so
// the caller must not free them again.
void FreeOwned(uint32_t flags, const void* indices, const void* vertices) {
  if (flags & GR_GEOSET_OWN_INDICES)
    MemFree(const_cast<void*>(indices));
  if (flags & GR_GEOSET_OWN_VERTICES)
    MemFree(const_cast<void*>(vertices));
}

CIGrGeosetData* Build(unsigned vertexCount, uint32_t fvf, const void* vertices, unsigned indexCount,
                      const uint16_t* indices, unsigned groupCount, const uint32_t* groupTransformCounts,
                      unsigned transformIndexCount, const uint32_t* transformIndices, uint32_t flags) {
  if (!groupCount)
    groupCount = 1;
  bool ok = true;
  // The order matters: block sizes are settled first, then the format and group count, and only
  // after the byte limits below does IndicesBelow walk the indices.
  if (!BlocksCover(flags, indices, (uint64_t)indexCount * 2, vertices,
                   (uint64_t)vertexCount * GrFvfGetVertexSize(fvf)))
    ok = Refuse("a block handed over is smaller than its count");
  else if (!GrFvfIsValid(fvf))
    ok = Refuse("the vertex format has no position, a gap in its texture sets or unknown bits");
  else if (groupCount > 1 && !(fvf & GR_FVF_GROUP))
    ok = Refuse("groups without the group flag");
  else if (groupCount > 256)
    ok = Refuse("more than 256 groups");
  uint64_t vertexBytes = (uint64_t)vertexCount * GrFvfGetVertexSize(fvf);
  if (ok && (vertexBytes > GR_GEOSET_MAX_BYTES || (uint64_t)indexCount * 2 > GR_GEOSET_MAX_BYTES))
    ok = Refuse("more than 64 MiB of vertices or indices");
  // Null indices are let through here; TakeBlock refuses them later if the count is not zero.
  if (ok && indices && !IndicesBelow(indices, indexCount, vertexCount))
    ok = Refuse("an index beyond the vertices");
  if (ok && groupTransformCounts)
    for (unsigned g = 0; g < groupCount; ++g)
      if (!groupTransformCounts[g] || groupTransformCounts[g] > MAX_GROUP_TRANSFORMS)
        ok = Refuse("a group placed by no transform or by more than four");
  // There is at least one slot per group, even when the caller passes fewer placements or none.
  unsigned transformCount = transformIndexCount > groupCount ? transformIndexCount : groupCount;
  uint32_t maxTransform   = 0;
  if (ok && transformIndices)
    for (unsigned i = 0; i < transformIndexCount; ++i) {
      if (transformIndices[i] >= 0xFFFF)
        ok = Refuse("a transform index beyond 65534");
      else if (transformIndices[i] > maxTransform)
        maxTransform = transformIndices[i];
    }
  if (!ok) {
    FreeOwned(flags, indices, vertices);
    return nullptr;
  }

  CIGrGeosetData* d = new CIGrGeosetData;
  d->m_fvf          = fvf;
  d->m_vertexCount  = vertexCount;
  d->m_stride       = GrFvfGetVertexSize(fvf);
  d->m_activeVertexCount = vertexCount;
  d->m_indexCount   = indexCount;
  void* v = nullptr;
  void* i = nullptr;
  // Both blocks are taken before either result is tested, so each one ends up in d or is dealt
  // with by itself. From here on, deleting d frees whatever it holds.
  bool  vOk = TakeBlock(&v, vertices, vertexBytes, flags & GR_GEOSET_OWN_VERTICES);
  bool  iOk = TakeBlock(&i, indices, (size_t)indexCount * 2, flags & GR_GEOSET_OWN_INDICES);
  d->m_vertices = vOk ? (uint8_t*)v : nullptr;
  d->m_indices  = iOk ? (uint16_t*)i : nullptr;
  if (!vOk && (flags & GR_GEOSET_OWN_VERTICES))
    MemFree(const_cast<void*>(vertices));
  if (!iOk && (flags & GR_GEOSET_OWN_INDICES))
    MemFree(const_cast<uint16_t*>(indices));
  if (!vOk || !iOk) {
    delete d;
    return nullptr;
  }

  // Group vertex counts: the histogram of the group words, which must rise.
  d->m_groupVertexCount.SetCount(groupCount);
  memset(d->m_groupVertexCount.Ptr(), 0, groupCount * 4);
  // Grouped formats without vertices take the other branch, where just one group is accepted and
  // its count becomes 0.
  if ((fvf & GR_FVF_GROUP) && vertexCount) {
    uint32_t last = 0;
    // Groups must form runs because later code finds a group's first vertex by adding up the
    // counts before it. Words 0 0 1 1 1 give counts 2 and 3; 0 1 0 is refused at the third vertex.
    // A group may be skipped and then has a count of 0.
    for (unsigned n = 0; n < vertexCount && ok; ++n) {
      uint32_t group;
      // The group word follows the 12-byte position, which is the first element of a vertex.
      memcpy(&group, d->m_vertices + (size_t)n * d->m_stride + 12, 4);
      // This test must come before the increment, as the word is used as an index into the counts.
      if (group >= groupCount)
        ok = Refuse("a group index beyond the group count");
      else if (group < last)
        ok = Refuse("vertices not sorted by group");
      else
        ++d->m_groupVertexCount[group];
      last = group;
    }
  } else {
    if (groupCount != 1)
      ok = Refuse("groups without grouped vertices");
    else
      d->m_groupVertexCount[0] = vertexCount;
  }
  if (!ok) {
    // The blocks already belong to d, and its destructor frees them. Calling FreeOwned here as
    // well would free them twice.
    delete d;
    return nullptr;
  }
  d->m_groupTransformCount.SetCount(groupCount);
  for (unsigned g = 0; g < groupCount; ++g)
    d->m_groupTransformCount[g] = groupTransformCounts ? groupTransformCounts[g] : 1;
  d->m_transformIndex.SetCount(transformCount);
  memset(d->m_transformIndex.Ptr(), 0, transformCount * 4);
  // Slots beyond the given indices keep transform 0. Three groups with indices 5 and 7 give 5, 7,
  // 0 and a transform count of 8.
  if (transformIndices)
    memcpy(d->m_transformIndex.Ptr(), transformIndices, transformIndexCount * 4);
  // Without indices the highest transform is 0, so the count is 1. Refusing 65535 and above keeps
  // the sum from overflowing.
  d->m_transformCount   = maxTransform + 1;
  d->m_activeGroupCount = groupCount;
  return d;
}

// A copy of source's vertices, groups and placements with new indices.
CIGrGeosetData* CopyWith(const CIGrGeosetData& s, unsigned indexCount, const uint16_t* indices,
                         unsigned activeVertexCount, uint32_t flags) {
  bool ok = true;
  // Only indices can be handed over here, so the flags are masked and an own-vertices flag has no
  // effect. The null test further down must stay ahead of IndicesBelow, which reads the array.
  if (!BlocksCover(flags & GR_GEOSET_OWN_INDICES, indices, (uint64_t)indexCount * 2, nullptr, 0))
    ok = Refuse("a block handed over is smaller than its count");
  else if (activeVertexCount > s.m_vertexCount)
    ok = Refuse("an active vertex count beyond the vertices");
  else if ((uint64_t)indexCount * 2 > GR_GEOSET_MAX_BYTES)
    ok = Refuse("more than 64 MiB of indices");
  else if (indexCount && !indices)
    ok = Refuse("no indices for a non-zero count");
  else if (!IndicesBelow(indices, indexCount, activeVertexCount))
    ok = Refuse("an index beyond the active vertices");
  if (!ok) {
    FreeOwned(flags & GR_GEOSET_OWN_INDICES, indices, nullptr);
    return nullptr;
  }
  CIGrGeosetData* d = new CIGrGeosetData;
  void*           i = nullptr;
  if (!TakeBlock(&i, indices, (size_t)indexCount * 2, flags & GR_GEOSET_OWN_INDICES)) {
    FreeOwned(flags & GR_GEOSET_OWN_INDICES, indices, nullptr);
    delete d;
    return nullptr;
  }
  d->m_indices     = (uint16_t*)i;
  d->m_indexCount  = indexCount;
  d->m_fvf         = s.m_fvf;
  d->m_vertexCount = s.m_vertexCount;
  d->m_stride      = s.m_stride;
  d->m_transformCount = s.m_transformCount;
  size_t bytes     = (size_t)s.m_vertexCount * s.m_stride;
  // The vertices are duplicated and not shared, because each CIGrGeosetData frees its own block.
  d->m_vertices    = bytes ? (uint8_t*)MemAlloc(bytes, 0, __FILE__, __LINE__) : nullptr;
  if (bytes)
    memcpy(d->m_vertices, s.m_vertices, bytes);
  // A further per-group array added to CIGrGeosetData has to be listed here as well, or copies
  // will lack it.
  for (CArray<uint32_t> CIGrGeosetData::*a :
       {&CIGrGeosetData::m_groupVertexCount, &CIGrGeosetData::m_groupTransformCount,
        &CIGrGeosetData::m_transformIndex}) {
    (d->*a).SetCount((s.*a).Count());
    memcpy((d->*a).Ptr(), (s.*a).Ptr(), (s.*a).Count() * 4);
  }
  d->m_activeVertexCount = activeVertexCount;
  // ActiveGroups reads the group counts and the active vertex count from d, so both must be set
  // before this call.
  d->m_activeGroupCount  = ActiveGroups(*d);
  return d;
}

// A refusal from Build or CopyWith passes through as a null handle. Otherwise the CIGrGeoset
// constructor takes the first reference to the data.
HGrGeoset Wrap(CIGrGeosetData* data) {
  if (!data)
    return nullptr;
  return HandleCreate(new CIGrGeoset(data), "HGrGeoset", KEY_GEOSET);
}

}  // namespace

CIGrGeosetData::~CIGrGeosetData() {
  // Data that never got a reference also has a count of 0, which is what lets Build delete a
  // half-made object directly.
  ASSERTMSG(m_refCount == 0, "!m_refCount");
  MemFree(m_indices);
  MemFree(m_vertices);
}

// The value before the decrement decides: 1 means this was the last reference and the object goes.
// A value of 0 means a release without a matching AddRef.
void CIGrGeosetData::Release() {
  int32_t prev = m_refCount--;
  ASSERTMSG(prev, "prevCount");
  if (prev == 1)
    delete this;
}

CIGrGeoset::CIGrGeoset(CIGrGeosetData* data) : m_data(data) {
  data->AddRef();
  TakeId(DDI_ID_GEOSET);
}

CIGrGeoset::~CIGrGeoset() { m_data->Release(); }

CIGrGeoset* IGrGeosetGet(HGrGeoset geoset) {
  // The cast holds because Wrap creates handles with this key for CIGrGeoset objects, and their
  // constructor takes an id of this kind.
  return static_cast<CIGrGeoset*>(IGrIdFromHandle(geoset, KEY_GEOSET, DDI_ID_GEOSET));
}

HGrGeoset GrGeosetCreate(unsigned vertexCount, uint32_t vertexFormat, const void* vertices, unsigned indexCount,
                         const uint16_t* indices, uint32_t flags) {
  // Null transform counts make the single group use one transform, and with no indices that is
  // transform 0.
  return GrGeosetCreateGrouped(vertexCount, vertexFormat, vertices, indexCount, indices, 1, nullptr, 0, nullptr,
                               flags);
}

HGrGeoset GrGeosetCreateGrouped(unsigned vertexCount, uint32_t vertexFormat, const void* vertices,
                                unsigned indexCount, const uint16_t* indices, unsigned groupCount,
                                const uint32_t* groupTransformCounts, unsigned transformIndexCount,
                                const uint32_t* transformIndices, uint32_t flags) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  return Wrap(Build(vertexCount, vertexFormat, vertices, indexCount, indices, groupCount, groupTransformCounts,
                    transformIndexCount, transformIndices, flags));
}

HGrGeoset GrGeosetCreateCopy(HGrGeoset source, unsigned indexCount, const uint16_t* indices, uint32_t flags) {
  ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
  const CIGrGeosetData& s = *IGrGeosetGet(source)->m_data;
  // The full vertex count is passed as the active count, so a copy has every vertex active even if
  // SetData had lowered the source's count.
  return Wrap(CopyWith(s, indexCount, indices, s.m_vertexCount, flags));
}

bool GrGeosetSetData(HGrGeoset geoset, unsigned indexCount, const uint16_t* indices, unsigned activeVertexCount,
                     uint32_t flags) {
  CIGrGeoset*     g = IGrGeosetGet(geoset);
  // CopyWith reads the current data, so it has to finish before the Release below. On failure the
  // geoset is unchanged, but a block of indices handed over is gone.
  CIGrGeosetData* d = CopyWith(*g->m_data, indexCount, indices, activeVertexCount, flags);
  if (!d)
    return false;
  // New data starts without references, so the geoset takes its own here, in place of the
  // constructor that does it for a new geoset.
  d->AddRef();
  g->m_data->Release();
  g->m_data = d;
  IGrIdForget(DDI_ID_GEOSET, g->m_id);  // devices read it again
  return true;
}

// out needs room for one bound per group, empty groups included. With counts 2 and 3 and a stride
// of 16, group 1 starts at vertex 2, byte 32.
void IGrGeosetGetGroupBounds(const CIGrGeosetData& d, GrBound* out) {
  uint32_t first = 0;
  for (uint32_t g = 0; g < d.m_groupVertexCount.Count(); ++g) {
    uint32_t n = d.m_groupVertexCount[g];
    GrBoundFromPoints(&out[g], n, (const GrPoint3*)(d.m_vertices + (size_t)first * d.m_stride), d.m_stride);
    first += n;
  }
}

void IGrGeosetAppend(const CIGrGeosetData& d, void* destVertices, uint32_t destFvf, uint16_t* destIndices,
                     unsigned* vertexBase, unsigned* indexCount, const GrMatrix& matrix, const GrMatrix* texMatrix) {
  // One matrix is passed, so the vertices must have no group word or belong to group 0. destFvf
  // must not include the group flag, since the loop asserts against it when transforming.
  ConvertFvf(destVertices, *vertexBase, destFvf, d.m_vertices, d.m_fvf, d.m_vertexCount, &matrix, true);
  // The texture matrix is applied to set 0 of the vertices just written, so it must follow the
  // conversion, and the geoset's own coordinates stay as they are.
  if (texMatrix && GR_FVF_TEXCOORD_COUNT(destFvf))
    GrFvfTransformTexCoord(destVertices, *vertexBase, destFvf, 0, d.m_vertexCount, *texMatrix);
  // Indices are rebased with the old vertexBase, which is why the totals are raised only after the
  // loop: index 3 with a base of 100 becomes 103. The sum must stay below 65536, as the cast drops
  // higher bits.
  for (uint32_t i = 0; i < d.m_indexCount; ++i)
    destIndices[*indexCount + i] = (uint16_t)(d.m_indices[i] + *vertexBase);
  *vertexBase += d.m_vertexCount;
  *indexCount += d.m_indexCount;
}

void IGrFvfFillTexCoord(void* vertices, void* verticesEnd, uint32_t fvf, unsigned texCoord, unsigned count, float u,
                        float v) {
  unsigned texCount = GR_FVF_TEXCOORD_COUNT(fvf);
  ASSERTMSG(texCoord < texCount, "texCoord < texCount");
  size_t   stride = GrFvfGetVertexSize(fvf);
  // Masking with 0xFF removes the texture sets, so the size of what remains is the offset of set
  // 0. For format 0x301 and set 1 that is 12 + 8 = 20 bytes.
  uint8_t* curr   = (uint8_t*)vertices + GrFvfGetVertexSize(fvf & 0xFF) + 8 * texCoord;
  float    uv[2]  = {u, v};
  for (unsigned i = 0; i < count; ++i, curr += stride) {
    ASSERTMSG(curr < (uint8_t*)verticesEnd, "curr < destTerm");
    memcpy(curr, uv, 8);
  }
}

// The pointer leads into the geoset's own block, not to a copy. It is good only while that data is
// referenced, so it must be fetched again after GrGeosetSetData.
void DdiGeosetGetIndices(uint32_t id, uint32_t* indexCount, const uint16_t** indices, uint32_t* activeVertexCount) {
  const CIGrGeosetData& d = *static_cast<CIGrGeoset*>(IGrIdLookup(DDI_ID_GEOSET, id))->m_data;
  *indexCount             = d.m_indexCount;
  *indices                = d.m_indices;
  *activeVertexCount      = d.m_activeVertexCount;
}

// The count covers all stored vertices, not just the active ones; the active count comes from
// DdiGeosetGetIndices.
void DdiGeosetGetVertices(uint32_t id, uint32_t* vertexCount, const void** vertices, uint32_t* fvf) {
  const CIGrGeosetData& d = *static_cast<CIGrGeoset*>(IGrIdLookup(DDI_ID_GEOSET, id))->m_data;
  *vertexCount            = d.m_vertexCount;
  *vertices               = d.m_vertices;
  *fvf                    = d.m_fvf;
}
