// Binary material shaders on the device: the technique of a material's
// 'DX9S' chunk that this device and the shader detail setting allow, its
// pass shaders registered in the shader cache, its states applied through
// the state shadows when a pass is drawn.
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dxint.h"
#include "engine/gr/dx9/dxshcache.h"
#include "engine/gr/gr.h"
#include "engine/gr/grmaterial.h"

namespace {

// A file shader's chunk of its material file, callback slot 26.
constexpr uint32_t kSlotGetChunk = 26;
using GetChunkProc               = decltype(&DdiShaderGetFileChunk);
// The first letter is in the lowest byte (0x44 is 'D'), so the four letters read in order in
// little-endian memory.
constexpr uint32_t kChunkDx9s    = 0x53395844;  // "DX9S"

// Marks a pass without a vertex shader of its own, and a coordinate descriptor that is not in use.
constexpr uint32_t kNone = 0xFFFFFFFF;

// A loaded pass. The chunk may lie at any alignment: the words a pass hands
// out or applies are copied.
struct Pass {
  // Both ids are registered in the shader cache by Load and given back by ReleasePasses.
  uint32_t              pixelId;
  uint32_t              vertexId;  // -1: generated
  uint32_t              keyBits;
  uint32_t              flags;
  std::vector<uint32_t> layers;      // per sampler
  std::vector<uint32_t> coords;      // descriptors
  std::vector<uint32_t> transforms;  // remapped transform words
  std::vector<uint32_t> render;      // render-state block with the cull mode
  // Word 0 is the sampler count and word 1 + i the offset of sampler i's block, counted from the
  // start of the array. A block is a mask followed by one value per set bit.
  std::vector<uint32_t> samplers;    // count, offsets, blocks
};

// A count of zero gives an empty vector and reads nothing from the chunk.
std::vector<uint32_t> Words(const uint8_t* at, uint32_t count) {
  std::vector<uint32_t> words(count);
  for (uint32_t i = 0; i < count; ++i)
    words[i] = DxShbinWord(at, i);
  return words;
}

// The pass's render-state block with its cull mode merged in, so that
// drawing the pass applies one block and a pass drawn again sends nothing.
std::vector<uint32_t> RenderBlock(const DxShbinPass& d, uint32_t cull) {
  uint64_t mask = 0;
  // Filled only for states whose bit is in the mask, and read back only for those.
  uint32_t values[DX_RS_COUNT];
  if (d.renderWords) {
    // The values follow the two mask words in ascending bit order. With bits 7 and 27 set, word 2
    // is state 7 and word 3 is state 27.
    mask         = DxShbinWord(d.renderBlock, 0) | (uint64_t)DxShbinWord(d.renderBlock, 1) << 32;
    uint32_t at = 2;
    for (uint64_t m = mask; m; m &= m - 1)
      values[__builtin_ctzll(m)] = DxShbinWord(d.renderBlock, at++);
  }
  // A cull mode in the chunk is dropped, since the caller's value decides. It enters the block
  // only if it differs from the default: state 7 = 1 with a non-default cull of 2 gives
  // {0x00400080, 0, 1, 2}, the cull mode being state 22.
  mask &= ~(1ull << D3DRS_CULLMODE);
  if (cull != DxRenderStateDefault(D3DRS_CULLMODE)) {
    mask |= 1ull << D3DRS_CULLMODE;
    values[D3DRS_CULLMODE] = cull;
  }
  std::vector<uint32_t> block{(uint32_t)mask, (uint32_t)(mask >> 32)};
  for (uint64_t m = mask; m; m &= m - 1)
    block.push_back(values[__builtin_ctzll(m)]);
  return block;
}

// The constructor does all the preparation: it fetches the chunk, validates it, picks a technique,
// and copies its passes into m_passes. Drawing then asks for GetPassVertexInfo and BeginPass by
// pass index. An empty m_passes is the one sign of failure, whatever the cause, and m_passes does
// not change after construction, so pointers handed out into it last as long as the shader.
class CDxBinaryShader : public CDxShader {
 public:
  CDxBinaryShader(CDxContext* context, uint32_t shaderId) : CDxShader(context, shaderId) {
    auto getChunk = DdiSlot<GetChunkProc>(g_dxCallbacks, kSlotGetChunk);
    if (!getChunk)
      return;
    uint32_t       materialFlags = 0, transformCount = 0, chunkBytes = 0;
    const int32_t* transforms    = nullptr;
    const uint8_t* data          = static_cast<const uint8_t*>(
        getChunk(shaderId, kChunkDx9s, &materialFlags, &transformCount, &transforms, &chunkBytes));
    if (!data || context->metric9 == 0)
      return;
    // The validator is given 8 bytes more than the callback reports. The limit keeps that sum in
    // 32 bits: 0xFFFFFFF7 + 8 is 0xFFFFFFFF, while one more would wrap to 0.
    DxShbinResult result = chunkBytes <= 0xFFFFFFF7u ? DxShbinValidate(data, chunkBytes + 8) : DxShbinResult::kTruncated;
    if (result != DxShbinResult::kOk) {
      LogMsg(2, "Invalid shader data for %u: %s.\n", shaderId, DxShbinResultName(result));
      return;
    }
    // Opened only after validation, because the readers used from here on take offsets and counts
    // from the chunk itself.
    DxShbinChunk chunk   = DxShbinOpen(data);
    bool         badName = false;
    // Only the low 16 bits of the version tokens are compared, major and minor: 0xFFFE0300 becomes
    // 0x0300. A bad name is logged but does not stop the choice.
    int32_t technique    = DxShbinChooseTechnique(chunk, context->metric9, context->adapter.vsVersion & 0xFFFF,
                                                  context->adapter.psVersion & 0xFFFF, &badName);
    if (badName)
      LogMsg(2, "Invalid shader technique name for %u.\n", shaderId);
    if (technique < 0)
      return;
    DxShbinTechnique t = DxShbinGetTechnique(chunk, (uint32_t)technique);
    if (!IDxShaderCheckBinaryTechnique(context, shaderId, chunk, t))
      return;
    Load(chunk, t, materialFlags, transformCount, reinterpret_cast<const uint32_t*>(transforms));
    // This has to follow Load, which registers the ids being tried. On refusal the passes are
    // released, which leaves the shader invalid.
    if (!DeviceTakesShaders()) {
      LogMsg(2, "Invalid shader data for %u: the device refused its shaders.\n", shaderId);
      ReleasePasses();
    }
    if (!m_passes.empty() && g_dxCallbacks.idMarkKnown)
      g_dxCallbacks.idMarkKnown(context->deviceIndex, DDI_ID_SHADER, shaderId);
  }

  ~CDxBinaryShader() override { ReleasePasses(); }

  // Fills the pass data with pointers into the stored pass, then applies its states. The pixel
  // shader is looked up before any state is touched, so a false return leaves the device as it
  // was.
  bool BeginPass(uint32_t index, DxPassData* out) override {
    if (index >= m_passes.size())
      return false;
    const Pass&             p   = m_passes[index];
    const CArray<uint32_t>* map = nullptr;
    IDirect3DPixelShader9*  ps  = IDxShaderCacheGetPixelShader(m_context->shaderCache, p.pixelId, &map);
    if (!ps)
      return false;  // refused by the device, logged by the cache
    uint32_t samplerCount = p.samplers[0];
    out->pixelConstants   = map;
    out->samplerCount     = samplerCount;
    out->samplerLayers    = p.layers.data();
    out->coordCount       = (uint32_t)p.coords.size();
    out->coordInfo        = p.coords.data();
    out->coordGeneration  = p.transforms.data();
    out->flags            = p.flags;

    IDxShaderApplyRenderStates(m_context, (uint32_t)p.render.size(), p.render.data());
    for (uint32_t i = 0; i < samplerCount; ++i) {
      // There may be more samplers than coordinates, hence the bound. The kNone test is needed
      // because 0xFFFFFFFF also has bit 0x100 set.
      bool projected = i < p.coords.size() && p.coords[i] != kNone && (p.coords[i] & 0x100);
      // A one-state block in the same mask-then-value form. Without projection only the zero mask
      // is passed, a length of 1.
      const uint32_t stage[2] = {projected ? 1u << D3DTSS_TEXTURETRANSFORMFLAGS : 0u, D3DTTFF_PROJECTED};
      IDxShaderApplyStageStates(m_context, i, projected ? 2 : 1, stage);
      const uint32_t* block = p.samplers.data() + p.samplers[1 + i];
      // The length comes from the mask: three set bits make a block of 4 words.
      IDxShaderApplySamplerStates(m_context, i, 1 + (uint32_t)__builtin_popcount(block[0]), block);
    }
    IDxShaderSetPixelShader(m_context, ps);
    if (m_context->hazeOn)
      IDxShaderSetFogColor(m_context, DxShbinFogColor(p.flags, m_context->hazeColorWord));
    return true;
  }

  uint32_t GetPassCount() override { return (uint32_t)m_passes.size(); }

  // Unlike BeginPass, an index out of range is a caller's error here. The words returned are the
  // same coordinate descriptors that BeginPass gives out as coordInfo.
  void GetPassVertexInfo(uint32_t index, uint32_t* vertexShaderId, uint32_t* keyBits, uint32_t* genCount,
                         const uint32_t** genWords) override {
    ASSERTMSG(index < m_passes.size(), "passIndex < m_passes.Count()");
    const Pass& p   = m_passes[index];
    *vertexShaderId = p.vertexId;
    *keyBits        = p.keyBits;
    *genCount       = (uint32_t)p.coords.size();
    *genWords       = p.coords.data();
  }

  bool IsValid() override { return !m_passes.empty(); }

 private:
  void Load(const DxShbinChunk& chunk, const DxShbinTechnique& t, uint32_t materialFlags, uint32_t tableCount,
            const uint32_t* table) {
    CDxShaderCache* cache = m_context->shaderCache;
    ASSERTMSG(cache, "shaderCache");
    uint32_t level = DxShbinAnisotropyLevel(IDxGetMetric(m_context, GR_METRIC_TEXTURE_FILTER, 0) == 1,
                                            m_context->adapter.devCaps);
    // Sized once before the loop, so the reference p stays valid while a pass is filled.
    m_passes.resize(t.passCount);
    for (uint32_t i = 0; i < t.passCount; ++i) {
      DxShbinPass d = DxShbinGetPass(t, i);
      Pass&       p = m_passes[i];
      p.flags       = d.flags;
      p.keyBits     = DxShbinKeyBits(d.keyBits, materialFlags);
      // The pass lists indices into the chunk's sampler table; the layer is read through that
      // indirection.
      for (uint32_t s = 0; s < d.samplerCount; ++s)
        p.layers.push_back(DxShbinGetSampler(chunk, DxShbinWord(d.samplerList, s)).layer);
      p.coords     = Words(d.coordWords, d.coordCount);
      p.transforms = Words(d.transformWords, d.coordCount);
      for (uint32_t& w : p.transforms)
        w = DxShbinTransformWord(w, tableCount, table);
      p.render = RenderBlock(d, DxShbinCullMode(materialFlags, d.flags));
      // Sized first by DxShbinSamplerArrayWords so the builder has room, then cut to the number of
      // words it returns.
      p.samplers.resize(DxShbinSamplerArrayWords(chunk, d));
      p.samplers.resize(DxShbinBuildSamplerArray(chunk, d, level, p.samplers.data()));
      p.pixelId  = IDxShaderCacheRegister(cache, DxShbinGetShader(chunk, d.pixelShader).blob);
      // An index at or past the shader count means the pass brings no vertex shader.
      p.vertexId = d.vertexShader < chunk.shaderCount
                       ? IDxShaderCacheRegister(cache, DxShbinGetShader(chunk, d.vertexShader).blob)
                       : kNone;
    }
  }

  // The pass shaders made now: a shader the device refuses would leave the
  // material undrawn, where the stage program can draw it.
  bool DeviceTakesShaders() {
    for (const Pass& p : m_passes)
      if (!IDxShaderPairTaken(m_context, p.pixelId, p.vertexId))
        return false;
    return true;
  }

  // Called from the constructor on refusal and again from the destructor, which then finds the
  // list empty and releases nothing twice.
  void ReleasePasses() {
    for (const Pass& p : m_passes)
      IDxShaderPairRelease(m_context, p.pixelId, p.vertexId);
    m_passes.clear();
  }

  std::vector<Pass> m_passes;
};

}  // namespace

// Asking the cache for the shaders makes the device's answer known now instead of at the first
// draw. The vertex shader is tried with an all-zero key and no generation words; a pass without
// one counts as taken.
bool IDxShaderPairTaken(CDxContext* context, uint32_t pixelId, uint32_t vertexId) {
  CDxShaderCache*         cache = context->shaderCache;
  const CArray<uint32_t>* map   = nullptr;
  if (!IDxShaderCacheGetPixelShader(cache, pixelId, &map))
    return false;
  const uint32_t none = 0;
  return vertexId == kNone || IDxShaderCacheFind(cache, &map, vertexId, 0, 0, 0, &none, 0);
}

void IDxShaderPairRelease(CDxContext* context, uint32_t pixelId, uint32_t vertexId) {
  CDxShaderCache* cache = context->shaderCache;
  // Without a cache there is nothing to give the ids back to.
  if (!cache)
    return;
  if (pixelId != kNone)
    IDxShaderCacheRelease(cache, pixelId);
  if (vertexId != kNone)
    IDxShaderCacheRelease(cache, vertexId);
}

// An object is returned even when no pass could be loaded, so the caller must ask IsValid, and it
// owns the result.
CDxShader* IDxShaderBinaryCreate(CDxContext* context, uint32_t shaderId) {
  return new CDxBinaryShader(context, shaderId);
}
