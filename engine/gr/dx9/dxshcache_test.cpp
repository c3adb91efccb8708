#include "engine/gr/dx9/dxshcache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/gr/dx9/shbin/testdata/dxshbin_cases.h"
#include "engine/gr/dx9/testing/dxproxy.h"
#include "engine/gr/dx9/testing/dxwindow.h"

namespace {

#include "engine/gr/dx9/shbin/testdata/dxshbin_cases.inc"

// The material constant registry's stand-in: names in order of first use.
std::vector<std::string> s_registered;
uint32_t Register(const char* name, uint32_t) {
  for (uint32_t i = 0; i < s_registered.size(); ++i)
    if (s_registered[i] == name)
      return i;
  s_registered.push_back(name);
  return (uint32_t)s_registered.size() - 1;
}

// A valid token stream of the script's cases: a pixel shader 2.0 or a vertex
// shader 1.1.
std::vector<uint32_t> Tokens(bool pixel) {
  for (const TokenCase& c : s_tokenCases)
    if (c.result == DxShbinResult::kOk && c.pixel == pixel && c.version == (pixel ? 0x200u : 0x101u))
      return std::vector<uint32_t>(c.tokens, c.tokens + c.count);
  ADD_FAILURE() << "no token case";
  return {};
}

void Put(std::vector<uint8_t>* b, size_t at, uint32_t v) { memcpy(b->data() + at, &v, 4); }

// A shader record as a chunk holds it: first word, size, token count and
// offset, constant count, constant word offset, name offsets' offset, then the
// tokens, the words, the name offsets and the names.
std::vector<uint8_t> Blob(const std::vector<uint32_t>& tokens,
                          const std::vector<std::pair<std::string, uint32_t>>& constants) {
  size_t tok = 28, words = tok + 4 * tokens.size(), offs = words + 4 * constants.size();
  size_t names = offs + 4 * constants.size(), end = names;
  for (const auto& c : constants)
    end += c.first.size() + 1;
  end = (end + 3) & ~size_t(3);
  std::vector<uint8_t> b(end, 0);
  Put(&b, 4, (uint32_t)(end - 8));
  Put(&b, 8, (uint32_t)tokens.size());
  Put(&b, 12, (uint32_t)(tok - 12));
  Put(&b, 16, (uint32_t)constants.size());
  Put(&b, 20, (uint32_t)(words - 20));
  Put(&b, 24, (uint32_t)(offs - 24));
  memcpy(b.data() + tok, tokens.data(), 4 * tokens.size());
  size_t at = names;
  for (size_t i = 0; i < constants.size(); ++i) {
    Put(&b, words + 4 * i, constants[i].second);
    Put(&b, offs + 4 * i, (uint32_t)(at - (offs + 4 * i)));
    memcpy(b.data() + at, constants[i].first.c_str(), constants[i].first.size() + 1);
    at += constants[i].first.size() + 1;
  }
  return b;
}

struct DxShaderCacheFixture : DxWindowFixture {
  CDxShaderCache* cache = nullptr;
  void SetUp() override {
    DxProxy::Install();
    DxWindowFixture::SetUp();
    s_registered.clear();
    cache = IDxShaderCacheCreate(context->device, Register);
    DxProxy::ClearCounts();
  }
  void TearDown() override {
    if (cache)
      IDxShaderCacheDestroy(cache);
    DxWindowFixture::TearDown();
    DxProxy::Remove();
  }
  IDirect3DVertexShader9* Find(uint32_t key, uint32_t genCount = 0, std::vector<uint32_t> gen = {},
                               uint32_t vsId = 0xFFFFFFFF, const CArray<uint32_t>** map = nullptr) {
    const CArray<uint32_t>* m = nullptr;
    gen.resize(7, 0);
    return IDxShaderCacheFind(cache, map ? map : &m, vsId, key, 0x12, genCount, gen.data(), 0);
  }
  static std::vector<uint32_t> Pairs(const CArray<uint32_t>* map) {
    return std::vector<uint32_t>(map->begin(), map->end());
  }
};

TEST_F(DxShaderCacheFixture, EqualBlobsShareOneIdAndReleasedIdsAreReused) {
  std::vector<uint8_t> a = Blob(Tokens(true), {{"tint", 0x10000}});
  std::vector<uint8_t> copy = a;  // equal contents elsewhere
  std::vector<uint8_t> b = Blob(Tokens(true), {{"tint", 0x10001}});
  std::vector<uint8_t> c = Blob(Tokens(true), {{"tone", 0x10000}});
  std::vector<uint8_t> v = Blob(Tokens(false), {{"grWorldViewProj", 0x40000}});
  uint32_t ia = IDxShaderCacheRegister(cache, a.data());
  EXPECT_EQ(ia, IDxShaderCacheRegister(cache, copy.data()));
  EXPECT_EQ(2u, IDxShaderCacheRefCount(cache, ia));
  uint32_t ib = IDxShaderCacheRegister(cache, b.data());  // another register
  uint32_t ic = IDxShaderCacheRegister(cache, c.data());  // another name
  uint32_t iv = IDxShaderCacheRegister(cache, v.data());
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3}), (std::vector<uint32_t>{ia, ib, ic, iv}));

  const CArray<uint32_t>* map = nullptr;
  IDirect3DPixelShader9*  ps  = IDxShaderCacheGetPixelShader(cache, ia, &map);
  EXPECT_TRUE(ps);
  EXPECT_EQ(ps, IDxShaderCacheGetPixelShader(cache, ia, &map));
  EXPECT_EQ(1u, DxProxy::Count(DxProxy::CREATE_PIXEL_SHADER));  // created once

  IDxShaderCacheRelease(cache, ia);  // one reference left: the shader stays
  EXPECT_EQ(1u, IDxShaderCacheRefCount(cache, ia));
  EXPECT_EQ(ps, IDxShaderCacheGetPixelShader(cache, ia, &map));
  IDxShaderCacheRelease(cache, ia);
  IDxShaderCacheRelease(cache, ic);
  EXPECT_EQ(0u, IDxShaderCacheRefCount(cache, ia));
  // The last freed id goes first, to blobs of any kind.
  std::vector<uint8_t> d = Blob(Tokens(false), {});
  EXPECT_EQ(ic, IDxShaderCacheRegister(cache, d.data()));
  EXPECT_EQ(ia, IDxShaderCacheRegister(cache, a.data()));
  EXPECT_EQ(4u, IDxShaderCacheRegister(cache, c.data()));
  // A new entry creates its shader again.
  IDxShaderCacheGetPixelShader(cache, ia, &map);
  EXPECT_EQ(2u, DxProxy::Count(DxProxy::CREATE_PIXEL_SHADER));
}

TEST_F(DxShaderCacheFixture, ConstantMapsNameEngineConstantsAndRegisterTheRest) {
  std::vector<uint8_t> one  = Blob(Tokens(true), {{"tint", 0x10002}});
  std::vector<uint8_t> many = Blob(Tokens(true), {{"shine", 0x10000}, {"grTime", 0x10001}, {"gr", 0x10003},
                                                  {"tint", 0x20004}, {"grProjection", 0x40006}});
  const CArray<uint32_t>* map = nullptr;
  IDxShaderCacheGetPixelShader(cache, IDxShaderCacheRegister(cache, one.data()), &map);
  EXPECT_EQ((std::vector<uint32_t>{54, 0x10002}), Pairs(map));
  IDxShaderCacheGetPixelShader(cache, IDxShaderCacheRegister(cache, many.data()), &map);
  // Sorted by id: grProjection 0, grTime 49, then the registry's tint 54,
  // shine 55 and "gr" 56 (not an engine name).
  EXPECT_EQ((std::vector<uint32_t>{0, 0x40006, 49, 0x10001, 54, 0x20004, 55, 0x10000, 56, 0x10003}), Pairs(map));
  EXPECT_EQ((std::vector<std::string>{"tint", "shine", "gr"}), s_registered);
}

TEST_F(DxShaderCacheFixture, RefusedGeneratedShadersAreSimplifiedInOrder) {
  // Three point lights, two directional lights, haze mode 0: the keys tried
  // one after the other while the device refuses.
  const uint32_t key     = 3 << 3 | 2;
  const uint32_t tried[] = {3 << 3 | 2, 2 << 3 | 2, 1 << 3 | 2, 2, 1, 0, 2 << 6};
  for (uint32_t refusals = 0; refusals < 7; ++refusals) {
    IDxShaderCacheDestroy(cache);
    cache = IDxShaderCacheCreate(context->device, Register);
    DxProxy::ClearCounts();
    DxProxy::Fail(DxProxy::CREATE_VERTEX_SHADER, D3DERR_INVALIDCALL, refusals);
    IDirect3DVertexShader9* shader = Find(key);
    ASSERT_TRUE(shader) << refusals;
    EXPECT_EQ(refusals + 1, DxProxy::Count(DxProxy::CREATE_VERTEX_SHADER));
    CArray<uint32_t> expected, map;
    ASSERT_TRUE(IDxShaderGenerate(&expected, &map, tried[refusals], 0x12, 0, nullptr, 0));
    UINT bytes = 0;
    shader->GetFunction(nullptr, &bytes);
    std::vector<uint32_t> function(bytes / 4);
    shader->GetFunction(function.data(), &bytes);
    EXPECT_EQ(std::vector<uint32_t>(expected.begin(), expected.end()), function) << refusals;
    EXPECT_EQ(shader, Find(key));  // kept under the key asked for
    EXPECT_EQ(refusals + 1, DxProxy::Count(DxProxy::CREATE_VERTEX_SHADER));
  }
  // Refused down to the simplest key: no shader, and the draw code skips the
  // draw; the answer is kept.
  DxProxy::ClearCounts();
  DxProxy::Fail(DxProxy::CREATE_VERTEX_SHADER, D3DERR_INVALIDCALL, 0xFFFFFFFF);
  EXPECT_EQ(nullptr, Find(key + 1));
  EXPECT_EQ(8u, DxProxy::Count(DxProxy::CREATE_VERTEX_SHADER));  // 3 2 1 0 points, 2 1 0 directional, no haze
  EXPECT_EQ(nullptr, Find(key + 1));
  EXPECT_EQ(8u, DxProxy::Count(DxProxy::CREATE_VERTEX_SHADER));
  DxProxy::Fail(DxProxy::CREATE_VERTEX_SHADER, S_OK, 0);
}

TEST_F(DxShaderCacheFixture, VariantsAreFoundByKeyAndDieWithTheirBinaryShader) {
  const uint32_t map0 = DX_TEXGEN_EYE | DX_TEXGEN_VIEW;
  IDirect3DVertexShader9* a = Find(0, 1, {map0, 5});
  EXPECT_TRUE(a);
  EXPECT_EQ(a, Find(0, 1, {map0, 6}));  // words past the count take no part
  EXPECT_NE(a, Find(0, 2, {map0, map0}));
  EXPECT_NE(a, Find(1));
  EXPECT_EQ(3u, DxProxy::Count(DxProxy::CREATE_VERTEX_SHADER));
  EXPECT_EQ(3u, IDxShaderCacheVariantCount(cache));

  std::vector<uint8_t> v = Blob(Tokens(false), {{"grWorldViewProj", 0x40000}, {"tint", 0x10004}});
  uint32_t                id  = IDxShaderCacheRegister(cache, v.data());
  const CArray<uint32_t>* map = nullptr;
  IDirect3DVertexShader9* b   = Find(7, 0, {}, id, &map);
  EXPECT_TRUE(b);
  EXPECT_EQ((std::vector<uint32_t>{5, 0x40000, 54, 0x10004}), Pairs(map));
  EXPECT_EQ(b, Find(3, 2, {1, 2}, id));  // a binary shader's variant has no key
  EXPECT_EQ(4u, DxProxy::Count(DxProxy::CREATE_VERTEX_SHADER));
  EXPECT_EQ(4u, IDxShaderCacheVariantCount(cache));
  IDxShaderCacheRelease(cache, id);
  EXPECT_EQ(3u, IDxShaderCacheVariantCount(cache));
  EXPECT_EQ(a, Find(0, 1, {map0}));  // generated variants stay
}

// A shader object whose one pass draws with a registered binary vertex shader.
struct BinaryShader : CDxShader {
  uint32_t vertexShader;
  BinaryShader(CDxContext* c, uint32_t id, uint32_t vs) : CDxShader(c, id), vertexShader(vs) {}
  bool     BeginPass(uint32_t, DxPassData*) override { return true; }
  uint32_t GetPassCount() override { return 1; }
  void     GetPassVertexInfo(uint32_t, uint32_t* id, uint32_t* key, uint32_t* count, const uint32_t**) override {
    *id = vertexShader, *key = 0, *count = 0;
  }
  bool IsValid() override { return true; }
};

TEST_F(DxShaderCacheFixture, MaterialConstantsReachTheirRegistersOnlyWhenChanged) {
  // The context's own cache, made again with the registry in its callback slot.
  g_dxCallbacks.material[24 - 23] = reinterpret_cast<DdiProc>(&Register);
  IDxShaderReleaseAll(context);
  IDxShaderResetStates(context);
  std::vector<uint8_t> v  = Blob(Tokens(false), {{"grWorldViewProj", 0x40000}, {"tint", 0x10004}, {"far", 0x10040}});
  uint32_t             id = IDxShaderCacheRegister(context->shaderCache, v.data());
  new BinaryShader(context, 3, id);
  const float distant[4] = {1, 2, 3, 4};
  GrDeviceSetMaterialConstant(device, 1, distant);  // "far": not in the draw's list, taken from the device
  DxMaterialConstant list[] = {{0, {0.5f, 0.5f, 0.5f, 1}}, {7, {9, 9, 9, 9}}};
  uint32_t           registers[DX_VSC_COUNT];
  DxProxy::ClearCounts();
  ASSERT_TRUE(IDxShaderSelectVertexShader(context, 3, 0, 0, D3DFVF_XYZ, 0, 0, list, 2, registers));
  EXPECT_EQ(0x40000u, registers[DX_VSC_WORLD_VIEW_PROJ]);
  EXPECT_EQ(2u, DxProxy::Count(DxProxy::SET_VS_CONSTANT_F));
  float value[4] = {};
  context->device->GetVertexShaderConstantF(64, value, 1);
  EXPECT_EQ(std::vector<float>(distant, distant + 4), std::vector<float>(value, value + 4));
  // The same values again: register 4 is shadowed, register 64 lies past the
  // shadow and is sent every time.
  ASSERT_TRUE(IDxShaderSelectVertexShader(context, 3, 0, 0, D3DFVF_XYZ, 0, 0, list, 2, registers));
  EXPECT_EQ(3u, DxProxy::Count(DxProxy::SET_VS_CONSTANT_F));
  list[0].value[0] = 0.25f;
  ASSERT_TRUE(IDxShaderSelectVertexShader(context, 3, 0, 0, D3DFVF_XYZ, 0, 0, list, 2, registers));
  EXPECT_EQ(5u, DxProxy::Count(DxProxy::SET_VS_CONSTANT_F));
  context->device->GetVertexShaderConstantF(4, value, 1);
  EXPECT_EQ(0.25f, value[0]);
  EXPECT_EQ(1u, DxProxy::Count(DxProxy::SET_VERTEX_SHADER));
  delete IDxShaderFind(context, 3);
  IDxShaderCacheRelease(context->shaderCache, id);
}

}  // namespace
