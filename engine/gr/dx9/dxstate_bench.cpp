// Two materials' state blocks applied alternately through the shadows,
// beside a plain Direct3D 9 loop that sets every state of both materials
// each time: device calls (counted by the device proxy) and time.
#include <chrono>
#include <cstdio>

#include "engine/gr/dx9/testing/dxbench.h"
#include "engine/gr/dx9/testing/dxproxy.h"

namespace {

// An even number, so both materials are applied equally often, 5000 times each.
constexpr int APPLICATIONS = 10000;

// One material: its render, sampler 0 and stage 0 blocks.
struct Material {
  // Room for two mask words and four values. The first material fills five words, so renderWords
  // carries the length that ApplyBlock checks against the mask bits.
  uint32_t render[6];
  uint32_t renderWords;
  uint32_t sampler[4];
  uint32_t samplerWords;
  uint32_t stage[5];
  uint32_t stageWords;
};

// An opaque material with alpha test, and a blended one without culling.
const Material kMaterials[2] = {
    {{1u << D3DRS_ALPHATESTENABLE | 1u << D3DRS_ALPHAREF | 1u << D3DRS_ALPHAFUNC, 0, TRUE, 127, D3DCMP_GREATEREQUAL},
     5,
     {1u << D3DSAMP_MAGFILTER | 1u << D3DSAMP_MINFILTER | 1u << D3DSAMP_MIPFILTER, D3DTEXF_LINEAR, D3DTEXF_LINEAR,
      D3DTEXF_LINEAR},
     4,
     {1u << D3DTSS_COLORARG2, D3DTA_DIFFUSE},
     2},
    {{1u << D3DRS_SRCBLEND | 1u << D3DRS_DESTBLEND | 1u << D3DRS_CULLMODE | 1u << D3DRS_ALPHABLENDENABLE, 0,
      D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DCULL_NONE, TRUE},
     6,
     {1u << D3DSAMP_MAGFILTER | 1u << D3DSAMP_MINFILTER | 1u << D3DSAMP_MIPFILTER, D3DTEXF_LINEAR, D3DTEXF_LINEAR,
      D3DTEXF_LINEAR},
     4,
     {1u << D3DTSS_COLORARG2 | 1u << D3DTSS_ALPHAOP, D3DTA_DIFFUSE, D3DTOP_MODULATE},
     3},
};

// The same states set unconditionally: each material's value, or the
// default where it leaves the state out.
void SetPlain(IDirect3DDevice9* d, const Material& m) {
  // The material is recognised by its address, so m must refer to an element of kMaterials; a copy
  // would be taken for the blended one.
  bool opaque = &m == &kMaterials[0];
  d->SetRenderState(D3DRS_ALPHATESTENABLE, opaque ? TRUE : FALSE);
  d->SetRenderState(D3DRS_ALPHAREF, opaque ? 127 : 0);
  d->SetRenderState(D3DRS_ALPHAFUNC, opaque ? D3DCMP_GREATEREQUAL : D3DCMP_ALWAYS);
  // The branch for a material that omits the state spells out the default by hand. These values
  // must match the default functions, or the two loops would not set the same states.
  d->SetRenderState(D3DRS_SRCBLEND, opaque ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, opaque ? D3DBLEND_ZERO : D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_CULLMODE, opaque ? D3DCULL_CCW : D3DCULL_NONE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, opaque ? FALSE : TRUE);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, opaque ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
}

// Counts the three state setters only. SetPlain makes 12 such calls, 7 render, 3 sampler and 2
// stage, so its loop comes to 120000.
unsigned StateCalls() {
  return DxProxy::Count(DxProxy::SET_RENDER_STATE) + DxProxy::Count(DxProxy::SET_SAMPLER_STATE) +
         DxProxy::Count(DxProxy::SET_STAGE_STATE);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  // The proxy is in place before the device is opened and is removed after the device is closed,
  // so it covers the device's whole life.
  DxProxy::Install();
  CDxContext* context = nullptr;
  HGrDevice   device  = DxBenchOpenDevice(&context);
  // A machine without a usable device ends the run with a success code and no figures.
  if (!device)
    return 0;
  IDirect3DDevice9* d     = context->device;

  printf("%d applications of two alternating materials' state blocks:\n", APPLICATIONS);
  // Clears what opening the device has counted, so that the setup is not charged to the first
  // loop.
  DxProxy::ClearCounts();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < APPLICATIONS; ++i) {
    const Material& m = kMaterials[i & 1];
    // If the defaults are those written out in SetPlain, a switch sends 7 render states and the
    // alpha operation, 8 calls instead of 12. The sampler blocks are identical and send nothing
    // after the first application.
    IDxShaderApplyRenderStates(context, m.renderWords, m.render);
    IDxShaderApplySamplerStates(context, 0, m.samplerWords, m.sampler);
    IDxShaderApplyStageStates(context, 0, m.stageWords, m.stage);
  }
  // The time is taken before the counters are read, which keeps the reading out of the
  // measurement.
  double   shadowed      = Seconds(start);
  unsigned shadowedCalls = StateCalls();

  DxProxy::ClearCounts();
  start = std::chrono::steady_clock::now();
  // These calls bypass the shadows. The loop therefore comes second, as the shadowed one relies on
  // shadows and device agreeing.
  for (int i = 0; i < APPLICATIONS; ++i)
    SetPlain(d, kMaterials[i & 1]);
  double   plain      = Seconds(start);
  unsigned plainCalls = StateCalls();

  printf("  %-32s %8u device calls %9.3f ms\n", "blocks through the shadows", shadowedCalls, shadowed * 1e3);
  printf("  %-32s %8u device calls %9.3f ms\n", "plain Direct3D 9 loop", plainCalls, plain * 1e3);
  HandleClose(device);
  DxProxy::Remove();
  return 0;
}
