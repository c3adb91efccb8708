// Vertex throughput of geometry placed in per-frame allocations (allocate,
// lock, fill, draw), beside a plain Direct3D 9 loop drawing the same
// vertices from one static buffer, on the same device and frame loop.
#include <chrono>
#include <cstring>
#include <cstdio>
#include <vector>

#include "engine/gr/dx9/dxbuffer.h"

namespace {

constexpr int      FRAMES   = 200;
constexpr unsigned VERTICES = 30000;  // 10,000 triangles a frame

struct Vertex {
  float    p[3];
  uint32_t color;
};

// The triangles fill a grid of 100 columns and 100 rows over clip space, so no two cover the same
// cell. Vertex 301, for example, is corner 1 of the first triangle in row 1: x is -1 + 0.02 and y
// is 1/50 - 1, both -0.98.
std::vector<Vertex> Triangles() {
  std::vector<Vertex> v(VERTICES);
  for (unsigned i = 0; i < VERTICES; ++i) {
    float x = (float)(i / 3 % 100) / 50 - 1, y = (float)(i / 300) / 50 - 1;
    v[i]    = Vertex{{x + (i % 3 == 1 ? 0.02f : 0), y + (i % 3 == 2 ? 0.02f : 0), 0.5f}, 0xFF20A040};
  }
  return v;
}

// Both timed loops call this once a frame, so they carry the same state cost. With identity
// transforms the positions are clip coordinates already, and culling is off so that winding cannot
// drop a triangle.
void States(IDirect3DDevice9* d) {
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1;
  for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
    d->SetTransform(t, &identity);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
}

// The steady clock never steps back, so a change of system time cannot spoil a measurement.
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  if (!device) {
    printf("no Direct3D 9 device\n");
    // A machine with no device ends with exit code 0, so it does not count as a failed run.
    return 0;
  }
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 480);
  // Waiting for the display's refresh would cap both loops at the same rate and hide the
  // difference between them.
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  GrDeviceValidate(device);
  CDxContext*         context = IDxContextGet(GrDeviceGetDefaultId());
  IDirect3DDevice9*   d       = context->device;
  std::vector<Vertex> source  = Triangles();

  // Allocations: a new per-frame allocation each frame, filled and drawn.
  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < FRAMES; ++f) {
    GrDeviceClear(device, 1, 0xFF000000);
    GrDeviceFlush(device);
    IDxDeviceBeginScene(context);
    States(d);
    IDx9::DxBufferAllocator* a     = IDxBufferGetAllocator(context);
    // 30,000 vertices of 16 bytes are 480,000 bytes, well past BUFFER_DEDICATED_MIN, so this
    // measures allocations with a buffer of their own, not ones packed into a shared buffer.
    IDx9::DxBufferAlloc*     alloc = a->Alloc(context, IDx9::KIND_VERTEX, sizeof(Vertex), VERTICES, true);
    // Alloc takes a stride but no format, so the caller records the format itself.
    alloc->fvf                     = D3DFVF_XYZ | D3DFVF_DIFFUSE;
    if (void* p = a->Lock(context, alloc)) {
      memcpy(p, source.data(), VERTICES * sizeof(Vertex));
      a->Unlock(alloc);
    }
    IDxBufferSelectVertices(context, alloc);
    // The range is in vertices, not bytes, as DrawPrimitive expects; count / 3 gives 10,000
    // triangles.
    uint32_t first, count;
    DxBufferAllocGetRange(alloc, &first, &count);
    d->DrawPrimitive(D3DPT_TRIANGLELIST, first, count / 3);
    GrDeviceEndFrame(device);
  }
  double allocated = (double)VERTICES * FRAMES / Seconds(start);

  // Plain loop: one static buffer filled once.
  IDirect3DVertexBuffer9* vb = nullptr;
  d->CreateVertexBuffer(VERTICES * sizeof(Vertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb, nullptr);
  void* p;
  if (vb && SUCCEEDED(vb->Lock(0, 0, &p, 0))) {
    memcpy(p, source.data(), VERTICES * sizeof(Vertex));
    vb->Unlock();
  }
  // The clock restarts after the fill, so the one-time upload is left out of the plain figure.
  start = std::chrono::steady_clock::now();
  for (int f = 0; f < FRAMES && vb; ++f) {
    GrDeviceClear(device, 1, 0xFF000000);
    GrDeviceFlush(device);
    IDxDeviceBeginScene(context);
    States(d);
    d->SetStreamSource(0, vb, 0, sizeof(Vertex));
    IDxBufferGetAllocator(context)->m_currentVertices = nullptr;  // the stream is no longer the allocator's
    d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, VERTICES / 3);
    GrDeviceEndFrame(device);
  }
  double plain = (double)VERTICES * FRAMES / Seconds(start);
  // The buffer lives in the default pool and belongs to the device, so it is released before the
  // device handle is closed.
  if (vb)
    vb->Release();
  printf("vertices drawn per second: per-frame allocations %.1f M, one static buffer %.1f M\n", allocated / 1e6,
         plain / 1e6);
  HandleClose(device);
  return 0;
}
