#pragma once
// Material constants by name, and the stage builder that turns layered
// materials (one texture operation and one flags word per layer) into passes
// of texture stages for the back end.

#include <cstdint>

// Texture operations: a layer's own operation is below 16; 16 to 23 arise
// as reversed operations and as the alpha operation the builder writes.
enum : uint32_t {
  GR_TEXOP_LOAD         = 0,
  GR_TEXOP_FIRST_EFFECT = 16,
  GR_TEXOPS             = 24,  // "none"
};

// Layer flags the builder reads.
enum : uint32_t {
  GR_TEXFLAG_OP_ARG_MASK         = 0x7,
  GR_TEXFLAG_MODULATE_2X_ARG     = 0x4,
  GR_TEXFLAG_ARG_COLOR_MASK      = 0x28,
  GR_TEXFLAG_ARG_ALPHA_MASK      = 0x50,
  GR_TEXFLAG_TRANSFORM           = 0x800,
  GR_TEXFLAG_OPAQUE_WEIGHT       = 0x40000,
  GR_TEXFLAG_CARRY               = 0x80000,   // carried into every later stage
  GR_TEXFLAG_DXTL                = 0x100000,
  GR_TEXFLAG_TEXTURE_IDENTITY    = 0x200000,  // colour only: no texture
  GR_TEXFLAG_NEW_PASS            = 0x400000,
};

// A stage record: nine words. The last record of a pass is its blend record
// (colour word = the frame-buffer operation, alpha word = GR_TEXOPS).
enum {
  GR_STAGE_WORDS    = 9,
  GR_STAGE_ARGS     = 0,
  GR_STAGE_COLOR_OP = 1,
  GR_STAGE_ALPHA_OP = 2,
  GR_STAGE_FLAGS    = 3,
  GR_STAGE_LAYER    = 4,
  GR_STAGE_TEXARRAY = 5,
  GR_STAGE_TRANSFORM = 6,
  GR_STAGE_PROGRAM  = 7,
  GR_STAGE_PROGRAM2 = 8,
};
struct GrStage {
  int32_t w[GR_STAGE_WORDS];
};

// Limits of what the builder accepts: layers per material and passes.
enum { GR_STAGE_MAX_LAYERS = 32, GR_STAGE_MAX_PASSES = 8 };

enum GrStageResult {
  GR_STAGE_OK = 0,
  GR_STAGE_BAD_LAYERS,      // no layers, or more than GR_STAGE_MAX_LAYERS
  GR_STAGE_BAD_OP,          // an operation of 16 or more
  GR_STAGE_COLOR_ONLY,      // a colour-only layer without colour operation
  GR_STAGE_NO_REVERSE,      // the operation cannot be reversed in front of a load
  GR_STAGE_BAD_LOAD,        // the second stage of a reversed load is not a load
  GR_STAGE_BAD_LIMIT,       // a pass allows fewer than two records
  GR_STAGE_BAD_COUNT,       // an earlier pass's stored count disagrees
  GR_STAGE_TOO_MANY_PASSES, // past GR_STAGE_MAX_PASSES
  GR_STAGE_NO_PASS,         // the material ends before the requested pass
  GR_STAGE_STUCK,           // layers are left that no stage can take
};
const char* IGrStageResultText(GrStageResult result);

bool IGrTexOpUsesAlpha(uint32_t op);
inline bool CheckLoadOp(uint32_t op) { return op <= 2; }
// A layer's own colour operation from its flags, GR_TEXOPS when none.
uint32_t IGrStageLayerColorOp(uint32_t layerFlags);

// Builds the records of one pass. stageCount holds, for every earlier pass,
// the count an earlier call produced and, for the requested pass, its limit
// of records; the requested pass's entry receives the count written. stages
// receives that many records (words 0, 5, 6 and 8 zero for the caller to
// fill) and, when given, layers the layer each record came from (-1 for the
// blend record). *done is set when the pass is the material's last. Data
// that cannot be built gives a result other than GR_STAGE_OK and nothing
// is fatal.
GrStageResult IGrStageBuildPass(unsigned layerCount, const uint32_t* ops, const uint32_t* layerFlags,
                                unsigned pass, uint32_t* stageCount, GrStage* stages, int32_t* layers,
                                int* done);

// Named shader constants: an id per name (case-sensitive, ids from 0, never
// reused) and the registers it occupies. Registering a known name with
// another register count logs and keeps the smaller.
uint32_t    GrMatConstRegister(const char* name, uint32_t registers);
// The name of an id; empty when no constant has it.
const char* GrMatConstGetName(uint32_t id);
// The registers of an id; 0 when no constant has it.
uint32_t    IGrMatConstGetRegisters(uint32_t id);
