#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/dx9/testing/dxproxy.h"
#include "engine/gr/dx9/testing/dxwindow.h"
#include "engine/gr/grstage.h"

namespace {

#include "engine/gr/dx9/testdata/binary_pass.inc"
#include "engine/gr/dx9/testdata/stage_pixels.inc"

using Call             = DxProxy::Call;
constexpr unsigned RS  = DxProxy::SET_RENDER_STATE;
constexpr unsigned SS  = DxProxy::SET_SAMPLER_STATE;
constexpr unsigned TSS = DxProxy::SET_STAGE_STATE;
constexpr uint32_t NONE = 0xFFFFFFFF;

// The material stand-ins of the binary shader tests: a file shader whose
// 'DX9S' chunk is s_chunk, with transform table {7}; its stage records are
// one diffuse stage and an opaque blend record.
const uint8_t* s_chunk;
uint32_t       s_chunkBytes;  // after the chunk's 8-byte head
const int32_t  kTransforms[] = {7};

const void* GetChunk(uint32_t, uint32_t chunkId, uint32_t* flags, uint32_t* count, const int32_t** ids,
                     uint32_t* bytes) {
  *flags = 0, *count = 1, *ids = kTransforms, *bytes = s_chunkBytes;
  return chunkId == 0x53395844 ? s_chunk : nullptr;
}
int IsBinary(uint32_t) { return 1; }
int GetPass(uint32_t, uint32_t, uint32_t room, uint32_t* flags, GrStage* stages, uint32_t* count, int* last) {
  if (room < 2)
    return 0;
  stages[0] = GrStage{{0x30, 0, 0, 0, -1, 0, -1, -1, -1}};
  stages[1] = GrStage{{0, 0, 24, 0, -1, -1, -1, -1, -1}};
  *flags = 4, *count = 2, *last = 1;
  return 1;
}

struct DxMatShaderFixture : DxWindowFixture {
  DdiCallbacks saved;

  void SetUp() override {
    DxProxy::Install();
    DxWindowFixture::SetUp();
    saved = g_dxCallbacks;
    DxProxy::ClearCounts();
  }
  void TearDown() override {
    if (context)
      IDxShaderReleaseAll(context);
    g_dxCallbacks = saved;
    DxWindowFixture::TearDown();
    DxProxy::Remove();
  }
  void UseBinaryMaterials(const uint8_t* chunk, uint32_t bytes) {
    s_chunk      = chunk;
    s_chunkBytes = bytes - 8;
    DdiSetSlot(g_dxCallbacks, 23, GetPass);
    DdiSetSlot(g_dxCallbacks, 26, GetChunk);
    DdiSetSlot(g_dxCallbacks, 29, IsBinary);
  }

  // A material of one stage that selects the vertex colour, drawn with the
  // frame blend `mode`; its shader id.
  uint32_t StageMaterial(unsigned mode, HGrMaterial* out) {
    const unsigned   one = 1, colorOp = 0, alphaOp = 0;
    const uint32_t   args = 0x30, texFlags = 0;
    const int32_t    texArray = 0, transform = -1;
    const HGrTexture texture  = nullptr;
    *out = GrMaterialCreatePasses(1, &mode, &one, 1, &texture, &args, &colorOp, &alphaOp, &texFlags, &texArray,
                                  &transform, 0, 2);
    uint32_t id = NONE;
    GrMaterialGetSortOrder(*out, &id, nullptr, nullptr, nullptr, nullptr);
    return id;
  }

  // Draws a quad over the frame (cleared to `frame`) with the device's
  // current states: a screen-space quad of one vertex colour, or with the
  // pass's vertex shader a clip-space quad. Returns the middle pixel.
  uint32_t DrawQuad(uint32_t colour, uint32_t frame, uint32_t shaderId = NONE) {
    IDirect3DDevice9* d = context->device;
    EXPECT_EQ(DDI_OK, IDxDeviceBeginScene(context));
    d->Clear(0, nullptr, D3DCLEAR_TARGET, frame, 1.0f, 0);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    if (shaderId == NONE) {
      struct V {
        float    x, y, z, rhw;
        uint32_t colour;
      } q[4] = {{0, 0, 0.5f, 1, colour}, {640, 0, 0.5f, 1, colour}, {0, 480, 0.5f, 1, colour},
                {640, 480, 0.5f, 1, colour}};
      DX_CHECK(d->SetVertexShader(nullptr));
      context->vertexShader = nullptr;
      IDxSetVertexFormat(context, D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
      context->vertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
      EXPECT_TRUE(SUCCEEDED(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(V))));
    } else {
      uint32_t registers[DX_VSC_COUNT];
      EXPECT_TRUE(IDxShaderSelectVertexShader(context, shaderId, 0, 0, D3DFVF_XYZ, 0, 0, nullptr, 0, registers));
      const float q[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
      EXPECT_TRUE(SUCCEEDED(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(q[0]))));
    }
    return ReadFrame()[240 * 640 + 320] & 0xFFFFFF;
  }
};

// Each frame blend through the graphics layer's own stage records: the
// material is validated (operation 32 builds its stage program), its pass
// begun, and a quad drawn with plain Direct3D calls.
TEST_F(DxMatShaderFixture, StagePassesBlendAsTheFrameEquationPredicts) {
  for (const PixelCase& c : kPixelCases) {
    HGrMaterial material;
    uint32_t    id = StageMaterial(c.mode, &material);
    ASSERT_TRUE(GrDeviceValidateMaterial(device, material)) << c.mode;
    DxPassData data{};
    bool       last = false;
    ASSERT_TRUE(IDxShaderBeginPass(context, id, 0, &data, &last)) << c.mode;
    EXPECT_TRUE(last);
    uint32_t got = DrawQuad(c.colour, kFrameColour);
    EXPECT_TRUE(DxNearRgb(got, c.expected)) << "mode " << c.mode << " colour " << std::hex << c.colour << ": "
                                            << got << " want " << c.expected;
    HandleClose(material);
  }
}

TEST_F(DxMatShaderFixture, StagePassSendsOnlyWhatChangesAndHandsOutItsPassData) {
  HGrMaterial alpha, opaque;
  uint32_t    alphaId = StageMaterial(7, &alpha), opaqueId = StageMaterial(0, &opaque);
  context->hazeOn        = 1;
  context->hazeColorWord = 0xFF112233;
  DxPassData data{};
  bool       last = false;
  ASSERT_EQ(DDI_OK, IDxShaderValidate(context, alphaId));
  ASSERT_EQ(DDI_OK, IDxShaderValidate(context, opaqueId));
  DxProxy::ClearCounts();
  ASSERT_TRUE(IDxShaderBeginPass(context, alphaId, 0, &data, &last));
  EXPECT_EQ(DxProxy::TakeStateCalls(),
            (std::vector<Call>{// stage 0: the vertex colour; its sampler filtered linearly, no mip filtering
                               {TSS, 0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
                               {TSS, 0, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
                               {TSS, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                               {TSS, 0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
                               {TSS, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
                               {SS, 0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                               {SS, 0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                               {SS, 0, D3DSAMP_MIPFILTER, D3DTEXF_POINT},
                               // blend mode 7: source alpha, alpha test >= 1, stencil replace
                               {RS, 0, D3DRS_ALPHATESTENABLE, TRUE},
                               {RS, 0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                               {RS, 0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                               {RS, 0, D3DRS_ALPHAREF, 1},
                               {RS, 0, D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
                               {RS, 0, D3DRS_ALPHABLENDENABLE, TRUE},
                               {RS, 0, D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE},
                               {RS, 0, D3DRS_FOGCOLOR, 0xFF112233}}));
  EXPECT_TRUE(last);
  EXPECT_EQ(nullptr, data.pixelConstants);
  EXPECT_EQ(1u, data.samplerCount);
  EXPECT_EQ(1u, data.coordCount);
  EXPECT_EQ(NONE, data.samplerLayers[0]);  // no texture
  EXPECT_EQ(NONE, data.coordInfo[0]);
  EXPECT_EQ(NONE, data.coordGeneration[0]);
  EXPECT_EQ(0u, data.flags);
  uint32_t vsId = 0, key = 0, genCount = 0;
  const uint32_t* gen = nullptr;
  IDxShaderFind(context, alphaId)->GetPassVertexInfo(0, &vsId, &key, &genCount, &gen);
  EXPECT_EQ(NONE, vsId);  // a generated vertex shader
  EXPECT_EQ(1u, key);     // lit colour to the diffuse output: the stage reads the vertex colour
  EXPECT_EQ(1u, genCount);

  // The same pass again sends nothing; the opaque pass only returns the
  // blending states to their defaults (its fog colour is the haze colour).
  ASSERT_TRUE(IDxShaderBeginPass(context, alphaId, 0, &data, &last));
  EXPECT_EQ(DxProxy::TakeStateCalls(), std::vector<Call>{});
  ASSERT_TRUE(IDxShaderBeginPass(context, opaqueId, 0, &data, &last));
  EXPECT_EQ(DxProxy::TakeStateCalls(), (std::vector<Call>{{RS, 0, D3DRS_ALPHATESTENABLE, FALSE},
                                                          {RS, 0, D3DRS_SRCBLEND, D3DBLEND_ONE},
                                                          {RS, 0, D3DRS_DESTBLEND, D3DBLEND_ZERO},
                                                          {RS, 0, D3DRS_ALPHAREF, 0},
                                                          {RS, 0, D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
                                                          {RS, 0, D3DRS_ALPHABLENDENABLE, FALSE}}));
  context->hazeOn = 0;
  HandleClose(alpha);
  HandleClose(opaque);
}

// Operation 32 answers "not possible" for a material the stages cannot draw
// (an operation without fixed-function form, down to the last retry), and a
// released material's shader object goes with operation 28.
TEST_F(DxMatShaderFixture, ValidationAndReleaseGoThroughTheCommands) {
  const unsigned   modes[1] = {0}, counts[1] = {1}, ops[1] = {1}, alphaOps[1] = {0};
  const uint32_t   args[1] = {0x30}, flags[1] = {0};
  const int32_t    texArray[1] = {0}, transform[1] = {-1};
  const HGrTexture texture[1]  = {nullptr};
  HGrMaterial bad = GrMaterialCreatePasses(1, modes, counts, 1, texture, args, ops, alphaOps, flags, texArray,
                                           transform, 0, 2);
  EXPECT_FALSE(GrDeviceValidateMaterial(device, bad));
  uint32_t badId = NONE;
  GrMaterialGetSortOrder(bad, &badId, nullptr, nullptr, nullptr, nullptr);
  DxPassData data{};
  bool       last = false;
  EXPECT_FALSE(IDxShaderBeginPass(context, badId, 0, &data, &last));

  HGrMaterial good;
  uint32_t    id = StageMaterial(3, &good);
  EXPECT_TRUE(GrDeviceValidateMaterial(device, good));
  // Without a device.
  const DdiCmdValidateMaterial validate{sizeof(DdiCmdValidateMaterial), DDI_CMD_VALIDATE_MATERIAL, id};
  EXPECT_EQ(DDI_NO_DEVICE, DdiSubmit(GrDeviceGetDefaultId() + 1, sizeof(validate), &validate));
  EXPECT_NE(nullptr, IDxShaderFind(context, id));
  HandleClose(good);
  EXPECT_TRUE(GrDeviceFlush(device));
  EXPECT_EQ(nullptr, IDxShaderFind(context, id));
  HandleClose(bad);
  EXPECT_TRUE(GrDeviceFlush(device));
  EXPECT_EQ(nullptr, IDxShaderFind(context, badId));
}

// Settings that shader objects bake in (shader detail, texture filtering,
// trilinear filtering) release them; they are built again on use.
TEST_F(DxMatShaderFixture, SettingsThatShadersBakeInRebuildThem) {
  HGrMaterial material;
  uint32_t    id = StageMaterial(3, &material);
  for (unsigned metric : {GR_METRIC_SHADER_QUALITY, GR_METRIC_TEXTURE_FILTER, GR_METRIC_SHADER_OPTION}) {
    ASSERT_TRUE(GrDeviceValidateMaterial(device, material));
    ASSERT_NE(nullptr, IDxShaderFind(context, id));
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, metric, 1);
    ASSERT_TRUE(GrDeviceValidate(device));
    EXPECT_EQ(nullptr, IDxShaderFind(context, id)) << metric;
    EXPECT_NE(nullptr, context->shaderCache) << metric;
  }
  EXPECT_EQ(1u, context->metric9);
  // Texture filter 1: the rebuilt program filters mip levels linearly.
  ASSERT_TRUE(GrDeviceValidateMaterial(device, material));
  DxPassData data{};
  bool       last = false;
  ASSERT_TRUE(IDxShaderBeginPass(context, id, 0, &data, &last));
  EXPECT_EQ((uint32_t)D3DTEXF_LINEAR, context->samplerValue[0][D3DSAMP_MIPFILTER]);
  HandleClose(material);
}

TEST_F(DxMatShaderFixture, BinaryPassDrawsItsColourAndSendsItsStates) {
  UseBinaryMaterials(kBinaryChunk, sizeof(kBinaryChunk));
  context->hazeOn        = 1;
  context->hazeColorWord = 0xFF112233;
  ASSERT_EQ(DDI_OK, IDxShaderValidate(context, 400));
  DxPassData data{};
  bool       last = false;
  DxProxy::ClearCounts();
  ASSERT_TRUE(IDxShaderBeginPass(context, 400, 0, &data, &last));
  EXPECT_EQ(1u, DxProxy::Count(DxProxy::SET_PIXEL_SHADER));
  EXPECT_EQ(DxProxy::TakeStateCalls(),
            (std::vector<Call>{{RS, 0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                               {RS, 0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                               {RS, 0, D3DRS_CULLMODE, D3DCULL_NONE},  // no cull flag in material or pass
                               {RS, 0, D3DRS_ALPHABLENDENABLE, TRUE},
                               {TSS, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_PROJECTED},
                               {SS, 0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                               {SS, 0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                               {SS, 0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
                               {RS, 0, D3DRS_FOGCOLOR, 0xFFFFFFFF}}));  // pass flag 0x200: white
  EXPECT_TRUE(last);
  EXPECT_EQ(1u, data.samplerCount);
  EXPECT_EQ(3u, data.samplerLayers[0]);
  EXPECT_EQ(1u, data.coordCount);
  EXPECT_EQ(0x100u, data.coordInfo[0]);
  EXPECT_EQ(0x107u, data.coordGeneration[0]);  // slot 0 of the table, perturbed
  EXPECT_EQ(kBinaryHighFlags, data.flags);
  ASSERT_TRUE(data.pixelConstants);
  ASSERT_EQ(2u, data.pixelConstants->Count());  // "tint", a material constant in c0
  EXPECT_GE((*data.pixelConstants)[0], (uint32_t)DX_VSC_COUNT);
  EXPECT_EQ(0x10000u, (*data.pixelConstants)[1]);
  ASSERT_TRUE(IDxShaderBeginPass(context, 400, 0, &data, &last));
  EXPECT_EQ(0u, DxProxy::Count(DxProxy::SET_PIXEL_SHADER));
  EXPECT_EQ(DxProxy::TakeStateCalls(), std::vector<Call>{});
  context->hazeOn = 0;

  uint32_t got = DrawQuad(0, kBinaryFrame, 400);
  EXPECT_TRUE(DxNearRgb(got, kBinaryHighPixel)) << std::hex << got << " want " << kBinaryHighPixel;

  // Shader detail 1 takes the low technique; 0 turns binary shaders off and
  // the stage program takes over, without pixel shader.
  context->metric9 = 1;
  IDxShaderDelete(context, 400);
  IDxShaderGet(context, 400);
  ASSERT_TRUE(IDxShaderBeginPass(context, 400, 0, &data, &last));
  got = DrawQuad(0, kBinaryFrame, 400);
  EXPECT_TRUE(DxNearRgb(got, kBinaryLowPixel)) << std::hex << got << " want " << kBinaryLowPixel;
  context->metric9 = 0;
  IDxShaderDelete(context, 400);
  ASSERT_EQ(DDI_OK, IDxShaderValidate(context, 400));
  ASSERT_TRUE(IDxShaderBeginPass(context, 400, 0, &data, &last));
  EXPECT_EQ(nullptr, context->pixelShader);
  uint32_t vsId = 0, key = 0, genCount = 0;
  const uint32_t* gen = nullptr;
  IDxShaderFind(context, 400)->GetPassVertexInfo(0, &vsId, &key, &genCount, &gen);
  EXPECT_EQ(NONE, vsId);
  context->metric9 = 3;
}

// Chunks the checks refuse never reach the device, and shaders the device
// refuses are not drawn: the material is drawn by its stage program.
TEST_F(DxMatShaderFixture, RefusedChunksFallBackToTheStageProgram) {
  std::vector<uint8_t> huge(kBinaryChunk, kBinaryChunk + sizeof(kBinaryChunk));
  huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;  // a size that wraps
  const struct {
    const char*       name;
    const uint8_t*    chunk;
    uint32_t          bytes;
    DxProxy::Method   refused;  // a shader creation the device refuses
    unsigned          created;  // shaders created
  } cases[] = {
      {"constant word 0x0000000C", kBinaryChunkBadConstant, sizeof(kBinaryChunkBadConstant), DxProxy::METHODS, 0},
      {"one byte short", kBinaryChunk, sizeof(kBinaryChunk) - 1, DxProxy::METHODS, 0},
      {"size wraps", huge.data(), (uint32_t)huge.size(), DxProxy::METHODS, 0},
      {"pixel shader refused", kBinaryChunk, sizeof(kBinaryChunk), DxProxy::CREATE_PIXEL_SHADER, 1},
      {"vertex shader refused", kBinaryChunk, sizeof(kBinaryChunk), DxProxy::CREATE_VERTEX_SHADER, 2},
  };
  for (const auto& c : cases) {
    UseBinaryMaterials(c.chunk, c.bytes);
    if (c.chunk == huge.data())
      s_chunkBytes = 0xFFFFFFFF;
    DxProxy::ClearCounts();
    if (c.refused != DxProxy::METHODS)
      DxProxy::Fail(c.refused, D3DERR_INVALIDCALL, 1);
    EXPECT_EQ(DDI_OK, IDxShaderValidate(context, 401)) << c.name;
    EXPECT_EQ(c.created, DxProxy::Count(DxProxy::CREATE_PIXEL_SHADER) + DxProxy::Count(DxProxy::CREATE_VERTEX_SHADER))
        << c.name;
    uint32_t vsId = 0, key = 0, genCount = 0;
    const uint32_t* gen = nullptr;
    IDxShaderFind(context, 401)->GetPassVertexInfo(0, &vsId, &key, &genCount, &gen);
    EXPECT_EQ(NONE, vsId) << c.name;
    IDxShaderDelete(context, 401);
  }
}

}  // namespace
