// Boxes drawn through draw batches (one static geoset, one model transform
// per box, ten materials), beside a plain Direct3D 9 loop drawing the same
// boxes with the same vertex shader and states: CPU time per frame spent
// submitting (present excluded) and draws per second.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/gr/dx9/testing/dxbench.h"
#include "engine/gr/dx9/testing/dxdrawkit.h"
#include "engine/gr/grfvf.h"

using namespace DxDrawKit;

namespace {

constexpr uint32_t MATERIALS = 10;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Material m: alpha test at its own reference.
std::vector<uint32_t> MaterialBlock(uint32_t m) {
  return {1u << D3DRS_ALPHATESTENABLE | 1u << D3DRS_ALPHAREF | 1u << D3DRS_ALPHAFUNC, 0, TRUE, 8 * m,
          D3DCMP_GREATEREQUAL};
}

// Box i's place: a grid in front of the camera.
void Place(uint32_t i, uint32_t count, float out[3]) {
  uint32_t side = 1;
  while (side * side * side < count)
    ++side;
  out[0] = ((float)(i % side) - (float)side / 2) * 0.6f;
  out[1] = ((float)(i / side % side) - (float)side / 2) * 0.6f;
  out[2] = 10 + (float)(i / (side * side)) * 0.6f;
}

}  // namespace

int main() {
  CDxContext* context = nullptr;
  HGrDevice   device  = DxBenchOpenDevice(&context);
  if (!device)
    return 0;
  IDirect3DDevice9* d = context->device;
  Layer             layer;
  layer.Install();
  const View     camera = Perspective(1.0f, 4.0f / 3, 1, 100);
  const uint32_t state  = layer.AddState(camera);
  const float    origin[3] = {0, 0, 0};
  const uint32_t faces[6]  = {0xFFC04040, 0xFF40C040, 0xFF4040C0, 0xFFC0C040, 0xFF40C0C0, 0xFFC040C0};
  Source         box       = Box(origin, 0.2f, faces, false);
  layer.geoset.push_back(box);
  std::vector<std::unique_ptr<TestShader>> shaders;
  for (uint32_t m = 0; m < MATERIALS; ++m)
    shaders.emplace_back(new TestShader(context, 1 + m, {TestShader::Pass(MaterialBlock(m))}));

  // The plain loop's own copy of the box and the engine's generated shader.
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9*  ib = nullptr;
  d->CreateVertexBuffer((UINT)box.vertices.size(), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr);
  d->CreateIndexBuffer((UINT)(2 * box.indices.size()), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib,
                       nullptr);
  void* p;
  vb->Lock(0, 0, &p, 0);
  memcpy(p, box.vertices.data(), box.vertices.size());
  vb->Unlock();
  ib->Lock(0, 0, &p, 0);
  memcpy(p, box.indices.data(), 2 * box.indices.size());
  ib->Unlock();
  const uint32_t fvf = IDxFvfFromGr(box.fvf);

  printf("boxes (24 vertices, 12 triangles each), %u materials, CPU time to submit a frame:\n", MATERIALS);
  for (uint32_t count : {1000u, 10000u}) {
    layer.model.clear();
    std::vector<std::vector<float>> worlds;
    Batch batch;
    for (uint32_t m = 0; m < MATERIALS; ++m) {
      batch.Shader(1 + m);
      for (uint32_t i = m; i < count; i += MATERIALS) {
        float c[3];
        Place(i, count, c);
        worlds.push_back(Translation(c[0], c[1], c[2]));
        batch.Geoset(0, layer.AddModel(worlds.back()), state);
      }
    }
    const int frames = count >= 10000 ? 5 : 20;
    double    engine = 0, plain = 0;
    for (int f = 0; f <= frames; ++f) {
      IDxDeviceClear(context, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0);
      auto start = std::chrono::steady_clock::now();
      DdiSubmit(context->deviceIndex, batch.Bytes(), batch.Data());
      if (f)  // the first frame builds the buffers and shaders
        engine += Seconds(start);
      IDxDevicePresent(context, 0);
    }

    // The same draws by hand: each material's states when it changes, the
    // world x view x projection of each box, one indexed draw per box.
    uint32_t registers[DX_VSC_COUNT];
    IDxShaderSelectVertexShader(context, 1, 0, 0, fvf, 0, 0, nullptr, 0, registers);
    IDirect3DVertexShader9* vs = context->vertexShader;
    vs->AddRef();
    float vp[16];
    DxMatrixMultiply(vp, camera.view, camera.projection);
    for (int f = 0; f <= frames; ++f) {
      d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
      auto start = std::chrono::steady_clock::now();
      d->BeginScene();
      d->SetVertexShader(vs);
      d->SetFVF(fvf);
      d->SetStreamSource(0, vb, 0, GrFvfGetVertexSize(box.fvf));
      d->SetIndices(ib);
      size_t n = 0;
      for (uint32_t m = 0; m < MATERIALS; ++m) {
        d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        d->SetRenderState(D3DRS_ALPHAREF, 8 * m);
        d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        for (uint32_t i = m; i < count; i += MATERIALS) {
          float wvp[16];
          DxMatrixMultiply(wvp, worlds[n++].data(), vp);
          DxMatrixTranspose(wvp);
          d->SetVertexShaderConstantF(registers[DX_VSC_WORLD_VIEW_PROJ] & 0xFFFF, wvp, 4);
          d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 24, 0, 12);
        }
      }
      d->EndScene();
      if (f)
        plain += Seconds(start);
      d->Present(nullptr, nullptr, nullptr, nullptr);
    }
    d->SetVertexShader(nullptr);
    context->vertexShader = nullptr;
    vs->Release();
    IDxShaderResetStates(context);
    IDxDrawResetState(context);

    engine /= frames;
    plain /= frames;
    printf("  %5u boxes  %-24s %8.3f ms/frame %10.0f draws/s\n", count, "draw batches", engine * 1e3,
           count / engine);
    printf("  %5u boxes  %-24s %8.3f ms/frame %10.0f draws/s\n", count, "plain Direct3D 9 loop", plain * 1e3,
           count / plain);
  }
  vb->Release();
  ib->Release();
  shaders.clear();
  layer.Remove();
  HandleClose(device);
  return 0;
}
