#pragma once
// Inside the graphics layer: dynamic geometry sources, whose vertices and
// indices are produced whenever the back end draws them, and the dynaset.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grint.h"

class CIGrDynamicSource : public CIGrIdObject {
 public:
  // One group placed by one transform.
  explicit CIGrDynamicSource(uint32_t transformIndex);
  // groupCount 0 means 1; counts (each non-zero) and indices may be none.
  CIGrDynamicSource(uint32_t groupCount, const uint32_t* groupTransformCounts, uint32_t indexCount,
                    const uint32_t* transformIndices);
  ~CIGrDynamicSource() override;

  virtual uint32_t GetUserValue() { return 0; }
  virtual uint32_t GetVertexFvf() = 0;
  // Writes the vertices and indices; sets *transformed to 1 when the vertices
  // are already placed by their groups' transforms. False when the source
  // cannot be drawn as asked (logged): the back end skips the draw.
  virtual bool     OutputVertices(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                                  uint16_t* indices, const GrMatrix* modelTransforms, const GrMatrix* view,
                                  uint32_t* transformed, uint32_t passThrough) = 0;
  virtual uint32_t GetIndexCount() { return 0; }
  virtual uint32_t GetVertexCount() = 0;

  void GetGroupBounds(GrBound* out) const;
  void GetTransformLayout(const uint32_t** groupTransformCounts, const uint32_t** transformIndices) const;
  void SetBounds(const GrPoint3& min, const GrPoint3& max);
  void ResetBounds() { GrBoundClear(&m_bounds); }

  GrBound          m_bounds;
  CArray<uint32_t> m_groupTransformCount;
  CArray<uint32_t> m_transformIndex;
  uint32_t         m_transformCount;
  uint32_t         m_groupCount;
};

class CIGrDynaset : public CIGrDynamicSource {
 public:
  CIGrDynaset(uint32_t fvf, uint32_t transformIndex);

  uint32_t GetVertexFvf() override { return m_vertexFvf; }
  bool     OutputVertices(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                          uint16_t* indices, const GrMatrix* modelTransforms, const GrMatrix* view,
                          uint32_t* transformed, uint32_t passThrough) override;
  uint32_t GetIndexCount() override { return m_index.Count(); }
  uint32_t GetVertexCount() override { return m_vertexCount; }

  uint32_t         m_indicesLocked  = 0;
  uint32_t         m_verticesLocked = 0;
  CArray<uint16_t> m_index;
  CArray<uint8_t>  m_vertices;
  uint32_t         m_vertexCount = 0;
  uint32_t         m_vertexFvf;
  uint32_t         m_vertexSize;
};

enum : uint32_t { GR_DYNAMIC_MAX_BYTES = 64u << 20 };

// The source of a handle or of an id; another kind is fatal.
CIGrDynamicSource* IGrDynamicGet(HandleRec* handle);
CIGrDynamicSource* IGrDynamicLookup(uint32_t id);

// Back-end entries (callback slots 10 to 13); the output names the transform
// state whose view the source may need.
uint32_t DdiDynamicGetFvf(uint32_t id);
uint32_t DdiDynamicGetIndexCount(uint32_t id);
uint32_t DdiDynamicGetVertexCount(uint32_t id);
int      DdiDynamicOutputVertices(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                                  uint16_t* indices, uint32_t sourceId, uint32_t stateId,
                                  const GrMatrix* modelTransforms, uint32_t* transformed, uint32_t passThrough);
