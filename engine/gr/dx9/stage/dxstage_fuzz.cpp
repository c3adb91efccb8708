// Takes arbitrary material files through the layer chunk, the stage builder
// and the stage program compiler on a device chosen by the data: nothing
// may read outside the data, assert or loop, and a valid program's passes
// must lie inside its words.
#include <cstdlib>

#include "engine/gr/dx9/stage/dxstage.h"
#include "engine/gr/grmat.h"

using namespace IDx9;

namespace {

struct File {
  const uint8_t* data;
  size_t         size;
};

int GetPass(void* user, unsigned pass, uint32_t* stageCount, GrStage* stages, uint32_t* flags, int* last) {
  const File&         f             = *static_cast<const File*>(user);
  static const int32_t transforms[4] = {0, 1, 2, 3};
  *flags = (uint32_t)f.size * 0x9E3779B9u;
  return IGrMaterialFileGetPassStages(f.data, f.size, transforms, 4, pass, stageCount, stages, last);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  File          file{data, size};
  uint32_t      seed = size ? data[size - 1] : 0;
  DxStageDevice device{seed % 9, seed & 0xE, (seed & 1) ? 0x400u : 0u, (seed & 0x10) != 0, (seed >> 5) & 1};
  DxStageProgram p;
  IDxStageProgramCompile(&p, 1, device, GetPass, &file);
  if (p.passCount > SHADER_MAX_PASSES)
    abort();
  for (unsigned pass = 0; pass < p.passCount; ++pass)
    if (p.stateOffset[pass] >= p.words.Count() || p.stageCount[pass] < 2 ||
        p.stageCount[pass] > SHADER_MAX_STAGES)
      abort();
  return 0;
}
