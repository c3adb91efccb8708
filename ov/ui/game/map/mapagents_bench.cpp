// The observer's agent dots: each frame the map window's agent layer fills
// one quad for each of 16,384 agents into its dynaset (locked, filled by
// GmMapAgentFillQuads with the group's colour and texture half, unlocked
// with the bounds, its indices set), beside a plain loop writing the same
// 65,536 vertices into a dynamic Direct3D 9 vertex buffer (locked with
// discard). CPU time per frame of both and their ratio (goal: at most 1.5).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/dx9/testing/dxbench.h"
#include "ov/ui/game/map/gmmapwindow.h"

namespace {

constexpr uint32_t AGENTS = GM_MAP_AGENT_MAX, FRAMES = 300, ROUNDS = 5;
constexpr uint32_t FVF = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1);

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  CDxContext* context = nullptr;
  HGrDevice   device  = DxBenchOpenDevice(&context);
  if (!device)
    return 0;
  IDirect3DDevice9* d = context->device;

  // Agents on a grid of the seven groups, their name colours.
  std::vector<GmMapAgentDot> dots(AGENTS);
  for (uint32_t i = 0; i < AGENTS; ++i)
    dots[i] = {1000 + i, (float)(i % 128) * 3.0f, -(float)(i / 128) * 3.0f, 0xFF000000u | (i * 2654435761u >> 8),
               kGmMapAgentGroups[i % GM_MAP_AGENT_GROUPS].flags};
  const float zoom = 2.0f;

  HGrDynaset            dynaset = GrDynasetCreate(FVF, 0);
  std::vector<uint16_t> indices(AGENTS * 6);
  IDirect3DVertexBuffer9* vb = nullptr;
  if (FAILED(d->CreateVertexBuffer(AGENTS * 4 * sizeof(GmMapQuadVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                   D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPOOL_DEFAULT, &vb, nullptr))) {
    printf("no dynamic vertex buffer\n");
    HandleClose(device);
    return 0;
  }

  double best[2] = {1e30, 1e30};
  for (uint32_t round = 0; round < ROUNDS; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    for (uint32_t f = 0; f < FRAMES; ++f) {
      void* v = GrDynasetLockVertices(dynaset, AGENTS * 4);
      const GmMapAgentFill fill =
          GmMapAgentFillQuads(dots.data(), AGENTS, zoom, 1000 + f % AGENTS, static_cast<GmMapQuadVertex*>(v),
                              indices.data());
      GrDynasetUnlockVertices(dynaset, GrPoint3{fill.bounds.x0, fill.bounds.y0, 0},
                              GrPoint3{fill.bounds.x1, fill.bounds.y1, 0});
      GrDynasetSetIndices(dynaset, fill.quads * 6, indices.data());
    }
    auto t1 = std::chrono::steady_clock::now();
    // The plain loop: the same vertices, written straight into the buffer.
    const float m = 7.0f / zoom;
    for (uint32_t f = 0; f < FRAMES; ++f) {
      GmMapQuadVertex* out = nullptr;
      if (FAILED(vb->Lock(0, 0, reinterpret_cast<void**>(&out), D3DLOCK_DISCARD)))
        break;
      for (uint32_t i = 0; i < AGENTS; ++i) {
        const GmMapAgentDot& a = dots[i];
        const uint32_t c  = (a.groupFlags & GM_MAP_AGENT_HALF_COLOR) ? (a.color & 0xFF000000u) | ((a.color >> 1) & 0x7F7F7Fu)
                                                                      : a.color;
        const float    u0 = (a.groupFlags & GM_MAP_AGENT_RIGHT_HALF) ? 0.5f : 0.0f;
        out[0]            = {a.x - m, a.y + m, 0, c, u0, 0};
        out[1]            = {a.x + m, a.y + m, 0, c, u0 + 0.5f, 0};
        out[2]            = {a.x - m, a.y - m, 0, c, u0, 0.484375f};
        out[3]            = {a.x + m, a.y - m, 0, c, u0 + 0.5f, 0.484375f};
        out += 4;
      }
      vb->Unlock();
    }
    auto t2 = std::chrono::steady_clock::now();
    best[0] = std::min(best[0], Ms(t1 - t0) / FRAMES);
    best[1] = std::min(best[1], Ms(t2 - t1) / FRAMES);
  }
  printf("agent dots, %u agents a frame (best of %u rounds of %u frames)\n", AGENTS, ROUNDS, FRAMES);
  printf("  map layer (dynaset):        %8.3f ms\n", best[0]);
  printf("  plain Direct3D 9 buffer:    %8.3f ms\n", best[1]);
  printf("  ratio %.2f (goal at most 1.5)\n", best[1] > 0 ? best[0] / best[1] : 0.0);
  vb->Release();
  HandleRelease(dynaset);
  HandleClose(device);
  return 0;
}
