// Program shaders on the device: a material made of material programs
// (pixel programs with optional vertex programs, shader model 1.x tokens
// with named constants) drawn pass by pass. Each pass's texture records are
// compiled as a stage program for its samplers, coordinates, transforms and
// render states; its programs go to the shader cache as shader records
// whose names the cache binds as it binds a binary shader's
// (shbin/dxshprog.h).
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dxint.h"
#include "engine/gr/dx9/dxshcache.h"
#include "engine/gr/dx9/shbin/dxshprog.h"
#include "engine/gr/dx9/stage/dxstage.h"
#include "engine/gr/gr.h"
#include "engine/gr/grmaterial.h"

namespace {

// A pass's records, callback slot 23; programs of kind 0 (slot 27, the
// pass's first program, pixel) and kind 1 (slot 28, its second, vertex).
constexpr uint32_t kSlotGetPass = 23, kSlotProgram0 = 27, kSlotProgram1 = 28;
using GetPassProc               = decltype(&DdiShaderGetPass);
using ProgramProc               = decltype(&DdiProgramGet);

constexpr uint32_t kNone  = 0xFFFFFFFF;
constexpr uint32_t kRoom  = IDx9::SHADER_MAX_STAGES + 1;
// Constant registers a shader model 1.x program may name.
constexpr uint32_t kPixelRegisters = 8, kVertexRegisters = 96;

struct Pass {
  uint32_t                   stages    = 0;  // records, the end record included
  uint32_t                   offset    = 0;  // into m_words
  uint32_t                   pixelId   = kNone;
  uint32_t                   vertexId  = kNone;  // -1: generated
};

// The end record of a program pass names its first program in word 7.
bool IsProgramPass(const GrStage* stages, uint32_t count) {
  return count >= 2 && stages[count - 1].w[GR_STAGE_PROGRAM] != -1;
}

class CDxProgramShader : public CDxShader {
 public:
  CDxProgramShader(CDxContext* context, uint32_t shaderId) : CDxShader(context, shaderId) {}
  ~CDxProgramShader() override { ReleasePasses(); }

  // Builds every pass; false (logged) leaves the shader without passes.
  bool Build(GetPassProc getPass) {
    IDx9::DxStageDevice device;
    IDxStageDeviceOf(context(), &device);
    for (uint32_t pass = 0;; ++pass) {
      if (pass == IDx9::SHADER_MAX_PASSES)
        return Refuse("too many passes");
      GrStage  stages[kRoom];
      uint32_t flags = 0, count = 0;
      int      last  = 0;
      if (!getPass(m_id, pass, kRoom, &flags, stages, &count, &last) || count > kRoom ||
          !IsProgramPass(stages, count))
        return Refuse("a pass without its programs");
      GrStage& end      = stages[count - 1];
      uint32_t pixel    = (uint32_t)end.w[GR_STAGE_PROGRAM];
      uint32_t vertex   = (uint32_t)end.w[GR_STAGE_PROGRAM2];
      end.w[GR_STAGE_PROGRAM] = end.w[GR_STAGE_PROGRAM2] = -1;
      m_passes.emplace_back();
      Pass& p  = m_passes.back();
      p.stages = count;
      p.offset = m_words.Count();
      if (IDx9::IDxStageCompilePass(&m_words, pass, stages, count, flags, device) != IDx9::DX_STAGE_OK)
        return Refuse("texture records the stages cannot take");
      // A pass holds what it registered, so that a refusal releases it.
      if (!Program(kSlotProgram0, pixel, true, &p.pixelId))
        return false;
      if (vertex != kNone && !Program(kSlotProgram1, vertex, false, &p.vertexId))
        return false;
      if (last)
        break;
    }
    if (!DeviceTakesShaders())
      return Refuse("the device refused its programs");
    if (g_dxCallbacks.idMarkKnown)
      g_dxCallbacks.idMarkKnown(context()->deviceIndex, DDI_ID_SHADER, m_id);
    return true;
  }

  bool BeginPass(uint32_t index, DxPassData* out) override {
    if (index >= m_passes.size())
      return false;
    const Pass&             p   = m_passes[index];
    const CArray<uint32_t>* map = nullptr;
    IDirect3DPixelShader9*  ps  = IDxShaderCacheGetPixelShader(context()->shaderCache, p.pixelId, &map);
    if (!ps)
      return false;
    IDxStageApplyPass(context(), m_words.Ptr() + p.offset, p.stages, out);
    out->pixelConstants = map;
    IDxShaderSetPixelShader(context(), ps);
    return true;
  }

  uint32_t GetPassCount() override { return (uint32_t)m_passes.size(); }

  void GetPassVertexInfo(uint32_t index, uint32_t* vertexShaderId, uint32_t* keyBits, uint32_t* genCount,
                         const uint32_t** genWords) override {
    ASSERTMSG(index < m_passes.size(), "passIndex < m_passes.Count()");
    const Pass&     p = m_passes[index];
    const uint32_t* w = m_words.Ptr() + p.offset;
    *vertexShaderId   = p.vertexId;
    *keyBits          = w[2];
    *genCount         = p.stages - 1;
    *genWords         = w + 3;
  }

  bool IsValid() override { return !m_passes.empty(); }

 private:
  CDxContext* context() const { return m_context; }

  bool Refuse(const char* why) {
    LogMsg(2, "Program shader %u: %s: nothing is drawn with it.\n", m_id, why);
    ReleasePasses();
    return false;
  }

  // One program into the shader cache: of the kind the pass expects, of a
  // version the device runs, naming no register past its kind's.
  bool Program(uint32_t slot, uint32_t programId, bool pixel, uint32_t* cacheId) {
    auto get = DdiSlot<ProgramProc>(g_dxCallbacks, slot);
    if (!get)
      return Refuse("no program callback");
    uint32_t           bytes = 0, count = 0;
    const void*        data  = nullptr;
    const char* const* names = nullptr;
    get(programId, &bytes, &data, &count, &names);
    DxShprogRecord r;
    DxShbinResult  result = DxShprogBuild(static_cast<const uint8_t*>(data), bytes, count, names, &r);
    if (result != DxShbinResult::kOk) {
      LogMsg(2, "Program shader %u: program %u: %s.\n", m_id, programId, DxShbinResultName(result));
      return Refuse("a program refused");
    }
    if (r.pixel != pixel)
      return Refuse(pixel ? "a vertex program where the pixel program belongs" : "a pixel program where the vertex program belongs");
    uint32_t deviceVersion = (pixel ? context()->adapter.psVersion : context()->adapter.vsVersion) & 0xFFFF;
    if (r.version > deviceVersion)
      return Refuse("a program of a version the device does not run");
    if (r.registers > (pixel ? kPixelRegisters : kVertexRegisters))
      return Refuse("a program naming registers past its kind's");
    *cacheId = IDxShaderCacheRegister(context()->shaderCache, r.record.data());
    return true;
  }

  bool DeviceTakesShaders() {
    for (const Pass& p : m_passes)
      if (!IDxShaderPairTaken(context(), p.pixelId, p.vertexId))
        return false;
    return true;
  }

  void ReleasePasses() {
    for (const Pass& p : m_passes)
      IDxShaderPairRelease(context(), p.pixelId, p.vertexId);
    m_passes.clear();
    m_words.Clear();
  }

  std::vector<Pass> m_passes;
  CArray<uint32_t>  m_words{64};
};

}  // namespace

CDxShader* IDxProgramShaderCreate(CDxContext* context, uint32_t shaderId) {
  auto getPass = DdiSlot<GetPassProc>(g_dxCallbacks, kSlotGetPass);
  if (!getPass || !context->shaderCache)
    return nullptr;
  GrStage  stages[kRoom];
  uint32_t flags = 0, count = 0;
  int      last  = 0;
  if (!getPass(shaderId, 0, kRoom, &flags, stages, &count, &last) || count > kRoom || !IsProgramPass(stages, count))
    return nullptr;
  CDxProgramShader* shader = new CDxProgramShader(context, shaderId);
  shader->Build(getPass);
  return shader;
}
