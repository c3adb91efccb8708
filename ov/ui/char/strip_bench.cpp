// The character selector strip's card pictures: each frame eight cards are
// rendered into their 128 x 128 render targets the way the strip renders
// them (flush, set the target with its depth buffer, clear the depth, draw
// the character's models and the region picture behind them with the
// strip's camera under the scene's light, restore the back buffer, flush),
// beside the same eight passes made directly on the Direct3D 9 device: the
// same geometry, the layer's textures and generated vertex shaders, and the
// states and vertex constants the layer left on the device for each draw,
// each draw sending what differs from the draw before. CPU time per frame
// (present excluded) and passes per second; then both paths' pictures are
// compared.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/gr/dx9/testing/dxbench.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtexture.h"

namespace {

constexpr uint32_t CARDS = 8, PICTURE = 128, PARTS = 3, FRAMES = 200, ROUNDS = 5;
constexpr uint32_t FVF = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1);
// The strip's picture materials: layer flags, the background's material
// flags and sort order.
constexpr uint32_t PICTURE_LAYER_FLAGS = 384, BACKGROUND_MATERIAL_FLAGS = 448, BACKGROUND_SORT = 1;
// Character layers: the texture times the light.
constexpr uint32_t CHARACTER_LAYER_FLAGS = 0x21, SHADER_LIT = 0x80000;
constexpr uint32_t VS_REGISTERS = 256;

struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

struct Mesh {
  std::vector<Vertex>   vertices;
  std::vector<uint16_t> indices;
};

// A sphere of `rings` x `segments` quads about c: a stand-in for one of a
// character's models (body, head, weapon).
Mesh Sphere(float cx, float cy, float cz, float r, uint32_t rings, uint32_t segments) {
  Mesh m;
  for (uint32_t i = 0; i <= rings; ++i) {
    float t = 3.14159265f * (float)i / (float)rings;
    for (uint32_t j = 0; j <= segments; ++j) {
      float p  = 2 * 3.14159265f * (float)j / (float)segments;
      float nx = std::sin(t) * std::cos(p), ny = std::sin(t) * std::sin(p), nz = std::cos(t);
      m.vertices.push_back({cx + r * nx, cy + r * ny, cz + r * nz, nx, ny, nz, (float)j / (float)segments,
                            (float)i / (float)rings});
    }
  }
  for (uint32_t i = 0; i < rings; ++i)
    for (uint32_t j = 0; j < segments; ++j) {
      uint16_t a = (uint16_t)(i * (segments + 1) + j), b = (uint16_t)(a + segments + 1);
      m.indices.insert(m.indices.end(), {a, b, (uint16_t)(a + 1), (uint16_t)(a + 1), b, (uint16_t)(b + 1)});
    }
  return m;
}

// The strip's background quad: two triangles over the whole target.
Mesh Quad() {
  Mesh m;
  m.vertices = {{-1, -1, 0, 0, 0, -1, 0, 1}, {-1, 1, 0, 0, 0, -1, 0, 0}, {1, -1, 0, 0, 0, -1, 1, 1},
                {1, 1, 0, 0, 0, -1, 1, 0}};
  m.indices  = {0, 1, 2, 2, 1, 3};
  return m;
}

// One draw of a pass as the device saw it: every render, stage and sampler
// state and vertex constant left after the layer drew it alone.
struct Captured {
  std::vector<std::pair<uint32_t, DWORD>> render;   // (state, value)
  std::vector<std::pair<uint32_t, DWORD>> stage;    // (stage << 16 | state, value)
  std::vector<std::pair<uint32_t, DWORD>> sampler;  // (sampler << 16 | state, value)
  float                                   constants[VS_REGISTERS][4];
};

// The states a draw may change; the others keep their defaults in both paths.
const uint32_t kRenderStates[] = {
    D3DRS_ZENABLE, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_SRCBLEND,
    D3DRS_DESTBLEND, D3DRS_CULLMODE, D3DRS_ZFUNC, D3DRS_ALPHAREF, D3DRS_ALPHAFUNC, D3DRS_DITHERENABLE,
    D3DRS_ALPHABLENDENABLE, D3DRS_FOGENABLE, D3DRS_SPECULARENABLE, D3DRS_FOGCOLOR, D3DRS_FOGTABLEMODE,
    D3DRS_STENCILENABLE, D3DRS_TEXTUREFACTOR, D3DRS_LIGHTING, D3DRS_AMBIENT, D3DRS_COLORVERTEX,
    D3DRS_NORMALIZENORMALS, D3DRS_COLORWRITEENABLE, D3DRS_BLENDOP, D3DRS_SLOPESCALEDEPTHBIAS, D3DRS_DEPTHBIAS,
    D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA, D3DRS_BLENDOPALPHA,
    D3DRS_SRGBWRITEENABLE, D3DRS_CLIPPLANEENABLE};
const uint32_t kStageStates[] = {D3DTSS_COLOROP,   D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP,
                                 D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_TEXCOORDINDEX,
                                 D3DTSS_TEXTURETRANSFORMFLAGS, D3DTSS_COLORARG0, D3DTSS_ALPHAARG0,
                                 D3DTSS_RESULTARG, D3DTSS_CONSTANT};
const uint32_t kSamplerStates[] = {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW, D3DSAMP_MAGFILTER,
                                   D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER, D3DSAMP_MAXANISOTROPY,
                                   D3DSAMP_SRGBTEXTURE};
constexpr uint32_t STAGES = 2;

Captured Capture(IDirect3DDevice9* d) {
  Captured c;
  DWORD    v;
  for (uint32_t s : kRenderStates)
    if (SUCCEEDED(d->GetRenderState((D3DRENDERSTATETYPE)s, &v)))
      c.render.push_back({s, v});
  for (uint32_t t = 0; t < STAGES; ++t) {
    for (uint32_t s : kStageStates)
      if (SUCCEEDED(d->GetTextureStageState(t, (D3DTEXTURESTAGESTATETYPE)s, &v)))
        c.stage.push_back({t << 16 | s, v});
    for (uint32_t s : kSamplerStates)
      if (SUCCEEDED(d->GetSamplerState(t, (D3DSAMPLERSTATETYPE)s, &v)))
        c.sampler.push_back({t << 16 | s, v});
  }
  memset(c.constants, 0, sizeof(c.constants));
  D3DCAPS9 caps;
  d->GetDeviceCaps(&caps);
  UINT registers = caps.MaxVertexShaderConst < VS_REGISTERS ? caps.MaxVertexShaderConst : VS_REGISTERS;
  d->GetVertexShaderConstantF(0, &c.constants[0][0], registers);
  return c;
}

// What the direct path sends before one draw: the states and constant runs
// that differ from the draw before it (the pass before's last draw for the
// first).
struct Step {
  std::vector<std::pair<uint32_t, DWORD>> render, stage, sampler;
  std::vector<std::pair<uint32_t, uint32_t>> runs;  // (first register, count)
  const Captured* values;
};

template <class List>
void Differ(const List& now, const List& before, List* out) {
  for (size_t i = 0; i < now.size(); ++i)
    if (i >= before.size() || before[i] != now[i])
      out->push_back(now[i]);
}

Step MakeStep(const Captured& now, const Captured& before) {
  Step s;
  s.values = &now;
  Differ(now.render, before.render, &s.render);
  Differ(now.stage, before.stage, &s.stage);
  Differ(now.sampler, before.sampler, &s.sampler);
  for (uint32_t r = 0; r < VS_REGISTERS;) {
    if (!memcmp(now.constants[r], before.constants[r], sizeof(now.constants[r]))) {
      ++r;
      continue;
    }
    uint32_t first = r;
    while (r < VS_REGISTERS && memcmp(now.constants[r], before.constants[r], sizeof(now.constants[r])))
      ++r;
    s.runs.push_back({first, r - first});
  }
  return s;
}

struct DirectDraw {
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9*  ib = nullptr;
  IDirect3DBaseTexture9*  texture = nullptr;
  IDirect3DVertexShader9* shader  = nullptr;
  uint32_t                vertices = 0, triangles = 0;
};

// The Direct3D texture the back end made for a texture of the layer.
IDirect3DBaseTexture9* DeviceTexture(CDxContext* context, HGrTexture texture) {
  IDirect3DBaseTexture9* t = IDxTextureGetD3D(context, IGrTextureGetId(IGrTextureGet(texture)));
  if (t)
    t->AddRef();
  return t;
}

void Upload(IDirect3DDevice9* d, const Mesh& m, DirectDraw* out) {
  void* p;
  UINT  vbytes = (UINT)(m.vertices.size() * sizeof(Vertex)), ibytes = (UINT)(m.indices.size() * 2);
  d->CreateVertexBuffer(vbytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &out->vb, nullptr);
  d->CreateIndexBuffer(ibytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &out->ib, nullptr);
  out->vb->Lock(0, 0, &p, 0);
  memcpy(p, m.vertices.data(), vbytes);
  out->vb->Unlock();
  out->ib->Lock(0, 0, &p, 0);
  memcpy(p, m.indices.data(), ibytes);
  out->ib->Unlock();
  out->vertices  = (uint32_t)m.vertices.size();
  out->triangles = (uint32_t)m.indices.size() / 3;
}

// A render target's pixels (X8R8G8B8 read as 0xRRGGBB), empty when it cannot be read.
std::vector<uint32_t> ReadTarget(IDirect3DDevice9* d, IDirect3DSurface9* surface) {
  std::vector<uint32_t> pixels;
  D3DSURFACE_DESC       desc;
  IDirect3DSurface9*    copy = nullptr;
  if (!surface || FAILED(surface->GetDesc(&desc)) ||
      FAILED(d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr)))
    return pixels;
  D3DLOCKED_RECT r;
  if (SUCCEEDED(d->GetRenderTargetData(surface, copy)) && SUCCEEDED(copy->LockRect(&r, nullptr, D3DLOCK_READONLY))) {
    for (uint32_t y = 0; y < desc.Height; ++y)
      for (uint32_t x = 0; x < desc.Width; ++x)
        pixels.push_back(((const uint32_t*)((const uint8_t*)r.pBits + y * r.Pitch))[x] & 0xFFFFFF);
    copy->UnlockRect();
  }
  copy->Release();
  return pixels;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = (int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF);
    if (d < -2 || d > 2)
      return false;
  }
  return true;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Card {
  HGrModel models[PARTS + 1];  // the character's models, then the background
  GrPoint3 at;                 // the attach point the camera looks at
};

// One card's pass through the graphics layer, as the strip makes it.
void LayerPass(const Card& card, HGrTexture target, unsigned count, const HGrModel* models) {
  const GrPoint3 at  = card.at;
  const GrPoint3 eye = {at.x, at.y + 77.07708f, at.z + 27.727728f};
  GrTransformPush(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformLookAt(GR_TRANSFORM_VIEW, eye, at, GrPoint3{0, 0, -1});
  GrTransformPush(GR_TRANSFORM_PROJECTION);
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  const float half = 1000 * std::tan(0.21055f / 2);
  GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{-half, -half, half, half}, 1000);
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  unsigned characters = count && models[count - 1] == card.models[PARTS] ? count - 1 : count;
  GrModelArrayCaptureTransforms(characters, models);
  GrDeviceFlush(nullptr);
  GrDeviceSetRenderTarget(nullptr, target, true);
  GrDeviceClear(nullptr, 2, 0);
  GrModelQueueRender(count, models);
  GrDeviceRenderModels(nullptr, count, models, 0);
  GrDeviceSetRenderTarget(nullptr, nullptr, true);
  GrDeviceFlush(nullptr);
  GrModelUnqueueRender(count, models);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
  GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
}

}  // namespace

int main() {
  CDxContext* context = nullptr;
  HGrDevice   device  = DxBenchOpenDevice(&context);
  if (!device)
    return 0;
  IDirect3DDevice9* d = context->device;
  if (!(GrDeviceGetMetric(device, 19) & 0x80000)) {
    printf("no render-target textures on this device\n");
    HandleClose(device);
    return 0;
  }

  // The scene's light: one directional light with an ambient part.
  const uint8_t white[3] = {255, 240, 220}, grey[3] = {90, 90, 110};
  HGrLight      light    = GrLightCreate(GR_LIGHT_DIRECTIONAL, white, 1);
  GrLightSetAmbient(light, grey, 1);
  GrLightSetDirection(light, GrPoint3{0.3f, -0.8f, 0.5f}, false);

  // The character: body, head and weapon, each its own lit textured model;
  // behind it the region picture on the strip's background quad.
  const Mesh     parts[PARTS]  = {Sphere(0, 0, -35, 30, 16, 24), Sphere(0, 0, -78, 14, 12, 16),
                                  Sphere(36, 0, -45, 9, 8, 12)};
  const uint32_t colors[PARTS] = {0xFF8060A0, 0xFFE0B090, 0xFFB0B0C0};
  const Mesh     quad          = Quad();
  HGrMaterial    materials[PARTS];
  HGrTexture     textures[PARTS];
  HGrGeoset      geosets[PARTS];
  for (uint32_t k = 0; k < PARTS; ++k) {
    const unsigned op    = 0;
    const uint32_t flags = CHARACTER_LAYER_FLAGS;
    textures[k]          = GrTextureCreateSolidColor(colors[k], 0);
    materials[k]         = GrMaterialCreate(1, &textures[k], &op, &flags, nullptr, nullptr, 0, 0);
    geosets[k]        = GrGeosetCreate((unsigned)parts[k].vertices.size(), FVF, parts[k].vertices.data(),
                                       (unsigned)parts[k].indices.size(), parts[k].indices.data(), 0);
  }
  HGrTexture     picture = GrTextureCreateSolidColor(0xFF305070, 0);
  const unsigned pictureOp = 0;
  const uint32_t pictureFlags = PICTURE_LAYER_FLAGS;
  HGrMaterial    background   = GrMaterialCreate(1, &picture, &pictureOp, &pictureFlags, nullptr, nullptr,
                                                 BACKGROUND_MATERIAL_FLAGS, BACKGROUND_SORT);

  Card cards[CARDS];
  for (uint32_t c = 0; c < CARDS; ++c) {
    Card& card = cards[c];
    // Each character stands in its own place; the camera follows its head.
    const GrPoint3 place = {(float)c * 300, (float)(c % 3) * 200, 0};
    card.at              = GrPoint3{place.x, place.y, place.z - 60};
    for (uint32_t k = 0; k < PARTS; ++k) {
      card.models[k] = GrModelCreateSimple(1, &geosets[k], &materials[k], nullptr, nullptr);
      GrTransformPush(GR_TRANSFORM_WORLD);
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrTransformTranslate(GR_TRANSFORM_WORLD, place);
      GrModelSetTransform(card.models[k], 0);
      GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
    card.models[PARTS] = GrBuildQuad(MathRect{-1, -1, 1, 1}, 0, 1, background);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, MathRect{-1, -1, 1, 1}, 1);
    GrModelSetTransform(card.models[PARTS], 0);
    GrModelCaptureTransforms(card.models[PARTS]);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
  }

  // The strip's eight render targets.
  HGrTexture targets[CARDS];
  GrDeviceFlush(device);
  for (uint32_t i = 0; i < CARDS; ++i) {
    targets[i] = GrTextureCreateRenderTarget(GrDims{PICTURE, PICTURE}, false);
    GrDeviceSetRenderTarget(device, targets[i], false);
    GrDeviceFlush(device);
  }
  GrDeviceSetRenderTarget(device, nullptr, true);
  GrDeviceFlush(device);

  auto layerFrame = [&] {
    for (uint32_t c = 0; c < CARDS; ++c)
      LayerPass(cards[c], targets[c], PARTS + 1, cards[c].models);
  };
  // The first frames make the buffers, textures and shaders.
  for (int f = 0; f < 3; ++f) {
    layerFrame();
    GrDeviceEndFrame(device);
  }

  // What the layer left on the device for each draw: every model drawn
  // alone in its card's pass, the background first as its sort order puts it.
  const uint32_t DRAWS = PARTS + 1;
  std::vector<Captured> captured(CARDS * DRAWS);
  uint32_t              shaderIds[DRAWS], shaderFlags[DRAWS];
  for (uint32_t c = 0; c < CARDS; ++c)
    for (uint32_t k = 0; k < DRAWS; ++k) {
      HGrModel model = cards[c].models[k == 0 ? PARTS : k - 1];
      LayerPass(cards[c], targets[c], 1, &model);
      captured[c * DRAWS + k] = Capture(d);
      const CIGrSubmodel& s   = IGrModelGet(model)->m_submodel[0];
      shaderIds[k]            = s.shaderId;
      shaderFlags[k]          = s.shaderFlags;
    }
  GrDeviceEndFrame(device);

  // The direct path's own copies of the geometry, the layer's textures on
  // the device and the generated vertex shader the layer draws each with.
  DirectDraw     draws[DRAWS];
  const uint32_t dfvf = IDxFvfFromGr(FVF);
  Upload(d, quad, &draws[0]);
  draws[0].texture = DeviceTexture(context, picture);
  for (uint32_t k = 0; k < PARTS; ++k) {
    Upload(d, parts[k], &draws[k + 1]);
    draws[k + 1].texture = DeviceTexture(context, textures[k]);
  }
  for (uint32_t k = 0; k < DRAWS; ++k) {
    uint32_t registers[DX_VSC_COUNT];
    uint32_t lights = (shaderFlags[k] & SHADER_LIT) ? 1 : 0;
    if (IDxShaderSelectVertexShader(context, shaderIds[k], 0, 0, dfvf, lights, 0, nullptr, 0, registers) &&
        context->vertexShader) {
      draws[k].shader = context->vertexShader;
      draws[k].shader->AddRef();
    }
  }
  d->SetVertexShader(nullptr);
  context->vertexShader = nullptr;

  std::vector<Step> steps;
  for (uint32_t i = 0; i < CARDS * DRAWS; ++i)
    steps.push_back(MakeStep(captured[i], captured[(i + CARDS * DRAWS - 1) % (CARDS * DRAWS)]));

  IDirect3DSurface9* surfaces[CARDS] = {};
  IDirect3DTexture9* rts[CARDS]      = {};
  for (uint32_t i = 0; i < CARDS; ++i) {
    d->CreateTexture(PICTURE, PICTURE, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &rts[i], nullptr);
    if (rts[i])
      rts[i]->GetSurfaceLevel(0, &surfaces[i]);
  }
  IDirect3DSurface9 *backBuffer = nullptr, *depth = nullptr;
  d->GetRenderTarget(0, &backBuffer);
  d->GetDepthStencilSurface(&depth);

  // Everything the first draw needs, once a round; then each draw sends what
  // differs. Afterwards the device goes back to the layer's defaults.
  const Captured& first = captured.back();
  auto directBegin = [&] {
    for (auto& [st, v] : first.render)
      d->SetRenderState((D3DRENDERSTATETYPE)st, v);
    for (auto& [st, v] : first.stage)
      d->SetTextureStageState(st >> 16, (D3DTEXTURESTAGESTATETYPE)(st & 0xFFFF), v);
    for (auto& [st, v] : first.sampler)
      d->SetSamplerState(st >> 16, (D3DSAMPLERSTATETYPE)(st & 0xFFFF), v);
    d->SetVertexShaderConstantF(0, &first.constants[0][0], VS_REGISTERS);
    d->SetPixelShader(nullptr);
    d->SetFVF(dfvf);
  };
  auto directEnd = [&] {
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0, 0);
    d->SetIndices(nullptr);
    d->SetVertexShader(nullptr);
    IDxShaderResetStates(context);
    IDxDrawResetState(context);
  };

  auto directFrame = [&] {
    for (uint32_t c = 0; c < CARDS; ++c) {
      d->SetRenderTarget(0, surfaces[c]);
      d->SetDepthStencilSurface(depth);
      d->BeginScene();
      d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0);
      for (uint32_t k = 0; k < DRAWS; ++k) {
        const Step&       s  = steps[c * DRAWS + k];
        const DirectDraw& dr = draws[k];
        for (auto& [st, v] : s.render)
          d->SetRenderState((D3DRENDERSTATETYPE)st, v);
        for (auto& [st, v] : s.stage)
          d->SetTextureStageState(st >> 16, (D3DTEXTURESTAGESTATETYPE)(st & 0xFFFF), v);
        for (auto& [st, v] : s.sampler)
          d->SetSamplerState(st >> 16, (D3DSAMPLERSTATETYPE)(st & 0xFFFF), v);
        for (auto& [r, n] : s.runs)
          d->SetVertexShaderConstantF(r, &s.values->constants[r][0], n);
        d->SetVertexShader(dr.shader);
        d->SetTexture(0, dr.texture);
        d->SetStreamSource(0, dr.vb, 0, sizeof(Vertex));
        d->SetIndices(dr.ib);
        d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, dr.vertices, 0, dr.triangles);
      }
      d->EndScene();
      d->SetRenderTarget(0, backBuffer);
      d->SetDepthStencilSurface(depth);
    }
  };
  // Rounds of each path in turn; the quickest round of each counts, as the
  // machine is shared and Wine's command thread adds noise.
  double layer = 1e9, direct = 1e9;
  for (uint32_t r = 0; r < ROUNDS; ++r) {
    double t = 0;
    for (uint32_t f = 0; f < FRAMES; ++f) {
      auto start = std::chrono::steady_clock::now();
      layerFrame();
      t += Seconds(start);
      GrDeviceEndFrame(device);
    }
    layer = std::min(layer, t / FRAMES);
    directBegin();
    directFrame();
    d->Present(nullptr, nullptr, nullptr, nullptr);
    t = 0;
    for (uint32_t f = 0; f < FRAMES; ++f) {
      auto start = std::chrono::steady_clock::now();
      directFrame();
      t += Seconds(start);
      d->Present(nullptr, nullptr, nullptr, nullptr);
    }
    direct = std::min(direct, t / FRAMES);
    directEnd();
  }

  uint32_t triangles = 0;
  for (const DirectDraw& dr : draws)
    triangles += dr.triangles;
  printf("%u card passes of %u x %u per frame, %u draws (%u triangles) each, CPU time a frame (best of %u rounds of %u frames):\n",
         CARDS, PICTURE, PICTURE, DRAWS, triangles, ROUNDS, FRAMES);
  printf("  %-30s %8.3f ms/frame %10.0f passes/s\n", "graphics layer (strip's pass)", layer * 1e3,
         CARDS / layer);
  printf("  %-30s %8.3f ms/frame %10.0f passes/s\n", "plain Direct3D 9 passes", direct * 1e3, CARDS / direct);
  printf("  layer / plain: %.2f\n", layer / direct);
  size_t states = 0, runs = 0;
  for (const Step& st : steps) {
    states += st.render.size() + st.stage.size() + st.sampler.size();
    runs += st.runs.size();
  }
  printf("  the plain passes send %.1f states and %.1f vertex constant runs per pass beside their draws\n",
         (double)states / CARDS, (double)runs / CARDS);

  // Both paths must have drawn the same pictures: the character over the
  // region picture.
  uint32_t covered = 0, differing = 0, compared = 0;
  for (uint32_t c = 0; c < CARDS; ++c) {
    uint32_t           format, dims[2];
    IDirect3DSurface9* own = nullptr;
    IDxTextureGetSurface(context, IGrTextureGetId(IGrTextureGet(targets[c])), false, true, &format, dims, &own);
    std::vector<uint32_t> a = ReadTarget(d, own), b = ReadTarget(d, surfaces[c]);
    if (own)
      own->Release();
    if (a.size() != b.size() || a.empty())
      continue;
    for (size_t i = 0; i < a.size(); ++i) {
      covered += !Near(a[i], 0x305070);
      differing += !Near(a[i], b[i]);
    }
    compared += (uint32_t)a.size();
  }
  if (compared)
    printf("  pictures: the character covers %.1f%% of the layer's, %u of %u pixels differ between the paths\n",
           100.0 * covered / compared, differing, compared);
  else
    printf("  pictures: could not be read back\n");

  for (uint32_t i = 0; i < CARDS; ++i) {
    if (surfaces[i])
      surfaces[i]->Release();
    if (rts[i])
      rts[i]->Release();
  }
  backBuffer->Release();
  if (depth)
    depth->Release();
  for (DirectDraw& dr : draws) {
    dr.vb->Release();
    dr.ib->Release();
    if (dr.texture)
      dr.texture->Release();
    if (dr.shader)
      dr.shader->Release();
  }
  for (uint32_t c = 0; c < CARDS; ++c)
    for (HGrModel m : cards[c].models)
      HandleClose(m);
  for (HGrTexture t : targets)
    HandleClose(t);
  for (uint32_t k = 0; k < PARTS; ++k) {
    HandleClose(geosets[k]);
    HandleClose(materials[k]);
    HandleClose(textures[k]);
  }
  HandleClose(background);
  HandleClose(picture);
  HandleClose(light);
  HandleClose(device);
  return 0;
}
