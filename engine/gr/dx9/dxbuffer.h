#pragma once
// Inside the Direct3D 9 back end: vertex and index buffers sub-allocated by
// a bump pointer, and the device copies of geosets and dynamic sources.

#include "base/rtl/list.h"
#include "base/rtl/pool.h"
#include "engine/gr/dx9/dxint.h"
#include "engine/gr/gr.h"

namespace IDx9 {

struct DxBuffer;

enum : uint32_t {
  BUFFER_GUARD_VALUE   = 0xBFFBB0F0,
  BUFFER_GUARD_DEAD    = 0xDEADBEEF,
  BUFFER_SHARED_SIZE   = 0x40000,
  BUFFER_DEDICATED_MIN = 2 * BUFFER_SHARED_SIZE / 3,  // 174,762 bytes
  BUFFER_IDLE_FRAMES   = 600,
  BUFFER_MAX_BYTES     = 64u << 20,
};

struct DxBufferAlloc {
  CListLink bufferLink;
  DxBuffer* buffer;  // none once the allocation has lost its buffer
  uint32_t  fvf;     // Direct3D format code of vertices, 0 for indices
  uint32_t  guardValue;
  uint32_t  offset;  // a multiple of the stride
  uint32_t  size;    // bytes reserved, padding in front included
  uint32_t  stride;
  uint32_t  used;    // count * stride
  CListLink retiredLink;
  CListLink liveLink;
};

struct DxBuffer {
  IDirect3DIndexBuffer9*  index;
  IDirect3DVertexBuffer9* vertex;
  uint32_t                fill;
  uint32_t                live;
  uint32_t                dynamic;
  CListLink               allLink;   // the allocator's buffer list, most recently used last
  CListLink               kindLink;  // its shared or dedicated list
  uint32_t                lastUsed;
  uint32_t                lastLocked;
  uint32_t                size;
  LIST_DECLARE(DxBufferAlloc, bufferLink) allocs;
};

enum { KIND_INDEX = 0, KIND_VERTEX = 1 };

struct DxGeosetVertices {
  DxBufferAlloc* vertex;
  uint32_t       fvf;
  uint32_t       worldSpace;
};
struct DxGeosetIndices {
  DxBufferAlloc* index;
  uint32_t       count;
};

class DxBufferAllocator {
 public:
  DxBufferAllocator();
  ~DxBufferAllocator();
  // None when the byte count passes 64 MiB or no buffer can be made.
  DxBufferAlloc* Alloc(CDxContext* context, int kind, uint32_t stride, uint32_t count, bool dynamic);
  void           Retire(DxBufferAlloc* alloc);
  void*          Lock(CDxContext* context, DxBufferAlloc* alloc);
  void           Unlock(DxBufferAlloc* alloc);
  void           EndFrame(CDxContext* context);
  void           DestroyBuffer(DxBuffer* buffer);

  LIST_DECLARE(DxBufferAlloc, liveLink) m_live;
  LIST_DECLARE(DxBuffer, allLink) m_buffers;
  LIST_DECLARE(DxBuffer, kindLink) m_shared[2];
  LIST_DECLARE(DxBuffer, kindLink) m_dedicated[2];
  LIST_DECLARE(DxBufferAlloc, retiredLink) m_retired;
  uint32_t                m_frame;
  TPool<DxBufferAlloc>    m_pool;
  CArray<DxGeosetVertices> m_geosetVertices;
  CArray<DxGeosetIndices>  m_geosetIndices;
  // What is selected on the device.
  DxBuffer* m_currentIndices;
  DxBuffer* m_currentVertices;
  uint32_t  m_currentStride;

 private:
  DxBuffer* Create(CDxContext* context, int kind, uint32_t size, bool dynamic);
  void      Return(DxBufferAlloc* alloc);
};

}  // namespace IDx9

IDx9::DxBufferAllocator* IDxBufferGetAllocator(CDxContext* context);
void                     IDxBufferEndFrame(CDxContext* context);
void                     IDxBufferDestroyAll(CDxContext* context);
void                     IDxBufferSelectVertices(CDxContext* context, IDx9::DxBufferAlloc* alloc);
void                     IDxBufferSelectIndices(CDxContext* context, IDx9::DxBufferAlloc* alloc);
void                     DxBufferAllocGetRange(const IDx9::DxBufferAlloc* alloc, uint32_t* first, uint32_t* count);
uint32_t                 DxBufferAllocGetFvf(const IDx9::DxBufferAlloc* alloc);

// Item flags of a depth-sorted draw: nearest, average or farthest vertex.
enum : uint32_t {
  DX_SORT_NEAREST  = 0x20000,
  DX_SORT_AVERAGE  = 0x40000,
  DX_SORT_FARTHEST = 0x80000,
  DX_SORT_MASK     = 0xE0000,
};
// Orders the triangles of count indices by the key of their vertex
// distances, larger keys first, ties by their indices; a trailing partial
// triangle stays where it is.
void IDxSortTriangles(uint16_t* indices, uint32_t count, const float* distances, uint32_t mode);

// Shader flags that shape a geoset's device vertices.
enum : uint32_t {
  DX_SHADER_LIT           = 0x80000,
  DX_SHADER_NORMAL        = 0x100000,
  DX_SHADER_TANGENT_FRAME = 0x200000,
};
// The allocations of a static geoset, rebuilt when lost. transforms are the
// draw's model transforms (per group), plane the view plane for depth sorts
// (per group too). False when the geoset cannot be drawn this time.
struct DxGeosetDraw {
  uint32_t        geosetId;
  uint32_t        shaderFlags;
  uint32_t        itemFlags;
  uint32_t        maxBones;
  const GrMatrix* transforms;      // the model's transform records (slot 40)
  uint32_t        transformCount;  // how many there are
  const GrPlane*  planes;
};
bool IDxBufferGetGeoset(CDxContext* context, const DxGeosetDraw& draw, uint32_t* worldSpace, uint32_t* fvf,
                        IDx9::DxBufferAlloc** vertices, IDx9::DxBufferAlloc** indices, uint32_t* indexCount);
// Per-frame allocations of a dynamic source; indices is none without any.
bool IDxBufferBuildDynamic(CDxContext* context, uint32_t sourceId, uint32_t stateId, const GrMatrix* transforms,
                           uint32_t* worldSpace, uint32_t* fvf, IDx9::DxBufferAlloc** vertices,
                           IDx9::DxBufferAlloc** indices, uint32_t* vertexCount);
void IDxBufferReleaseGeosetVertices(CDxContext* context, uint32_t geosetId);
void IDxBufferReleaseGeosetIndices(CDxContext* context, uint32_t geosetId);
