// Shader objects and the device states they record: state blocks applied
// through the context's shadows, so that a state is sent only when its value
// changes.
#include <algorithm>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dxint.h"
#include "engine/gr/dx9/dxshcache.h"

namespace {

// One state space: its shadows in the context and how the device sets it.
struct StateSpace {
  // Bit b of mask word w stands for state w * 32 + b, so two words reach states 0 to 63 and one
  // word reaches 0 to 31.
  uint32_t  maskWords;
  // A set bit means that the last block, or a single set since, gave the state a value that the
  // next block must return if it leaves the state out.
  uint32_t* mask;
  uint32_t* value;
  uint32_t  unit;  // stage or sampler
  uint32_t (*defaultOf)(uint32_t unit, uint32_t state);
  void (*send)(IDirect3DDevice9* device, uint32_t unit, uint32_t state, uint32_t value);
};

// The unit is ignored here and for samplers; it is a parameter so that the three functions fit one
// pointer type, as stage defaults depend on the stage.
uint32_t RenderDefault(uint32_t, uint32_t state) { return DxRenderStateDefault(state); }
uint32_t SamplerDefault(uint32_t, uint32_t state) { return DxSamplerStateDefault(state); }
uint32_t StageDefault(uint32_t stage, uint32_t state) { return DxStageStateDefault(stage, state); }

void SendRender(IDirect3DDevice9* device, uint32_t, uint32_t state, uint32_t value) {
  DX_CHECK(device->SetRenderState((D3DRENDERSTATETYPE)state, value));
}
void SendSampler(IDirect3DDevice9* device, uint32_t sampler, uint32_t state, uint32_t value) {
  DX_CHECK(device->SetSamplerState(sampler, (D3DSAMPLERSTATETYPE)state, value));
}
void SendStage(IDirect3DDevice9* device, uint32_t stage, uint32_t state, uint32_t value) {
  DX_CHECK(device->SetTextureStageState(stage, (D3DTEXTURESTAGESTATETYPE)state, value));
}

// The graphics layer's material constant registry, callback slot 24.
constexpr uint32_t kSlotRegisterConstant = 24;
// Whether a material shader's passes come from binary data, slot 29.
constexpr uint32_t kSlotIsBinary = 29;
// The material array begins at slot 23, so slot 24 is its element 1. The entry is called without a
// test; IDxShaderResetStates passes this function on only when the entry is set.
uint32_t RegisterConstant(const char* name, uint32_t registers) {
  return reinterpret_cast<DxConstantRegisterProc>(g_dxCallbacks.material[kSlotRegisterConstant - 23])(name,
                                                                                                     registers);
}

// Used where a state must be returned to its default. The index is logged first because the
// assertion text does not contain it.
uint32_t DefaultOrDie(const StateSpace& space, uint32_t state) {
  uint32_t value = space.defaultOf(space.unit, state);
  if (value == kDxNoDefault) {
    LogMsg(2, "index %u\n", state);
    ASSERTMSG(value != kDxNoDefault, "result != NODEF");
  }
  return value;
}

// A block is its mask words followed by one value per set bit, in ascending state order. For
// example, {0x60, a, b} with one mask word and count 3 gives state 5 the value a and state 6 the
// value b. The masks are replaced only in the second half, because the first half needs the old
// ones to find what has to be returned.
void ApplyBlock(CDxContext* context, const StateSpace& space, uint32_t count, const uint32_t* block) {
  ASSERTMSG(count >= space.maskWords, "count >= masks");
  uint32_t bits = 0;
  for (uint32_t w = 0; w < space.maskWords; ++w)
    bits += (uint32_t)__builtin_popcount(block[w]);
  ASSERTMSG(count == space.maskWords + bits, "count == masks + bits");
  // States of the previous block that this one leaves out go back to their
  // defaults; then the block's states that differ are sent.
  for (uint32_t w = 0; w < space.maskWords; ++w)
    for (uint32_t left = space.mask[w] & ~block[w]; left; left &= left - 1) {
      // left &= left - 1 clears the lowest set bit, so the states come in ascending order. Bit 2
      // of word 1 is state 34.
      uint32_t state = w * 32 + (uint32_t)__builtin_ctz(left);
      // A state without a default cannot be returned, so once a block has set one, the following
      // block has to carry it too.
      uint32_t def   = DefaultOrDie(space, state);
      if (space.value[state] != def)
        space.send(context->device, space.unit, state, def);
      space.value[state] = def;
    }
  // This pointer runs on across the mask words: the values for word 1 follow directly after those
  // for word 0.
  const uint32_t* values = block + space.maskWords;
  for (uint32_t w = 0; w < space.maskWords; ++w) {
    // Bits of this word that were set before the block tell which shadow values can be relied on
    // for states without a default.
    uint32_t oldMask = space.mask[w];
    for (uint32_t set = block[w]; set; set &= set - 1) {
      uint32_t bit   = (uint32_t)__builtin_ctz(set);
      uint32_t state = w * 32 + bit;
      uint32_t value = *values++;
      // The shadow holds the device's value of every state with a default; a
      // state without one is known only while it was in the old block.
      bool known = (oldMask >> bit & 1) || space.defaultOf(space.unit, state) != kDxNoDefault;
      if (!known || space.value[state] != value)
        space.send(context->device, space.unit, state, value);
      // Stored even when nothing was sent, which costs nothing as the values are then equal. The
      // mask bit below is set even for a value equal to the default; returning such a state later
      // sends nothing.
      space.value[state] = value;
    }
    space.mask[w] = block[w];
  }
  ASSERTMSG(values == block + count, "state == term");
}

// The space points into the context's own arrays, so whatever is changed through it changes the
// context's shadows.
StateSpace RenderSpace(CDxContext* context) {
  return StateSpace{2, context->rsMask, context->rsValue, 0, RenderDefault, SendRender};
}
StateSpace SamplerSpace(CDxContext* context, uint32_t sampler) {
  // The shadows cover fewer units than the device has, and a larger index would point past the
  // arrays.
  ASSERTMSG(sampler < DX_STATE_UNITS, "sampler < 7");
  return StateSpace{1, &context->samplerMask[sampler], context->samplerValue[sampler], sampler, SamplerDefault,
                    SendSampler};
}
StateSpace StageSpace(CDxContext* context, uint32_t stage) {
  ASSERTMSG(stage < DX_STATE_UNITS, "stage < 7");
  return StateSpace{1, &context->stageMask[stage], context->stageValue[stage], stage, StageDefault, SendStage};
}

}  // namespace

void IDxShaderApplyRenderStates(CDxContext* context, uint32_t count, const uint32_t* block) {
  ApplyBlock(context, RenderSpace(context), count, block);
}
void IDxShaderApplySamplerStates(CDxContext* context, uint32_t sampler, uint32_t count, const uint32_t* block) {
  ApplyBlock(context, SamplerSpace(context, sampler), count, block);
}
void IDxShaderApplyStageStates(CDxContext* context, uint32_t stage, uint32_t count, const uint32_t* block) {
  ApplyBlock(context, StageSpace(context, stage), count, block);
}

namespace {

// One state through a space's shadow: a value equal to the default leaves
// the mask, so that the next block need not return it.
void SetOne(CDxContext* context, const StateSpace& space, uint32_t state, uint32_t value) {
  // State 34 gives word 1 and bit value 4, the same numbering as in a block's masks.
  uint32_t word = state >> 5, bit = 1u << (state & 31);
  // The shadow holds the device's value of every state with a default; a
  // state without one is known only while its mask bit is set.
  uint32_t def   = space.defaultOf(space.unit, state);
  bool     known = (space.mask[word] & bit) || def != kDxNoDefault;
  // The mask may stay as it is here: a bit left set for a default value only makes the next block
  // compare once more and send nothing.
  if (known && space.value[state] == value)
    return;
  space.send(context->device, space.unit, state, value);
  space.value[state] = value;
  if (value == def)
    space.mask[word] &= ~bit;
  else
    space.mask[word] |= bit;
}

}  // namespace

// The mask is left alone, so a following block that omits the fog colour does not return it on
// account of this call. The value is still recorded, because later comparisons go by it.
void IDxShaderSetFogColor(CDxContext* context, uint32_t color) {
  if (context->rsValue[D3DRS_FOGCOLOR] == color)
    return;
  SendRender(context->device, 0, D3DRS_FOGCOLOR, color);
  context->rsValue[D3DRS_FOGCOLOR] = color;
}

void IDxShaderSetRenderState(CDxContext* context, uint32_t state, uint32_t value) {
  ASSERTMSG(state < DX_RS_COUNT, "renderState < SHADER_RS_COUNT");
  SetOne(context, RenderSpace(context), state, value);
}

void IDxShaderSetStageState(CDxContext* context, uint32_t stage, uint32_t state, uint32_t value) {
  ASSERTMSG(state < DX_TSS_COUNT, "state < SHADER_TSS_COUNT");
  SetOne(context, StageSpace(context, stage), state, value);
}

// Brings device and shadows into agreement by sending each default without comparing, since the
// old shadows may not describe the device. The masks are cleared because afterwards no state
// departs from its default on account of a block.
void IDxShaderResetStates(CDxContext* context) {
  memset(context->rsMask, 0, sizeof(context->rsMask));
  memset(context->samplerMask, 0, sizeof(context->samplerMask));
  memset(context->stageMask, 0, sizeof(context->stageMask));
  // Created on the first reset and kept through later ones, until IDxShaderReleaseAll destroys it.
  if (!context->shaderCache)
    context->shaderCache = IDxShaderCacheCreate(
        context->device, g_dxCallbacks.material[kSlotRegisterConstant - 23] ? RegisterConstant : nullptr);
  // States without a default stay at zero here and are not sent. With their mask bits clear they
  // count as unknown, so the first value given to one is sent even if it is zero.
  memset(context->rsValue, 0, sizeof(context->rsValue));
  IDirect3DDevice9* d = context->device;
  for (uint32_t s = 0; s < DX_RS_COUNT; ++s)
    if (DxRenderStateDefault(s) != kDxNoDefault) {
      context->rsValue[s] = DxRenderStateDefault(s);
      SendRender(d, 0, s, context->rsValue[s]);
    }
  // The device has eight stages and samplers; the eighth is only reset.
  for (uint32_t unit = 0; unit < 8; ++unit) {
    for (uint32_t s = 0; s < DX_SAMPLER_STATE_COUNT; ++s)
      if (DxSamplerStateDefault(s) != kDxNoDefault) {
        // The shadow arrays have no row for the eighth unit, so its defaults go to the device
        // without being recorded.
        if (unit < DX_STATE_UNITS)
          context->samplerValue[unit][s] = DxSamplerStateDefault(s);
        SendSampler(d, unit, s, DxSamplerStateDefault(s));
      }
    for (uint32_t s = 0; s < DX_TSS_COUNT; ++s)
      if (DxStageStateDefault(unit, s) != kDxNoDefault) {
        if (unit < DX_STATE_UNITS)
          context->stageValue[unit][s] = DxStageStateDefault(unit, s);
        SendStage(d, unit, s, DxStageStateDefault(unit, s));
      }
  }
  context->pixelShader  = nullptr;
  context->vertexShader = nullptr;
  // No vertex format equals this value, so the next selection sends its format whatever it is.
  context->vertexFormat = 0xFFFFFFFF;
  // The constant shadows are uploaded as they stand, not cleared. IDxShaderSelectVertexShader
  // skips a register whose shadow already matches, which is right only if the device holds the
  // same 53 registers.
  DX_CHECK(d->SetPixelShaderConstantF(0, context->psConstants[0], 8));
  DX_CHECK(d->SetVertexShaderConstantF(0, context->vsConstants[0], 53));
}

// Compares by address and takes no reference, so the record must be cleared when shaders are
// released; IDxShaderReleaseAll does this.
void IDxShaderSetPixelShader(CDxContext* context, IDirect3DPixelShader9* shader) {
  if (shader != context->pixelShader) {
    DX_CHECK(context->device->SetPixelShader(shader));
    context->pixelShader = shader;
  }
}

void IDxShaderSetDefaultStates(CDxContext* context) {
  IDxShaderSetPixelShader(context, nullptr);
  // The 0 is the second mask word. The values follow the state numbers, not the order wanted by a
  // reader: source blend 19, destination blend 20, blend enable 27. The count passed below is 2
  // masks + 3 values = 5.
  static const uint32_t kRender[] = {(1u << D3DRS_SRCBLEND) | (1u << D3DRS_DESTBLEND) | (1u << D3DRS_ALPHABLENDENABLE),
                                     0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE};
  static const uint32_t kSampler[] = {(1u << D3DSAMP_MAGFILTER) | (1u << D3DSAMP_MINFILTER), D3DTEXF_POINT,
                                      D3DTEXF_POINT};
  // Five states numbered 1 to 5 give 1 mask + 5 values = 6 words. Being a whole block, it also
  // returns other stage 0 states that the previous block had set; stages above 0 are not touched.
  static const uint32_t kStage[]   = {(1u << D3DTSS_COLOROP) | (1u << D3DTSS_COLORARG1) | (1u << D3DTSS_COLORARG2) |
                                          (1u << D3DTSS_ALPHAOP) | (1u << D3DTSS_ALPHAARG1),
                                      D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE};
  IDxShaderApplyRenderStates(context, 5, kRender);
  IDxShaderApplySamplerStates(context, 0, 3, kSampler);
  IDxShaderApplyStageStates(context, 0, 6, kStage);
}

// Shader objects.

CDxShader::CDxShader(CDxContext* context, uint32_t shaderId)
    : m_context(context), m_id(shaderId), m_prev(nullptr), m_next(context->shaderFirst) {
  // The new object goes to the head of the list, so the old head gets it as predecessor.
  if (m_next)
    m_next->m_prev = this;
  context->shaderFirst = this;
  CArray<CDxShader*>& array = context->shaderArray;
  // The array is indexed directly by shader id and grows to reach it: with 4 entries and id 9, 6
  // are added. New entries must be null, as a null entry means that the id has no object.
  if (array.Count() <= shaderId) {
    uint32_t old = array.Count();
    array.NewZero(shaderId + 1 - old);
  }
  // An id has at most one object at a time. Whoever replaces one must delete the old object first,
  // as IDxShaderGet does with a binary shader that has no passes.
  ASSERTMSG(!array[shaderId], "!shader");
  array[shaderId] = this;
}

// An object without a predecessor is the head, so the context's first pointer moves on instead.
// The array entry is emptied but the array keeps its size. The context must still exist at this
// point.
CDxShader::~CDxShader() {
  if (m_prev)
    m_prev->m_next = m_next;
  else
    m_context->shaderFirst = m_next;
  if (m_next)
    m_next->m_prev = m_prev;
  m_context->shaderArray[m_id] = nullptr;
}

CDxShader* IDxShaderFind(CDxContext* context, uint32_t shaderId) {
  return shaderId < context->shaderArray.Count() ? context->shaderArray[shaderId] : nullptr;
}

// Looks the shader up without creating it. An unknown shader, one without passes or a pass past
// the end gives false and leaves lastPass unwritten. With two passes, pass 1 sets it to true.
bool IDxShaderBeginPass(CDxContext* context, uint32_t shaderId, uint32_t pass, DxPassData* out, bool* lastPass) {
  CDxShader* shader = IDxShaderFind(context, shaderId);
  uint32_t   count  = shader ? shader->GetPassCount() : 0;
  if (!count || pass >= count)
    return false;
  *lastPass = count == pass + 1;
  return shader->BeginPass(pass, out);
}

// Returns the existing object or builds one from the first source that works. Binary data with
// passes comes first; a shader that is not binary tries a program shader; what remains becomes a
// stage program. Null comes back only for an unknown id.
CDxShader* IDxShaderGet(CDxContext* context, uint32_t shaderId) {
  if (CDxShader* shader = IDxShaderFind(context, shaderId))
    return shader;
  // The graphics layer answers an id that names no shader with a negative
  // value; such an id gets no object (and no slot in the shader array).
  auto isBinary = DdiSlot<int (*)(uint32_t)>(g_dxCallbacks, kSlotIsBinary);
  // The invalid id is settled before the callback is asked. Without a callback, other ids count as
  // known and not binary.
  int  binary   = shaderId == DDI_INVALID_ID ? -1 : isBinary ? isBinary(shaderId) : 0;
  if (binary < 0) {
    LogMsg(2, "Shader %u is unknown: nothing is drawn with it\n", shaderId);
    return nullptr;
  }
  if (binary) {
    CDxShader* shader = IDxShaderBinaryCreate(context, shaderId);
    if (shader->GetPassCount())
      return shader;
    // The object took the id's array entry when it was constructed. It must give it up before the
    // stage program below registers under the same id.
    delete shader;
    ASSERTMSG(!IDxShaderFind(context, shaderId), "!shader");
  } else if (CDxShader* shader = IDxProgramShaderCreate(context, shaderId)) {
    return shader;
  }
  return IDxStageProgramCreate(context, shaderId);
}

// Creates the shader's object if there is none yet, and the object stays for later draws.
int IDxShaderValidate(CDxContext* context, uint32_t shaderId) {
  CDxShader* shader = IDxShaderGet(context, shaderId);
  return shader && shader->IsValid() ? DDI_OK : DDI_NOT_POSSIBLE;
}

// An id without an object is harmless, since deleting null does nothing.
void IDxShaderDelete(CDxContext* context, uint32_t shaderId) {
  delete IDxShaderFind(context, shaderId);
}

void IDxShaderReleaseAll(CDxContext* context) {
  // Each destructor moves shaderFirst on to the next object, which is what ends the loop.
  while (context->shaderFirst)
    delete context->shaderFirst;
  if (context->shaderCache) {
    IDxShaderCacheDestroy(context->shaderCache);
    context->shaderCache = nullptr;
  }
  // The records are compared by address. Left in place, they could match a new shader created at a
  // released one's address, and the bind would be skipped.
  context->pixelShader  = nullptr;
  context->vertexShader = nullptr;
  context->vertexFormat = 0xFFFFFFFF;
}

// The caller's list takes precedence over the device-wide constants and must be sorted by
// ascending index for the binary search. Device constants are four floats each, so index 3 starts
// at float 12. Null means that neither source has the index.
const float* IDxMaterialConstant(CDxContext* context, uint32_t index, const DxMaterialConstant* list,
                                 uint32_t count) {
  const DxMaterialConstant* found = std::lower_bound(
      list, list + count, index, [](const DxMaterialConstant& c, uint32_t i) { return c.index < i; });
  if (found != list + count && found->index == index)
    return found->value;
  uint32_t     deviceCount = 0;
  const float* values      = nullptr;
  if (g_dxCallbacks.deviceGetMaterialConstants)
    g_dxCallbacks.deviceGetMaterialConstants(context->deviceIndex, &deviceCount, &values);
  return index < deviceCount && values ? values + 4 * (size_t)index : nullptr;
}

bool IDxShaderSelectVertexShader(CDxContext* context, uint32_t shaderId, uint32_t itemFlags, uint32_t pass,
                                 uint32_t fvf, uint32_t dirLights, uint32_t pointLights,
                                 const DxMaterialConstant* constants, uint32_t constantCount,
                                 uint32_t registers[DX_VSC_COUNT]) {
  // Unlike IDxShaderBeginPass, this requires the shader object to exist already.
  ASSERTMSG(shaderId < context->shaderArray.Count(), "shaderId < context->shaderArray.Count()");
  CDxShader* shader = context->shaderArray[shaderId];
  ASSERTMSG(shader, "shader");
  uint32_t        vsId = 0, keyBits = 0, genCount = 0;
  const uint32_t* genWords = nullptr;
  shader->GetPassVertexInfo(pass, &vsId, &keyBits, &genCount, &genWords);
  // Adding 8 sets bit 3 of the key bits when it is clear, which is bit 11 of the finished key
  // after the shift by 8.
  if (itemFlags & DX_ITEM_HALF_LAMBERT)
    keyBits += 8;
  // 2 means no haze, either off in the context or refused by the item; 1 is haze with height; 0 is
  // haze without it.
  uint32_t haze = !context->hazeOn || (itemFlags & DX_ITEM_NO_HAZE) ? 2 : context->hazeHeightOn ? 1 : 0;
  // The key counts at most 7 lights of each kind; an eighth is dropped, not
  // wrapped to none.
  uint32_t key = keyBits << 8 | haze << DX_VSKEY_HAZE_SHIFT | std::min(pointLights, 7u) << DX_VSKEY_POINT_SHIFT |
                 std::min(dirLights, 7u);
  uint32_t maxBones = IDxShaderMaxBones(context);
  // Stands in for a null genWords, so the cache lookup is handed a readable array in either case.
  const uint32_t          noGen[1] = {0};
  const CArray<uint32_t>* map      = nullptr;
  IDirect3DVertexShader9* vs = IDxShaderCacheFind(context->shaderCache, &map, vsId, key, fvf, genCount,
                                                  genWords ? genWords : noGen, maxBones);
  // On failure nothing has been sent and registers has not been written, so the caller must not
  // read it.
  if (!vs)
    return false;
  if (vs != context->vertexShader) {
    DX_CHECK(context->device->SetVertexShader(vs));
    context->vertexShader = vs;
  }
  if (fvf != context->vertexFormat) {
    IDxSetVertexFormat(context, fvf);
    context->vertexFormat = fvf;
  }
  // The value marks a named constant that this shader does not use; the map fills in the others.
  for (uint32_t i = 0; i < DX_VSC_COUNT; ++i)
    registers[i] = 0xFFFFFFFF;
  // The map is a list of pairs, a constant id and its register word. Ids below DX_VSC_COUNT are
  // only reported to the caller, who supplies their values; the rest are looked up and sent here.
  for (uint32_t i = 0; i + 1 < map->Count(); i += 2) {
    uint32_t id = (*map)[i], word = (*map)[i + 1];
    if (id < DX_VSC_COUNT) {
      registers[id] = word;
      continue;
    }
    // Fixed constants are tried first. Otherwise the id less DX_VSC_COUNT is the material
    // constant's index.
    const float* value = IDxShaderFixedConstant(id);
    if (!value)
      value = IDxMaterialConstant(context, id - DX_VSC_COUNT, constants, constantCount);
    // With no value from either source, the register keeps what an earlier draw left in it.
    if (!value)
      continue;
    uint32_t reg = word & 0xFFFF;
    // Registers past the named ones lie outside the shadow: sent every time.
    if (reg < 53) {
      // A bytewise comparison of the whole register: a NaN with the same bits counts as equal,
      // while 0 and -0 differ.
      if (!memcmp(context->vsConstants[reg], value, sizeof(context->vsConstants[reg])))
        continue;
      memcpy(context->vsConstants[reg], value, sizeof(context->vsConstants[reg]));
    }
    DX_CHECK(context->device->SetVertexShaderConstantF(reg, value, 1));
  }
  return true;
}

// A bone takes three registers after the 53 that are shadowed: 256 registers leave 203, enough for
// 67 bones. The test for more than 53 also keeps the unsigned subtraction from wrapping.
uint32_t IDxShaderMaxBones(const CDxContext* context) {
  return (context->adapter.devCaps & DX_CAPS_VS11) && context->adapter.vsConstants > 53
             ? (context->adapter.vsConstants - 53) / 3
             : 0;
}

DxShbinDeviceLimits IDxShaderDeviceLimits(const CDxContext* context) {
  DxShbinDeviceLimits limits;
  // Direct3D 9 marks the shader kind in the upper half of a version word. The lower half holds
  // major and minor version, which compare as plain numbers.
  limits.vsVersion   = context->adapter.vsVersion & 0xFFFF;
  limits.psVersion   = context->adapter.psVersion & 0xFFFF;
  limits.vsConstants = context->adapter.vsConstants;
  // Pixel shader float registers by version: 8 up to 1.4, 32 for 2.x, 224 for 3.0.
  limits.psConstants = limits.psVersion >= DxShaderVersion(3, 0)   ? 224
                       : limits.psVersion >= DxShaderVersion(2, 0) ? 32
                                                                   : 8;
  return limits;
}

// Stops at the first pass the device cannot take and logs it, as a technique is usable only as a
// whole. A technique with no passes is accepted.
bool IDxShaderCheckBinaryTechnique(CDxContext* context, uint32_t shaderId, const DxShbinChunk& chunk,
                                   const DxShbinTechnique& technique) {
  DxShbinDeviceLimits limits = IDxShaderDeviceLimits(context);
  for (uint32_t p = 0; p < technique.passCount; ++p) {
    DxShbinResult result = DxShbinCheckPass(chunk, DxShbinGetPass(technique, p), limits);
    if (result != DxShbinResult::kOk) {
      LogMsg(2, "Invalid shader data for %u: pass %u, %s.\n", shaderId, p, DxShbinResultName(result));
      return false;
    }
  }
  return true;
}
