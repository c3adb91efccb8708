#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/dx9/testing/dxwindow.h"

namespace {

#include "engine/gr/dx9/testdata/lit_quad.inc"

struct DxShaderFixture : DxWindowFixture {
  IDirect3DPixelShader9* pixelShader = nullptr;

  // 1 made, 0 refused by the device, -1 not generated.
  int Create(uint32_t key, uint32_t fvf, const std::vector<uint32_t>& desc, uint32_t palette = 20) {
    CArray<uint32_t> map;
    CArray<uint32_t> tokens;
    if (!IDxShaderGenerate(&tokens, &map, key, fvf, (uint32_t)desc.size(), desc.data(), palette))
      return -1;
    IDirect3DVertexShader9* shader =
        IDxShaderCreateGenerated(context, key, fvf, (uint32_t)desc.size(), desc.data(), palette, &map);
    if (!shader)
      return 0;
    shader->Release();
    return 1;
  }

  // Draws a quad over the window with the generated shader of `key` on
  // position and normal vertices and returns the colour in its middle. The
  // world matrix sends every vertex to kPoint with the world normal kNormal,
  // so the shader computes one colour for the whole quad.
  // `arg`: the colour drawn, D3DTA_DIFFUSE (oD0) or D3DTA_SPECULAR (oD1).
  uint32_t DrawFlat(uint32_t key, const std::vector<uint32_t>& desc, float range, DWORD arg = D3DTA_DIFFUSE,
                    const float* ambient = kAmbient) {
    CArray<uint32_t> map;
    IDirect3DVertexShader9* shader =
        IDxShaderCreateGenerated(context, key, 0x12, (uint32_t)desc.size(), desc.data(), 0, &map);
    EXPECT_TRUE(shader);
    if (!shader)
      return 0;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float world[12]    = {0, 0, kNormal[0], kPoint[0], 0, 0, kNormal[1], kPoint[1],
                                0, 0, kNormal[2], kPoint[2]};
    const float camera[4]    = {kCamera[0], kCamera[1], kCamera[2], 1};
    const float ptDiffuse[4] = {kPtDiffuse[0], kPtDiffuse[1], kPtDiffuse[2], range};
    IDirect3DDevice9* d = context->device;
    for (uint32_t i = 0; i + 1 < map.Count(); i += 2) {
      const float* v = nullptr;
      switch (map[i]) {
        case DX_VSC_WORLD_VIEW_PROJ: v = identity; break;
        case DX_VSC_WORLD: v = world; break;
        case DX_VSC_VIEW: v = kView; break;
        case DX_VSC_LIGHT_AMBIENT: v = ambient; break;
        case DX_VSC_DIR_DIR0 + 1: v = kDirDir1; break;
        case DX_VSC_DIR_DIFFUSE0 + 1: v = kDirDiffuse1; break;
        case DX_VSC_TEX_TRANS0: v = kTexTrans; break;
        case DX_VSC_DIR_DIR0: v = kDirDir; break;
        case DX_VSC_DIR_DIFFUSE0: v = kDirDiffuse; break;
        case DX_VSC_PT_POS0: v = kPtPos; break;
        case DX_VSC_PT_DIFFUSE0: v = ptDiffuse; break;
        case DX_VSC_CAMERA_POSITION: v = camera; break;
        default: ADD_FAILURE() << "constant " << map[i]; break;
      }
      if (v)
        d->SetVertexShaderConstantF(map[i + 1] & 0xFFFF, v, map[i + 1] >> 16);
    }
    EXPECT_EQ(DDI_OK, IDxDeviceBeginScene(context));
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, arg);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    struct V {
      float x, y, z, nx, ny, nz;
    } q[4] = {{-1, -1, 0, 0, 0, 1}, {1, -1, 0, 0, 0, 1}, {-1, 1, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 1}};
    d->SetPixelShader(pixelShader);
    d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    d->SetVertexShader(shader);
    EXPECT_TRUE(SUCCEEDED(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(V))));
    d->SetVertexShader(nullptr);
    d->SetPixelShader(nullptr);
    shader->Release();
    return ReadFrame()[240 * 640 + 320] & 0xFFFFFF;
  }
};

}  // namespace

// Every light count, fog program and format the draws use, with the lighting
// flags in three groups.
TEST_F(DxShaderFixture, GeneratedKeysAreAcceptedByTheDevice) {
  const uint32_t formats[] = {
      0x12,                       // position, normal
      0x8016,                     // skinned, normal
      0x40002,                    // packed tangent frame
      0x30012 | 0x100,            // normal, tangent, bitangent, one set
      0x42,                       // vertex colour
      0x2,                        // position only
  };
  const uint32_t flagSets[] = {0x100, 0x300 | 0x400, 0x200 | 0x800 | 0x1000};
  int made = 0;
  for (uint32_t fvf : formats)
    for (uint32_t flags : flagSets)
      for (uint32_t haze = 0; haze < 3; ++haze)
        for (uint32_t lights = 0; lights < 64; ++lights) {
          uint32_t key = flags | haze << 6 | lights;
          int      r   = Create(key, fvf, {});
          made += r == 1;
          EXPECT_EQ(r, 1) << std::hex << "key 0x" << key << " format 0x" << fvf;
        }
  EXPECT_EQ(made, 6 * 3 * 3 * 64);
}

TEST_F(DxShaderFixture, GeneratedDescriptorsAreAcceptedByTheDevice) {
  const std::vector<uint32_t> descs[] = {
      {0xFFFFFFFF, 0x2003B, 0},
      {0x2238, 0x429, 0x8000, 0x10100},
      {DX_TEXGEN_PROJECTED, 0x38, 0x28, 0x18, 0x39, 0x29, 0x19},
      {0x3A, 0x1A, 0x0A, 0x3B, 0x2B, 0x1B, 0x0B},
      {0x3C, 0x2C, 0x1C, 0x0C, 0x2003C, 0x62003C, 0x20001},
      {0x2018, 0x2028, 0x2008 | 0x2000, 0x10438, 0x8429},
  };
  for (const std::vector<uint32_t>& d : descs)
    for (uint32_t fvf : {0x40102u, 0x8016u | 0x100u, 0x30112u}) {
      EXPECT_EQ(Create(0x100 | 1 | 1 << 3, fvf, d), 1) << std::hex << d[0] << " format 0x" << fvf;
    }
}

// Ambient, one directional and one point light with half-Lambert, facing and
// halve, against numpy's evaluation of the formulas.
TEST_F(DxShaderFixture, LitQuadMatchesTheFormulas) {
  const uint32_t key = 0x100 | 0x400 | 0x800 | 0x1000 | 1 | 1 << 3 | 2 << 6;
  uint32_t       got = DrawFlat(key, {}, kPtDiffuse[3]);
  EXPECT_TRUE(DxNearRgb(got, kLitInRange)) << std::hex << got << " want " << kLitInRange;
  got = DrawFlat(key, {}, kShortRange);
  EXPECT_TRUE(DxNearRgb(got, kLitOutOfRange)) << std::hex << got << " want " << kLitOutOfRange;
}

// Derived vectors written to the colour output as 0.5 v + 0.5.
TEST_F(DxShaderFixture, GeneratedVectorsMatchTheFormulas) {
  for (const auto& v : kVectors) {
    uint32_t got = DrawFlat(2 << 6, {v.descriptor | DX_TEXGEN_COLOR}, 0);
    EXPECT_TRUE(DxNearRgb(got, v.colour)) << v.name << ": " << std::hex << got << " want " << v.colour;
  }
}

// Both outputs with two directional lights: oD0 = light 0 plus the negative
// part of oD1 = ambient + light 1.
TEST_F(DxShaderFixture, DualLightingMatchesTheFormulas) {
  const uint32_t key = 0x100 | 0x200 | 2 | 2 << 6;
  uint32_t       got = DrawFlat(key, {}, 0, D3DTA_DIFFUSE, kDualAmbient);
  EXPECT_TRUE(DxNearRgb(got, kDualD0)) << std::hex << got << " want " << kDualD0;
  got = DrawFlat(key, {}, 0, D3DTA_SPECULAR, kDualAmbient);
  EXPECT_TRUE(DxNearRgb(got, kDualD1)) << std::hex << got << " want " << kDualD1;
}

// Texture coordinates of output 0, drawn by a pixel shader that outputs them
// (texcoord t0; mov r0, t0): red u, green v.
TEST_F(DxShaderFixture, GeneratedTextureCoordinatesMatchTheFormulas) {
  const DWORD ps[] = {0xFFFF0101, 64, 0xB00F0000, 1, 0x800F0000, 0xB0E40000, 0x0000FFFF};
  ASSERT_TRUE(SUCCEEDED(context->device->CreatePixelShader(ps, &pixelShader)));
  for (const auto& c : kCoords) {
    uint32_t got = DrawFlat(2 << 6, {c.descriptor}, 0) & 0xFFFF00;
    EXPECT_TRUE(DxNearRgb(got, c.colour)) << c.name << ": " << std::hex << got << " want " << c.colour;
  }
  pixelShader->Release();
}
