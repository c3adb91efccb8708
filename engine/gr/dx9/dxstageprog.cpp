// Stage programs on the device: a material's stage records compiled once per
// shader id into state blocks, applied through the state shadows when a pass
// is drawn.
#include "base/rtl/err.h"
#include "engine/gr/dx9/dxint.h"
#include "engine/gr/dx9/stage/dxstage.h"
#include "engine/gr/gr.h"
#include "engine/gr/grmaterial.h"

namespace {

// One pass of a material's stage records, callback slot 23.
constexpr uint32_t kSlotGetPass = 23;
using GetPassProc               = decltype(&DdiShaderGetPass);

// Carries the callback and the shader id through the compiler's untyped user pointer. It lives on
// the constructor's stack, so the pointer is good only for the duration of the compile call.
struct PassSource {
  GetPassProc proc;
  uint32_t    shaderId;
};

// Adapts the callback to the signature the compiler takes. The pass's entry in stageCount goes in
// as an argument and comes back holding the count the callback reported, which is 0 if the
// callback wrote none.
int GetPass(void* user, unsigned pass, uint32_t* stageCount, GrStage* stages, uint32_t* materialFlags, int* last) {
  const PassSource* source = static_cast<const PassSource*>(user);
  uint32_t          count  = 0;
  int ok = source->proc(source->shaderId, pass, stageCount[pass], materialFlags, stages, &count, last);
  stageCount[pass] = count;
  return ok;
}

class CDxStageProgram : public CDxShader {
 public:
  CDxStageProgram(CDxContext* context, uint32_t shaderId) : CDxShader(context, shaderId) {
    IDx9::DxStageDevice device;
    IDxStageDeviceOf(context, &device);
    PassSource source{DdiSlot<GetPassProc>(g_dxCallbacks, kSlotGetPass), shaderId};
    if (source.proc)
      IDx9::IDxStageProgramCompile(&m_program, shaderId, device, GetPass, &source);
    if (g_dxCallbacks.idMarkKnown)
      g_dxCallbacks.idMarkKnown(context->deviceIndex, DDI_ID_SHADER, shaderId);
  }

  bool BeginPass(uint32_t pass, DxPassData* out) override {
    ASSERTMSG(pass < m_program.passCount, "pass < m_passCount");
    // stateOffset counts 32-bit words from the start of the program's word array, not bytes.
    IDxStageApplyPass(m_context, m_program.words.Ptr() + m_program.stateOffset[pass], m_program.stageCount[pass], out);
    out->pixelConstants = nullptr;
    // Direct3D 9 ignores the texture-stage operations while a pixel shader is bound, so a shader
    // left by an earlier draw has to be unbound here.
    IDxShaderSetPixelShader(m_context, nullptr);
    return true;
  }

  uint32_t GetPassCount() override { return m_program.passCount; }

  void GetPassVertexInfo(uint32_t pass, uint32_t* vertexShaderId, uint32_t* keyBits, uint32_t* genCount,
                         const uint32_t** genWords) override {
    ASSERTMSG(pass < m_program.passCount, "pass < m_passCount");
    // Reads the same pass header as IDxStageApplyPass: w[2] is the key word that function skips,
    // and the words from w + 3 are the ones it hands out as coordInfo.
    const uint32_t* w = m_program.words.Ptr() + m_program.stateOffset[pass];
    *vertexShaderId   = 0xFFFFFFFF;
    *keyBits          = w[2];
    *genCount         = m_program.stageCount[pass] - 1;
    *genWords         = w + 3;
  }

  bool IsValid() override { return m_program.passCount != 0; }

 private:
  IDx9::DxStageProgram m_program;
};

}  // namespace

void IDxStageDeviceOf(CDxContext* context, IDx9::DxStageDevice* device) {
  device->textureStages = context->adapter.textureStages;
  device->caps          = context->adapter.devCaps;
  device->compatFlags   = context->adapter.compatFlags;
  device->trilinear     = context->trilinear != 0;
  device->filterMetric  = IDxGetMetric(context, GR_METRIC_TEXTURE_FILTER, 0);
}

// The pass starts with three header words and three arrays of n words, and its state blocks
// follow. With n = 3 the arrays begin at w + 3, w + 6 and w + 9, the first block at w + 12, and
// two samplers are reported. The pointers put in out refer into w, so the program must outlive
// their use.
void IDxStageApplyPass(CDxContext* context, const uint32_t* w, uint32_t n, DxPassData* out) {
  uint32_t blendMode   = w[0];
  out->flags           = w[1];
  out->samplerCount    = n - 1;
  out->coordCount      = n - 1;
  out->coordInfo       = w + 3;
  out->samplerLayers   = w + 3 + n;
  out->coordGeneration = w + 3 + 2 * n;
  const uint32_t* block = w + 3 + 3 * n;
  // Each stage's texture-stage and sampler blocks; the last stage's are
  // empty and end the chain.
  for (uint32_t i = 0; i < n; ++i) {
    // A block is one mask word and one value per set bit: mask 0x12 makes 3 words, and an empty
    // block is a single zero word. A wrong length here would misplace every block after it.
    uint32_t words = 1 + (uint32_t)__builtin_popcount(block[0]);
    IDxShaderApplyStageStates(context, i, words, block);
    block += words;
    words = 1 + (uint32_t)__builtin_popcount(block[0]);
    IDxShaderApplySamplerStates(context, i, words, block);
    block += words;
  }
  // Render states need two mask words, so both are counted before the values.
  IDxShaderApplyRenderStates(context, 2 + (uint32_t)(__builtin_popcount(block[0]) + __builtin_popcount(block[1])),
                             block);
  // After the render states, which would return a fog colour of an earlier
  // block to its default.
  if (context->hazeOn)
    IDxShaderSetFogColor(context, IDx9::IDxStageFogColor(blendMode, context->hazeColorWord));
}

// The base constructor enters the new object in the context's list and array, so it can be found
// by id and is deleted through the context as well.
CDxShader* IDxStageProgramCreate(CDxContext* context, uint32_t shaderId) {
  return new CDxStageProgram(context, shaderId);
}
