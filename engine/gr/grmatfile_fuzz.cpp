// Takes arbitrary bytes through the material file checks, the header and
// layer chunks and the stage builder, every pass in turn: nothing may read
// outside the data, assert or loop, and every pass must fit its limit.
#include <cstdlib>

#include "engine/gr/grmatfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GrMaterialChunk chunk;
  IGrMaterialFindChunk(data, size, AMAT_CHUNK_DX9S, &chunk);
  if (IGrMaterialFileCheck(data, size))
    return 0;
  GrMaterialHeader header;
  IGrMaterialReadHeader(data, size, &header);
  GrMaterialLayers layers;
  if (!IGrMaterialReadLayers(data, size, &layers))
    return 0;
  // The pass limit and the material's transforms come from the size.
  const int32_t transforms[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  unsigned      transformCount = (unsigned)(size % 9);
  uint32_t      limit          = 2 + (uint32_t)(size % 7);
  uint32_t      counts[GR_STAGE_MAX_PASSES];
  GrStage       stages[8];
  for (unsigned pass = 0; pass < GR_STAGE_MAX_PASSES; ++pass) {
    counts[pass] = limit;
    int done     = 0;
    if (!IGrMaterialBuildPass(layers, transforms, transformCount, pass, counts, stages, &done))
      return 0;
    if (counts[pass] < 2 || counts[pass] > limit)
      abort();
    if (done)
      return 0;
  }
  abort();  // the builder stops at its pass limit
}
