// Vertex and index buffer allocators: allocations share 256 KB Direct3D
// buffers by a bump pointer, large ones get a buffer of their own; buffers
// are recycled at the end of a frame and dropped after 600 idle frames.
#include "engine/gr/dx9/dxbuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"

using namespace IDx9;

namespace {

// Places vertex and index data in Direct3D buffers and keeps converted geosets there between
// draws. A draw gets its allocations from IDxBufferGetGeoset or IDxBufferBuildDynamic, binds them
// with the two select functions, and leaves recycling to IDxBufferEndFrame. Allocations made for
// one frame sit on the retired list from birth; stored ones join it when replaced or released, and
// records on it are freed at the end of the frame. A buffer can vanish under a stored allocation,
// which shows as a null buffer pointer and makes the next draw rebuild it.
constexpr uint32_t COMPAT_NO_LOCK_FLAGS  = 0x100;
constexpr uint32_t COMPAT_SOFTWARE_SKIN  = 0x20000;

// The indices travel with the key, so a sorted triangle can be written back whole.
struct SortTriangle {
  float    key;
  uint16_t i[3];
};
// Scratch of the depth sort: grown, never shrunk.
CArray<SortTriangle> s_sortScratch(256);
CArray<float>        s_distances(256);
CArray<uint16_t>     s_sortedIndices(256);

// Larger keys come first, so the farthest triangles are drawn first. Ties are settled by the
// indices, which makes the result independent of the order in which equal triangles arrive.
inline bool Before(const SortTriangle& a, const SortTriangle& b) {
  if (a.key != b.key)
    return a.key > b.key;
  if (a.i[0] != b.i[0])
    return a.i[0] < b.i[0];
  if (a.i[1] != b.i[1])
    return a.i[1] < b.i[1];
  return a.i[2] < b.i[2];
}

// Quicksort with the middle element as pivot and an explicit stack that
// takes the larger part, so that it never holds more than log2(n) parts.
void QuickSort(SortTriangle* t, uint32_t n) {
  struct Part {
    uint32_t lo, hi;  // inclusive
  } stack[64];
  unsigned depth = 0;
  // Needs at least one triangle, as n - 1 would wrap for zero.
  uint32_t lo = 0, hi = n - 1;
  for (;;) {
    while (lo < hi) {
      // The pivot is copied, since the swaps below may move the element it came from. Rounding
      // down keeps it off the last position, so the left part is always shorter than the range and
      // the loop makes progress.
      SortTriangle pivot = t[lo + (hi - lo) / 2];
      uint32_t     i = lo, j = hi;
      for (;;) {
        while (Before(t[i], pivot))
          ++i;
        while (Before(pivot, t[j]))
          --j;
        // When the scans meet or cross, j is the last index of the left part.
        if (i >= j)
          break;
        SortTriangle swap = t[i];
        t[i]              = t[j];
        t[j]              = swap;
        ++i;
        --j;
      }
      // [lo, j] and [j + 1, hi]
      if (j - lo > hi - (j + 1)) {
        ASSERT(depth < 64);
        // The larger part waits on the stack while the smaller one is worked on, at most half the
        // range.
        stack[depth++] = Part{lo, j};
        lo             = j + 1;
      } else {
        ASSERT(depth < 64);
        stack[depth++] = Part{j + 1, hi};
        hi             = j;
      }
    }
    if (!depth)
      return;
    --depth;
    lo = stack[depth].lo;
    hi = stack[depth].hi;
  }
}

// Creates the allocator on first use. Code that must not bring one into being reads
// context->bufferAllocator directly.
DxBufferAllocator* Allocator(CDxContext* context) {
  if (!context->bufferAllocator)
    context->bufferAllocator = new DxBufferAllocator;
  return static_cast<DxBufferAllocator*>(context->bufferAllocator);
}

// Stamping the frame is what keeps a buffer in use from being dropped as idle.
void MoveToEnd(DxBufferAllocator* a, DxBuffer* b, uint32_t frame) {
  b->lastUsed = frame;
  a->m_buffers.Unlink(b);
  a->m_buffers.LinkTail(b);
}

}  // namespace

DxBufferAllocator::DxBufferAllocator()
    : m_frame(1), m_pool("DxBufferAlloc"), m_geosetVertices(64), m_geosetIndices(64), m_currentIndices(nullptr),
      m_currentVertices(nullptr), m_currentStride(0) {}

// Buffers go first: that detaches their allocations, whose records are then returned to the pool
// from the live list.
DxBufferAllocator::~DxBufferAllocator() {
  while (DxBuffer* b = m_buffers.Head())
    DestroyBuffer(b);
  while (DxBufferAlloc* a = m_live.Head())
    Return(a);
}

// Returns null on failure, with the new record already unlinked and deleted.
DxBuffer* DxBufferAllocator::Create(CDxContext* context, int kind, uint32_t size, bool dynamic) {
  DxBuffer* b = new DxBuffer{};
  b->dynamic  = dynamic;
  b->size     = size;
  b->lastUsed = m_frame;  // a buffer filled this frame is not idle yet
  m_buffers.LinkTail(b);
  DWORD usage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
  // Needed for Direct3D to use the buffer with software vertex processing.
  if (context->softwareVertexProcessing)
    usage |= D3DUSAGE_SOFTWAREPROCESSING;
  HRESULT result = E_FAIL;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Two tries in the default pool, the second after evicting managed resources, then one in
    // system memory. A driver internal error ends the tries early, because it calls for a device
    // reset and not for more memory.
    D3DPOOL pool = attempt < 2 ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM;
    if (attempt == 1)
      context->device->EvictManagedResources();
    if (kind == KIND_INDEX)
      result = context->device->CreateIndexBuffer(size, usage, D3DFMT_INDEX16, pool, &b->index, nullptr);
    else
      result = context->device->CreateVertexBuffer(size, usage, 0, pool, &b->vertex, nullptr);
    if (SUCCEEDED(result) || result == D3DERR_DRIVERINTERNALERROR)
      break;
  }
  if (FAILED(result)) {
    m_buffers.Unlink(b);
    delete b;
    if (result == D3DERR_DRIVERINTERNALERROR)
      IDxDeviceRequestReset(context);
    else if (result == E_OUTOFMEMORY)
      MemOutOfMemory(__FILE__, __LINE__);
    LogMsg(2, "A %s buffer of %u bytes could not be created (0x%x).\n", kind == KIND_INDEX ? "index" : "vertex",
           size, (unsigned)result);
    return nullptr;
  }
  return b;
}

void DxBufferAllocator::DestroyBuffer(DxBuffer* b) {
  if (b->index)
    b->index->Release();
  if (b->vertex)
    b->vertex->Release();
  // The allocations outlive the buffer. Their null pointer tells the owner that the contents are
  // gone.
  while (DxBufferAlloc* a = b->allocs.Head()) {
    a->buffer = nullptr;
    b->allocs.Unlink(a);
  }
  // The bound-buffer pointers are compared by address. A later buffer could get the same address
  // and would be taken for one already set on the device.
  if (m_currentIndices == b)
    m_currentIndices = nullptr;
  if (m_currentVertices == b)
    m_currentVertices = nullptr;
  m_buffers.Unlink(b);
  b->kindLink.Unlink();
  delete b;
}

void DxBufferAllocator::Return(DxBufferAlloc* a) {
  // The guard is overwritten so that the asserts catch a stale pointer while the memory is not yet
  // reused.
  a->guardValue = BUFFER_GUARD_DEAD;
  a->bufferLink.Unlink();
  a->retiredLink.Unlink();
  a->liveLink.Unlink();
  m_pool.Delete(a);
}

// Takes the first shared buffer of the same kind and dynamic flag with enough room, or makes one;
// large requests skip the search. Returns null if the request is too large or no buffer could be
// created.
DxBufferAlloc* DxBufferAllocator::Alloc(CDxContext* context, int kind, uint32_t stride, uint32_t count,
                                        bool dynamic) {
  ASSERT(stride);
  // Done in 64 bits: 65536 x 65536 would be 0 in 32 bits and pass the limit.
  uint64_t used = (uint64_t)stride * count;
  if (used > BUFFER_MAX_BYTES) {
    LogMsg(2, "An allocation of %u x %u bytes is more than 64 MiB; not drawn.\n", count, stride);
    return nullptr;
  }
  DxBufferAlloc* a = m_pool.New();
  a->buffer        = nullptr;
  a->fvf           = 0;
  a->guardValue    = BUFFER_GUARD_VALUE;
  a->stride        = stride;
  a->used          = (uint32_t)used;
  m_live.LinkTail(a);
  if (dynamic)
    m_retired.LinkTail(a);  // lives for this frame only
  DxBuffer* b      = nullptr;
  uint32_t  offset = 0, size = a->used;
  // A buffer of its own is exactly as large as the allocation, which is how EndFrame recognises
  // it.
  if (a->used >= BUFFER_DEDICATED_MIN) {
    b = Create(context, kind, a->used, dynamic);
    if (b)
      m_dedicated[kind].LinkTail(b);
  } else {
    for (DxBuffer* s = m_shared[kind].Head(); s; s = m_shared[kind].Next(s)) {
      if ((bool)s->dynamic != dynamic)
        continue;
      // The start must be a whole multiple of the stride, because the stream is bound at offset 0
      // and the draw counts in elements. With fill 100 and stride 32 the padding is 28 and the
      // offset 128.
      uint32_t padding = (stride - s->fill % stride) % stride;
      if (s->size - s->fill >= a->used + padding) {
        b      = s;
        offset = s->fill + padding;
        // The padding is charged to this allocation, so fill and live go up and down by the same
        // amount.
        size   = a->used + padding;
        break;
      }
    }
    if (!b) {
      b = Create(context, kind, BUFFER_SHARED_SIZE, dynamic);
      // Put at the head, where the next search looks first.
      if (b)
        m_shared[kind].LinkHead(b);
    }
  }
  if (!b) {
    // Also takes the record off the retired list if it was put there above.
    Return(a);
    return nullptr;
  }
  a->buffer = b;
  a->offset = offset;
  a->size   = size;
  b->allocs.LinkTail(a);
  b->fill += size;
  b->live += size;
  return a;
}

// Freeing waits for the end of the frame, so a draw that already holds the allocation can still
// use it. Calling it twice, or on a one-frame allocation, changes nothing.
void DxBufferAllocator::Retire(DxBufferAlloc* a) {
  ASSERTMSG(a->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
  if (!a->retiredLink.IsLinked())
    m_retired.LinkTail(a);
}

// Returns null if the buffer cannot be locked; the caller then retires the allocation.
void* DxBufferAllocator::Lock(CDxContext* context, DxBufferAlloc* a) {
  ASSERTMSG(a, "alloc");
  DxBuffer* b = a->buffer;
  ASSERTMSG(b, "buffer");
  DWORD flags = 0;
  // The first lock of a dynamic buffer in a frame discards last frame's contents. Later locks
  // promise not to overwrite, which holds because the bump pointer hands out fresh ranges.
  // Adapters with the compatibility flag get neither.
  if (!(context->adapter.compatFlags & COMPAT_NO_LOCK_FLAGS))
    flags = (b->dynamic && b->lastLocked != m_frame) ? D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK
                                                     : D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
  void*   data   = nullptr;
  // A size of zero would mean the whole buffer to Direct3D, so an empty allocation asks for one
  // element.
  UINT    bytes  = a->used ? a->used : a->stride;
  HRESULT result = b->index ? b->index->Lock(a->offset, bytes, &data, flags)
                            : b->vertex->Lock(a->offset, bytes, &data, flags);
  if (FAILED(result)) {
    if (result == D3DERR_DRIVERINTERNALERROR)
      IDxDeviceRequestReset(context);
    return nullptr;
  }
  b->lastLocked = m_frame;
  return data;
}

void DxBufferAllocator::Unlock(DxBufferAlloc* a) {
  ASSERTMSG(a, "alloc");
  ASSERTMSG(a->buffer, "buffer");
  if (a->buffer->index)
    a->buffer->index->Unlock();
  else
    a->buffer->vertex->Unlock();
}

// First frees the retired allocations, then goes over the buffers: idle ones are destroyed,
// dynamic ones emptied, and static ones that are mostly dead recycled. The order matters, since
// the live sizes must be reduced before they are judged.
void DxBufferAllocator::EndFrame(CDxContext*) {
  while (DxBufferAlloc* a = m_retired.Head()) {
    ASSERTMSG(a->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
    if (DxBuffer* b = a->buffer) {
      if (a->size == b->size)
        DestroyBuffer(b);  // its own buffer
      else
        b->live -= a->size;
    }
    Return(a);
  }
  // The successor is read first because the buffer may be deleted. A 262144-byte static buffer is
  // recycled when more than 196608 bytes have been handed out and fewer than 65536 are still live.
  for (DxBuffer *b = m_buffers.Head(), *next; b; b = next) {
    next = m_buffers.Next(b);
    if (m_frame - b->lastUsed > BUFFER_IDLE_FRAMES) {
      DestroyBuffer(b);
    } else if (b->dynamic) {
      // Everything placed in a dynamic buffer was on the retired list, so nothing living is lost
      // by starting at zero.
      b->fill = b->live = 0;
    } else if (b->fill > b->size / 4 * 3 && b->live < b->size / 4) {
      // Mostly dead: the survivors lose their place and are rebuilt when
      // next drawn.
      while (DxBufferAlloc* a = b->allocs.Head()) {
        a->buffer = nullptr;
        b->allocs.Unlink(a);
      }
      b->fill = b->live = 0;
      // Discarding gives the buffer new storage, so refilling it from the start does not disturb
      // draws still reading the old contents. Ordinary locks of a static buffer never discard, so
      // it has to be done here.
      void* data;
      if (b->index && SUCCEEDED(b->index->Lock(0, 0, &data, D3DLOCK_DISCARD)))
        b->index->Unlock();
      if (b->vertex && SUCCEEDED(b->vertex->Lock(0, 0, &data, D3DLOCK_DISCARD)))
        b->vertex->Unlock();
    }
  }
  // Zero is skipped on wrap-around, since a lastLocked of 0 means the buffer was never locked.
  if (!++m_frame)
    m_frame = 1;
}

DxBufferAllocator* IDxBufferGetAllocator(CDxContext* context) { return Allocator(context); }

void IDxBufferEndFrame(CDxContext* context) {
  if (context->bufferAllocator)
    Allocator(context)->EndFrame(context);
}

// Drops the geoset tables along with the buffers, so geosets are converted again when next drawn.
// Not allowed inside a batch.
void IDxBufferDestroyAll(CDxContext* context) {
  ASSERTMSG(!context->drawInBatch, "!context->drawInBatch");
  delete static_cast<DxBufferAllocator*>(context->bufferAllocator);
  context->bufferAllocator = nullptr;
}

// The allocation must have a buffer and a vertex format. The buffer is marked as used even if it
// is already bound.
void IDxBufferSelectVertices(CDxContext* context, DxBufferAlloc* alloc) {
  ASSERTMSG(alloc->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
  ASSERTMSG(context->bufferAllocator, "context->bufferAllocator");
  DxBufferAllocator* a = Allocator(context);
  DxBuffer*          b = alloc->buffer;
  ASSERTMSG(b, "vertexBuffer");
  ASSERTMSG(b->vertex, "vertexBuffer->vertex");
  ASSERTMSG(alloc->fvf, "alloc->fvf");
  MoveToEnd(a, b, a->m_frame);
  // The stride is part of the test, as allocations of different vertex sizes can share one buffer.
  if (a->m_currentVertices != b || a->m_currentStride != alloc->stride) {
    DX_CHECK(context->device->SetStreamSource(0, b->vertex, 0, alloc->stride));
    a->m_currentVertices = b;
    a->m_currentStride   = alloc->stride;
  }
}

// The offset within the buffer is not bound; it reaches the draw as the first index from
// DxBufferAllocGetRange.
void IDxBufferSelectIndices(CDxContext* context, DxBufferAlloc* alloc) {
  ASSERTMSG(alloc->guardValue == BUFFER_GUARD_VALUE, "indexAlloc->guardValue == BUFFER_GUARD_VALUE");
  ASSERTMSG(context->bufferAllocator, "context->bufferAllocator");
  DxBufferAllocator* a = Allocator(context);
  DxBuffer*          b = alloc->buffer;
  ASSERTMSG(b && b->index, "indexBuffer");
  MoveToEnd(a, b, a->m_frame);
  if (a->m_currentIndices != b) {
    DX_CHECK(context->device->SetIndices(b->index));
    a->m_currentIndices = b;
  }
}

// Converts bytes to elements: offset 128 and used 960 at stride 32 give first 4 and count 30.
// Padding is left out, as used does not include it.
void DxBufferAllocGetRange(const DxBufferAlloc* alloc, uint32_t* first, uint32_t* count) {
  ASSERTMSG(alloc->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
  ASSERTMSG((alloc->offset % alloc->stride) == 0, "(alloc->offset % alloc->stride) == 0");
  ASSERTMSG((alloc->used % alloc->stride) == 0, "(alloc->used % alloc->stride) == 0");
  *first = alloc->offset / alloc->stride;
  *count = alloc->used / alloc->stride;
}

uint32_t DxBufferAllocGetFvf(const DxBufferAlloc* alloc) { return alloc->fvf; }

// Reorders whole triangles in place, far to near, from distances indexed by vertex. Indices past
// the last full triangle stay where they are.
void IDxSortTriangles(uint16_t* indices, uint32_t count, const float* distances, uint32_t mode) {
  ASSERTMSG(mode == DX_SORT_NEAREST || mode == DX_SORT_AVERAGE || mode == DX_SORT_FARTHEST, "func");
  uint32_t triangles = count / 3;
  // Fewer than two triangles have no order.
  if (count < 6)
    return;
  if (s_sortScratch.Alloc() < triangles)
    s_sortScratch.SetCount(triangles);
  SortTriangle* t = s_sortScratch.Ptr();
  for (uint32_t n = 0; n < triangles; ++n) {
    const uint16_t* i = indices + 3 * n;
    float a = distances[i[0]], b = distances[i[1]], c = distances[i[2]];
    // For distances 1, 2 and 6 the key is 1 for nearest, 6 for farthest and 9 for average. The sum
    // is not divided by 3, as that would not change the order.
    float key = mode == DX_SORT_NEAREST    ? (a < b ? (a < c ? a : c) : (b < c ? b : c))
                : mode == DX_SORT_FARTHEST ? (a > b ? (a > c ? a : c) : (b > c ? b : c))
                                           : a + b + c;
    t[n] = SortTriangle{key, {i[0], i[1], i[2]}};
  }
  QuickSort(t, triangles);
  for (uint32_t n = 0; n < triangles; ++n)
    memcpy(indices + 3 * n, t[n].i, 6);
}

namespace {

// Sends the triangles' counts to the performance counters.
void CountVertices(const DxBufferAlloc* alloc, bool worldSpace) {
  // The figure sent is the number of vertices, and the counter depends on whether they are already
  // in world space.
  if (g_dxCallbacks.perfAddCounter)
    g_dxCallbacks.perfAddCounter(worldSpace ? GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM
                                            : GR_COUNTER_VERTICES_HARDWARE_TRANSFORM,
                                 alloc->used / alloc->stride);
}

// Adds what the shader reads but the source may lack. A normal is added for lighting only if there
// is no vertex colour.
uint32_t OutputFvf(uint32_t fvf, uint32_t shaderFlags) {
  if ((shaderFlags & DX_SHADER_LIT) && !(fvf & GR_FVF_DIFFUSE))
    fvf |= GR_FVF_NORMAL;
  if (shaderFlags & DX_SHADER_NORMAL)
    fvf |= GR_FVF_NORMAL;
  const uint32_t ntb = GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT;
  // The separate normal, tangent and bitangent give way to the combined frame, unless the source
  // has the frame and not all three of the others.
  if ((shaderFlags & DX_SHADER_TANGENT_FRAME) && (!(fvf & GR_FVF_TANGENT_FRAME) || (fvf & ntb) == ntb))
    fvf = (fvf & ~ntb) | GR_FVF_TANGENT_FRAME;
  return fvf;
}

}  // namespace

// Hands out stored allocations where they are still good and builds the rest. Vertices skinned
// here and sorted indices hold for one frame and are not entered in the tables. A false return
// means the geoset cannot be drawn now.
bool IDxBufferGetGeoset(CDxContext* context, const DxGeosetDraw& draw, uint32_t* worldSpace, uint32_t* fvf,
                        DxBufferAlloc** vertices, DxBufferAlloc** indices, uint32_t* indexCount) {
  DxBufferAllocator* a  = Allocator(context);
  uint32_t           id = draw.geosetId;
  if (a->m_geosetVertices.Count() <= id) {
    uint32_t old = a->m_geosetVertices.Count();
    a->m_geosetVertices.SetCount(id + 1);
    a->m_geosetIndices.SetCount(id + 1);
    // A zeroed entry means nothing is stored for that geoset.
    memset(a->m_geosetVertices.Ptr() + old, 0, (id + 1 - old) * sizeof(DxGeosetVertices));
    memset(a->m_geosetIndices.Ptr() + old, 0, (id + 1 - old) * sizeof(DxGeosetIndices));
  }
  // Taken after the tables have grown, since growing may move them.
  DxGeosetVertices& ve = a->m_geosetVertices[id];
  DxGeosetIndices&  ie = a->m_geosetIndices[id];
  if (ve.vertex) {
    ASSERTMSG(ve.vertex->guardValue == BUFFER_GUARD_VALUE, "vbAlloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERTMSG(ve.vertex->fvf != 0, "vbAlloc->fvf != 0");
    // The buffer was destroyed or recycled, so only the empty record is left to retire.
    if (!ve.vertex->buffer) {
      a->Retire(ve.vertex);
      ve = DxGeosetVertices{};
    }
  }
  uint32_t sort = draw.itemFlags & DX_SORT_MASK;
  if (ie.index) {
    ASSERTMSG(ie.index->guardValue == BUFFER_GUARD_VALUE, "ibAlloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERTMSG(ie.index->fvf == 0, "ibAlloc->fvf == 0");
    // Stored indices are in source order, which a sorted draw cannot use.
    if (!ie.index->buffer || sort) {
      a->Retire(ie.index);
      ie = DxGeosetIndices{};
    }
  }
  bool            stored = false;
  uint32_t        count, active, storedCount, grfvf;
  const uint16_t* source;
  const void*     verts;
  g_dxCallbacks.geosetGetIndices(id, &count, &source, &active);
  g_dxCallbacks.geosetGetVertices(id, &storedCount, &verts, &grfvf);

  DxBufferAlloc* vAlloc = ve.vertex;
  uint32_t       world  = ve.worldSpace;
  if (!vAlloc) {
    uint32_t out = OutputFvf(grfvf, draw.shaderFlags);
    bool     cpu = false;
    if ((grfvf & GR_FVF_GROUP) && (out & GR_FVF_GROUP) && storedCount) {
      // Every vertex's group counts: nothing keeps the highest one last.
      uint32_t       size    = GrFvfGetVertexSize(grfvf), highest = 0, matrix = 0;
      // The group word is read at byte 12 of each vertex and copied out, so it needs no alignment.
      const uint8_t* group   = (const uint8_t*)verts + 12;
      for (uint32_t i = 0; i < storedCount; ++i, group += size) {
        uint32_t word;
        memcpy(&word, group, 4);
        highest = std::max(highest, word);
        matrix  = std::max(matrix, word & 0xFF);  // the processor path reads the low byte
      }
      // Group 40 with maxBones 32 is out of the shader's reach, so the whole geoset is skinned on
      // the processor.
      if ((context->adapter.compatFlags & COMPAT_SOFTWARE_SKIN) || highest >= draw.maxBones) {
        // Skinned here: every group needs its transform record.
        if (!draw.transforms || matrix >= draw.transformCount) {
          LogMsg(2, "Geoset %u: group %u of %u transform records: not drawn\n", id, matrix,
                 draw.transforms ? draw.transformCount : 0);
          return false;
        }
        cpu = true;
        // Without the group in the output format, fvfConvert delivers vertices that are already
        // transformed.
        out &= ~GR_FVF_GROUP;
      }
    }
    uint32_t stride = GrFvfGetVertexSize(out);
    uint32_t code   = IDxFvfFromGr(out);
    ASSERTMSG(code, "fvf");
    // A stored copy takes all vertices because later draws reuse it; a one-frame copy needs just
    // the active ones.
    uint32_t n = cpu ? active : storedCount;
    vAlloc     = a->Alloc(context, KIND_VERTEX, stride, n, cpu);
    if (!vAlloc)
      return false;
    vAlloc->fvf = code;
    void* dest  = a->Lock(context, vAlloc);
    if (!dest) {
      a->Retire(vAlloc);
      return false;
    }
    g_dxCallbacks.fvfConvert(dest, out, verts, grfvf, n, draw.transforms);
    a->Unlock(vAlloc);
    // Set when the source had groups and the output has none, which tells the caller not to
    // transform again.
    world = (grfvf & GR_FVF_GROUP) && !(out & GR_FVF_GROUP);
    if (!cpu) {
      ve     = DxGeosetVertices{vAlloc, code, world};
      stored = true;
    } else {
      ASSERTMSG(!ve.vertex, "!geosetVb.vertex");
    }
  }

  DxBufferAlloc* iAlloc = ie.index;
  uint32_t       iCount = ie.count;
  if (!iAlloc) {
    const uint16_t* from   = source;
    // A single triangle is not sorted even if asked. Its indices are then stored like plain ones
    // and replaced at the next sorting draw.
    bool            sorted = sort && count >= 6;
    if (sorted) {
      if (s_sortedIndices.Alloc() < count)
        s_sortedIndices.SetCount(count);
      memcpy(s_sortedIndices.Ptr(), source, (size_t)count * 2);
      if (s_distances.Alloc() < storedCount)
        s_distances.SetCount(storedCount);
      // Distances cover all stored vertices because the indices may refer to any of them.
      g_dxCallbacks.fvfPlaneDistances(s_distances.Ptr(), verts, grfvf, storedCount, draw.planes);
      IDxSortTriangles(s_sortedIndices.Ptr(), count, s_distances.Ptr(), sort);
      from = s_sortedIndices.Ptr();
    }
    // The sorted order depends on this draw's planes, so it is kept for the frame only.
    iAlloc = a->Alloc(context, KIND_INDEX, 2, count, sorted);
    if (!iAlloc)
      return false;
    void* dest = a->Lock(context, iAlloc);
    ASSERTMSG(iAlloc, "alloc");
    if (!dest) {
      a->Retire(iAlloc);
      return false;
    }
    memcpy(dest, from, (size_t)count * 2);
    a->Unlock(iAlloc);
    iCount = count;
    if (!sorted) {
      ie     = DxGeosetIndices{iAlloc, count};
      stored = true;
      ASSERTMSG(ie.index->fvf == 0, "geosetIb.index->fvf == 0");
    } else {
      ASSERTMSG(!ie.index, "!geosetIb.index");
    }
  }
  // Reported only when something was entered in the tables, not for one-frame data.
  if (stored && g_dxCallbacks.idMarkKnown)
    g_dxCallbacks.idMarkKnown(context->deviceIndex, DDI_ID_GEOSET, id);
  CountVertices(vAlloc, world);
  *worldSpace = world;
  *fvf        = vAlloc->fvf;
  *vertices   = vAlloc;
  *indices    = iAlloc;
  *indexCount = iCount;
  return true;
}

// Has the callback write straight into locked one-frame buffers, so nothing is kept for the next
// draw. A source without indices gives a null index allocation.
bool IDxBufferBuildDynamic(CDxContext* context, uint32_t sourceId, uint32_t stateId, const GrMatrix* transforms,
                           uint32_t* worldSpace, uint32_t* fvf, DxBufferAlloc** vertices, DxBufferAlloc** indices,
                           uint32_t* vertexCount) {
  DxBufferAllocator* a          = Allocator(context);
  uint32_t           grfvf      = g_dxCallbacks.dynamicGetFvf(sourceId);
  uint32_t           indexCount = g_dxCallbacks.dynamicGetIndexCount(sourceId);
  uint32_t           count      = g_dxCallbacks.dynamicGetVertexCount(sourceId);
  uint32_t           code       = IDxFvfFromGr(grfvf);
  ASSERTMSG(code, "fvf");
  DxBufferAlloc* v = a->Alloc(context, KIND_VERTEX, GrFvfGetVertexSize(grfvf), count, true);
  DxBufferAlloc* i = indexCount ? a->Alloc(context, KIND_INDEX, 2, indexCount, true) : nullptr;
  // If just one of the two was obtained, it is already on the retired list and needs no cleanup.
  if (!v || (indexCount && !i))
    return false;
  v->fvf         = code;
  void*     vd   = a->Lock(context, v);
  void*     id   = i ? a->Lock(context, i) : nullptr;
  uint32_t  done = 0, world = 0;
  // The callback runs only if all the locks needed succeeded. The unlocks below are separate, so a
  // lock that did succeed is undone even when the other failed.
  if (vd && (id || !i))
    done = g_dxCallbacks.dynamicOutputVertices(count, vd, grfvf, indexCount, (uint16_t*)id, sourceId, stateId,
                                               transforms, &world, 0);
  if (vd)
    a->Unlock(v);
  if (id)
    a->Unlock(i);
  if (!done)
    return false;  // the allocations go at the end of the frame
  *worldSpace  = world;
  *fvf         = code;
  *vertices    = v;
  *indices     = i;
  *vertexCount = count;
  CountVertices(v, world);
  return true;
}

// Does nothing if there is no allocator, the id is beyond the table, or nothing is stored. It does
// not create an allocator just to release from it.
void IDxBufferReleaseGeosetVertices(CDxContext* context, uint32_t geosetId) {
  DxBufferAllocator* a = static_cast<DxBufferAllocator*>(context->bufferAllocator);
  if (!a || geosetId >= a->m_geosetVertices.Count() || !a->m_geosetVertices[geosetId].vertex)
    return;
  a->Retire(a->m_geosetVertices[geosetId].vertex);
  // The entry is cleared at once, so the next draw converts the geoset anew while the old data
  // lasts until the end of the frame.
  a->m_geosetVertices[geosetId] = DxGeosetVertices{};
}

// The vertices of the geoset stay stored, as the two tables are released independently.
void IDxBufferReleaseGeosetIndices(CDxContext* context, uint32_t geosetId) {
  DxBufferAllocator* a = static_cast<DxBufferAllocator*>(context->bufferAllocator);
  if (!a || geosetId >= a->m_geosetIndices.Count() || !a->m_geosetIndices[geosetId].index)
    return;
  a->Retire(a->m_geosetIndices[geosetId].index);
  a->m_geosetIndices[geosetId] = DxGeosetIndices{};
}
