#pragma once
// Inside the graphics layer: geosets, their shared geometry records, the hit
// queries with explicit placements and the back end's reads.

#include <atomic>
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grint.h"

// The geometry of a geoset. Never changed once built: a new index list makes
// a new record, so one that a copy or the back end holds stays intact.
class CIGrGeosetData {
 public:
  CIGrGeosetData() : m_refCount(0) {}
  virtual ~CIGrGeosetData();
  void     AddRef() { ++m_refCount; }
  void     Release();
  int32_t  GetRefCount() const { return m_refCount; }

  std::atomic<int32_t> m_refCount;
  uint16_t*            m_indices     = nullptr;  // three per triangle, each below m_activeVertexCount
  uint32_t             m_indexCount  = 0;
  uint32_t             m_activeGroupCount  = 0;
  uint32_t             m_activeVertexCount = 0;
  uint8_t*             m_vertices    = nullptr;  // m_vertexCount * m_stride bytes, sorted by group
  CArray<uint32_t>     m_groupVertexCount;
  CArray<uint32_t>     m_groupTransformCount;  // 1 to 4 each
  CArray<uint32_t>     m_transformIndex;       // consumed group by group
  uint32_t             m_fvf         = 0;
  uint32_t             m_vertexCount = 0;
  uint32_t             m_stride      = 0;
  uint32_t             m_transformCount = 1;
};

class CIGrGeoset : public CIGrIdObject {
 public:
  explicit CIGrGeoset(CIGrGeosetData* data);
  ~CIGrGeoset() override;
  CIGrGeosetData* m_data;
};

enum : uint32_t { GR_GEOSET_MAX_BYTES = 64u << 20 };

// The geoset of a handle; a handle of another kind is fatal.
CIGrGeoset* IGrGeosetGet(HGrGeoset geoset);

// A direction counts as a unit vector when its squared length is within
// this of 1: pick rays are normalised with the approximate reciprocal square
// root, which is off by up to about half a percent.
constexpr float GR_UNIT_DIR_TOLERANCE = 0.02f;

// Hit queries in the space that placements map to: one matrix for all
// groups, or, with perGroup, matrix g for group g. Each returns 1 when it
// lowered *dist. A direction within GR_UNIT_DIR_TOLERANCE is made exactly
// unit; any other finds nothing. Not re-entrant: they share the module's
// scratch arrays.
int  IGrGeosetRayTest(const CIGrGeosetData& data, const GrMatrix* placements, bool perGroup, const GrPoint3& origin,
                      const GrPoint3& dir, float spread, float* dist);
int  IGrGeosetCylinderTest(const CIGrGeosetData& data, const GrMatrix* placements, bool perGroup,
                           const GrPoint3& origin, const GrPoint3& dir, float radius, float* dist);
void IGrGeosetCollectTriangles(const CIGrGeosetData& data, const GrMatrix* placements, bool perGroup,
                               const GrPoint3& origin, const GrPoint3& dir, float radius, CArray<GrPoint3>* out);

// One bound per group over its vertices.
void IGrGeosetGetGroupBounds(const CIGrGeosetData& data, GrBound* out);
// The merging copy: converts the vertices into destFvf at *vertexBase,
// positions by matrix and texture set 0 by texMatrix when given, appends the
// indices plus the vertex base and advances both counts.
void IGrGeosetAppend(const CIGrGeosetData& data, void* destVertices, uint32_t destFvf, uint16_t* destIndices,
                     unsigned* vertexBase, unsigned* indexCount, const GrMatrix& matrix, const GrMatrix* texMatrix);
// Sets texture set texCoord of count vertices of fvf to (u, v).
void IGrFvfFillTexCoord(void* vertices, void* verticesEnd, uint32_t fvf, unsigned texCoord, unsigned count, float u,
                        float v);

// Back-end reads (callback slots 16 and 17).
void DdiGeosetGetIndices(uint32_t id, uint32_t* indexCount, const uint16_t** indices, uint32_t* activeVertexCount);
void DdiGeosetGetVertices(uint32_t id, uint32_t* vertexCount, const void** vertices, uint32_t* fvf);
