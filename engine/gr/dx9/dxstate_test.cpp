#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "engine/gr/dx9/shbin/testdata/dxshbin_cases.h"
#include "engine/gr/dx9/testing/dxproxy.h"
#include "engine/gr/dx9/testing/dxwindow.h"

namespace {

#include "engine/gr/dx9/shbin/testdata/dxshbin_cases.inc"

using Call = DxProxy::Call;
constexpr unsigned RS  = DxProxy::SET_RENDER_STATE;
constexpr unsigned SS  = DxProxy::SET_SAMPLER_STATE;
constexpr unsigned TSS = DxProxy::SET_STAGE_STATE;

struct DxStateFixture : DxWindowFixture {
  void SetUp() override {
    DxProxy::Install();
    DxWindowFixture::SetUp();
    DxProxy::ClearCounts();
  }
  void TearDown() override {
    DxWindowFixture::TearDown();
    DxProxy::Remove();
  }
  // The state calls since the last look.
  static std::vector<Call> Calls() { return DxProxy::TakeStateCalls(); }
  void Render(std::vector<uint32_t> block) {
    IDxShaderApplyRenderStates(context, (uint32_t)block.size(), block.data());
  }
};

TEST_F(DxStateFixture, BlocksSendOnlyChangesAndReturnLeftStatesToDefaults) {
  Render({1u << D3DRS_CULLMODE, 0, D3DCULL_NONE});
  EXPECT_EQ(Calls(), (std::vector<Call>{{RS, 0, D3DRS_CULLMODE, D3DCULL_NONE}}));
  Render({1u << D3DRS_CULLMODE, 0, D3DCULL_NONE});
  EXPECT_EQ(Calls(), std::vector<Call>{});
  Render({0, 0});  // the empty block: cull mode back to counter-clockwise, nothing else
  EXPECT_EQ(Calls(), (std::vector<Call>{{RS, 0, D3DRS_CULLMODE, D3DCULL_CCW}}));

  // Alternating two blocks that share a state: only the others move.
  const std::vector<uint32_t> a = {1u << D3DRS_SRCBLEND | 1u << D3DRS_CULLMODE, 1u << (D3DRS_STENCILFUNC - 32),
                                   D3DBLEND_SRCALPHA, D3DCULL_NONE, D3DCMP_EQUAL};
  const std::vector<uint32_t> b = {1u << D3DRS_DESTBLEND | 1u << D3DRS_CULLMODE, 0, D3DBLEND_INVSRCALPHA,
                                   D3DCULL_NONE};
  Render(a);
  Calls();
  Render(b);
  EXPECT_EQ(Calls(), (std::vector<Call>{{RS, 0, D3DRS_SRCBLEND, D3DBLEND_ONE},
                                        {RS, 0, D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
                                        {RS, 0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}}));
  Render(a);
  EXPECT_EQ(Calls(), (std::vector<Call>{{RS, 0, D3DRS_DESTBLEND, D3DBLEND_ZERO},
                                        {RS, 0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                        {RS, 0, D3DRS_STENCILFUNC, D3DCMP_EQUAL}}));
  DWORD value = 0;
  context->device->GetRenderState(D3DRS_DESTBLEND, &value);
  EXPECT_EQ((DWORD)D3DBLEND_ZERO, value);
}

TEST_F(DxStateFixture, SamplerAndStageBlocksKeepTheirOwnShadows) {
  const uint32_t linear[] = {1u << D3DSAMP_MAGFILTER | 1u << D3DSAMP_MINFILTER, D3DTEXF_LINEAR, D3DTEXF_LINEAR};
  IDxShaderApplySamplerStates(context, 2, 3, linear);
  IDxShaderApplySamplerStates(context, 2, 3, linear);  // equal to the shadow: nothing
  IDxShaderApplySamplerStates(context, 3, 3, linear);  // another sampler's shadow
  const uint32_t magOnly[] = {1u << D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC};
  IDxShaderApplySamplerStates(context, 2, 2, magOnly);
  EXPECT_EQ(Calls(), (std::vector<Call>{{SS, 2, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                                        {SS, 2, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                                        {SS, 3, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                                        {SS, 3, D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                                        {SS, 2, D3DSAMP_MINFILTER, D3DTEXF_POINT},
                                        {SS, 2, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC}}));

  // Stage defaults depend on the stage: its own coordinate set, and
  // modulate / select on stage 0 only. A value the device holds already (a
  // default outside the shadow's mask) is not sent.
  const uint32_t stage[] = {1u << D3DTSS_COLOROP | 1u << D3DTSS_ALPHAOP | 1u << D3DTSS_TEXCOORDINDEX,
                            D3DTOP_ADD, D3DTOP_ADD, 0};
  const uint32_t empty[] = {0};
  for (uint32_t s : {0u, 3u}) {
    IDxShaderApplyStageStates(context, s, 4, stage);
    IDxShaderApplyStageStates(context, s, 1, empty);
  }
  EXPECT_EQ(Calls(), (std::vector<Call>{{TSS, 0, D3DTSS_COLOROP, D3DTOP_ADD},
                                        {TSS, 0, D3DTSS_ALPHAOP, D3DTOP_ADD},
                                        {TSS, 0, D3DTSS_COLOROP, D3DTOP_MODULATE},
                                        {TSS, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
                                        {TSS, 3, D3DTSS_COLOROP, D3DTOP_ADD},
                                        {TSS, 3, D3DTSS_ALPHAOP, D3DTOP_ADD},
                                        {TSS, 3, D3DTSS_TEXCOORDINDEX, 0},
                                        {TSS, 3, D3DTSS_COLOROP, D3DTOP_DISABLE},
                                        {TSS, 3, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
                                        {TSS, 3, D3DTSS_TEXCOORDINDEX, 3}}));
}

TEST_F(DxStateFixture, OneRenderStateGoesThroughTheSameShadow) {
  IDxShaderSetRenderState(context, D3DRS_ALPHAREF, 0);  // the default: nothing
  IDxShaderSetRenderState(context, D3DRS_ALPHAREF, 127);
  IDxShaderSetRenderState(context, D3DRS_ALPHAREF, 127);
  IDxShaderSetRenderState(context, D3DRS_ALPHAREF, 0);  // back to the default: sent once, bit cleared
  IDxShaderSetRenderState(context, D3DRS_ALPHAREF, 0);
  EXPECT_EQ(Calls(), (std::vector<Call>{{RS, 0, D3DRS_ALPHAREF, 127}, {RS, 0, D3DRS_ALPHAREF, 0}}));
  // A block after a single state: the state is the block's to keep or reset.
  IDxShaderSetRenderState(context, D3DRS_FOGCOLOR, 0xFF0000);
  Render({1u << D3DRS_ALPHAREF, 0, 127});
  EXPECT_EQ(Calls(), (std::vector<Call>{{RS, 0, D3DRS_FOGCOLOR, 0xFF0000},
                                        {RS, 0, D3DRS_FOGCOLOR, 0},
                                        {RS, 0, D3DRS_ALPHAREF, 127}}));
}

TEST_F(DxStateFixture, ResetSetsEveryDefaultAndForgetsTheShadows) {
  Render({1u << D3DRS_CULLMODE, 0, D3DCULL_NONE});
  Calls();
  IDxShaderResetStates(context);
  std::vector<Call> calls = Calls();
  // 11 render states with defaults; 7 sampler and 12 stage states on each of
  // the device's 8 samplers and stages.
  EXPECT_EQ(11u + 8 * (7 + 12), calls.size());
  EXPECT_EQ(Call(RS, 0, D3DRS_CULLMODE, D3DCULL_CCW), calls[4]);
  EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), Call(TSS, 7, D3DTSS_TEXCOORDINDEX, 7)));
  EXPECT_EQ(Call(TSS, 7, D3DTSS_TEXTURETRANSFORMFLAGS, 0), calls.back());
  Render({1u << D3DRS_CULLMODE, 0, D3DCULL_NONE});  // the shadow was forgotten: sent again
  EXPECT_EQ(Calls(), (std::vector<Call>{{RS, 0, D3DRS_CULLMODE, D3DCULL_NONE}}));

  // The device's own drawing: source-alpha blending, point sampling, texture
  // times diffuse. Point sampling, modulate and the texture arguments are
  // the defaults the device holds: not sent again.
  IDxShaderSetDefaultStates(context);
  calls = Calls();
  EXPECT_EQ(calls, (std::vector<Call>{{RS, 0, D3DRS_CULLMODE, D3DCULL_CCW},
                                      {RS, 0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                      {RS, 0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                      {RS, 0, D3DRS_ALPHABLENDENABLE, TRUE},
                                      {TSS, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
                                      {TSS, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE}}));
}

// A shader object of a given pass count that applies one render block per pass.
struct TestShader : CDxShader {
  uint32_t passes;
  int*     destroyed;
  TestShader(CDxContext* c, uint32_t id, uint32_t n, int* d) : CDxShader(c, id), passes(n), destroyed(d) {}
  ~TestShader() override { ++*destroyed; }
  bool BeginPass(uint32_t pass, DxPassData* out) override {
    const uint32_t block[] = {1u << D3DRS_ALPHAREF, 0, 10 + pass};
    IDxShaderApplyRenderStates(m_context, 3, block);
    out->flags = pass;
    return true;
  }
  uint32_t GetPassCount() override { return passes; }
  void     GetPassVertexInfo(uint32_t, uint32_t* id, uint32_t* key, uint32_t* count, const uint32_t**) override {
    *id = 0xFFFFFFFF, *key = 0, *count = 0;
  }
  bool IsValid() override { return passes != 0; }
};

// A shader object whose one pass asks for a generated vertex shader.
struct GeneratedShader : TestShader {
  using TestShader::TestShader;
  void GetPassVertexInfo(uint32_t, uint32_t* id, uint32_t* key, uint32_t* count, const uint32_t** words) override {
    static const uint32_t kEye[] = {DX_TEXGEN_EYE | DX_TEXGEN_VIEW};
    *id = 0xFFFFFFFF, *key = 0, *count = 1, *words = kEye;
  }
};

TEST_F(DxStateFixture, ShaderObjectsLiveInTheirSlotsUntilDeletedOrReleased) {
  int destroyed = 0;
  new TestShader(context, 5, 2, &destroyed);
  new TestShader(context, 1, 0, &destroyed);
  new TestShader(context, 2, 1, &destroyed);
  ASSERT_EQ(6u, context->shaderArray.Count());
  EXPECT_EQ(nullptr, IDxShaderFind(context, 0));
  EXPECT_EQ(nullptr, IDxShaderFind(context, 99));

  DxPassData data{};
  bool       last = true;
  EXPECT_TRUE(IDxShaderBeginPass(context, 5, 0, &data, &last));
  EXPECT_FALSE(last);
  EXPECT_TRUE(IDxShaderBeginPass(context, 5, 1, &data, &last));
  EXPECT_TRUE(last);
  EXPECT_EQ(1u, data.flags);
  EXPECT_FALSE(IDxShaderBeginPass(context, 1, 0, &data, &last));  // no pass
  EXPECT_FALSE(IDxShaderBeginPass(context, 3, 0, &data, &last));  // no object
  EXPECT_EQ(Calls(), (std::vector<Call>{{RS, 0, D3DRS_ALPHAREF, 10}, {RS, 0, D3DRS_ALPHAREF, 11}}));

  IDxShaderDelete(context, 5);
  IDxShaderDelete(context, 77);  // past the array: ignored
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ(nullptr, IDxShaderFind(context, 5));
  new TestShader(context, 5, 1, &destroyed);  // the slot takes a new object
  IDxShaderReleaseAll(context);
  EXPECT_EQ(4, destroyed);
  EXPECT_EQ(nullptr, context->shaderFirst);
  EXPECT_EQ(nullptr, context->shaderCache);
  for (uint32_t i = 0; i < context->shaderArray.Count(); ++i)
    EXPECT_EQ(nullptr, context->shaderArray[i]) << i;
  IDxShaderResetStates(context);  // a reset makes the cache again
  EXPECT_NE(nullptr, context->shaderCache);
}

TEST_F(DxStateFixture, APassWithoutVertexShaderIsSkippedAndConstantsFollowTheirShadow) {
  int destroyed = 0;
  new GeneratedShader(context, 4, 1, &destroyed);
  context->hazeOn = 0;
  uint32_t registers[DX_VSC_COUNT];
  DxProxy::ClearCounts();
  // Two lights of each kind, no haze: every key down to the simplest refused.
  DxProxy::Fail(DxProxy::CREATE_VERTEX_SHADER, D3DERR_INVALIDCALL, 0xFFFFFFFF);
  EXPECT_FALSE(IDxShaderSelectVertexShader(context, 4, 0, 0, D3DFVF_XYZ | D3DFVF_NORMAL, 2, 2, nullptr, 0,
                                           registers));
  EXPECT_EQ(5u, DxProxy::Count(DxProxy::CREATE_VERTEX_SHADER));  // 2 1 0 points, 1 0 directional
  EXPECT_EQ(0u, DxProxy::Count(DxProxy::SET_VERTEX_SHADER));
  DxProxy::Fail(DxProxy::CREATE_VERTEX_SHADER, S_OK, 0);

  // Half-Lambert lighting through the item flags; the eye vector reads the
  // camera position and the transforms, no material constant.
  EXPECT_TRUE(IDxShaderSelectVertexShader(context, 4, DX_ITEM_HALF_LAMBERT, 0, D3DFVF_XYZ | D3DFVF_NORMAL, 1, 0,
                                          nullptr, 0, registers));
  EXPECT_TRUE(IDxShaderSelectVertexShader(context, 4, DX_ITEM_HALF_LAMBERT, 0, D3DFVF_XYZ | D3DFVF_NORMAL, 1, 0,
                                          nullptr, 0, registers));
  EXPECT_EQ(1u, DxProxy::Count(DxProxy::SET_VERTEX_SHADER));  // unchanged: set once
  CArray<uint32_t> tokens, map;
  ASSERT_TRUE(IDxShaderGenerate(&tokens, &map, DX_VSKEY_HALF_LAMBERT | 2 << DX_VSKEY_HAZE_SHIFT | 1,
                                D3DFVF_XYZ | D3DFVF_NORMAL, 1, std::vector<uint32_t>{DX_TEXGEN_EYE | DX_TEXGEN_VIEW}.data(),
                                0));
  std::vector<uint32_t> expected(DX_VSC_COUNT, 0xFFFFFFFF);
  for (uint32_t i = 0; i + 1 < map.Count(); i += 2)
    expected[map[i]] = map[i + 1];
  EXPECT_EQ(expected, std::vector<uint32_t>(registers, registers + DX_VSC_COUNT));
  EXPECT_EQ(0xFFFFFFFFu, registers[DX_VSC_PT_POS0]);
  IDxShaderReleaseAll(context);
}

TEST_F(DxStateFixture, BinaryPassesThatWouldBreakTheShadowsAreRefusedAtLoad) {
  DxAdapter saved = context->adapter;
  for (const PassCase& c : s_passCases) {
    // The cases' devices have 32 pixel registers: a 2.0 device's.
    uint32_t ps = c.device.psVersion == 0x300 ? 0x200 : c.device.psVersion;
    context->adapter.vsVersion   = 0xFFFE0000 | c.device.vsVersion;
    context->adapter.psVersion   = 0xFFFF0000 | ps;
    context->adapter.vsConstants = c.device.vsConstants;
    DxShbinDeviceLimits limits   = IDxShaderDeviceLimits(context);
    EXPECT_EQ(ps == 0x200 ? 32u : 8u, limits.psConstants) << c.name;
    DxShbinChunk chunk = DxShbinOpen(c.chunk);
    bool accepted      = IDxShaderCheckBinaryTechnique(context, 9, chunk, DxShbinGetTechnique(chunk, 0));
    EXPECT_EQ(c.result == DxShbinResult::kOk, accepted) << c.name;
  }
  context->adapter.psVersion = 0xFFFF0104;
  EXPECT_EQ(8u, IDxShaderDeviceLimits(context).psConstants);
  context->adapter.psVersion = 0xFFFF0300;
  EXPECT_EQ(224u, IDxShaderDeviceLimits(context).psConstants);
  context->adapter = saved;
}

}  // namespace
