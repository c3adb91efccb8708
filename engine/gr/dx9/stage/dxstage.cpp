// Compiles material stage records into fixed-function state blocks.
#include "engine/gr/dx9/stage/dxstage.h"

#include <cstring>

#include "base/rtl/log.h"

namespace IDx9 {
namespace {

// Direct3D 9 enumeration values.
enum : uint32_t {
  // These go into the compiled words as they stand, so each value must be the one Direct3D 9
  // defines. TA_COMPLEMENT is a flag added to a source: a complemented texture is 0x2 | 0x10 =
  // 0x12.
  TOP_DISABLE = 1, TOP_SELECTARG1 = 2, TOP_SELECTARG2 = 3, TOP_MODULATE = 4, TOP_MODULATE2X = 5, TOP_ADD = 7,
  TOP_ADDSMOOTH = 11, TOP_BLENDTEXTUREALPHA = 13, TOP_BLENDTEXTUREALPHAPM = 15, TOP_BLENDCURRENTALPHA = 16,
  TOP_MODULATEALPHA_ADDCOLOR = 18, TOP_BUMPENVMAP = 22,
  TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2, TA_TFACTOR = 3, TA_COMPLEMENT = 0x10,
  BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SRCCOLOR = 3, BLEND_INVSRCCOLOR = 4, BLEND_SRCALPHA = 5,
  BLEND_INVSRCALPHA = 6, BLEND_DESTCOLOR = 9,
  CMP_LESS = 2, CMP_LESSEQUAL = 4, CMP_GREATEREQUAL = 7, CMP_ALWAYS = 8,
  CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3,
  STENCIL_KEEP = 1, STENCIL_REPLACE = 3, STENCIL_INCRSAT = 4, STENCIL_DECRSAT = 5,
  FILL_WIREFRAME = 2, FILL_SOLID = 3,
  TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3, TADDRESS_WRAP = 1, TADDRESS_CLAMP = 3,
  TTFF_PROJECTED = 0x100,
};
// State numbers double as bit positions in a Block's mask. Render states must stay below 64,
// sampler and texture stage states below 32, the ranges that Append scans for them.
enum : uint32_t {
  RS_FILLMODE = 8, RS_ALPHATESTENABLE = 15, RS_SRCBLEND = 19, RS_DESTBLEND = 20, RS_CULLMODE = 22,
  RS_ALPHAREF = 24, RS_ALPHAFUNC = 25, RS_ALPHABLENDENABLE = 27, RS_FOGCOLOR = 34, RS_STENCILPASS = 55,
  RS_STENCILFUNC = 56,
  SS_ADDRESSU = 1, SS_ADDRESSV = 2, SS_MAGFILTER = 5, SS_MINFILTER = 6, SS_MIPFILTER = 7, SS_MIPMAPLODBIAS = 8,
  SS_MAXANISOTROPY = 10,
  TSS_COLOROP = 1, TSS_COLORARG1 = 2, TSS_COLORARG2 = 3, TSS_ALPHAOP = 4, TSS_ALPHAARG1 = 5, TSS_ALPHAARG2 = 6,
  TSS_TEXTURETRANSFORMFLAGS = 24,
};
// Returned for a state with no default listed, so that Append writes out any value set for it
// other than 0xFFFFFFFF itself.
constexpr uint32_t NODEF = 0xFFFFFFFF;

enum : uint32_t { TEXFLAG_PROCEDURAL = 0x1000, TEXFLAG_PROCEDURAL_3D = 0x1000000, TEXFLAG_PERTURB = 0x800000 };

// By operation code: Direct3D operation, arguments swapped, complemented.
struct Op {
  uint8_t top, swap, complement;
};
// TOP_DISABLE marks an operation with no fixed-function form, which makes SetOperation fail.
// Swapping lets two codes share one Direct3D operation: 21 and 22 both use BLENDCURRENTALPHA with
// the arguments exchanged.
constexpr Op s_ops[GR_TEXOPS] = {
    {TOP_SELECTARG1, 0, 0}, {TOP_DISABLE, 0, 0}, {TOP_DISABLE, 0, 0}, {TOP_ADD, 0, 0},
    {TOP_DISABLE, 0, 0}, {TOP_MODULATEALPHA_ADDCOLOR, 0, 0}, {TOP_ADDSMOOTH, 0, 0}, {TOP_BLENDTEXTUREALPHA, 0, 0},
    {TOP_DISABLE, 0, 0}, {TOP_DISABLE, 0, 0}, {TOP_DISABLE, 0, 0}, {TOP_BLENDTEXTUREALPHAPM, 0, 0},
    {TOP_DISABLE, 0, 0}, {TOP_MODULATE, 0, 0}, {TOP_MODULATE2X, 0, 0}, {TOP_MODULATE, 0, 1},
    {TOP_SELECTARG2, 0, 0}, {TOP_DISABLE, 0, 0}, {TOP_DISABLE, 0, 0}, {TOP_MODULATEALPHA_ADDCOLOR, 1, 0},
    {TOP_DISABLE, 0, 0}, {TOP_BLENDCURRENTALPHA, 0, 0}, {TOP_BLENDCURRENTALPHA, 1, 0}, {TOP_BUMPENVMAP, 0, 0},
};

// By blend mode: source, destination, alpha test.
struct Blend {
  uint8_t src, dest, alphaTest;
};
// Entry 0 is not read by IDxStageRenderStates, which leaves blending off for mode 0. Mode 7, for
// example, is ordinary alpha blending with the alpha test on.
constexpr Blend s_blends[GR_TEXOPS] = {
    {BLEND_ONE, BLEND_ZERO, 0},          {BLEND_ONE, BLEND_ZERO, 1},
    {BLEND_ONE, BLEND_ZERO, 1},          {BLEND_ONE, BLEND_ONE, 0},
    {BLEND_SRCALPHA, BLEND_ONE, 1},      {BLEND_ONE, BLEND_SRCALPHA, 1},
    {BLEND_ONE, BLEND_INVSRCCOLOR, 0},   {BLEND_SRCALPHA, BLEND_INVSRCALPHA, 1},
    {BLEND_INVSRCALPHA, BLEND_SRCALPHA, 1}, {BLEND_SRCCOLOR, BLEND_INVSRCCOLOR, 0},
    {BLEND_INVSRCCOLOR, BLEND_SRCCOLOR, 0}, {BLEND_ONE, BLEND_INVSRCALPHA, 0},
    {BLEND_INVSRCALPHA, BLEND_ONE, 1},   {BLEND_DESTCOLOR, BLEND_ZERO, 0},
    {BLEND_DESTCOLOR, BLEND_SRCCOLOR, 0}, {BLEND_ZERO, BLEND_INVSRCCOLOR, 0},
    {BLEND_ZERO, BLEND_ONE, 0},          {BLEND_ONE, BLEND_ZERO, 1},
    {BLEND_ONE, BLEND_ZERO, 1},          {BLEND_SRCALPHA, BLEND_ONE, 1},
    {BLEND_ONE, BLEND_SRCALPHA, 1},      {BLEND_SRCALPHA, BLEND_INVSRCALPHA, 1},
    {BLEND_INVSRCALPHA, BLEND_SRCALPHA, 1}, {BLEND_ZERO, BLEND_ZERO, 0},
};

uint32_t RenderDefault(uint32_t state) {
  switch (state) {
    case RS_FILLMODE: return FILL_SOLID;
    case RS_ALPHATESTENABLE: return 0;
    case RS_SRCBLEND: return BLEND_ONE;
    case RS_DESTBLEND: return BLEND_ZERO;
    case RS_CULLMODE: return CULL_CCW;
    case RS_ALPHAREF: return 0;
    case RS_ALPHAFUNC: return CMP_ALWAYS;
    case RS_ALPHABLENDENABLE: return 0;
    case RS_FOGCOLOR: return 0;
    case RS_STENCILPASS: return STENCIL_KEEP;
    case RS_STENCILFUNC: return CMP_ALWAYS;
  }
  return NODEF;
}
uint32_t SamplerDefault(uint32_t state) {
  switch (state) {
    case SS_ADDRESSU:
    case SS_ADDRESSV: return TADDRESS_WRAP;
    case SS_MAGFILTER:
    case SS_MINFILTER: return TEXF_POINT;
    case SS_MIPFILTER: return TEXF_NONE;
    case SS_MIPMAPLODBIAS: return 0;
    case SS_MAXANISOTROPY: return 1;
  }
  return NODEF;
}
// Stage 0 starts out enabled and later stages disabled, so a colour MODULATE is left out at stage
// 0 but written at stage 1.
uint32_t StageDefault(uint32_t state, unsigned stage) {
  switch (state) {
    case TSS_COLOROP: return stage ? TOP_DISABLE : TOP_MODULATE;
    case TSS_COLORARG1: return TA_TEXTURE;
    case TSS_COLORARG2: return TA_CURRENT;
    case TSS_ALPHAOP: return stage ? TOP_DISABLE : TOP_SELECTARG1;
    case TSS_ALPHAARG1: return TA_TEXTURE;
    case TSS_ALPHAARG2: return TA_CURRENT;
    case TSS_TEXTURETRANSFORMFLAGS: return 0;
  }
  return NODEF;
}

// States set for one block; those equal to their default are left out.
struct Block {
  // Not initialised: an entry means something only when its bit in set is on.
  uint32_t value[64];
  uint64_t set = 0;
  void     Set(uint32_t state, uint32_t v) {
    value[state] = v;
    set |= 1ull << state;
  }
  // Writes one or two mask words, low half first, then the values in rising state order. Culling
  // CW (state 22) with stencil REPLACE (state 55) gives 0x400000, 0x800000, 2, 3. A reader needs
  // the same default table, since values equal to it leave no trace.
  void Append(CArray<uint32_t>* words, unsigned maskWords, uint32_t (*def)(uint32_t, unsigned), unsigned stage) {
    uint64_t mask = 0;
    for (uint32_t s = 0; s < 32 * maskWords; ++s)
      if ((set >> s & 1) && value[s] != def(s, stage))
        mask |= 1ull << s;
    words->Add((uint32_t)mask);
    if (maskWords == 2)
      words->Add((uint32_t)(mask >> 32));
    for (uint32_t s = 0; s < 32 * maskWords; ++s)
      if (mask >> s & 1)
        words->Add(value[s]);
  }
};
// Render and sampler defaults do not depend on the stage; these two only fit them to the signature
// Append expects.
uint32_t RenderDef(uint32_t s, unsigned) { return RenderDefault(s); }
uint32_t SamplerDef(uint32_t s, unsigned) { return SamplerDefault(s); }

// An argument source from the stage flags: texture, diffuse, factor, or the
// result so far, which at stage 0 is the diffuse colour.
uint32_t Source(uint32_t flags, uint32_t texture, uint32_t diffuse, uint32_t factor, unsigned stage) {
  // The order is the priority when several source bits are set: texture, then diffuse, then
  // factor.
  if (flags & texture)
    return TA_TEXTURE;
  if (flags & diffuse)
    return TA_DIFFUSE;
  if (flags & factor)
    return TA_TFACTOR;
  return stage ? TA_CURRENT : TA_DIFFUSE;
}

// The stage flags of one channel's arguments: first argument from texture,
// diffuse or factor, complemented; second from diffuse or factor,
// complemented; the channel's operation state (its two arguments follow).
struct ArgBits {
  uint32_t texture, diffuse, factor, complement, secondDiffuse, secondFactor, secondComplement, opState;
};
constexpr ArgBits COLOR_BITS{0x1, 0x10, 0x4, 0x40, 0x400, 0x100, 0x1000, TSS_COLOROP};
constexpr ArgBits ALPHA_BITS{0x2, 0x20, 0x8, 0x80, 0x800, 0x200, 0x2000, TSS_ALPHAOP};

// False when the operation has no fixed-function form.
bool SetOperation(Block* tss, uint32_t op, uint32_t args, const ArgBits& b, unsigned stage) {
  const Op& o = s_ops[op];
  // Fails before anything is set, so the block is unchanged.
  if (o.top == TOP_DISABLE)
    return false;
  uint32_t a1 = Source(args, b.texture, b.diffuse, b.factor, stage);
  // An exclusive or: the stage's complement bit cancels the one built into the operation. Code 15
  // complements its first argument when the bit is clear and leaves it plain when the bit is set.
  if (!(args & b.complement) != !o.complement)
    a1 |= TA_COMPLEMENT;
  // A texture mask of 0 means the second argument can never be the texture.
  uint32_t a2 = Source(args, 0, b.secondDiffuse, b.secondFactor, stage);
  if (args & b.secondComplement)
    a2 |= TA_COMPLEMENT;
  // Relies on the two argument states following the operation state: 1, 2, 3 for colour and 4, 5,
  // 6 for alpha.
  tss->Set(b.opState, o.top);
  tss->Set(b.opState + 1, o.swap ? a2 : a1);
  tss->Set(b.opState + 2, o.swap ? a1 : a2);
  return true;
}

// State values are 32-bit words, so a float travels as its bit pattern: 0.5 becomes 0x3F000000.
uint32_t FloatBits(float f) {
  uint32_t w;
  memcpy(&w, &f, 4);
  return w;
}

// Appends one stage as two blocks, texture stage states then sampler states. Nothing is appended
// on DX_STAGE_RETRY, as both blocks are collected first and written at the end.
DxStageResult CompileStage(CArray<uint32_t>* words, unsigned i, const GrStage& stage, const DxStageDevice& device,
                           bool* alphaRef) {
  const int32_t* w        = stage.w;
  uint32_t       args     = (uint32_t)w[GR_STAGE_ARGS];
  uint32_t       colorOp  = (uint32_t)w[GR_STAGE_COLOR_OP];
  uint32_t       alphaOp  = (uint32_t)w[GR_STAGE_ALPHA_OP];
  uint32_t       texFlags = (uint32_t)w[GR_STAGE_FLAGS];
  if (colorOp >= GR_TEXOPS || alphaOp >= GR_TEXOPS)
    return DX_STAGE_RETRY;
  // Code 23 is the bump environment operation. It is refused under compatibility flag 0x400, and
  // otherwise rules out anisotropic filtering below.
  bool bump = colorOp == 23 || alphaOp == 23;
  if (bump && (device.compatFlags & 0x400))
    return DX_STAGE_RETRY;
  Block tss, sampler;
  if (!SetOperation(&tss, colorOp, args, COLOR_BITS, i))
    return DX_STAGE_RETRY;
  // Alpha passes through unchanged: the second argument keeps its default, the current result.
  // This branch leaves alphaRef alone, so the last stage with an alpha operation of its own
  // decides it.
  if (alphaOp == GR_TEXOP_FIRST_EFFECT) {
    tss.Set(TSS_ALPHAOP, TOP_SELECTARG2);
  } else {
    if (!SetOperation(&tss, alphaOp, args, ALPHA_BITS, i))
      return DX_STAGE_RETRY;
    *alphaRef = (texFlags & 0x40000) != 0;
  }
  sampler.Set(SS_MAGFILTER, TEXF_LINEAR);
  // Capability bit 0x2 allows anisotropy at all; 0x8 and 0x4 raise the limit from 4 to 16 or 8.
  if (((texFlags & 0x2000) || device.filterMetric == 1) && (device.caps & 0x2) && !bump) {
    sampler.Set(SS_MINFILTER, TEXF_ANISOTROPIC);
    sampler.Set(SS_MAXANISOTROPY, (device.caps & 0x8) ? 16 : (device.caps & 0x4) ? 8 : 4);
  } else {
    sampler.Set(SS_MINFILTER, TEXF_LINEAR);
  }
  // Flag 0x10000 forces point sampling between mip levels, overriding the device setting as well
  // as flag 0x20000.
  bool mip = (device.trilinear || (texFlags & 0x20000) || device.filterMetric == 1) && !(texFlags & 0x10000);
  sampler.Set(SS_MIPFILTER, mip ? TEXF_LINEAR : TEXF_POINT);
  // Flag 0x8000 wins when both bias flags are set. A negative bias selects sharper mip levels.
  if (texFlags & 0x8000)
    sampler.Set(SS_MIPMAPLODBIAS, FloatBits(-0.5f));
  else if (texFlags & 0x4000)
    sampler.Set(SS_MIPMAPLODBIAS, FloatBits(0.5f));
  if (w[GR_STAGE_LAYER] >= 0) {
    if (texFlags & TEXFLAG_PROCEDURAL)
      tss.Set(TSS_TEXTURETRANSFORMFLAGS, TTFF_PROJECTED);
    if (texFlags & 0x80)
      sampler.Set(SS_ADDRESSU, TADDRESS_CLAMP);
    if (texFlags & 0x100)
      sampler.Set(SS_ADDRESSV, TADDRESS_CLAMP);
  }
  tss.Append(words, 1, StageDefault, i);
  sampler.Append(words, 1, SamplerDef, i);
  return DX_STAGE_OK;
}

void Refuse(uint32_t shaderId, const char* why) { LogMsg(2, "Stage program %u: %s.", shaderId, why); }

}  // namespace

// Picks a fog colour that suits the blend, so that fogged pixels fade out instead of adding haze
// again. In additive mode 3 black adds nothing; in mode 13 white multiplies by one; in mode 14 the
// product is doubled, so 0x7F keeps the destination at about 2 * 127 / 255 = 0.996.
uint32_t IDxStageFogColor(uint32_t mode, uint32_t hazeColor) {
  switch (mode) {
    case 3: case 4: case 5: case 6: case 9: case 11: case 12: case 15: case 19: case 20: return 0;
    case 10: case 13: return 0xFFFFFFFF;
    case 14: return 0xFF7F7F7F;
  }
  return hazeColor;
}

void IDxStageRenderStates(CArray<uint32_t>* words, uint32_t mode, uint32_t m, bool alphaRef192, bool wireframe) {
  Block rs;
  if (mode && mode < GR_TEXOPS) {
    const Blend& b = s_blends[mode];
    rs.Set(RS_ALPHABLENDENABLE, 1);
    rs.Set(RS_SRCBLEND, b.src);
    rs.Set(RS_DESTBLEND, b.dest);
    if (b.alphaTest) {
      rs.Set(RS_ALPHATESTENABLE, 1);
      // The test passes every pixel here. The source factor is ONE, so a pixel with alpha 0 still
      // contributes its colour.
      if (mode == 5) {
        rs.Set(RS_ALPHAFUNC, CMP_GREATEREQUAL);
        rs.Set(RS_ALPHAREF, 0);
      } else {
        // The inverted modes mirror the reference: mode 1 keeps alpha >= 128, mode 2 keeps alpha
        // <= 127. With alphaRef192 these become >= 192 and <= 63.
        uint32_t r    = alphaRef192 ? 192 : (mode == 1 || mode == 2) ? 128 : 1;
        bool     less = mode == 2 || mode == 8;
        rs.Set(RS_ALPHAFUNC, less ? CMP_LESSEQUAL : CMP_GREATEREQUAL);
        rs.Set(RS_ALPHAREF, less ? 255 - r : r);
      }
    }
  }
  // CCW is the default, so flag 0x4 adds no word to the block. With neither flag both sides are
  // drawn.
  rs.Set(RS_CULLMODE, (m & 0x4) ? CULL_CCW : (m & 0x8) ? CULL_CW : CULL_NONE);
  // The first matching flag wins. The 0x2000000 case changes the comparison and leaves the pass
  // operation at its default, KEEP.
  if (m & 0x800000)
    rs.Set(RS_STENCILPASS, STENCIL_INCRSAT);
  else if (m & 0x1000000)
    rs.Set(RS_STENCILPASS, STENCIL_DECRSAT);
  else if (m & 0x2000000)
    rs.Set(RS_STENCILFUNC, CMP_LESS);
  else
    rs.Set(RS_STENCILPASS, STENCIL_REPLACE);
  if (wireframe)
    rs.Set(RS_FILLMODE, FILL_WIREFRAME);
  rs.Append(words, 2, RenderDef, 0);
}

// Word order: blend mode, pass flags, key, n texture words, n layers, n transforms, n - 1 stage
// blocks, two zeros, render states. On failure the words may be partly written, and the caller has
// to cut them back.
DxStageResult IDxStageCompilePass(CArray<uint32_t>* words, unsigned pass, const GrStage* stages, unsigned n,
                                  uint32_t m, const DxStageDevice& device) {
  // The final record describes the pass as a whole and is not a texture stage, so a pass needs at
  // least two records.
  if (n < 2 || n > SHADER_MAX_STAGES)
    return DX_STAGE_INVALID;
  const int32_t* last = stages[n - 1].w;
  uint32_t       mode = (uint32_t)last[GR_STAGE_COLOR_OP];
  if (mode >= GR_TEXOPS)
    return DX_STAGE_INVALID;
  if (last[GR_STAGE_PROGRAM] != -1 || last[GR_STAGE_PROGRAM2] != -1)
    return DX_STAGE_RETRY;
  words->Add(mode);
  // Kept as an index, not a pointer, because later calls to Add may move the array.
  uint32_t flagsAt = words->Count();
  words->Add(0);
  words->Add(0);
  uint32_t passFlags = (pass > 0 && (m & 0x44000000)) ? 0x10 : 0;
  if (m & 0x1800020)
    passFlags |= 0x4;
  else if (m & 0x40)
    passFlags |= 0x8;
  uint32_t key = 0;
  // The final record's argument and transform words are not a stage's.
  for (unsigned i = 0; i < n; ++i) {
    const int32_t* w        = stages[i].w;
    uint32_t       texFlags = (uint32_t)w[GR_STAGE_FLAGS];
    // Runs before the layer check, so a stage without a texture also counts. In the argument word,
    // 0x30 covers the diffuse bits of both first arguments, colour and alpha.
    if (i + 1 < n && ((texFlags & 0x60) || ((uint32_t)w[GR_STAGE_ARGS] & 0x30)))
      key |= 1;
    if (i + 1 == n || w[GR_STAGE_LAYER] < 0) {
      words->Add(0xFFFFFFFF);
      continue;
    }
    // A single textured stage with this flag takes 0x10 away from the whole pass.
    if (texFlags & 0x80000)
      passFlags &= ~0x10u;
    int32_t  src = w[GR_STAGE_TEXARRAY];
    uint32_t d;
    // Non-negative sources are stored as they are; -1, -2 and -3 map to fixed codes, and anything
    // lower is invalid. For example, source -1 with both procedural flags and a transform gives 44
    // | 0x100 | 0x10000 = 0x1012C.
    if (src >= 0)
      d = (uint32_t)src;
    else if (src == -1)
      d = 44;
    else if (src == -2)
      d = 43;
    else if (src == -3)
      d = 0x2028;
    else
      return DX_STAGE_INVALID;
    if (texFlags & TEXFLAG_PROCEDURAL) {
      if (!(texFlags & TEXFLAG_PROCEDURAL_3D) || src >= 0)
        return DX_STAGE_INVALID;
      d |= 0x100;
    }
    if (w[GR_STAGE_TRANSFORM] != -1)
      d |= (texFlags & TEXFLAG_PROCEDURAL_3D) ? 0x10000 : 0x8000;
    else if (src < 0)
      d |= 0x200;
    words->Add(d);
  }
  words->Ptr()[flagsAt + 1] = key;
  for (unsigned i = 0; i < n; ++i)
    words->Add(i + 1 < n ? (uint32_t)stages[i].w[GR_STAGE_LAYER] : 0xFFFFFFFF);
  for (unsigned i = 0; i < n; ++i) {
    const int32_t* w = stages[i].w;
    // This test ignores the layer, so a stage without a texture still records its transform.
    if (i + 1 == n || w[GR_STAGE_TRANSFORM] == -1) {
      words->Add(0xFFFFFFFF);
      continue;
    }
    bool perturb = ((uint32_t)w[GR_STAGE_FLAGS] & TEXFLAG_PERTURB) != 0;
    // Transform 2 with the perturb flag is stored as 0x102 and also adds 0x400 to the pass flags.
    words->Add((uint32_t)w[GR_STAGE_TRANSFORM] | (perturb ? 0x100 : 0));
    passFlags |= perturb ? 0xC00 : 0x800;
  }
  bool alphaRef = false;
  // The test for a nonzero result relies on DX_STAGE_OK being zero.
  for (unsigned i = 0; i + 1 < n; ++i)
    if (DxStageResult r = CompileStage(words, i, stages[i], device, &alphaRef))
      return r;
  words->Add(0);
  words->Add(0);
  IDxStageRenderStates(words, mode, m, alphaRef, ((uint32_t)last[GR_STAGE_FLAGS] & 0x400000) != 0);
  // Written last, since the texture and transform loops above both change the flags.
  words->Ptr()[flagsAt] = passFlags;
  return DX_STAGE_OK;
}

// Compiles passes until getPass reports the last one. A pass that cannot be drawn is requested
// again with fewer stages. On any refusal passCount stays 0 and the words are empty, so callers
// can tell failure from either.
void IDxStageProgramCompile(DxStageProgram* p, uint32_t shaderId, const DxStageDevice& device,
                            DxStageGetPassProc getPass, void* user) {
  p->passCount = 0;
  p->words.Clear();
  // One more than the device's texture stages, to make room for the final record: four stages
  // allow five records.
  uint32_t top = device.textureStages < SHADER_MAX_STAGES - 1 ? device.textureStages + 1 : (uint32_t)SHADER_MAX_STAGES;
  for (unsigned pass = 0;; ++pass) {
    // Checked before the per-pass arrays are indexed with this pass.
    if (pass == SHADER_MAX_PASSES) {
      Refuse(shaderId, "too many passes");
      p->words.Clear();
      return;
    }
    uint32_t limit = top;
    for (;;) {
      if (limit < 2) {
        Refuse(shaderId, "no pass the stages can draw");
        p->words.Clear();
        return;
      }
      GrStage  stages[SHADER_MAX_STAGES];
      uint32_t m         = 0;
      int      last      = 0;
      // The count goes in as the limit and comes back as the number of records supplied. The whole
      // array is handed over, so getPass can also see the counts of earlier passes.
      p->stageCount[pass] = limit;
      if (!getPass(user, pass, p->stageCount, stages, &m, &last) || p->stageCount[pass] < 2 ||
          p->stageCount[pass] > limit) {
        Refuse(shaderId, "the material supplies no pass");
        p->words.Clear();
        return;
      }
      uint32_t n = p->stageCount[pass];
      p->stateOffset[pass] = p->words.Count();
      DxStageResult r      = IDxStageCompilePass(&p->words, pass, stages, n, m, device);
      if (r == DX_STAGE_INVALID) {
        Refuse(shaderId, "invalid stage records");
        p->words.Clear();
        return;
      }
      if (r == DX_STAGE_OK && device.textureStages >= n - 1) {
        if (last) {
          p->passCount = pass + 1;
          p->words.Trim();
          return;
        }
        break;
      }
      // Drops what the refused attempt appended, so the retry starts at the same offset. The limit
      // shrinks each time, so the loop ends: a refused pass of 3 records is tried with 2, then the
      // program is refused.
      p->words.SetCount(p->stateOffset[pass]);
      limit = n - 1;
    }
  }
}

}  // namespace IDx9
