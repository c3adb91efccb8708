// The stage builder: decides which layers share a pass, which layer opens
// it, the operation of each stage and where each pass ends. It keeps no
// state between calls: every call walks the passes from the first, checking
// the earlier passes against the counts the caller stored.
#include "engine/gr/grstage.h"

namespace {

// By operation 0 to 15: merges with its like when it opens the scan, merges
// with its like, the operation with its inputs swapped.
constexpr uint8_t s_texOpMergeAlone[16] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
constexpr uint8_t s_texOpMerge[16]      = {0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0};
constexpr uint8_t s_texOpReversed[16]   = {0, 18, 17, 3, 20, 19, 6, 22, 21, 10, 9, 12, 11, 13, 14, GR_TEXOPS};

// Layers of the current scan; bit i is layer base + i.
struct Bits {
  uint32_t texture;
  uint32_t colorOnly;
  uint32_t color;                // textured layers with their own colour operation
  uint32_t nonCommutativeColor;  // at most one
};

uint32_t LowBit(uint32_t x) { return x & (0u - x); }
unsigned BitPos(uint32_t bit) { return (unsigned)__builtin_ctz(bit); }

struct Builder {
  unsigned        layerCount;
  const uint32_t* ops;
  const uint32_t* flags;
  unsigned        pass;
  uint32_t*       stageCount;
  GrStage*        stages;
  int32_t*        layers;

  unsigned currentPass    = 0;
  unsigned currentStage   = 0;
  unsigned base           = 0;
  uint32_t blendOp        = 0;
  uint32_t loadReversedOp = 0;
  uint32_t passMark       = 0;  // GR_TEXFLAG_NEW_PASS of the current pass
  uint32_t carryMark      = 0;  // GR_TEXFLAG_CARRY, never reset
  unsigned scanned        = 0;
  bool     newPass        = false;
  Bits     bits{};

  uint32_t Limit() const { return stageCount[currentPass]; }
  bool     Room() const { return currentStage + 1 < Limit(); }

  GrStageResult Classify();
  GrStageResult PlaceFirst(bool* placed);
  GrStageResult PlaceMain(bool* placed);
  void          PlaceColor(bool* placed);
  void          Place(uint32_t colorOp, uint32_t alphaOp, unsigned layer, bool textured);
  bool          PassEnds() const;
  GrStageResult Run(int* done);
};

GrStageResult Builder::Classify() {
  unsigned n     = layerCount - base;
  unsigned start = CheckLoadOp(ops[base]) ? 1 : 0;
  uint32_t ref   = start < n ? ops[base + start] : GR_TEXOPS;
  bits           = Bits{};
  newPass        = false;
  scanned        = 0;
  bool seenNonCommutative = false;
  for (unsigned i = 0; i < n; ++i) {
    uint32_t f  = flags[base + i];
    uint32_t op = ops[base + i];
    if (i > 0 && (f & GR_TEXFLAG_NEW_PASS)) {
      newPass = true;
      break;
    }
    uint32_t c      = IGrStageLayerColorOp(f);
    bool     chosen = false;
    if (c != GR_TEXOPS && !(start < n && c == ref && s_texOpMerge[c])) {
      if (seenNonCommutative)
        break;
      if (i > 0 && s_texOpReversed[op] == GR_TEXOPS)
        break;
      seenNonCommutative = chosen = true;
    }
    if (i > start && !(op == ref && s_texOpMerge[op] && (start || s_texOpMergeAlone[op])))
      break;
    uint32_t bit = 1u << i;
    if (f & GR_TEXFLAG_TEXTURE_IDENTITY) {
      if (c == GR_TEXOPS)
        return GR_STAGE_COLOR_ONLY;
      bits.colorOnly |= bit;
    } else {
      bits.texture |= bit;
      if (c != GR_TEXOPS)
        bits.color |= bit;
      if (chosen)
        bits.nonCommutativeColor |= bit;
    }
    ++scanned;
  }
  return GR_STAGE_OK;
}

void Builder::Place(uint32_t colorOp, uint32_t alphaOp, unsigned layer, bool textured) {
  uint32_t f = flags[base + layer];
  if (currentPass == pass) {
    GrStage& s              = stages[currentStage];
    s                       = GrStage{};
    s.w[GR_STAGE_COLOR_OP]  = (int32_t)colorOp;
    s.w[GR_STAGE_ALPHA_OP]  = (int32_t)alphaOp;
    s.w[GR_STAGE_FLAGS]     = (int32_t)(f | passMark | carryMark);
    s.w[GR_STAGE_LAYER]     = textured ? (int32_t)(base + layer) : -1;
    s.w[GR_STAGE_PROGRAM]   = -1;
    if (layers)
      layers[currentStage] = (int32_t)(base + layer);
  }
  ++currentStage;
  passMark |= f & GR_TEXFLAG_NEW_PASS;
  carryMark |= f & GR_TEXFLAG_CARRY;
}

// The layer whose own colour operation does not merge opens the pass, or
// else the lowest textured layer with a colour operation. Moving it in front
// of a load swaps the inputs of its operation.
GrStageResult Builder::PlaceFirst(bool* placed) {
  uint32_t L;
  if (bits.nonCommutativeColor)
    L = bits.nonCommutativeColor;
  else if (uint32_t m = bits.texture & bits.color & ~bits.nonCommutativeColor)
    L = LowBit(m);
  else
    return GR_STAGE_OK;
  unsigned layer    = BitPos(L);
  bool     reversed = false;
  if (layer != 0 && CheckLoadOp(ops[base])) {
    uint32_t r = s_texOpReversed[ops[base + layer]];
    if (r == GR_TEXOPS)
      return GR_STAGE_NO_REVERSE;
    if (r >= GR_TEXOP_FIRST_EFFECT && Limit() < 2)
      return GR_STAGE_OK;
    loadReversedOp = r;
    reversed       = true;
  }
  uint32_t colorOp = IGrStageLayerColorOp(flags[base + layer]);
  bool     alpha   = (reversed && IGrTexOpUsesAlpha(loadReversedOp)) || IGrTexOpUsesAlpha(blendOp);
  Place(colorOp, alpha ? colorOp : GR_TEXOP_FIRST_EFFECT, layer, true);
  bits.texture &= ~L;
  bits.color &= ~L;
  bits.nonCommutativeColor &= ~L;
  *placed = true;
  return GR_STAGE_OK;
}

GrStageResult Builder::PlaceMain(bool* placed) {
  uint32_t m = (bits.colorOnly | bits.texture) & ~bits.nonCommutativeColor;
  if (!m || !Room())
    return GR_STAGE_OK;
  uint32_t L     = LowBit(m);
  unsigned layer = BitPos(L);
  uint32_t colorOp, alphaOp;
  if (currentStage == 0) {
    colorOp = GR_TEXOP_LOAD;
    alphaOp = IGrTexOpUsesAlpha(blendOp) ? GR_TEXOP_LOAD : GR_TEXOP_FIRST_EFFECT;
  } else {
    colorOp = ops[base + layer];
    if (currentStage == 1 && loadReversedOp != GR_TEXOP_LOAD && !CheckLoadOp(colorOp))
      return GR_STAGE_BAD_LOAD;
    if (colorOp == GR_TEXOP_LOAD)
      colorOp = loadReversedOp;
    alphaOp = GR_TEXOP_FIRST_EFFECT;
  }
  bool textured = (bits.texture & L) != 0;
  Place(colorOp, alphaOp, layer, textured);
  bits.texture &= ~L;
  bits.colorOnly &= ~L;
  *placed = true;
  return GR_STAGE_OK;
}

// A textured layer's own colour operation once its texture is placed: at
// stage 0 it becomes the pass's blend with the frame buffer.
void Builder::PlaceColor(bool* placed) {
  uint32_t m = bits.color & ~bits.nonCommutativeColor;
  if (!Room() || (bits.texture & ~bits.nonCommutativeColor) || !m ||
      (loadReversedOp != GR_TEXOP_LOAD && currentStage == 1))
    return;
  uint32_t L       = LowBit(m);
  unsigned layer   = BitPos(L);
  uint32_t own     = IGrStageLayerColorOp(flags[base + layer]);
  uint32_t colorOp = own, alphaOp = GR_TEXOP_FIRST_EFFECT;
  if (currentStage == 0) {
    blendOp = own;
    colorOp = GR_TEXOP_LOAD;
    alphaOp = IGrTexOpUsesAlpha(own) ? GR_TEXOP_LOAD : GR_TEXOP_FIRST_EFFECT;
  }
  Place(colorOp, alphaOp, layer, false);
  bits.colorOnly &= ~L;
  bits.color &= ~L;
  bits.nonCommutativeColor &= ~L;
  *placed = true;
}

// Colour-only layers count as left too, so that none is dropped.
bool Builder::PassEnds() const {
  uint32_t rest = bits.color | bits.texture | bits.colorOnly;
  bool     load = CheckLoadOp(blendOp);
  return currentStage + 1 >= Limit() || (bits.nonCommutativeColor && !(rest & ~bits.nonCommutativeColor)) ||
         (!load && !s_texOpMergeAlone[blendOp]) || (!load && !rest) ||
         (base + scanned == layerCount && !rest) || (newPass && !rest) || passMark;
}

GrStageResult Builder::Run(int* done) {
  *done = 0;
  for (;;) {  // a new scan of the layers from base
    if (GrStageResult r = Classify())
      return r;
    if (currentStage == 0)
      blendOp = ops[base];
    loadReversedOp = GR_TEXOP_LOAD;
    for (;;) {  // placing the scanned layers
      if (Limit() < 2)
        return GR_STAGE_BAD_LIMIT;
      bool placed = false;
      if (currentStage == 0 && (bits.texture & bits.color))
        if (GrStageResult r = PlaceFirst(&placed))
          return r;
      if (GrStageResult r = PlaceMain(&placed))
        return r;
      PlaceColor(&placed);
      // A pass where no layer left fits any more ends early: the layers go
      // to the next pass.
      bool any = bits.texture | bits.colorOnly | bits.color | bits.nonCommutativeColor;
      if (!PassEnds() && !(any && !placed && currentStage > 0)) {
        if (!placed && any)
          return GR_STAGE_STUCK;
        if (any)
          continue;
        break;
      }
      // The pass ends with its blend record.
      uint32_t rest = bits.color | bits.texture | bits.colorOnly;
      if (currentPass == pass) {
        GrStage& s               = stages[currentStage];
        s                        = GrStage{};
        s.w[GR_STAGE_COLOR_OP]   = (int32_t)blendOp;
        s.w[GR_STAGE_ALPHA_OP]   = (int32_t)GR_TEXOPS;
        s.w[GR_STAGE_FLAGS]      = (int32_t)(passMark | carryMark);
        s.w[GR_STAGE_LAYER]      = -1;
        s.w[GR_STAGE_PROGRAM]    = -1;
        if (layers)
          layers[currentStage] = -1;
        stageCount[pass] = currentStage + 1;
      } else if (currentStage + 1 != stageCount[currentPass]) {
        return GR_STAGE_BAD_COUNT;
      }
      currentStage   = 0;
      loadReversedOp = GR_TEXOP_LOAD;
      passMark       = 0;
      newPass        = false;
      blendOp        = ops[base + scanned - 1];
      bool last      = !rest && base + scanned == layerCount;
      if (currentPass == pass) {
        *done = last;
        return GR_STAGE_OK;
      }
      if (last)
        return GR_STAGE_NO_PASS;
      if (++currentPass == GR_STAGE_MAX_PASSES)
        return GR_STAGE_TOO_MANY_PASSES;
      if (!(bits.texture | bits.colorOnly | bits.color | bits.nonCommutativeColor))
        break;
    }
    base += scanned;
  }
}

}  // namespace

bool IGrTexOpUsesAlpha(uint32_t op) {
  return op >= GR_TEXOP_FIRST_EFFECT || s_texOpReversed[op] >= GR_TEXOP_FIRST_EFFECT || op == 11 || op == 12;
}

uint32_t IGrStageLayerColorOp(uint32_t f) {
  if (f & 0x1)
    return 3;
  if (f & GR_TEXFLAG_DXTL)
    return 7;
  if (f & 0x2)
    return 13;
  if (f & GR_TEXFLAG_MODULATE_2X_ARG)
    return 14;
  return GR_TEXOPS;
}

const char* IGrStageResultText(GrStageResult result) {
  switch (result) {
    case GR_STAGE_OK: return "ok";
    case GR_STAGE_BAD_LAYERS: return "bad layer count";
    case GR_STAGE_BAD_OP: return "bad texture operation";
    case GR_STAGE_COLOR_ONLY: return "colour-only layer without colour operation";
    case GR_STAGE_NO_REVERSE: return "operation cannot follow a load";
    case GR_STAGE_BAD_LOAD: return "second stage is not a load";
    case GR_STAGE_BAD_LIMIT: return "pass too small";
    case GR_STAGE_BAD_COUNT: return "stored stage count disagrees";
    case GR_STAGE_TOO_MANY_PASSES: return "too many passes";
    case GR_STAGE_NO_PASS: return "no such pass";
    case GR_STAGE_STUCK: return "layers left unplaced";
  }
  return "unknown";
}

GrStageResult IGrStageBuildPass(unsigned layerCount, const uint32_t* ops, const uint32_t* layerFlags,
                                unsigned pass, uint32_t* stageCount, GrStage* stages, int32_t* layers,
                                int* done) {
  *done = 0;
  if (!layerCount || layerCount > GR_STAGE_MAX_LAYERS)
    return GR_STAGE_BAD_LAYERS;
  if (pass >= GR_STAGE_MAX_PASSES)
    return GR_STAGE_TOO_MANY_PASSES;
  for (unsigned i = 0; i < layerCount; ++i)
    if (ops[i] >= GR_TEXOP_FIRST_EFFECT)
      return GR_STAGE_BAD_OP;
  Builder b{layerCount, ops, layerFlags, pass, stageCount, stages, layers};
  return b.Run(done);
}
