// State defaults, a pass against the device, the technique choice and a
// pass's sampler blocks with the anisotropic upgrade.

#include <bit>

#include "engine/gr/dx9/shbin/dxshbin.h"

namespace {

// The states are numbers and also bit positions in a block's mask; the filter values are what
// states 6 and 7 hold. The upgrade mask works out as 0x40 | 0x80 | 0x400 = 0x4C0.
constexpr uint32_t kMinFilter     = 6;
constexpr uint32_t kMipFilter     = 7;
constexpr uint32_t kMaxAnisotropy = 10;
constexpr uint32_t kFilterPoint   = 1;
constexpr uint32_t kFilterLinear  = 2;
constexpr uint32_t kFilterAniso   = 3;
constexpr uint32_t kUpgradeMask   = 1u << kMinFilter | 1u << kMipFilter | 1u << kMaxAnisotropy;

// Every state of `mask` (states base to base + 31) has a default.
template <class Default>
bool AllDefaulted(uint32_t mask, uint32_t base, const Default& def) {
  // Clears the lowest set bit on each turn, so an empty mask passes. With base 32, bit 23 of the
  // second render mask is looked up as state 55.
  for (; mask; mask &= mask - 1)
    if (def(base + (uint32_t)std::countr_zero(mask)) == kDxNoDefault)
      return false;
  return true;
}

DxShbinResult CheckConstants(const DxShbinShader& shader, uint32_t version, uint32_t registers) {
  if (shader.version > version)
    return DxShbinResult::kVersionPastDevice;
  for (uint32_t i = 0; i < shader.constantCount; ++i) {
    uint32_t word = DxShbinWord(shader.constantWords, i);
    // A run may end exactly at the limit: register 223 with a count of 1 gives 224 and passes on a
    // device with 224 registers. Both halves are 16 bits wide, so the sum cannot overflow.
    if ((word & 0xFFFF) + (word >> 16) > registers)
      return DxShbinResult::kRegisterPastLimit;
  }
  return DxShbinResult::kOk;
}

// The value of `state` in a one-mask block, `fallback` when the mask lacks it.
uint32_t BlockValue(const uint8_t* block, uint32_t state, uint32_t fallback) {
  uint32_t mask = block ? DxShbinWord(block, 0) : 0;
  if (!(mask >> state & 1))
    return fallback;
  // Values lie in ascending state order, so the set bits below the state count the values to skip.
  // For mask 0xE0 and state 7, two lower bits are set and the value is word 3.
  return DxShbinWord(block, 1 + (uint32_t)std::popcount(mask & ((1u << state) - 1)));
}

}  // namespace

// A case here is also the permission to set the state: DxShbinCheckPass refuses a block with a
// state that gets kDxNoDefault.
uint32_t DxRenderStateDefault(uint32_t state) {
  switch (state) {
    case 8: return 3;   // fill mode: solid
    case 15: return 0;  // alpha test off
    case 19: return 2;  // source blend: one
    case 20: return 1;  // destination blend: zero
    case 22: return 3;  // cull counter-clockwise
    case 24: return 0;  // alpha reference
    case 25: return 8;  // alpha function: always
    case 27: return 0;  // blending off
    case 34: return 0;  // fog colour
    case 55: return 1;  // stencil pass: keep
    case 56: return 8;  // stencil function: always
    default: return kDxNoDefault;
  }
}

uint32_t DxSamplerStateDefault(uint32_t state) {
  switch (state) {
    case 1:
    case 2: return 1;  // wrap
    case 5:
    case kMinFilter: return kFilterPoint;
    case kMipFilter: return 0;  // none
    case 8: return 0;           // mip bias
    case kMaxAnisotropy: return 1;
    default: return kDxNoDefault;
  }
}

uint32_t DxStageStateDefault(uint32_t stage, uint32_t state) {
  switch (state) {
    case 1: return stage ? 1 : 4;  // colour: disable, stage 0 modulate
    case 2: return 2;              // texture
    case 3: return 1;              // current
    case 4: return stage ? 1 : 2;  // alpha: disable, stage 0 argument 1
    case 5: return 2;
    case 6: return 1;
    case 7:
    case 8:
    case 9:
    case 10: return 0;  // bump matrix
    case 11: return stage;
    case 24: return 0;  // transform flags
    default: return kDxNoDefault;
  }
}

DxShbinResult DxShbinCheckPass(const DxShbinChunk& chunk, const DxShbinPass& pass, const DxShbinDeviceLimits& limits) {
  if (pass.samplerCount > kDxShbinMaxSamplers)
    return DxShbinResult::kTooManySamplers;
  // The second mask covers states 32 to 63. An empty block has no mask words to read, so the word
  // count is tested first.
  if (pass.renderWords && (!AllDefaulted(DxShbinWord(pass.renderBlock, 0), 0, DxRenderStateDefault) ||
                           !AllDefaulted(DxShbinWord(pass.renderBlock, 1), 32, DxRenderStateDefault)))
    return DxShbinResult::kStateWithoutDefault;
  for (uint32_t i = 0; i < pass.samplerCount; ++i) {
    DxShbinSampler s = DxShbinGetSampler(chunk, DxShbinWord(pass.samplerList, i));
    if (s.words && !AllDefaulted(DxShbinWord(s.block, 0), 0, DxSamplerStateDefault))
      return DxShbinResult::kStateWithoutDefault;
  }
  // The pixel shader index needs no range test, because the chunk check refuses one past the
  // shader count; a vertex shader index there means a generated shader and is skipped.
  DxShbinResult r = CheckConstants(DxShbinGetShader(chunk, pass.pixelShader), limits.psVersion, limits.psConstants);
  if (r == DxShbinResult::kOk && pass.vertexShader < chunk.shaderCount)
    r = CheckConstants(DxShbinGetShader(chunk, pass.vertexShader), limits.vsVersion, limits.vsConstants);
  return r;
}

int32_t DxShbinChooseTechnique(const DxShbinChunk& chunk, uint32_t detail, uint32_t vsVersion, uint32_t psVersion,
                               bool* badName) {
  *badName = false;
  if (!detail)
    return -1;
  int32_t candidate = -1;
  for (uint32_t i = 0; i < chunk.techniqueCount; ++i) {
    DxShbinTechnique t = DxShbinGetTechnique(chunk, i);
    if (t.vsVersion > vsVersion || t.psVersion > psVersion)
      continue;
    // Remembers the last technique the device can run, as a fallback when none fits the detail.
    // With runnable techniques high, medium and low, detail 2 skips the first and returns 1; with
    // only high, detail 1 still returns 0.
    candidate = (int32_t)i;
    switch (t.name[0]) {
      case 'h':
        if (detail >= 3)
          return candidate;
        break;
      case 'm':
        if (detail >= 2)
          return candidate;
        break;
      case 'l':
        if (detail >= 1)
          return candidate;
        break;
      default: *badName = true; return candidate;
    }
  }
  return candidate;
}

uint32_t DxShbinAnisotropyLevel(bool anisotropicOn, uint32_t anisotropyBits) {
  if (!anisotropicOn)
    return 0;
  if (anisotropyBits & 0x8)
    return 16;
  if (anisotropyBits & 0x4)
    return 8;
  if (anisotropyBits & 0x2)
    return 4;
  return 0;
}

uint32_t DxShbinSamplerArrayWords(const DxShbinChunk& chunk, const DxShbinPass& pass) {
  uint32_t words = 1 + pass.samplerCount;
  for (uint32_t i = 0; i < pass.samplerCount; ++i) {
    DxShbinSampler s = DxShbinGetSampler(chunk, DxShbinWord(pass.samplerList, i));
    // An empty block still takes one mask word. A block of 4 words and an empty one need at most 1
    // + 2 + 7 + 4 = 14 words.
    words += (s.words ? s.words : 1) + 3;
  }
  return words;
}

uint32_t DxShbinBuildSamplerArray(const DxShbinChunk& chunk, const DxShbinPass& pass, uint32_t level, uint32_t* out) {
  uint32_t c = pass.samplerCount;
  uint32_t w = 1 + c;
  bool     upgrading = level != 0;
  out[0] = c;
  for (uint32_t i = 0; i < c; ++i) {
    DxShbinSampler s    = DxShbinGetSampler(chunk, DxShbinWord(pass.samplerList, i));
    uint32_t       mask = s.words ? DxShbinWord(s.block, 0) : 0;
    // Once cleared, the flag is not set again, which leaves the later blocks unchanged too.
    if (upgrading) {
      // States a block leaves out count as linear filtering and no anisotropy, so they do not stop
      // the upgrade.
      uint32_t mip = BlockValue(s.block, kMipFilter, kFilterLinear);
      upgrading    = BlockValue(s.block, kMinFilter, kFilterLinear) != kFilterPoint && mip != 0 && mip != kFilterPoint &&
                  BlockValue(s.block, kMaxAnisotropy, 0) <= level;
    }
    out[1 + i]     = w;
    uint32_t wider = upgrading ? mask | kUpgradeMask : mask;
    out[w++]       = wider;
    uint32_t from  = 1;
    for (uint32_t m = wider; m; m &= m - 1) {
      uint32_t state = (uint32_t)std::countr_zero(m);
      // The source position moves on for each state the block already had, even when its value is
      // replaced below, which keeps the two in step. Mask 0xE0 at level 16 becomes 0x4E0: the
      // value of state 5 is copied, then 3, 2 and 16 follow.
      uint32_t value = (mask >> state & 1) ? DxShbinWord(s.block, from++) : 0;
      if (upgrading && state == kMinFilter)
        value = kFilterAniso;
      else if (upgrading && state == kMipFilter)
        value = kFilterLinear;
      else if (upgrading && state == kMaxAnisotropy)
        value = level;
      out[w++] = value;
    }
  }
  return w;
}

uint32_t DxShbinCullMode(uint32_t materialFlags, uint32_t passFlags) {
  constexpr uint32_t kNone = 1, kClockwise = 2, kCounterClockwise = 3;
  if (materialFlags & 0x4)
    return kCounterClockwise;
  if (materialFlags & 0x8)
    return kClockwise;
  if (materialFlags & 0x10)
    return kNone;
  if (passFlags & 0x1)
    return kCounterClockwise;
  return passFlags & 0x2 ? kClockwise : kNone;
}

uint32_t DxShbinTransformWord(uint32_t word, uint32_t tableCount, const uint32_t* table) {
  uint32_t slot = word & 0xFF;
  // -1 is tested as a whole word, as its low byte, slot 255, could exist in a larger table. With a
  // count of 0 the function returns before the table is read, so it may be null.
  if (word == 0xFFFFFFFF || slot >= tableCount)
    return 0xFFFFFFFF;
  return table[slot] | (word & 0x100);
}

uint32_t DxShbinKeyBits(uint32_t passKeyBits, uint32_t materialFlags) {
  return materialFlags & 0x1000 ? passKeyBits | 0x10 : passKeyBits;
}

uint32_t DxShbinFogColor(uint32_t passFlags, uint32_t hazeColor) {
  // The first flag found wins, so 0x80 | 0x200 gives black, with an alpha of 0 as well.
  if (passFlags & 0x80)
    return 0;
  if (passFlags & 0x100)
    return 0xFF7F7F7F;
  if (passFlags & 0x200)
    return 0xFFFFFFFF;
  return hazeColor;
}
