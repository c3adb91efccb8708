#pragma once
// Fixed-function stage programs: the stage records of each pass of a
// material compiled into the words the back end applies when it draws the
// pass. Per pass: blend mode, pass flags, vertex key bits, n coordinate
// descriptors, n layers, n transform words, then per stage its
// texture-stage-state and sampler-state blocks (the last record's two are
// empty), then the render-state block. Blocks are mask words followed by
// the values of the set bits; a state left out stands for its default.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grstage.h"

namespace IDx9 {

enum { SHADER_MAX_PASSES = 8, SHADER_MAX_STAGES = 7 };

// What the compiler reads of the device.
struct DxStageDevice {
  uint32_t textureStages;  // texture stages of the device
  uint32_t caps;           // 0x2 anisotropic filtering, 0x4 up to 8, 0x8 up to 16
  uint32_t compatFlags;    // 0x400: bump mapping unusable
  bool     trilinear;
  uint32_t filterMetric;   // 1: filter every texture at full quality
};

// The material's records of one pass: stageCount holds the counts of the
// earlier passes and, for this pass, its limit on input and the count
// written on output. 0 when the material cannot supply the pass.
typedef int (*DxStageGetPassProc)(void* user, unsigned pass, uint32_t* stageCount, GrStage* stages,
                                  uint32_t* materialFlags, int* last);

struct DxStageProgram {
  unsigned         passCount = 0;  // 0: invalid, nothing is drawn
  uint32_t         stageCount[SHADER_MAX_PASSES] = {};
  uint32_t         stateOffset[SHADER_MAX_PASSES] = {};
  CArray<uint32_t> words{64};
};

// Compiles every pass. A pass the stages cannot express is asked again with
// one record fewer, down to two; records that make no sense leave the
// program invalid. Both are logged with the shader id.
void IDxStageProgramCompile(DxStageProgram* program, uint32_t shaderId, const DxStageDevice& device,
                            DxStageGetPassProc getPass, void* user);

enum DxStageResult {
  DX_STAGE_OK = 0,
  DX_STAGE_RETRY,    // not expressible with these stages: one record fewer
  DX_STAGE_INVALID,  // the records make no sense
};
// Compiles one pass of n records (n >= 2) onto the end of words.
DxStageResult IDxStageCompilePass(CArray<uint32_t>* words, unsigned pass, const GrStage* stages, unsigned n,
                                  uint32_t materialFlags, const DxStageDevice& device);

// The render-state block of a pass's final record.
void IDxStageRenderStates(CArray<uint32_t>* words, uint32_t blendMode, uint32_t materialFlags, bool alphaRef192,
                          bool wireframe);

// The fog colour a blend mode draws haze with, or the context's haze colour.
uint32_t IDxStageFogColor(uint32_t blendMode, uint32_t hazeColor);

}  // namespace IDx9
